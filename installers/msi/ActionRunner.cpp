// ActionRunner.cpp - the registrar calls behind each custom action.
#include "installers/msi/ActionRunner.h"

#include "installers/common/AnsiText.h"

#include "registrar/model/ContentsPath.h"
#include "registrar/session/Session.h"

#include <vector>

namespace {

void OnMessage(const char *pszText, void *pUserData) {
  static_cast<CActionLog *>(pUserData)->Line(pszText ? pszText : "");
}

// In the form the shelver command prints diagnostics, the document unnamed
// (the library does not say which of its two documents it is about).
void OnDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                  void *pUserData) {
  const char *pszSeverity = nCode >= 101 && nCode <= 110 ? "error" : "warning";
  std::string line = "(document):" + std::to_string(nLine) + ":" +
                     std::to_string(nColumn) + ": " + pszSeverity + " " +
                     std::to_string(nCode) + ": " + (pszText ? pszText : "");
  static_cast<CActionLog *>(pUserData)->Line(line.c_str());
}

class CActionRun {
public:
  CActionRun(ECustomAction action, CActionLog &log)
      : m_Action(action), m_Log(log), m_Session(SessionPolicy::AllOrNothing) {}

  bool Run(const std::string &data) {
    std::string error;
    if (!ParseActionArguments(m_Action, data, m_Args, error)) {
      Say(error);
      Say("failed");
      return false;
    }
    if (m_Args.nWaitSeconds >= 0)
      m_Session.SetLockWait(m_Args.nWaitSeconds * 1000);
    bool bDone = false;
    switch (CustomActionOperation(m_Action)) {
    case OPERATION_INSTALL_TITLE:
      bDone = m_Action == CA_REMOVE_TITLE_ROLLBACK &&
                      m_Args.before != CActionArguments::BEFORE_UNKNOWN
                  ? UndoRemoval()
                  : InstallTitle();
      break;
    case OPERATION_REMOVE_TITLE:
      bDone = m_Action == CA_INSTALL_TITLE_ROLLBACK &&
                      m_Args.before != CActionArguments::BEFORE_UNKNOWN
                  ? UndoInstall()
                  : RemoveTitle();
      break;
    case OPERATION_INSTALL_LOCATION:
      bDone = InstallLocation();
      break;
    case OPERATION_REMOVE_LOCATION:
      bDone = RemoveLocation();
      break;
    }
    if (!bDone) {
      // The operation's own sentence, when it gave one, says what to do.
      if (!m_Reason.empty())
        Say(m_Reason);
      Say("failed");
    }
    return bDone;
  }

private:
  void Say(const std::string &text) {
    const std::string line =
        std::string("ShelverCA: ") + CustomActionName(m_Action) + ": " + text;
    m_Log.Line(line.c_str());
  }

  // Messages and diagnostics on for the operation the action is about;
  // the checks around it stay out of the log.
  void Loud() {
    m_Session.SetMessageCallback(OnMessage, &m_Log);
    m_Session.SetParserCallback(OnDiagnostic, &m_Log);
  }
  void Quiet() {
    m_Session.SetMessageCallback(nullptr, nullptr);
    m_Session.SetParserCallback(nullptr, nullptr);
  }

  // The answer of the operation the action is about; its reason is kept
  // for the failure line.
  bool Answer(const CSessionOutcome &outcome) {
    m_Reason = outcome.Succeeded() ? std::string() : outcome.sentence;
    return outcome.Succeeded();
  }

  bool IsRollback() const {
    return m_Action == CA_INSTALL_TITLE_ROLLBACK ||
           m_Action == CA_REMOVE_TITLE_ROLLBACK ||
           m_Action == CA_INSTALL_LOCATION_ROLLBACK ||
           m_Action == CA_REMOVE_LOCATION_ROLLBACK;
  }
  bool Backup() const { return m_Args.bBackup && !IsRollback(); }

  bool InstallTitle() {
    Loud();
    CInstallRequest request;
    request.contents = m_Args.contents;
    request.chmFile = m_Args.chm;
    request.chiFile = m_Args.chi;
    request.uniqueKey = m_Args.key;
    request.locationRef = m_Args.locationRef;
    request.nVersion = m_Args.nVersion;
    // Collection=all comes from a removal's data: its rollback installs
    // the title again in the default collection.
    request.nCollection = m_Args.bAllCollections ? -1 : m_Args.nCollection;
    request.bBackup = Backup();
    request.bRebuildIndex = m_Args.bRebuildIndex;
    return Answer(m_Session.Install(request));
  }

