// TestSwitches.cpp - the switches of the test build of the shared library,
// read from the environment once, as the library loads:
//   SHELVER_DEBUG_LOG=PATH       every debug text is appended to PATH too
//   SHELVER_READ_LOG=PATH        the path of every file read is appended to
//                                PATH, one line each
//   SHELVER_TEST_MUTEX_ONLY=1    (Windows) the operation lock is the named
//                                mutex alone, without the lock file the
//                                Linux library shares
// The shipped library is built without this file and reads neither.
#include "platform/Platform.h"
#include "support/DebugLog.h"
#include "support/ReadLog.h"

#if defined(_WIN32)
#include "platform/win32/Win32Platform.h"
#endif

#include <cstdlib>
#include <memory>
#include <string>

namespace {

#if defined(_WIN32)
// The operation lock as earlier versions took it: the mutex only, so that
// the Windows side no longer excludes the Linux one.
class CMutexOnlyLocks : public CLocks {
public:
  PlatformLock AcquireLock(const char *pszName) override {
    DWORD nWait = 0;
    return win32::WaitForLockMutex(pszName, nWait);
  }
  void ReleaseLock(PlatformLock hLock) override {
    if (hLock)
      win32::ReleaseLockMutex(static_cast<HANDLE>(hLock));
  }
};
#endif

std::string Variable(const char *pszName) {
  const char *pszValue = getenv(pszName);
  return pszValue ? pszValue : "";
}

// Installs what the environment asks for while the library is loaded.
class CSwitches {
public:
  CSwitches() {
    CMachine machine;
    const std::string log = Variable("SHELVER_DEBUG_LOG");
    if (!log.empty()) {
      m_pLog.reset(new CDebugLogSystem(log));
      machine.pSystem = m_pLog.get();
    }
    const std::string reads = Variable("SHELVER_READ_LOG");
    if (!reads.empty()) {
      m_pReads.reset(new CReadLogFiles(reads));
      machine.pFiles = m_pReads.get();
    }
#if defined(_WIN32)
    if (Variable("SHELVER_TEST_MUTEX_ONLY") == "1") {
      m_pLocks.reset(new CMutexOnlyLocks());
      machine.pLocks = m_pLocks.get();
    }
#endif
    InstallMachine(machine);
  }
  ~CSwitches() { InstallMachine(CMachine()); }
  CSwitches(const CSwitches &) = delete;
  CSwitches &operator=(const CSwitches &) = delete;

private:
  std::unique_ptr<CDebugLogSystem> m_pLog;
  std::unique_ptr<CReadLogFiles> m_pReads;
  std::unique_ptr<CLocks> m_pLocks;
};

const CSwitches g_Switches;

} // namespace
