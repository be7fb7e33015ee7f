// Win32Platform.cpp - the Win32 backend: CPlatform over the real API.
//
// Map:
//   helpers             saved-error scope, key mapping, temporary names
//   errors              GetLastError, FormatMessageA
//   files               whole-file read, atomic replace, probe, delete, copy
//   lock                named mutexes with a lock of one file that Wine
//                       shares with the Linux library
//   system              version, folders, GUIDs, debug output
//   registry            the Reg*A calls, one to one
//   heaps               HeapCreate and friends
//
// Files are opened with no sharing, as HTML Help's own tools expect: a
// second opener gets ERROR_SHARING_VIOLATION (32). A replace writes a
// temporary file beside the target and moves it over the target in one
// step, so the target holds its old bytes or all of the new ones.
#include "platform/Backends.h"
#include "platform/OwnFiles.h"
#include "platform/Platform.h"
#include "platform/win32/Win32.h"

#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// --- Helpers ------------------------------------------------------------------

// Keeps the error of a failed step across the clean-up calls that follow it.
class CSavedError {
public:
  CSavedError() : m_nError(::GetLastError()) {}
  ~CSavedError() { ::SetLastError(m_nError); }

private:
  DWORD m_nError;
};

// The seam's predefined roots carry their 32-bit values zero-extended; on
// x64 Windows's own are sign-extended.
HKEY ToHkey(PlatformKey hKey) {
  uintptr_t n = reinterpret_cast<uintptr_t>(hKey);
  if (n >= 0x80000000u && n <= 0x80000006u)
    return reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(n)));
  return static_cast<HKEY>(hKey);
}

PlatformKey FromHkey(HKEY hKey) { return static_cast<PlatformKey>(hKey); }

long RegResult(LONG nResult) {
  if (nResult != ERROR_SUCCESS)
    ::SetLastError(static_cast<DWORD>(nResult));
  return nResult;
}

// Reads or writes all of nSize bytes, in pieces the API can take.
const DWORD kMaxPiece = 1u << 30;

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

typedef BOOL(WINAPI *PFN_SHGetSpecialFolderPathA)(HWND, LPSTR, int, BOOL);

const int kCsidlCommonAppData = 35;

// SHELVER_TEST_MUTEX_ONLY=1 leaves the file lock out, as earlier versions
// did: the mixed-hosts test shows with it that the Linux and Windows hosts
// then lose each other's changes. Nothing else sets it.
bool FileLockDisabled() {
  char szValue[4];
  DWORD n = ::GetEnvironmentVariableA("SHELVER_TEST_MUTEX_ONLY", szValue, sizeof szValue);
  return n == 1 && szValue[0] == '1';
}

// Byte 0 of a file, locked with LockFileEx: under Wine this is a POSIX
// record lock of the Unix file, which the Linux library sees too.
bool LockByteZero(HANDLE hFile, DWORD nFlags) {
  OVERLAPPED ov = {};
  return ::LockFileEx(hFile, nFlags, 0, 1, 0, &ov) != 0;
}