  // Installs the title again as it was before: its entry in the .col file
  // (bCol) and its LocationHistory in hhcolreg.dat with the values it had
  // there (bDat), leaving out the other.
  bool PutBack(bool bCol, bool bDat) {
    Loud();
    const CActionArguments &a = m_Args;
    CInstallRequest request;
    if (bCol)
      request.contents = a.contents;
    if (bDat) {
      request.chmFile = a.beforeChm;
      request.chiFile = a.beforeChi;
      request.locationRef = a.beforeLocationRef;
      request.nVersion = a.nBeforeVersion;
    }
    request.uniqueKey = a.key;
    request.nCollection = a.nCollection;
    request.bRebuildIndex = a.bRebuildIndex;
    return Answer(m_Session.Install(request));
  }

  // InstallTitleRollback with the state from before InstallTitle: what the
  // install added goes, what it updated gets its old values back.
  bool UndoInstall() {
    const bool bMovedBack = !m_Args.beforeContents.empty();
    if (bMovedBack && m_Args.before == CActionArguments::BEFORE_DAT) {
      // The install moved the title's entry from there and updated its
      // LocationHistory. Removed first, so that the folders the install
      // made go; then the entry and the old values come back in one
      // all-or-nothing install, never the one without the other.
      SayRemovedThenPutBack();
      if (!RemoveTitle())
        return false;
      SayPutBackThere();
      m_Args.contents = m_Args.beforeContents;
      return PutBack(true, true);
    }
    if (!UndoInstallHere())
      return false;
    if (!bMovedBack)
      return true;
    // The install moved the title's entry from there: it goes back.
    SayPutBackThere();
    m_Args.contents = m_Args.beforeContents;
    return PutBack(true, false);
  }

  void SayRemovedThenPutBack() {
    Say("the title " + m_Args.key +
        " was in hhcolreg.dat before the install: it is removed, then its hhcolreg.dat "
        "values are put back");
  }
  void SayPutBackThere() {
    Say("the title " + m_Args.key + " stood under " + m_Args.beforeContents +
        " before the install: its entry is put back there");
  }

  bool UndoInstallHere() {
    switch (m_Args.before) {
    case CActionArguments::BEFORE_BOTH:
      Say("the title " + m_Args.key +
          " was registered before the install: its hhcolreg.dat values are put back");
      return PutBack(false, true);
    case CActionArguments::BEFORE_DAT:
      // Only the .col entry is new, and a removal takes both: the
      // LocationHistory is installed again afterwards with its old values.
      SayRemovedThenPutBack();
      return RemoveTitle() && PutBack(false, true);
    case CActionArguments::BEFORE_COL:
      Say("the title " + m_Args.key +
          " was in the .col file before the install: only its hhcolreg.dat entry is "
          "removed");
      m_Args.contents.clear();
      return RemoveTitle();
    default:
      return RemoveTitle();
    }
  }

  // RemoveTitleRollback with the state from before RemoveTitle: puts back
  // what was there, with its old values.
  bool UndoRemoval() {
    const bool bDat = m_Args.before == CActionArguments::BEFORE_DAT ||
                      m_Args.before == CActionArguments::BEFORE_BOTH;
    const bool bCol = m_Args.before == CActionArguments::BEFORE_COL ||
                      m_Args.before == CActionArguments::BEFORE_BOTH;
    if (!bDat && !bCol) {
      Say("the title " + m_Args.key +
          " was not registered before the removal: nothing to put back");
      return true;
    }
    return PutBack(bCol, bDat);
  }

  // The collections a removal is about: every numbered row, or the one
  // asked for (the default one when none was). A row without a number
  // (-1) is none a request can name: -1 would mean the default one.
  std::vector<int> Collections(const CSessionEnvironment &env) const {
    std::vector<int> numbers;
    if (m_Args.bAllCollections) {
      for (const CSessionCollection &row : env.collections)
        if (row.nNumber >= 0)
          numbers.push_back(row.nNumber);
    } else if (m_Args.nCollection >= 0) {
      numbers.push_back(m_Args.nCollection);
    } else if (env.nDefaultCollection >= 0) {
      numbers.push_back(env.nDefaultCollection);
    }
    return numbers;
  }

  // A look-up found the help environment (whether or not it found what it
  // looked for).
  static bool Discovered(const CSessionOutcome &outcome) {
    return outcome.reason == SessionReason::None ||
           outcome.reason == SessionReason::NotFound;
  }

