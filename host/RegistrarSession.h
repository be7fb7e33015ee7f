// RegistrarSession.h - one registrar of the loaded library and its reports.
//
// Every call into the library goes through Run, which watches it: when no
// message has come for a second the call is waiting (for the machine-wide
// lock another set-up holds, or, for the calls that read hhcolreg.dat
// before their first message, on that read), and the person is told so;
// once a call that writes files has begun to report, interrupts wait for
// its end, so that the command is never half done.
#pragma once

#include "host/BoundRegistrar.h"
#include "host/Report.h"
#include "host/WaitNote.h"
#include "registrar/session/SessionTypes.h"

#include <string>
#include <vector>

// One row of the collections table, as the accessors give it.
struct CCollectionRow {
  int nNumber = -1;
  std::string title, folder, fileName;
  // The .col file's Windows path: folder and file name.
  std::string Path() const { return folder + fileName; }
};

class CRegistrarSession {
public:
  explicit CRegistrarSession(CReport &report);
  ~CRegistrarSession();
  CRegistrarSession(const CRegistrarSession &) = delete;
  CRegistrarSession &operator=(const CRegistrarSession &) = delete;

  // Loads and binds the library (reports why not).
  bool Open();
  CReport &Report() { return m_Report; }
  const CRegistrarEntries &Call() const { return m_Registrar.Call(); }
  void *Object() const { return m_Registrar.Object(); }

  // Runs one operation with the watch; answers what it answers. Messages
  // go to the report as they come.
  template <typename F> int Run(ECallKind kind, bool bWrites, F call) {
    Begin(kind, bWrites, true);
    int nResult = call();
    End();
    return nResult;
  }

  // Several calls that make one change together (a remove from several
  // collections): an interrupt after the first write waits for the last.
  void HoldInterruptsAcrossCalls() { m_bHoldAcrossCalls = true; }

  // Accessors, silent (the library's discovery on demand reports nothing
  // here, as a host that asks before its operation sees nothing).
  int DefaultCollection();
  std::vector<CCollectionRow> Collections();
  // The row of a collection number (-1: the default), or null.
  const CCollectionRow *Row(int nNumber);
  std::string HelpDirectory();

  // Takes the table and the default from an operation that ran discovery
  // in the command's own session, so that its summary and reasons do not
  // make the library read and parse hhcolreg.dat a second time.
  void TakeEnvironment(const CSessionEnvironment &environment);

private:
  void Begin(ECallKind kind, bool bWrites, bool bMessages);
  void End();
  static void OnMessage(const char *pszText, void *pUserData);
  static void OnDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                           void *pUserData);
  void LoadTable();

  CReport &m_Report;
  CBoundRegistrar m_Registrar;
  CWaitNote *m_pWatch = nullptr;
  bool m_bWrites = false;
  bool m_bHoldAcrossCalls = false;
  bool m_bTableLoaded = false;
  bool m_bDefaultKnown = false;
  int m_nDefault = -1;
  std::vector<CCollectionRow> m_Rows;
  std::string m_HelpDirectory;
};
