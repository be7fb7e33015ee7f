// Win32Files.cpp - whole-file reads, the atomic replace and the other file
// calls of the Win32 backend.
#include "platform/common/OwnFiles.h"
#include "platform/win32/Win32Platform.h"

#include <aclapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

using win32::CSavedError;
using win32::kOpenFlags;
using win32::LockByteZero;
using win32::OnlyDiskFile;
using win32::UnlockByteZero;
using win32::WriteAll;

namespace {

// Reads or writes all of nSize bytes, in pieces the API can take.
const DWORD kMaxPiece = 1u << 30;

bool ReadAll(HANDLE hFile, char *p, size_t nSize) {
  while (nSize > 0) {
    DWORD nPiece = nSize > kMaxPiece ? kMaxPiece : static_cast<DWORD>(nSize);
    DWORD nDone = 0;
    if (!::ReadFile(hFile, p, nPiece, &nDone, nullptr))
      return false;
    if (nDone == 0) { // cannot happen while we hold the file unshared
      ::SetLastError(ERROR_READ_FAULT);
      return false;
    }
    p += nDone;
    nSize -= nDone;
  }
  return true;
}

// The folder part of a path, with its separator ("" when there is none).
size_t FolderLength(const char *pszPath) {
  const char *pszSlash = nullptr;
  for (const char *p = pszPath; *p; p++)
    if (*p == '\\' || *p == '/' || (*p == ':' && p == pszPath + 1))
      pszSlash = p;
  return pszSlash ? static_cast<size_t>(pszSlash - pszPath) + 1 : 0;
}

// The producer's pieces, each written to the temporary file as it comes.
class CHandleSink : public CFileSink {
public:
  explicit CHandleSink(HANDLE hFile) : m_hFile(hFile) {}
  bool Write(const void *pData, size_t nSize) override {
    return WriteAll(m_hFile, static_cast<const char *>(pData), nSize);
  }

private:
  HANDLE m_hFile;
};

// Bytes already whole in memory, handed on in one piece.
class CMemoryProducer : public CFileProducer {
public:
  CMemoryProducer(const void *pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
  bool Produce(CFileSink &sink) override { return sink.Write(m_pData, m_nSize); }

private:
  const void *m_pData;
  size_t m_nSize;
};

// 64 bits another account cannot guess, for temporary names; the counter
// alone should the system give no random bytes.
unsigned long long RandomBits(unsigned nCounter) {
  typedef BOOLEAN(WINAPI * RandomFn)(PVOID, ULONG);
  static RandomFn s_pfnRandom = reinterpret_cast<RandomFn>(reinterpret_cast<void *>(
      ::GetProcAddress(::LoadLibraryA("advapi32.dll"), "SystemFunction036")));
  unsigned long long nBits = 0;
  if (!s_pfnRandom || !s_pfnRandom(&nBits, sizeof nBits))
    nBits = (static_cast<unsigned long long>(::GetTickCount64()) << 16) ^
            reinterpret_cast<uintptr_t>(&nBits);
  return nBits ^ nCounter;
}

// Deletes the open file through its handle (it must have DELETE access):
// whatever the name leads to by then is never touched.
bool DeleteByHandle(HANDLE hFile) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return ::SetFileInformationByHandle(hFile, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Creates a new, uniquely named file in the folder of pszTarget, locked
// (byte 0) until it is closed, and answers its handle and name
// (INVALID_HANDLE_VALUE on failure). The lock tells a cleaner on either
// side of Wine that the save is in progress; the file is shared for
// deletion only, so that it can be renamed while still open and locked.
HANDLE CreateTempBeside(const char *pszTarget, char *pszTemp, size_t nTempSize) {
  static std::atomic<unsigned> s_nCounter{0};
  size_t nFolder = FolderLength(pszTarget);
  if (nFolder + 40 > nTempSize) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  memcpy(pszTemp, pszTarget, nFolder);
  for (int nTry = 0; nTry < 100; nTry++) {
    snprintf(pszTemp + nFolder, nTempSize - nFolder, "~shv%lx-%016llx.tmp",
             static_cast<unsigned long>(::GetCurrentProcessId()),
             RandomBits(s_nCounter++));
    HANDLE hFile =
        ::CreateFileA(pszTemp, GENERIC_WRITE | DELETE | WRITE_DAC | READ_CONTROL,
                      FILE_SHARE_DELETE, nullptr, CREATE_NEW, kOpenFlags, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
      DWORD nError = ::GetLastError();
      if (nError != ERROR_FILE_EXISTS && nError != ERROR_ALREADY_EXISTS)
        return INVALID_HANDLE_VALUE;
      continue;
    }
    if (!LockByteZero(hFile, LOCKFILE_EXCLUSIVE_LOCK)) {
      CSavedError saved;
      DeleteByHandle(hFile); // ours alone, and no writer will come for it
      ::CloseHandle(hFile);
      return INVALID_HANDLE_VALUE;
    }
    // A Linux cleaner under Wine, which does not see share modes, may have
    // removed it before the lock: then start again with a new one.
    if (::GetFileAttributesA(pszTemp) != INVALID_FILE_ATTRIBUTES)
      return hFile;
    ::CloseHandle(hFile);
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// True when the open file is the plain file of that one name: no link or
// other reparse point, no second name, and the name still leads to it.
bool IsPlainFileNamed(HANDLE hFile, const std::string &path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(hFile) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(hFile, &info))
    return false;
  if ((info.dwFileAttributes &
       (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      info.nNumberOfLinks != 1)
    return false;
  char szFinal[MAX_PATH * 4];
  DWORD n = ::GetFinalPathNameByHandleA(hFile, szFinal, sizeof szFinal,
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= sizeof szFinal)
    return false;
  const char *pszFinal = szFinal;
  if (strncmp(pszFinal, "\\\\?\\", 4) == 0)
    pszFinal += 4;
  return ::lstrcmpiA(pszFinal, path.c_str()) == 0;
}

// Removes the temporary files that killed saves left in pszTarget's folder:
// ours of either backend whose writer holds no lock any more (a writer
// locks its file until the rename; a dead one's lock is gone with it).
void RemoveStaleTemps(const char *pszTarget) {
  char szPattern[MAX_PATH * 4];
  size_t nFolder = FolderLength(pszTarget);
  if (nFolder + 2 > sizeof szPattern)
    return;
  memcpy(szPattern, pszTarget, nFolder);
  memcpy(szPattern + nFolder, "*", 2);
  WIN32_FIND_DATAA found;
  HANDLE hFind = ::FindFirstFileA(szPattern, &found);
  if (hFind == INVALID_HANDLE_VALUE)
    return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !IsOwnTempName(found.cFileName))
      continue;
    std::string path(pszTarget, nFolder);
    path += found.cFileName;
    // A Windows writer holds its file shared for deletion only; a Linux
    // one (as Wine shows it) shared, with a lock. Opened without following
    // a link, checked to be the plain file of that name, and deleted
    // through the handle while its lock shows no writer.
    HANDLE hFile =
        ::CreateFileA(path.c_str(), GENERIC_READ | DELETE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, kOpenFlags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
      continue;
    if (IsPlainFileNamed(hFile, path) && LockByteZero(hFile, LOCKFILE_FAIL_IMMEDIATELY)) {
      DeleteByHandle(hFile);
      UnlockByteZero(hFile);
    }
    ::CloseHandle(hFile);
  } while (::FindNextFileA(hFind, &found));
  ::FindClose(hFind);
}

HANDLE OpenForWholeRead(const char *pszPath) {
  return OnlyDiskFile(::CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    kOpenFlags | FILE_FLAG_RANDOM_ACCESS, nullptr));
}

// Opens the target of a replace as the rename must find it: not held
// unshared by another opener (32), neither read-only nor a folder (5).
// True with the open handle (INVALID_HANDLE_VALUE when there is no target
// yet), which the caller closes; false with the error code.
bool OpenReplaceableTarget(const char *pszTarget, HANDLE &hTarget) {
  hTarget = OnlyDiskFile(::CreateFileA(pszTarget, GENERIC_READ | READ_CONTROL, 0, nullptr,
                                       OPEN_EXISTING, kOpenFlags, nullptr));
  if (hTarget == INVALID_HANDLE_VALUE)
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  BY_HANDLE_FILE_INFORMATION info;
  const bool bKnown = ::GetFileInformationByHandle(hTarget, &info) != 0;
  if (bKnown &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return true;
  {
    CSavedError saved;
    ::CloseHandle(hTarget);
  }
  hTarget = INVALID_HANDLE_VALUE;
  if (bKnown)
    ::SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

// Gives the temporary file the DACL the open target has, so that a replace
// keeps who may read and change the file (an explicit, protected DACL set
// on hhcolreg.dat stays). Inherited entries come from the folder, which
// both share. Nothing is done when the target has none to read.
void KeepSecurityOf(HANDLE hTarget, HANDLE hTemp) {
  PACL pDacl = nullptr;
  PSECURITY_DESCRIPTOR pSd = nullptr;
  if (::GetSecurityInfo(hTarget, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, &pDacl, nullptr, &pSd) != ERROR_SUCCESS)
    return;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD nRevision = 0;
  if (pDacl && ::GetSecurityDescriptorControl(pSd, &control, &nRevision)) {
    const SECURITY_INFORMATION info =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    ::SetSecurityInfo(hTemp, SE_FILE_OBJECT, info, nullptr, nullptr, pDacl, nullptr);
  }
  ::LocalFree(pSd);
}

// A FILETIME (100 ns since 1601) as seconds and nanoseconds.
CFileTime TimeOf(const FILETIME &time) {
  const unsigned long long n =
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  CFileTime result;
  result.nSeconds = static_cast<int64_t>(n / 10000000u);
  result.nNanoseconds = static_cast<uint32_t>(n % 10000000u) * 100u;
  return result;
}

// The identity of an open file. Files are stamped by the system's tick
// (under Wine, by the host's coarse clock, which may lag the system time by
// a tick of its own): a later change is stamped no earlier than the system
// time less kStampLag.
const unsigned long long kStampLag = 50 * 10000; // 50 ms in 100 ns units
bool IdentityOf(HANDLE hFile, CFileIdentity &identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(hFile, &info))
    return false;
  identity = CFileIdentity();
  identity.bKnown = true;
  identity.nVolume = info.dwVolumeSerialNumber;
  identity.nFile =
      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.nSize = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  identity.written = TimeOf(info.ftLastWriteTime);
  identity.changed = identity.written;
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  unsigned long long nNow =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  nNow = nNow > kStampLag ? nNow - kStampLag : 0;
  now.dwHighDateTime = static_cast<DWORD>(nNow >> 32);
  now.dwLowDateTime = static_cast<DWORD>(nNow);
  identity.seen = TimeOf(now);
  return true;
}

// Reads the whole file into a new buffer ending in a 0 byte; with
// pIdentity, also the identity of the open file the bytes came from.
bool ReadHeldFile(const char *pszPath, char **ppData, size_t *pnSize,
                  CFileIdentity *pIdentity) {
  *ppData = nullptr;
  *pnSize = 0;
  HANDLE hFile = OpenForWholeRead(pszPath);
  if (hFile == INVALID_HANDLE_VALUE)
    return false;
  DWORD nHigh = 0;
  DWORD nLow = ::GetFileSize(hFile, &nHigh);
  if (nLow == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) {
    CSavedError saved;
    ::CloseHandle(hFile);
    return false;
  }
  unsigned long long nSize = (static_cast<unsigned long long>(nHigh) << 32) | nLow;
  char *pData = nullptr;
  if (nSize < SIZE_MAX)
    pData =
        static_cast<char *>(::GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(nSize) + 1));
  if (!pData) {
    ::CloseHandle(hFile);
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (!ReadAll(hFile, pData, static_cast<size_t>(nSize))) {
    CSavedError saved;
    ::GlobalFree(pData);
    ::CloseHandle(hFile);
    return false;
  }
  // The file is held unshared from its open to here, so the identity is
  // that of the bytes read. One that cannot be told leaves it unknown.
  if (pIdentity && (!IdentityOf(hFile, *pIdentity) || pIdentity->nSize != nSize))
    *pIdentity = CFileIdentity();
  ::CloseHandle(hFile);
  pData[nSize] = 0;
  *ppData = pData;
  *pnSize = static_cast<size_t>(nSize);
  return true;
}

} // namespace

namespace win32 {

bool WriteAll(HANDLE hFile, const char *p, size_t nSize) {
  while (nSize > 0) {
    DWORD nPiece = nSize > kMaxPiece ? kMaxPiece : static_cast<DWORD>(nSize);
    DWORD nDone = 0;
    if (!::WriteFile(hFile, p, nPiece, &nDone, nullptr))
      return false;
    if (nDone == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    p += nDone;
    nSize -= nDone;
  }
  return true;
}

HANDLE OnlyDiskFile(HANDLE hFile) {
  if (hFile != INVALID_HANDLE_VALUE && ::GetFileType(hFile) != FILE_TYPE_DISK) {
    ::CloseHandle(hFile);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return hFile;
}

} // namespace win32

bool CWin32Files::ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) {
  return ReadHeldFile(pszPath, ppData, pnSize, nullptr);
}

bool CWin32Files::ReadWholeFileAndIdentity(const char *pszPath, char **ppData,
                                           size_t *pnSize, CFileIdentity &identity) {
  identity = CFileIdentity();
  return ReadHeldFile(pszPath, ppData, pnSize, &identity);
}

bool CWin32Files::QueryFileIdentity(const char *pszPath, CFileIdentity &identity) {
  identity = CFileIdentity();
  // Opened as a read opens it, so that it fails wherever a read would.
  HANDLE hFile = OpenForWholeRead(pszPath);
  if (hFile == INVALID_HANDLE_VALUE)
    return false;
  const bool bOk = IdentityOf(hFile, identity);
  CSavedError saved;
  ::CloseHandle(hFile);
  return bOk;
}

void CWin32Files::FreeFileBuffer(char *pData) {
  if (pData)
    ::GlobalFree(pData);
}

bool CWin32Files::ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) {
  CMemoryProducer producer(pData, nSize);
  return ReplaceWholeFileFrom(pszPath, producer);
}

namespace {

// A temporary file written, flushed and held locked, not yet renamed.
class CWin32Staged : public CStagedFile {
public:
  CWin32Staged(const char *pszTarget, HANDLE hTemp, const char *pszTemp)
      : m_Target(pszTarget), m_Temp(pszTemp), m_hTemp(hTemp) {}
  ~CWin32Staged() override {
    if (m_hTemp == INVALID_HANDLE_VALUE)
      return;
    CSavedError saved;
    DeleteByHandle(m_hTemp);
    ::CloseHandle(m_hTemp);
  }
  bool Commit() override {
    if (m_hTemp == INVALID_HANDLE_VALUE) {
      ::SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    const char *pszPath = m_Target.c_str();
    // The target again as staging found it: it may have been taken or made
    // read-only since (the destructor then removes the temporary file).
    HANDLE hTarget = INVALID_HANDLE_VALUE;
    if (!OpenReplaceableTarget(pszPath, hTarget))
      return false;
    if (hTarget != INVALID_HANDLE_VALUE) {
      KeepSecurityOf(hTarget, m_hTemp);
      ::CloseHandle(hTarget);
    }
    // Renamed while still open and locked: a cleaner never sees it unlocked.
    // The rename replaces whatever name is there (a link planted under the
    // target's name included) and follows nothing.
    if (!::MoveFileExA(m_Temp.c_str(), pszPath,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return false;
    HANDLE hTemp = m_hTemp;
    m_hTemp = INVALID_HANDLE_VALUE;
    return ::CloseHandle(hTemp) != 0;
  }

private:
  std::string m_Target;
  std::string m_Temp;
  HANDLE m_hTemp;
};

} // namespace

std::unique_ptr<CStagedFile> CWin32Files::StageWholeFileFrom(const char *pszPath,
                                                             CFileProducer &producer) {
  // A target that cannot be replaced stages nothing, so that an operation
  // of two files finds out before it changes the first.
  HANDLE hTarget = INVALID_HANDLE_VALUE;
  if (!OpenReplaceableTarget(pszPath, hTarget))
    return nullptr;
  if (hTarget != INVALID_HANDLE_VALUE)
    ::CloseHandle(hTarget);
  RemoveStaleTemps(pszPath);
  char szTemp[MAX_PATH * 4];
  HANDLE hTemp = CreateTempBeside(pszPath, szTemp, sizeof szTemp);
  if (hTemp == INVALID_HANDLE_VALUE)
    return nullptr;
  std::unique_ptr<CWin32Staged> staged(new (std::nothrow)
                                           CWin32Staged(pszPath, hTemp, szTemp));
  if (!staged) {
    DeleteByHandle(hTemp);
    ::CloseHandle(hTemp);
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  CHandleSink sink(hTemp);
  if (!producer.Produce(sink) || !::FlushFileBuffers(hTemp))
    return nullptr; // the staged file's end removes the temporary file
  return std::unique_ptr<CStagedFile>(staged.release());
}

bool CWin32Files::ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) {
  std::unique_ptr<CStagedFile> staged = StageWholeFileFrom(pszPath, producer);
  return staged && staged->Commit();
}

bool CWin32Files::ProbeFile(const char *pszPath) {
  HANDLE hFile = OnlyDiskFile(::CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, kOpenFlags, nullptr));
  if (hFile == INVALID_HANDLE_VALUE)
    return false;
  ::CloseHandle(hFile);
  return true;
}

// Through a handle opened on the name itself: a link planted there goes,
// never the file it leads to.
bool CWin32Files::DeleteFile(const char *pszPath) {
  HANDLE hFile =
      ::CreateFileA(pszPath, DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, kOpenFlags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (hFile == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(hFile, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    ::CloseHandle(hFile);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const bool bDeleted = DeleteByHandle(hFile);
  CSavedError saved;
  ::CloseHandle(hFile);
  return bDeleted;
}

bool CWin32Files::AppendToFile(const char *pszPath, const void *pData, size_t nSize) {
  HANDLE hFile =
      ::CreateFileA(pszPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE)
    return false;
  const bool bWritten = WriteAll(hFile, static_cast<const char *>(pData), nSize);
  CSavedError saved;
  return ::CloseHandle(hFile) != 0 && bWritten;
}

namespace {

// The bytes of an open file, read in pieces.
class CHandleProducer : public CFileProducer {
public:
  explicit CHandleProducer(HANDLE hFile) : m_hFile(hFile) {}
  bool Produce(CFileSink &sink) override {
    static const DWORD kPiece = 1u << 16;
    std::string buffer(kPiece, '\0');
    for (;;) {
      DWORD nDone = 0;
      if (!::ReadFile(m_hFile, &buffer[0], kPiece, &nDone, nullptr))
        return false;
      if (nDone == 0)
        return true;
      if (!sink.Write(buffer.data(), nDone))
        return false;
    }
  }

private:
  HANDLE m_hFile;
};

} // namespace

// Written as every save is (a new temporary file renamed over the name),
// not through CopyFileA: a copy lands on a backup's fixed name, where a
// link or hard link another account planted would be followed.
bool CWin32Files::CopyFile(const char *pszFrom, const char *pszTo) {
  HANDLE hFrom = OnlyDiskFile(::CreateFileA(pszFrom, GENERIC_READ, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, kOpenFlags, nullptr));
  if (hFrom == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info = {};
  const bool bReadOnly = ::GetFileInformationByHandle(hFrom, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  // As CopyFileA, a read-only destination is not replaced: the replace
  // refuses it before anything is written.
  CHandleProducer producer(hFrom);
  bool bCopied = ReplaceWholeFileFrom(pszTo, producer);
  CSavedError saved;
  ::CloseHandle(hFrom);
  // A read-only source gives a read-only copy, as CopyFileA does.
  if (bCopied && bReadOnly)
    ::SetFileAttributesA(pszTo, FILE_ATTRIBUTE_READONLY);
  return bCopied;
}
