// WaitNote.h - telling the person that a call waits.
//
// A call into the library that waits (for the machine-wide lock another
// set-up holds, or on reading hhcolreg.dat) gives no sign of life; after a
// second without a message the person is told why nothing happens.
#pragma once

#include "host/Report.h"

#include <condition_variable>
#include <mutex>
#include <thread>

enum ECallKind {
  CALL_LOCK_FIRST, // the first message follows the lock at once
  CALL_READ_FIRST, // reads hhcolreg.dat under the lock before its first message
};

// A timer for one call: after a second without a message it notes that
// the call waits. Whoever prints for the call holds Mutex() while printing,
// so that its lines and the note never cross.
class CWaitNote {
public:
  CWaitNote(CReport &report, ECallKind kind);
  ~CWaitNote();
  CWaitNote(const CWaitNote &) = delete;
  CWaitNote &operator=(const CWaitNote &) = delete;

  std::mutex &Mutex() { return m_Mutex; }
  // Called with the mutex held: the call is under way, no note is due.
  void MessageCame();

private:
  void Wait();

  CReport &m_Report;
  ECallKind m_Kind;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  bool m_bDone = false;
  bool m_bMessage = false;
  std::thread m_Thread;
};