void UnlockByteZero(HANDLE hFile) {
  OVERLAPPED ov = {};
  ::UnlockFileEx(hFile, 0, 1, 0, &ov);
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

// The operation lock: the named mutex that earlier versions took alone,
// and a lock of byte 0 of the lock file, which the Linux library under the
// same Wine prefix takes too.
struct COperationLockHandle {
  HANDLE hMutex;
  HANDLE hFile;
  std::string fileName;
};

// The file locks this process holds. A thread that ended holding the lock
// leaves the mutex abandoned but its file handle open and locked: the next
// owner of the mutex takes that file lock over instead of waiting for it
// for ever.
SRWLOCK g_HeldFilesLock = SRWLOCK_INIT;
COperationLockHandle *g_apHeld[64];
size_t g_nHeld = 0;

void RememberHeld(COperationLockHandle *p) {
  ::AcquireSRWLockExclusive(&g_HeldFilesLock);
  if (g_nHeld < sizeof g_apHeld / sizeof g_apHeld[0])
    g_apHeld[g_nHeld++] = p;
  ::ReleaseSRWLockExclusive(&g_HeldFilesLock);
}

void ForgetHeld(COperationLockHandle *p) {
  ::AcquireSRWLockExclusive(&g_HeldFilesLock);
  for (size_t i = 0; i < g_nHeld; i++)
    if (g_apHeld[i] == p)
      g_apHeld[i] = g_apHeld[--g_nHeld];
  ::ReleaseSRWLockExclusive(&g_HeldFilesLock);
}

// The locked file an abandoned owner in this process left, taken from it;
// INVALID_HANDLE_VALUE when there is none.
HANDLE TakeOverAbandoned(const std::string &fileName) {
  HANDLE hFile = INVALID_HANDLE_VALUE;
  ::AcquireSRWLockExclusive(&g_HeldFilesLock);
  for (size_t i = 0; i < g_nHeld; i++) {
    if (g_apHeld[i]->fileName == fileName) {
      hFile = g_apHeld[i]->hFile;
      g_apHeld[i]->hFile = INVALID_HANDLE_VALUE;
      g_apHeld[i] = g_apHeld[--g_nHeld];
      break;
    }
  }
  ::ReleaseSRWLockExclusive(&g_HeldFilesLock);
  return hFile;
}

// The lock file of a lock name (OwnFiles.h), in the common application-data
// folder; INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenLockFile(const std::string &fileName) {
  char szFolder[MAX_PATH + 1];
  HMODULE hShell = ::LoadLibraryA("Shell32.dll");
  if (!hShell)
    return INVALID_HANDLE_VALUE;
  PFN_SHGetSpecialFolderPathA pfn = reinterpret_cast<PFN_SHGetSpecialFolderPathA>(
      reinterpret_cast<void (*)()>(::GetProcAddress(hShell, "SHGetSpecialFolderPathA")));
  bool bOk = pfn && pfn(nullptr, szFolder, kCsidlCommonAppData, FALSE);
  ::FreeLibrary(hShell);
  if (!bOk)
    return INVALID_HANDLE_VALUE;
  std::string path = szFolder;
  if (!path.empty() && path.back() != '\\')
    path += '\\';
  path += fileName;
  const DWORD nShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE hFile = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, nShare,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Made by another user: reading is enough to lock it.
  if (hFile == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
    hFile = ::CreateFileA(path.c_str(), GENERIC_READ, nShare, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  return hFile;
}

// The kernel object name of a lock: letter case folded, and no backslash
// after the namespace (object names cannot hold one). Names too long for
// the object namespace keep their start and end in a hash.
void LockObjectName(const char *pszName, char *pszObject, size_t nSize) {
  static const char kPrefix[] = "Local\\shelver-";
  const size_t nMaxName = 200;
  char szLower[MAX_PATH * 4];
  size_t nName = strlen(pszName);
  if (nName >= sizeof szLower)
    nName = sizeof szLower - 1;
  memcpy(szLower, pszName, nName);
  szLower[nName] = 0;
  ::CharLowerBuffA(szLower, static_cast<DWORD>(nName));
  uint32_t nHash = 2166136261u; // FNV-1a over the whole folded name
  for (size_t i = 0; i < nName; i++) {
    if (szLower[i] == '\\')
      szLower[i] = '/';
    nHash = (nHash ^ static_cast<unsigned char>(szLower[i])) * 16777619u;
  }
  if (nName > nMaxName)
    snprintf(szLower + nMaxName - 9, sizeof szLower - (nMaxName - 9), "#%08x",
             static_cast<unsigned>(nHash));
  snprintf(pszObject, nSize, "%s%s", kPrefix, szLower);
}

// --- Whole-file reads ------------------------------------------------------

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

class CWin32Platform : public CPlatform {
public:
  // --- Errors -----------------------------------------------------------------
  uint32_t LastError() override { return ::GetLastError(); }
  void SetLastError(uint32_t nCode) override { ::SetLastError(nCode); }

  bool SystemErrorText(uint32_t nCode, std::string &text) override {
    char *pszText = nullptr;
    DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
            FORMAT_MESSAGE_FROM_SYSTEM,
        nullptr, nCode, 1024, reinterpret_cast<LPSTR>(&pszText), 0, nullptr);
    if (n == 0 || !pszText) {
      text.clear();
      return false;
    }
    text.assign(pszText, n);
    ::LocalFree(pszText);
    return true;
  }

  // --- Files ------------------------------------------------------------------
  bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) override {
    return ReadHeldFile(pszPath, ppData, pnSize, nullptr);
  }

  bool ReadWholeFileAndIdentity(const char *pszPath, char **ppData, size_t *pnSize,
                                CFileIdentity &identity) override {
    identity = CFileIdentity();
    return ReadHeldFile(pszPath, ppData, pnSize, &identity);
  }

  bool QueryFileIdentity(const char *pszPath, CFileIdentity &identity) override {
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
  void FreeFileBuffer(char *pData) override {
    if (pData)
      ::GlobalFree(pData);
  }

  bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) override {
    CMemoryProducer producer(pData, nSize);
    return ReplaceWholeFileFrom(pszPath, producer);
  }

  bool ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) override {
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

  bool ProbeFile(const char *pszPath) override {
    HANDLE hFile = ::CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
      return false;
    ::CloseHandle(hFile);
    return true;
  }

  bool DeleteFile(const char *pszPath) override { return ::DeleteFileA(pszPath) != 0; }

  bool CopyFile(const char *pszFrom, const char *pszTo) override {
    return ::CopyFileA(pszFrom, pszTo, FALSE) != 0;
  }

  // --- Lock -------------------------------------------------------------------
  PlatformLock AcquireLock(const char *pszName) override {
    char szObject[MAX_PATH];
    LockObjectName(pszName ? pszName : "", szObject, sizeof szObject);
    HANDLE hMutex = ::CreateMutexA(nullptr, FALSE, szObject);
    if (!hMutex)
      return nullptr;
    DWORD nWait = ::WaitForSingleObject(hMutex, INFINITE);
    // An owner that died without releasing left the files as they were on
    // disk, which every write keeps whole: go on.
    if (nWait != WAIT_OBJECT_0 && nWait != WAIT_ABANDONED) {
      CSavedError saved;
      ::CloseHandle(hMutex);
      return nullptr;
    }
    // The file lock comes second: threads of this process queue on the
    // mutex, so that only one of them waits for the file. Without it (no
    // folder, or a test that switches it off to show what it is for) the
    // mutex still excludes the Windows set-ups.
    std::string fileName = LockFileNameOf(pszName ? pszName : "");
    HANDLE hFile = INVALID_HANDLE_VALUE;
    if (nWait == WAIT_ABANDONED)
      hFile = TakeOverAbandoned(fileName);
    if (hFile == INVALID_HANDLE_VALUE && !FileLockDisabled()) {
      CSavedError saved;
      hFile = OpenLockFile(fileName);
      if (hFile != INVALID_HANDLE_VALUE &&
          !LockByteZero(hFile, LOCKFILE_EXCLUSIVE_LOCK)) {
        ::CloseHandle(hFile);
        hFile = INVALID_HANDLE_VALUE;
      }
    }
    COperationLockHandle *p = new COperationLockHandle{hMutex, hFile, fileName};
    if (hFile != INVALID_HANDLE_VALUE)
      RememberHeld(p);
    return p;
  }

  void ReleaseLock(PlatformLock hLock) override {
    if (!hLock)
      return;
    CSavedError saved;
    COperationLockHandle *p = static_cast<COperationLockHandle *>(hLock);
    ForgetHeld(p);
    if (p->hFile != INVALID_HANDLE_VALUE) {
      UnlockByteZero(p->hFile);
      ::CloseHandle(p->hFile);
    }
    ::ReleaseMutex(p->hMutex);
    ::CloseHandle(p->hMutex);
    delete p;
  }

  // --- System -----------------------------------------------------------------
  int MajorVersion() override { return LOBYTE(LOWORD(::GetVersion())); }

  bool CommonAppDataFolder(char *pszBuffer) override {
    HMODULE hShell = ::LoadLibraryA("Shell32.dll");
    if (!hShell)
      return false;
    PFN_SHGetSpecialFolderPathA pfn =
        reinterpret_cast<PFN_SHGetSpecialFolderPathA>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(hShell, "SHGetSpecialFolderPathA")));
    bool bOk = pfn && pfn(nullptr, pszBuffer, kCsidlCommonAppData, FALSE);
    CSavedError saved;
    ::FreeLibrary(hShell);
    return bOk;
  }

  bool WindowsDirectory(char *pszBuffer, unsigned nSize) override {
    UINT n = ::GetWindowsDirectoryA(pszBuffer, nSize);
    if (n == 0)
      return false;
    if (n >= nSize) { // the answer is the size it would need
      ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    return true;
  }

  bool NewGuidText(char szText[40]) override {
    GUID guid;
    HRESULT hr = ::CoCreateGuid(&guid);
    if (FAILED(hr)) {
      ::SetLastError(static_cast<DWORD>(hr) & 0xFFFF);
      return false;
    }
    WCHAR wszText[40];
    int n = ::StringFromGUID2(guid, wszText, 40);
    if (n != 39) {
      ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    for (int i = 0; i < 39; i++) // braces, hex digits and dashes only
      szText[i] = static_cast<char>(wszText[i]);
    return true;
  }

  void DebugOutput(const char *pszText) override {
    if (!pszText)
      return;
    CSavedError saved;
    ::OutputDebugStringA(pszText);
    char szLog[MAX_PATH * 4];
    DWORD n = ::GetEnvironmentVariableA("SHELVER_DEBUG_LOG", szLog, sizeof szLog);
    if (n == 0 || n >= sizeof szLog)
      return;
    HANDLE hLog =
        ::CreateFileA(szLog, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hLog == INVALID_HANDLE_VALUE)
      return;
    WriteAll(hLog, pszText, strlen(pszText));
    ::CloseHandle(hLog);
  }

  // --- Registry ---------------------------------------------------------------
  long RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool bWrite,
                  PlatformKey *phResult) override {
    HKEY hResult = nullptr;
    LONG n = ::RegOpenKeyExA(ToHkey(hKey), pszSubKey, 0, bWrite ? KEY_WRITE : KEY_READ,
                             &hResult);
    *phResult = n == ERROR_SUCCESS ? FromHkey(hResult) : nullptr;
    return RegResult(n);
  }

  long RegCreateKey(PlatformKey hKey, const char *pszSubKey, PlatformKey *phResult,
                    bool *pbCreated) override {
    HKEY hResult = nullptr;
    DWORD nDisposition = 0;
    LONG n =
        ::RegCreateKeyExA(ToHkey(hKey), pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, nullptr, &hResult, &nDisposition);
    *phResult = n == ERROR_SUCCESS ? FromHkey(hResult) : nullptr;
    if (pbCreated)
      *pbCreated = n == ERROR_SUCCESS && nDisposition == REG_CREATED_NEW_KEY;
    return RegResult(n);
  }

  long RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys, uint32_t *pnMaxSubKeyLen,
                       uint32_t *pnValues, uint32_t *pnMaxValueNameLen,
                       uint32_t *pnMaxValueLen) override {
    DWORD nSubKeys = 0, nMaxSubKeyLen = 0, nValues = 0, nMaxValueNameLen = 0,
          nMaxValueLen = 0;
    LONG n = ::RegQueryInfoKeyA(ToHkey(hKey), nullptr, nullptr, nullptr, &nSubKeys,
                                &nMaxSubKeyLen, nullptr, &nValues, &nMaxValueNameLen,
                                &nMaxValueLen, nullptr, nullptr);
    if (n == ERROR_SUCCESS) {
      if (pnSubKeys)
        *pnSubKeys = nSubKeys;
      if (pnMaxSubKeyLen)
        *pnMaxSubKeyLen = nMaxSubKeyLen;
      if (pnValues)
        *pnValues = nValues;
      if (pnMaxValueNameLen)
        *pnMaxValueNameLen = nMaxValueNameLen;
      if (pnMaxValueLen)
        *pnMaxValueLen = nMaxValueLen;
    }
    return RegResult(n);
  }

  long RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                    uint32_t *pnNameSize, uint32_t *pnType, uint8_t *pData,
                    uint32_t *pnDataSize) override {
    DWORD nNameSize = pnNameSize ? *pnNameSize : 0;
    DWORD nType = 0;
    DWORD nDataSize = pnDataSize ? *pnDataSize : 0;
    LONG n = ::RegEnumValueA(ToHkey(hKey), nIndex, pszName, &nNameSize, nullptr,
                             pnType ? &nType : nullptr, pData,
                             pnDataSize ? &nDataSize : nullptr);
    if (pnNameSize)
      *pnNameSize = nNameSize;
    if (pnType)
      *pnType = nType;
    if (pnDataSize)
      *pnDataSize = nDataSize;
    return RegResult(n);
  }

  long RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                  uint32_t nNameSize) override {
    return RegResult(::RegEnumKeyA(ToHkey(hKey), nIndex, pszName, nNameSize));
  }

  long RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey, char *pszBuffer,
                            long *pnSize) override {
    LONG nSize = static_cast<LONG>(*pnSize);
    LONG n = ::RegQueryValueA(ToHkey(hKey), pszSubKey, pszBuffer, &nSize);
    *pnSize = nSize;
    return RegResult(n);
  }

  long RegQueryValue(PlatformKey hKey, const char *pszName, uint32_t *pnType,
                     uint8_t *pData, uint32_t *pnDataSize) override {
    DWORD nType = 0;
    DWORD nDataSize = pnDataSize ? *pnDataSize : 0;
    LONG n = ::RegQueryValueExA(ToHkey(hKey), pszName, nullptr, pnType ? &nType : nullptr,
                                pData, pnDataSize ? &nDataSize : nullptr);
    if (pnType)
      *pnType = nType;
    if (pnDataSize)
      *pnDataSize = nDataSize;
    return RegResult(n);
  }

  long RegSetValue(PlatformKey hKey, const char *pszName, uint32_t nType,
                   const uint8_t *pData, uint32_t nDataSize) override {
    return RegResult(::RegSetValueExA(ToHkey(hKey), pszName, 0, nType, pData, nDataSize));
  }

  long RegDeleteValue(PlatformKey hKey, const char *pszName) override {
    return RegResult(::RegDeleteValueA(ToHkey(hKey), pszName));
  }

  long RegDeleteKey(PlatformKey hKey, const char *pszSubKey) override {
    return RegResult(::RegDeleteKeyA(ToHkey(hKey), pszSubKey));
  }

  long RegCloseKey(PlatformKey hKey) override {
    return RegResult(::RegCloseKey(ToHkey(hKey)));
  }

  long RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                          PlatformKey *phResult) override {
    HKEY hResult = nullptr;
    LONG n = ::RegConnectRegistryA(pszMachine, ToHkey(hKey), &hResult);
    *phResult = n == ERROR_SUCCESS ? FromHkey(hResult) : nullptr;
    return RegResult(n);
  }

  // --- Heaps ------------------------------------------------------------------
  PlatformHeap HeapCreate() override { return ::HeapCreate(0, 0, 0); }

  void *HeapAlloc(PlatformHeap hHeap, size_t nSize) override {
    void *p = ::HeapAlloc(static_cast<HANDLE>(hHeap), 0, nSize);
    if (!p)
      ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
  }

  bool HeapFree(PlatformHeap hHeap, void *p) override {
    return ::HeapFree(static_cast<HANDLE>(hHeap), 0, p) != 0;
  }

  bool HeapDestroy(PlatformHeap hHeap) override {
    return ::HeapDestroy(static_cast<HANDLE>(hHeap)) != 0;
  }
};

} // namespace

CPlatform *CreateSystemPlatform() { return new CWin32Platform(); }
