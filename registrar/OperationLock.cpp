// OperationLock.cpp - the machine-wide lock held around each operation.
#include "registrar/OperationLock.h"

// One name for every registrar on the machine: the file all of them edit.
static const char *const s_pszLockName = "hhcolreg.dat";

COperationLock::COperationLock()
    : m_pPlatform(&Platform()), m_hLock(m_pPlatform->AcquireLock(s_pszLockName)) {}

COperationLock::~COperationLock() {
  if (m_hLock)
    m_pPlatform->ReleaseLock(m_hLock);
}
