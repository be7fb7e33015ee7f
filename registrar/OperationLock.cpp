// OperationLock.cpp - the machine-wide lock held around each operation.
#include "registrar/OperationLock.h"

// One name for every registrar on the machine: the file all of them edit.
static const char *const s_pszLockName = "hhcolreg.dat";

// True while this thread holds the lock through some COperationLock.
static thread_local bool t_bHeld = false;

COperationLock::COperationLock()
    : m_pLocks(&Locks()), m_hLock(nullptr), m_bNested(t_bHeld) {
  if (m_bNested)
    return;
  m_hLock = m_pLocks->AcquireLock(s_pszLockName);
  t_bHeld = m_hLock != nullptr;
}

COperationLock::COperationLock(int nWaitMs)
    : m_pLocks(&Locks()), m_hLock(nullptr), m_bNested(t_bHeld) {
  if (m_bNested)
    return;
  m_hLock = m_pLocks->AcquireLockWithin(s_pszLockName, nWaitMs);
  t_bHeld = m_hLock != nullptr;
  m_bTimedOut = !m_hLock && System().LastError() == PLATFORM_ERROR_TIMEOUT;
}

COperationLock::~COperationLock() {
  if (!m_hLock)
    return;
  t_bHeld = false;
  m_pLocks->ReleaseLock(m_hLock);
}
