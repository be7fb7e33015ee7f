// PrefixPlatform.cpp - the Wine prefix as the Windows machine: errors, the
// operation lock, system answers that need no registry, GUIDs, the debug
// output and private heaps (see the map in PrefixPlatform.h).
#include "platform/posix/PrefixPlatform.h"

#include "platform/common/LockRefusal.h"
#include "platform/common/OwnFiles.h"
#include "platform/common/SystemBackend.h"
#include "platform/posix/HostFiles.h"
#include "platform/posix/HostLocks.h"
#include "platform/posix/PosixErrors.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using posixerr::Fail;
using posixerr::Win32FromErrno;

namespace {

// The operation locks this process holds, by lock file name. Threads queue
// here before the file lock, as the Windows side's threads queue on its
// mutex: the record lock alone would exclude them as well, but a thread
// checker cannot see a kernel lock order its threads. A lock may be given
// back by another thread than the one that took it.
class CProcessLocks {
public:
  void Take(const std::string &name) {
    std::unique_lock<std::mutex> guard(m_Mutex);
    m_Free.wait(guard, [&] { return m_Held.count(name) == 0; });
    m_Held.insert(name);
  }
  // False when another thread still held it at the deadline.
  bool TakeBefore(const std::string &name,
                  std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(m_Mutex);
    if (!m_Free.wait_until(guard, deadline, [&] { return m_Held.count(name) == 0; }))
      return false;
    m_Held.insert(name);
    return true;
  }
  void Give(const std::string &name) {
    {
      std::lock_guard<std::mutex> guard(m_Mutex);
      m_Held.erase(name);
    }
    m_Free.notify_all();
  }

private:
  std::mutex m_Mutex;
  std::condition_variable m_Free;
  std::set<std::string> m_Held;
};

CProcessLocks &ProcessLocks() {
  static CProcessLocks s_Locks;
  return s_Locks;
}

struct CLockHandle {
  uint32_t nMagic;
  CUniqueFd fd;
  std::string fileName;
};
const uint32_t kLockMagic = 0x4B434F4Cu;

struct CHeap {
  uint32_t nMagic;
  std::mutex mutex;
  std::unordered_set<void *> blocks;
};
const uint32_t kHeapMagic = 0x50414548u;

} // namespace

CWinePrefixPlatform::CWinePrefixPlatform(const std::string &prefixDir)
    : m_Prefix(prefixDir) {
  while (m_Prefix.size() > 1 && m_Prefix.back() == '/')
    m_Prefix.pop_back();
  m_System.hostPath = m_Prefix + "/system.reg";
  m_User.hostPath = m_Prefix + "/user.reg";
}

// --- Errors ----------------------------------------------------------------------

uint32_t CWinePrefixPlatform::LastError() { return posixerr::LastError(); }

void CWinePrefixPlatform::SetLastError(uint32_t nCode) { posixerr::SetLastError(nCode); }

bool CWinePrefixPlatform::SystemErrorText(uint32_t nCode, std::string &text) {
  return posixerr::ErrorText(nCode, text);
}

// --- The operation lock ----------------------------------------------------------

bool CWinePrefixPlatform::LastLockRefusal(std::string &why) {
  return LockRefusalOfThisThread(why);
}

// The lock file is the one the Windows DLL locks under Wine: the same name
// in the same folder of the prefix (see OwnFiles.h).
PlatformLock CWinePrefixPlatform::AcquireLock(const char *pszName) {
  return AcquireLockWithin(pszName, -1);
}

PlatformLock CWinePrefixPlatform::AcquireLockWithin(const char *pszName, int nWaitMs) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(nWaitMs < 0 ? 0 : nWaitMs);
  ClearLockRefusal();
  if (!pszName || !*pszName) {
    Fail(PLATFORM_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  char szFolder[261];
  if (!CommonAppDataFolder(szFolder))
    return nullptr;
  std::string fileName = LockFileNameOf(pszName);
  if (nWaitMs < 0) {
    ProcessLocks().Take(fileName);
  } else if (!ProcessLocks().TakeBefore(fileName, deadline)) {
    Fail(PLATFORM_ERROR_TIMEOUT);
    return nullptr;
  }
  // With no drive C: at all (no prefix there) there is no file any set-up
  // could change, and nothing to guard: the operation fails on its files.
  struct stat st;
  if (lstat((m_Prefix + "/dosdevices/c:").c_str(), &st) != 0 &&
      lstat((m_Prefix + "/drive_c").c_str(), &st) != 0)
    return new CLockHandle{kLockMagic, CUniqueFd(), fileName};
  // The lock file's folder is checked first: another account that could
  // change it could plant the lock file or a link there.
  const std::string shown = std::string(szFolder) + "\\" + LockFolderName();
  std::string folder;
  uint32_t nError = MapPath(shown.c_str(), folder);
  std::string why;
  if (!nError) {
    nError = CheckLockFolder(folder, shown, why);
    // Every Wine prefix has the common application-data folder; one made
    // by hand may lack it: it is made as Wine makes it.
    if (nError == PLATFORM_ERROR_PATH_NOT_FOUND &&
        mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0755) == 0)
      nError = CheckLockFolder(folder, shown, why);
  }
  CUniqueFd fd;
  if (!nError) {
    const std::string host = folder + "/" + fileName;
    nError = nWaitMs < 0 ? WaitForLockFile(host, fd)
                         : WaitForLockFileUntil(host, fd, deadline);
  }
  if (nError) {
    ProcessLocks().Give(fileName);
    if (!why.empty())
      SetLockRefusal(why);
    Fail(nError);
    return nullptr;
  }
  return new CLockHandle{kLockMagic, std::move(fd), fileName};
}

