// WaitNote.cpp - the one-second timer of a call.
#include "host/WaitNote.h"

#include <chrono>

// Runs a thread that sleeps for up to a second and then writes a note, unless MessageCame or the
// destructor sets its flag and wakes it first.
CWaitNote::CWaitNote(CReport &report, ECallKind kind) : m_Report(report), m_Kind(kind) {
  m_Thread = std::thread([this] { Wait(); });
}

CWaitNote::~CWaitNote() {
  {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_bDone = true;
  }
  m_Wake.notify_all();
  // The lock is released before the join, because Wait must take the mutex again to return.
  m_Thread.join();
}

void CWaitNote::MessageCame() {
  m_bMessage = true;
  m_Wake.notify_all();
}

void CWaitNote::Wait() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  if (m_Wake.wait_for(lock, std::chrono::seconds(1),
                      [this] { return m_bDone || m_bMessage; }))
    return;
  m_Report.Note(m_Kind == CALL_LOCK_FIRST
                    ? "waiting for another set-up to finish with hhcolreg.dat"
                    : "still reading hhcolreg.dat, or waiting for another set-up "
                      "to finish with it");
}
