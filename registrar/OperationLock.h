// OperationLock.h - the machine-wide lock held around each operation.
//
// Every operation loads hhcolreg.dat, changes it and writes it back whole;
// two set-up programs doing that at once would each overwrite the other's
// changes. COperationLock takes the exclusive lock named after the registry
// file for as long as it lives (it waits for it). The backends make it one
// small lock file in the common application-data folder that the Linux
// library and the Windows DLL (under Wine too) both lock, so set-ups of
// either kind exclude each other. When the platform cannot give a lock the
// operation still runs, unguarded, as it always did.
#pragma once

#include "platform/Platform.h"

class COperationLock {
public:
  COperationLock();
  // Waits nWaitMs milliseconds at most for another holder to let go
  // (negative: as long as it takes); TimedOut() then says it did not.
  explicit COperationLock(int nWaitMs);
  ~COperationLock();

  COperationLock(const COperationLock &) = delete;
  COperationLock &operator=(const COperationLock &) = delete;

  // True when the lock is held, by this object or by an operation further
  // up this thread's stack.
  bool Held() const { return m_hLock != nullptr || m_bNested; }
  // Another holder kept the lock past the bound given.
  bool TimedOut() const { return m_bTimedOut; }

private:
  // The backend that gave the lock takes it back, even if another one has
  // been installed meanwhile.
  CLocks *m_pLocks;
  PlatformLock m_hLock;
  // An operation started from inside another one's callback runs under the
  // outer lock: taking it again would wait for itself where locks do not
  // nest (advisory locks on POSIX).
  bool m_bNested;
  bool m_bTimedOut = false;
};
