// OperationLock.cpp - the machine-wide lock held around each operation.
#include "registrar/OperationLock.h"

// One name for every registrar on the machine: the file all of them edit.
static const char *const s_pszLockName = "hhcolreg.dat";

// True while this thread holds the lock through some COperationLock.
static thread_local bool t_bHeld = false;

// The nested flag copies t_bHeld as it stands before this object tries for the lock, so it is true
// just when an outer object on this thread already holds it.
COperationLock::COperationLock(int nWaitMs)
    : m_pLocks(&Locks()), m_hLock(nullptr), m_bNested(t_bHeld), m_nWaitMs(nWaitMs) {
  // A nested object keeps a null handle, so its destructor leaves both the lock and t_bHeld to the
  // outer one.
  if (m_bNested)
    return;
  m_hLock = nWaitMs < 0 ? m_pLocks->AcquireLock(s_pszLockName)
                        : m_pLocks->AcquireLockWithin(s_pszLockName, nWaitMs);
  // After a failed wait this stays false, so a later object on the thread tries for the lock again
  // instead of passing as nested.
  t_bHeld = m_hLock != nullptr;
  if (!m_hLock) {
    m_nError = System().LastError();
    m_bTimedOut = m_nError == PLATFORM_ERROR_TIMEOUT;
    if (!m_bTimedOut)
      m_pLocks->LastLockRefusal(m_refusal);
  }
}

COperationLock::~COperationLock() {
  if (!m_hLock)
    return;
  t_bHeld = false;
  m_pLocks->ReleaseLock(m_hLock);
}

std::string COperationLock::Why() const {
  if (Held())
    return std::string();
  if (m_bTimedOut) {
    // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 1 ms gives 1.
    const int nSeconds = (m_nWaitMs + 999) / 1000;
    return "Another set-up holds the lock of hhcolreg.dat (waited " +
           std::to_string(nSeconds) + (nSeconds == 1 ? " second" : " seconds") +
           "); nothing was changed.";
  }
  std::string text;
  if (!m_refusal.empty()) {
    text = m_refusal;
  } else if (m_nError == 0) {
    text = "the system gave no lock";
  } else if (System().SystemErrorText(m_nError, text)) {
    // The system text goes inside parentheses in mid-sentence, so its closing line break, spaces
    // and full stops are cut off.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' ||
                             text.back() == ' ' || text.back() == '.'))
      text.pop_back();
  } else {
    text = "error " + std::to_string(m_nError);
  }
  return "The lock of hhcolreg.dat could not be taken (" + text +
         "); nothing was changed.";
}
