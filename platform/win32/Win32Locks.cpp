// Win32Locks.cpp - the operation lock of the Win32 backend: a named mutex
// and a lock of byte 0 of one file, which the Linux library under the same
// Wine prefix takes too.
#include "platform/common/LockRefusal.h"
#include "platform/common/OwnFiles.h"
#include "platform/win32/Win32Platform.h"

#include <aclapi.h>
#include <sddl.h>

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

// The SID of this process's user as text ("S-1-5-..."); empty when the
// token cannot be read.
std::string CallerSidText() {
  std::string text;
  HANDLE hToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken))
    return text;
  BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD nSize = 0;
  char *pszSid = nullptr;
  if (::GetTokenInformation(hToken, TokenUser, buffer, sizeof buffer, &nSize) &&
      ::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid,
                               &pszSid)) {
    text = pszSid;
    ::LocalFree(pszSid);
  }
  ::CloseHandle(hToken);
  return text;
}

bool CallerIsElevated();

// Makes the lock files' folder when missing, with a protected DACL:
// Administrators and SYSTEM full control, Users read. A caller that is not
// elevated could not make the lock file in such a folder, so its own
// account is given full control too (it owns the folder anyway).
void MakeLockFolder(const std::string &folder, const std::string &callerSid) {
  std::string sddl = "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FRFX;;;BU)";
  if (!CallerIsElevated() && !callerSid.empty())
    sddl += "(A;OICI;FA;;;" + callerSid + ")";
  PSECURITY_DESCRIPTOR pSd = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(
          sddl.c_str(), SDDL_REVISION_1, &pSd, nullptr))
    return; // the check below then finds no folder and the lock fails
  SECURITY_ATTRIBUTES sa = {sizeof sa, pSd, FALSE};
  ::CreateDirectoryA(folder.c_str(), &sa);
  ::LocalFree(pSd);
}

// The lock file of a lock name (OwnFiles.h), in its own folder under the
// common application-data folder; INVALID_HANDLE_VALUE when it cannot be
// opened.
HANDLE OpenLockFile(const std::string &fileName) {
  char szFolder[MAX_PATH + 1];
  if (!win32::CommonAppDataPath(szFolder))
    return INVALID_HANDLE_VALUE;
  std::string path = szFolder;
  if (!path.empty() && path.back() != '\\')
    path += '\\';
  path += LockFolderName();
  std::string why;
  HANDLE hFolder = win32::OpenLockFolder(path, why);
  if (hFolder == INVALID_HANDLE_VALUE) {
    CSavedError saved;
    if (!why.empty())
      SetLockRefusal(why);
    return INVALID_HANDLE_VALUE;
  }
  path += '\\';
  path += fileName;
  const DWORD nShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // A pipe planted at the path gets no right to act in our name.
  HANDLE hFile = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, nShare,
                               nullptr, OPEN_ALWAYS, win32::kOpenFlags, nullptr);
  // Made by another user: reading is enough to lock it.
  if (hFile == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
    hFile = ::CreateFileA(path.c_str(), GENERIC_READ, nShare, nullptr, OPEN_EXISTING,
                          win32::kOpenFlags, nullptr);
  {
    CSavedError saved;
    ::CloseHandle(hFolder);
  }
  // A pipe or device planted at the path is not a lock file.
  return win32::OnlyDiskFile(hFile);
}

// True when this process runs with an elevated token (an administrator's
// set-up, or LocalSystem).
bool CallerIsElevated() {
  HANDLE hToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken))
    return false;
  TOKEN_ELEVATION elevation = {};
  DWORD nSize = 0;
  const bool bElevated = ::GetTokenInformation(hToken, TokenElevation, &elevation,
                                               sizeof elevation, &nSize) &&
                         elevation.TokenIsElevated;
  ::CloseHandle(hToken);
  return bElevated;
}

// The private namespace of elevated callers: its boundary holds the
// Administrators group, which only a token with that group enabled (an
// elevated administrator, LocalSystem) can match, and its own DACL admits
// only Administrators and SYSTEM. A standard account can neither make nor
// open it, so it cannot own the mutex inside nor plant another object
// under its name. Opened once and kept while this module is loaded (the
// namespace goes when its last handle closes). Null when it cannot be
// made: the lock then fails, it never falls back to a name anyone may take.
// A system that cannot make boundary descriptors at all (Wine, which
// enforces no ACL either) sets bUnsupported: the Local\\ name is all it has.
// Closed when the module unloads: a custom action's DLL is loaded and freed
// once per action in one process, and each load opens the namespace anew.
struct CNamespaceHandle {
  HANDLE h = nullptr;
  ~CNamespaceHandle() {
    if (h)
      ::ClosePrivateNamespace(h, 0);
  }
};
CNamespaceHandle s_Namespace;