void CWinePrefixPlatform::ReleaseLock(PlatformLock hLock) {
  CLockHandle *p = (CLockHandle *)hLock;
  if (!p || p->nMagic != kLockMagic)
    return;
  p->nMagic = 0;
  p->fd.Reset();
  ProcessLocks().Give(p->fileName);
  delete p;
}

// --- System answers, GUIDs, debug output -----------------------------------------

bool CWinePrefixPlatform::WindowsDirectory(char *pszBuffer, unsigned nSize) {
  static const char kWindows[] = "C:\\windows";
  if (!pszBuffer || nSize < sizeof kWindows)
    return Fail(PLATFORM_ERROR_INSUFFICIENT_BUFFER);
  memcpy(pszBuffer, kWindows, sizeof kWindows);
  return true;
}

bool CWinePrefixPlatform::NewGuidText(char szText[40]) {
  unsigned char b[16];
  CUniqueFd fd(OpenHost("/dev/urandom", O_RDONLY));
  if (!fd.Valid())
    return Fail(Win32FromErrno(errno));
  size_t n = 0;
  while (n < sizeof b) {
    ssize_t r = read(fd.Get(), b + n, sizeof b - n);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
      return Fail(PLATFORM_ERROR_READ_FAULT);
    n += (size_t)r;
  }
  b[6] = (unsigned char)((b[6] & 0x0F) | 0x40); // version 4: random
  b[8] = (unsigned char)((b[8] & 0x3F) | 0x80); // the RFC 4122 variant
  snprintf(szText, 40,
           "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
           b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12],
           b[13], b[14], b[15]);
  return true;
}

// Quiet by default: a non-empty SHELVER_DEBUG copies every text to
// standard error, as a debugger would show OutputDebugStringA's.
void CWinePrefixPlatform::DebugOutput(const char *pszText) {
  if (!pszText)
    return;
  const char *pszEcho = getenv("SHELVER_DEBUG");
  if (pszEcho && *pszEcho)
    WriteAll(2, pszText, strlen(pszText));
}

// --- Private heaps ----------------------------------------------------------------

PlatformHeap CWinePrefixPlatform::HeapCreate() {
  CHeap *p = new CHeap;
  p->nMagic = kHeapMagic;
  return p;
}

void *CWinePrefixPlatform::HeapAlloc(PlatformHeap hHeap, size_t nSize) {
  CHeap *pHeap = (CHeap *)hHeap;
  if (!pHeap || pHeap->nMagic != kHeapMagic) {
    Fail(PLATFORM_ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void *p = malloc(nSize ? nSize : 1);
  if (!p) {
    Fail(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(pHeap->mutex);
  pHeap->blocks.insert(p);
  return p;
}

bool CWinePrefixPlatform::HeapFree(PlatformHeap hHeap, void *p) {
  CHeap *pHeap = (CHeap *)hHeap;
  if (!pHeap || pHeap->nMagic != kHeapMagic)
    return Fail(PLATFORM_ERROR_INVALID_HANDLE);
  if (!p)
    return true;
  std::lock_guard<std::mutex> guard(pHeap->mutex);
  auto it = pHeap->blocks.find(p);
  if (it == pHeap->blocks.end())
    return Fail(PLATFORM_ERROR_INVALID_PARAMETER);
  pHeap->blocks.erase(it);
  free(p);
  return true;
}

bool CWinePrefixPlatform::HeapDestroy(PlatformHeap hHeap) {
  CHeap *pHeap = (CHeap *)hHeap;
  if (!pHeap || pHeap->nMagic != kHeapMagic)
    return Fail(PLATFORM_ERROR_INVALID_HANDLE);
  for (void *p : pHeap->blocks)
    free(p);
  pHeap->nMagic = 0;
  delete pHeap;
  return true;
}

// --- Constructors ----------------------------------------------------------------

CWinePrefixPlatform *CreateWinePrefixPlatform(const char *pszPrefixDir) {
  std::string prefix;
  if (pszPrefixDir && *pszPrefixDir) {
    prefix = pszPrefixDir;
  } else if (const char *pszEnv = getenv("WINEPREFIX"); pszEnv && *pszEnv) {
    prefix = pszEnv;
  } else {
    const char *pszHome = getenv("HOME");
    prefix = std::string(pszHome ? pszHome : "") + "/.wine";
  }
  return new CWinePrefixPlatform(prefix);
}

namespace {

CWinePrefixPlatform *NewSystemPrefix() { return CreateWinePrefixPlatform(nullptr); }

} // namespace

const CMachine &SystemMachine() {
  return OwnedSystemMachine<CWinePrefixPlatform, NewSystemPrefix>();
}
