// Win32Files.cpp - whole-file reads, the atomic replace and the other file
// calls of the Win32 backend.
#include "platform/common/OwnFiles.h"
#include "platform/win32/Win32Platform.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

using win32::CSavedError;
using win32::LockByteZero;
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

// Creates a new, uniquely named file in the folder of pszTarget, locked
// (byte 0) until it is closed, and answers its handle and name
// (INVALID_HANDLE_VALUE on failure). The lock tells a cleaner on either
// side of Wine that the save is in progress.
HANDLE CreateTempBeside(const char *pszTarget, char *pszTemp, size_t nTempSize) {
  static std::atomic<unsigned> s_nCounter{0};
  size_t nFolder = FolderLength(pszTarget);
  if (nFolder + 32 > nTempSize) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  memcpy(pszTemp, pszTarget, nFolder);
  for (int nTry = 0; nTry < 100; nTry++) {
    snprintf(pszTemp + nFolder, nTempSize - nFolder, "~shv%lx-%x.tmp",
             static_cast<unsigned long>(::GetCurrentProcessId()), s_nCounter++);
    HANDLE hFile = ::CreateFileA(pszTemp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
      DWORD nError = ::GetLastError();
      if (nError != ERROR_FILE_EXISTS && nError != ERROR_ALREADY_EXISTS)
        return INVALID_HANDLE_VALUE;
      continue;
    }
    // A Linux cleaner under Wine, which does not see share modes, may have
    // removed it before the lock: then start again with a new one.
    if (LockByteZero(hFile, LOCKFILE_EXCLUSIVE_LOCK) &&
        ::GetFileAttributesA(pszTemp) != INVALID_FILE_ATTRIBUTES)
      return hFile;
    ::CloseHandle(hFile);
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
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
    // A Windows writer holds its file unshared; a Linux one holds a lock.
    HANDLE hFile = ::CreateFileA(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
      continue;
    if (LockByteZero(hFile, LOCKFILE_FAIL_IMMEDIATELY)) {
      ::DeleteFileA(path.c_str());
      UnlockByteZero(hFile);
    }
    ::CloseHandle(hFile);
  } while (::FindNextFileA(hFind, &found));
  ::FindClose(hFind);
}

HANDLE OpenForWholeRead(const char *pszPath) {
  return ::CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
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

bool CWin32Files::ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) {
  RemoveStaleTemps(pszPath);
  char szTemp[MAX_PATH * 4];
  HANDLE hTemp = CreateTempBeside(pszPath, szTemp, sizeof szTemp);
  if (hTemp == INVALID_HANDLE_VALUE)
    return false;
  CHandleSink sink(hTemp);
  bool bWritten = producer.Produce(sink) && ::FlushFileBuffers(hTemp);
  if (!bWritten) {
    CSavedError saved;
    ::CloseHandle(hTemp);
    ::DeleteFileA(szTemp);
    return false;
  }
  if (!::CloseHandle(hTemp)) {
    CSavedError saved;
    ::DeleteFileA(szTemp);
    return false;
  }
  // Another opener holds the target unshared: leave it to them.
  HANDLE hTarget = ::CreateFileA(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hTarget != INVALID_HANDLE_VALUE) {
    ::CloseHandle(hTarget);
  } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
    CSavedError saved;
    ::DeleteFileA(szTemp);
    return false;
  }
  if (!::MoveFileExA(szTemp, pszPath,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    CSavedError saved;
    ::DeleteFileA(szTemp);
    return false;
  }
  return true;
}

bool CWin32Files::ProbeFile(const char *pszPath) {
  HANDLE hFile = ::CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE)
    return false;
  ::CloseHandle(hFile);
  return true;
}

bool CWin32Files::DeleteFile(const char *pszPath) { return ::DeleteFileA(pszPath) != 0; }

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

bool CWin32Files::CopyFile(const char *pszFrom, const char *pszTo) {
  return ::CopyFileA(pszFrom, pszTo, FALSE) != 0;
}