HANDLE ElevatedNamespace(DWORD &nError, bool &bUnsupported) {
  static SRWLOCK s_Lock = SRWLOCK_INIT;
  HANDLE &s_hNamespace = s_Namespace.h;
  ::AcquireSRWLockExclusive(&s_Lock);
  static bool s_bUnsupported = false;
  nError = ERROR_SUCCESS;
  if (!s_hNamespace && !s_bUnsupported) {
    HANDLE hBoundary = ::CreateBoundaryDescriptorW(L"shelver", 0);
    s_bUnsupported = !hBoundary;
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD nSid = sizeof sid;
    PSECURITY_DESCRIPTOR pSd = nullptr;
    if (hBoundary &&
        ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &nSid) &&
        ::AddSIDToBoundaryDescriptor(&hBoundary, sid) &&
        ::ConvertStringSecurityDescriptorToSecurityDescriptorA(
            "D:P(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1, &pSd, nullptr)) {
      SECURITY_ATTRIBUTES sa = {sizeof sa, pSd, FALSE};
      s_hNamespace = ::CreatePrivateNamespaceW(&sa, hBoundary, L"shelver");
      if (!s_hNamespace && ::GetLastError() == ERROR_ALREADY_EXISTS)
        s_hNamespace = ::OpenPrivateNamespaceW(hBoundary, L"shelver");
    }
    if (!s_hNamespace && !s_bUnsupported)
      nError = ::GetLastError() ? ::GetLastError() : ERROR_ACCESS_DENIED;
    if (pSd)
      ::LocalFree(pSd);
    if (hBoundary)
      ::DeleteBoundaryDescriptor(hBoundary);
  }
  HANDLE hNamespace = s_hNamespace;
  bUnsupported = s_bUnsupported;
  ::ReleaseSRWLockExclusive(&s_Lock);
  return hNamespace;
}

