// Locks.h - the seam's cross-process operation lock.
#pragma once

#include "platform/Errors.h"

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
  virtual void ReleaseLock(PlatformLock hLock) = 0;
};
