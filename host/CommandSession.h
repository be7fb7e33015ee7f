// CommandSession.h - the registrar's session, linked into the command, for
// every operation the command asks of the registrar.
//
// install, remove, check, the Location operations and info run here;
// install and remove run all or nothing (SessionPolicy::AllOrNothing):
// everything is read and checked before the first save, and a failed second
// save puts the first file back, so a failure never leaves one file
// changed. The command takes its facts (the key used, the collection, what
// each file went through) from the outcome. Messages reach the report as
// they come, under the same watch as the loaded library's calls: a note
// after a second of waiting for the lock, interrupts held from the first
// message of a call that writes until its end.
#pragma once

#include "host/Report.h"
#include "host/WaitNote.h"
#include "registrar/session/Session.h"

class CCommandSession {
public:
  explicit CCommandSession(CReport &report);
  ~CCommandSession();
  CCommandSession(const CCommandSession &) = delete;
  CCommandSession &operator=(const CCommandSession &) = delete;

  // kind: whether the call reads hhcolreg.dat before its first message.
  template <typename F> CSessionOutcome Run(ECallKind kind, bool bWrites, F call) {
    Begin(kind, bWrites);
    CSessionOutcome outcome = call(m_Session);
    End();
    return outcome;
  }

  // --wait: how long each call waits for another set-up's lock (-1: the
  // session's default).
  void SetWaitSeconds(int nSeconds) {
    if (nSeconds >= 0)
      m_Session.SetLockWait(nSeconds * 1000);
  }

  // Quiet: the calls' messages reach no one as they come (the outcome's
  // log still has them), for a look-up the person did not ask to see.
  void SetQuiet(bool bQuiet) { m_bQuiet = bQuiet; }

private:
  void Begin(ECallKind kind, bool bWrites);
  void End();
  static void OnMessage(const char *pszText, void *pUserData);
  static void OnDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                           void *pUserData);

  CReport &m_Report;
  CSession m_Session;
  CWaitNote *m_pWatch = nullptr;
  bool m_bWrites = false;
  bool m_bQuiet = false;
};