// The kernel object name of a lock: letter case folded, and no backslash
// after the namespace (object names cannot hold one). Names too long for
// the object namespace keep their start and end in a hash. Elevated
// callers name it in their private namespace, others in the session's
// Local\ namespace.
void LockObjectName(const char *pszName, char *pszObject, size_t nSize, bool bElevated) {
  const char *const kPrefix = bElevated ? "shelver\\shelver-" : "Local\\shelver-";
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
  bool bElevated = CallerIsElevated();
  if (bElevated) {
    DWORD nError = ERROR_SUCCESS;
    bool bUnsupported = false;
    if (!ElevatedNamespace(nError, bUnsupported)) {
      if (!bUnsupported) {
        ::SetLastError(nError);
        return nullptr;
      }
      bElevated = false;
    }
  }
  char szObject[MAX_PATH];
  LockObjectName(pszName ? pszName : "", szObject, sizeof szObject, bElevated);
  // Fails when another kind of object holds the name (an event planted
  // there): the lock is then not taken at all.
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

namespace win32 {

// Opens the lock files' folder (made when missing) and checks it: a real
// folder, not a link or junction, owned by Administrators, SYSTEM or this
// caller's own account; another owner could plant or hold the lock file.
// The handle, kept open while the lock file is opened, shares no delete,
// so the folder cannot be swapped meanwhile. INVALID_HANDLE_VALUE on
// refusal, with why said, or with the error alone.
HANDLE OpenLockFolder(const std::string &folder, std::string &why) {
  const std::string callerSid = CallerSidText();
  MakeLockFolder(folder, callerSid);
  HANDLE hFolder =
      ::CreateFileA(folder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT |
                        SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                    nullptr);
  if (hFolder == INVALID_HANDLE_VALUE)
    return hFolder;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(hFolder, &info)) {
    CSavedError saved;
    ::CloseHandle(hFolder);
    return INVALID_HANDLE_VALUE;
  }
  // Wine shows a Unix symbolic link as the folder it leads to, reparse
  // point or not: the final path of the handle then names the target.
  char szFinal[MAX_PATH * 4];
  const DWORD nFinal = ::GetFinalPathNameByHandleA(
      hFolder, szFinal, sizeof szFinal, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  const char *pszFinal = szFinal;
  if (nFinal > 0 && nFinal < sizeof szFinal && strncmp(pszFinal, "\\\\?\\", 4) == 0)
    pszFinal += 4;
  const bool bElsewhere =
      nFinal > 0 && nFinal < sizeof szFinal && ::lstrcmpiA(pszFinal, folder.c_str()) != 0;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || bElsewhere)
    why = "the folder " + folder + " is a link";
  else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    why = folder + " is not a folder";
  PSID pOwner = nullptr;
  PSECURITY_DESCRIPTOR pSd = nullptr;
  const DWORD nError =
      why.empty() ? ::GetSecurityInfo(hFolder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                      &pOwner, nullptr, nullptr, nullptr, &pSd)
                  : ERROR_SUCCESS;
  // A file system that keeps no security descriptors has no owner to
  // check; the folder is then as safe as the volume it is on. (Wine does
  // report one: the caller's own account for a folder of its user.)
  if (why.empty() && nError != ERROR_SUCCESS && nError != ERROR_NOT_SUPPORTED &&
      nError != ERROR_CALL_NOT_IMPLEMENTED)
    why = "the owner of the folder " + folder + " cannot be read";
  if (why.empty() && nError == ERROR_SUCCESS && !pOwner)
    why = "the folder " + folder + " is owned by no account";
  if (why.empty() && pOwner && !::IsWellKnownSid(pOwner, WinBuiltinAdministratorsSid) &&
      !::IsWellKnownSid(pOwner, WinLocalSystemSid)) {
    char *pszOwner = nullptr;
    std::string owner = ::ConvertSidToStringSidA(pOwner, &pszOwner) ? pszOwner : "";
    if (pszOwner)
      ::LocalFree(pszOwner);
    if (owner.empty() || owner != callerSid)
      why = "the folder " + folder + " is owned by another account" +
            (owner.empty() ? std::string() : ", " + owner);
  }
  if (pSd)
    ::LocalFree(pSd);
  if (!why.empty()) {
    ::CloseHandle(hFolder);
    ::SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return hFolder;
}

} // namespace win32

PlatformLock CWin32Locks::AcquireLock(const char *pszName) {
  return AcquireLockWithin(pszName, -1);
}

bool CWin32Locks::LastLockRefusal(std::string &why) {
  return LockRefusalOfThisThread(why);
}

PlatformLock CWin32Locks::AcquireLockWithin(const char *pszName, int nWaitMs) {
  ClearLockRefusal();
  const bool bBounded = nWaitMs >= 0;
  const ULONGLONG nDeadline = ::GetTickCount64() + (bBounded ? nWaitMs : 0);
  DWORD nWait = 0;
  HANDLE hMutex = win32::WaitForLockMutex(
      pszName, nWait, bBounded ? static_cast<DWORD>(nWaitMs) : INFINITE);
  if (!hMutex)
    return nullptr;
  // The file lock comes second: threads of this process queue on the
  // mutex, so that only one of them waits for the file. It is what the
  // Linux library under Wine takes, so without it the lock fails: a folder
  // or a file that cannot be opened at its path fails the operation.
  std::string fileName = LockFileNameOf(pszName ? pszName : "");
  HANDLE hFile = INVALID_HANDLE_VALUE;
  if (nWait == WAIT_ABANDONED)
    hFile = TakeOverAbandoned(fileName);
  bool bTimedOut = false;
  DWORD nFileError = ERROR_SUCCESS;
  if (hFile == INVALID_HANDLE_VALUE) {
    hFile = OpenLockFile(fileName);
    if (hFile == INVALID_HANDLE_VALUE)
      nFileError = ::GetLastError();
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
      nFileError = ::GetLastError();
      ::CloseHandle(hFile);
      hFile = INVALID_HANDLE_VALUE;
    }
  }
  if (bTimedOut || hFile == INVALID_HANDLE_VALUE) {
    const DWORD nError = bTimedOut ? ERROR_TIMEOUT : nFileError;
    win32::ReleaseLockMutex(hMutex);
    ::SetLastError(nError ? nError : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  COperationLockHandle *p = new COperationLockHandle{hMutex, hFile, fileName};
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
