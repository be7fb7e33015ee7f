// OperationLock.h - the machine-wide lock held around each operation.
//
// Every operation loads hhcolreg.dat, changes it and writes it back whole;
// two set-up programs doing that at once would each overwrite the other's
// changes. COperationLock takes the exclusive lock named after the registry
// file for as long as it lives. The backends make it one small lock file
// that the Linux library and the Windows DLL (under Wine too) both lock, so
// set-ups of either kind exclude each other; the Windows DLL adds a named
// mutex.
//
// The wait is bounded (two minutes unless the caller says otherwise), so
// that a lock another account holds cannot stop a set-up for ever. When the
// lock cannot be taken (the bound passed, or the lock file or mutex cannot
// be made or opened) Held() is false and Why() says why: the operation then
// changes nothing. It never runs unguarded.
#pragma once

#include "platform/Platform.h"

#include <string>

// How long an operation waits for another set-up by default, in ms.
const int kDefaultLockWaitMs = 120000;

class COperationLock {
public:
  // Waits nWaitMs milliseconds at most for another holder to let go (0: not
  // at all; negative: as long as it takes); TimedOut() then says it did not.
  explicit COperationLock(int nWaitMs = kDefaultLockWaitMs);
  ~COperationLock();

  COperationLock(const COperationLock &) = delete;
  COperationLock &operator=(const COperationLock &) = delete;

  // True when the lock is held, by this object or by an operation further
  // up this thread's stack.
  bool Held() const { return m_hLock != nullptr || m_bNested; }
  // Another holder kept the lock past the bound given.
  bool TimedOut() const { return m_bTimedOut; }
  // When not held: a sentence for the person saying why and that nothing
  // was changed. Empty while held.
  std::string Why() const;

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
  int m_nWaitMs;
  uint32_t m_nError = 0;
  std::string m_refusal; // the lock's own reason, when it gave one
};
