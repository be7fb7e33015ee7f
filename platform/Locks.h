// Locks.h - the seam's cross-process operation lock.
#pragma once

#include "platform/Errors.h"

#include <string>

// A held cross-process lock; null when none is held.
typedef void *PlatformLock;

class CLocks {
public:
  virtual ~CLocks() {}

  // Waits for and takes the machine-wide exclusive lock of that name (names
  // compare without regard to letter case). Null on failure, the error left
  // for System().LastError(). The registrar holds one around each
  // operation so that parallel set-ups do not overwrite each other's
  // changes to hhcolreg.dat.
  virtual PlatformLock AcquireLock(const char *pszName) = 0;
  // The same, waiting nWaitMs milliseconds at most (0: not at all; negative:
  // as long as it takes). Null with PLATFORM_ERROR_TIMEOUT as the error when
  // another holder kept it that long. Locks that cannot bound their wait
  // wait.
  virtual PlatformLock AcquireLockWithin(const char *pszName, int nWaitMs) {
    (void)nWaitMs;
    return AcquireLock(pszName);
  }
  virtual void ReleaseLock(PlatformLock hLock) = 0;
  // After a failed acquire on this thread: true with a sentence naming what
  // made the lock refuse itself (its folder, that folder's owner) when the
  // error code alone would not say it.
  virtual bool LastLockRefusal(std::string &why) {
    (void)why;
    return false;
  }
};
