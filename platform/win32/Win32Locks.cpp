// Win32Locks.cpp - the operation lock of the Win32 backend: a named mutex
// and a lock of byte 0 of one file, which the Linux library under the same
// Wine prefix takes too.
#include "platform/common/OwnFiles.h"
#include "platform/win32/Win32Platform.h"

#include <cstdio>
#include <cstring>
#include <string>

using win32::CSavedError;
using win32::LockByteZero;
using win32::UnlockByteZero;

namespace win32 {

bool LockByteZero(HANDLE hFile, DWORD nFlags) {
  OVERLAPPED ov = {};
  return ::LockFileEx(hFile, nFlags, 0, 1, 0, &ov) != 0;
}

void UnlockByteZero(HANDLE hFile) {
  OVERLAPPED ov = {};
  ::UnlockFileEx(hFile, 0, 1, 0, &ov);
}

} // namespace win32

namespace {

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
  if (!win32::CommonAppDataPath(szFolder))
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

} // namespace

namespace win32 {

HANDLE WaitForLockMutex(const char *pszName, DWORD &nWait, DWORD nTimeoutMs) {
  char szObject[MAX_PATH];
  LockObjectName(pszName ? pszName : "", szObject, sizeof szObject);
  HANDLE hMutex = ::CreateMutexA(nullptr, FALSE, szObject);
  if (!hMutex)
    return nullptr;
  nWait = ::WaitForSingleObject(hMutex, nTimeoutMs);
  if (nWait == WAIT_TIMEOUT) {
    ::CloseHandle(hMutex);
    ::SetLastError(ERROR_TIMEOUT);
    return nullptr;
  }
  // An owner that died without releasing left the files as they were on
  // disk, which every write keeps whole: go on.
  if (nWait != WAIT_OBJECT_0 && nWait != WAIT_ABANDONED) {
    CSavedError saved;
    ::CloseHandle(hMutex);
    return nullptr;
  }
  return hMutex;
}

void ReleaseLockMutex(HANDLE hMutex) {
  ::ReleaseMutex(hMutex);
  ::CloseHandle(hMutex);
}

} // namespace win32

PlatformLock CWin32Locks::AcquireLock(const char *pszName) {
  return AcquireLockWithin(pszName, -1);
}

PlatformLock CWin32Locks::AcquireLockWithin(const char *pszName, int nWaitMs) {
  const bool bBounded = nWaitMs >= 0;
  const ULONGLONG nDeadline = ::GetTickCount64() + (bBounded ? nWaitMs : 0);
  DWORD nWait = 0;
  HANDLE hMutex = win32::WaitForLockMutex(
      pszName, nWait, bBounded ? static_cast<DWORD>(nWaitMs) : INFINITE);
  if (!hMutex)
    return nullptr;
  // The file lock comes second: threads of this process queue on the
  // mutex, so that only one of them waits for the file. Without it (no
  // folder) the mutex still excludes the Windows set-ups.
  std::string fileName = LockFileNameOf(pszName ? pszName : "");
  HANDLE hFile = INVALID_HANDLE_VALUE;
  if (nWait == WAIT_ABANDONED)
    hFile = TakeOverAbandoned(fileName);
  bool bTimedOut = false;
  if (hFile == INVALID_HANDLE_VALUE) {
    CSavedError saved;
    hFile = OpenLockFile(fileName);
    bool bLocked = false;
    if (hFile != INVALID_HANDLE_VALUE && !bBounded)
      bLocked = LockByteZero(hFile, LOCKFILE_EXCLUSIVE_LOCK);
    // LockFileEx has no wait with a bound: ask again every few
    // milliseconds until the deadline.
    while (hFile != INVALID_HANDLE_VALUE && bBounded) {
      bLocked = LockByteZero(hFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY);
      if (bLocked || ::GetLastError() != ERROR_LOCK_VIOLATION)
        break;
      if (::GetTickCount64() >= nDeadline) {
        bTimedOut = true;
        break;
      }
      ::Sleep(5);
    }
    if (hFile != INVALID_HANDLE_VALUE && !bLocked) {
      ::CloseHandle(hFile);
      hFile = INVALID_HANDLE_VALUE;
    }
  }
  if (bTimedOut) {
    win32::ReleaseLockMutex(hMutex);
    ::SetLastError(ERROR_TIMEOUT);
    return nullptr;
  }
  COperationLockHandle *p = new COperationLockHandle{hMutex, hFile, fileName};
  if (hFile != INVALID_HANDLE_VALUE)
    RememberHeld(p);
  return p;
}

void CWin32Locks::ReleaseLock(PlatformLock hLock) {
  if (!hLock)
    return;
  CSavedError saved;
  COperationLockHandle *p = static_cast<COperationLockHandle *>(hLock);
  ForgetHeld(p);
  if (p->hFile != INVALID_HANDLE_VALUE) {
    UnlockByteZero(p->hFile);
    ::CloseHandle(p->hFile);
  }
  win32::ReleaseLockMutex(p->hMutex);
  delete p;
}