  // Whether hhcolreg.dat holds the title (the check made first), or (with a
  // contents path) one of the collections' files holds its entry under that
  // path. Quiet.
  bool TitleRegistered(const CSessionOutcome &title,
                       const std::vector<int> &collections) {
    if (title.Succeeded())
      return true;
    if (m_Args.contents.empty())
      return false;
    const int nLevels = CContentsPath::CountLevels(m_Args.contents.c_str());
    CCheckContentsRequest check;
    check.contents = m_Args.contents;
    check.uniqueKey = m_Args.key;
    for (int nCollection : collections) {
      check.nCollection = nCollection;
      const CSessionOutcome found = m_Session.CheckContents(check);
      // The search counts one level more for the key's own title entry.
      if (found.Succeeded() && found.nLevelFound == nLevels + 1)
        return true;
    }
    return false;
  }

  bool RemoveTitle() {
    Quiet();
    // When discovery fails, the removal below (or the discovery for the
    // default collection) says why. The title check's read gives the
    // environment too.
    CCheckTitleRequest title;
    title.uniqueKey = m_Args.key;
    const CSessionOutcome env = m_Session.CheckTitle(title);
    // Another set-up's lock ends the action at once: each further step
    // would wait out the bound again.
    if (env.reason == SessionReason::LockNotObtained)
      return Answer(env);
    const bool bDiscovered = Discovered(env);
    if (bDiscovered && !TitleRegistered(env, Collections(env.environment))) {
      Say("the title " + m_Args.key + " is not registered: nothing to remove");
      return true;
    }
    int nCollection = m_Args.nCollection;
    if (m_Args.bAllCollections) {
      nCollection = -1;
    } else if (nCollection < 0) {
      if (!bDiscovered) {
        Loud();
        m_Session.Environment(CEnvironmentRequest()); // again, its reasons logged
        Quiet();
        Say("the help environment cannot be read");
        return false;
      }
      nCollection = env.environment.nDefaultCollection;
      if (nCollection < 0) {
        Say("there is no default collection: give Collection=N or Collection=all");
        return false;
      }
    }
    Loud();
    CRemoveRequest request;
    request.contents = m_Args.contents;
    request.uniqueKey = m_Args.key;
    request.nCollection = nCollection;
    request.bBackup = Backup();
    request.bRebuildIndex = m_Args.bRebuildIndex;
    return Answer(m_Session.Remove(request));
  }

  bool InstallLocation() {
    Loud();
    CInstallLocationRequest request;
    request.locationRef = m_Args.locationRef;
    request.title = m_Args.title;
    request.titleLocation = m_Args.titleLocation;
    request.volume = m_Args.volume;
    request.nCollection = m_Args.nCollection;
    request.bBackup = Backup();
    request.bRebuildIndex = m_Args.bRebuildIndex;
    return Answer(m_Session.InstallLocation(request));
  }

  bool RemoveLocation() {
    Quiet();
    CCheckLocationRequest check;
    check.locationRef = m_Args.locationRef;
    const CSessionOutcome found = m_Session.CheckLocation(check);
    if (found.reason == SessionReason::LockNotObtained)
      return Answer(found);
    if (found.reason == SessionReason::NotFound) {
      Say("the Location " + m_Args.locationRef + " is not registered: nothing to remove");
      return true;
    }
    Loud();
    CRemoveLocationRequest request;
    request.locationRef = m_Args.locationRef;
    return Answer(m_Session.RemoveLocation(request));
  }

  ECustomAction m_Action;
  CActionLog &m_Log;
  CActionArguments m_Args;
  CSession m_Session;
  std::string m_Reason; // the last operation's sentence when it failed
};

} // namespace

bool RunCustomAction(ECustomAction action, const std::string &data, CActionLog &log) {
  return CActionRun(action, log).Run(data);
}

#ifdef _WIN32
bool RunCustomAction(ECustomAction action, const wchar_t *pszData, CActionLog &log) {
  std::string data, why;
  if (!WideToAnsi(pszData, data, why)) {
    const std::string prefix =
        std::string("ShelverCA: ") + CustomActionName(action) + ": ";
    log.Line((prefix + "CustomActionData holds " + why + "; nothing was done").c_str());
    log.Line((prefix + "failed").c_str());
    return false;
  }
  return RunCustomAction(action, data, log);
}
#endif
