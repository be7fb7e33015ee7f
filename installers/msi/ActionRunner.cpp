// ActionRunner.cpp - the registrar calls behind each custom action.
#include "installers/msi/ActionRunner.h"

#include "installers/common/AnsiText.h"

#include "registrar/RUVURari.h"
#include "registrar/model/ContentsPath.h"

#include <memory>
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
      : m_Action(action), m_Log(log), m_pReg(new CHelpRegistrar()) {}

  bool Run(const std::string &data) {
    std::string error;
    if (!ParseActionArguments(m_Action, data, m_Args, error)) {
      Say(error);
      Say("failed");
      return false;
    }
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
    if (!bDone)
      Say("failed");
    return bDone;
  }

private:
  static const char *Text(const std::string &value) {
    return CActionArguments::Text(value);
  }

  void Say(const std::string &text) {
    const std::string line =
        std::string("ShelverCA: ") + CustomActionName(m_Action) + ": " + text;
    m_Log.Line(line.c_str());
  }

  // Messages and diagnostics on for the operation the action is about;
  // the checks around it stay out of the log.
  void Loud() {
    m_pReg->SetMessageCallback(OnMessage, &m_Log);
    m_pReg->SetParserCallback(OnDiagnostic, &m_Log);
  }
  void Quiet() {
    m_pReg->SetMessageCallback(nullptr, nullptr);
    m_pReg->SetParserCallback(nullptr, nullptr);
  }

  bool IsRollback() const {
    return m_Action == CA_INSTALL_TITLE_ROLLBACK ||
           m_Action == CA_REMOVE_TITLE_ROLLBACK ||
           m_Action == CA_INSTALL_LOCATION_ROLLBACK ||
           m_Action == CA_REMOVE_LOCATION_ROLLBACK;
  }
  int Backup() const { return m_Args.bBackup && !IsRollback() ? 1 : 0; }
  int RebuildIndex() const { return m_Args.bRebuildIndex ? 1 : 0; }

  bool InstallTitle() {
    Loud();
    // Collection=all comes from a removal's data: its rollback installs
    // the title again in the default collection.
    const int nCollection = m_Args.bAllCollections ? -1 : m_Args.nCollection;
    return m_pReg->Install(Text(m_Args.contents), Text(m_Args.chm), Text(m_Args.chi),
                           Text(m_Args.key), Text(m_Args.locationRef), m_Args.nVersion,
                           nCollection, Backup(), RebuildIndex()) != 0;
  }

  // Installs the title again as it was before: its entry in the .col file
  // (bCol) and its LocationHistory in hhcolreg.dat with the values it had
  // there (bDat), leaving out the other.
  bool PutBack(bool bCol, bool bDat) {
    Loud();
    const CActionArguments &a = m_Args;
    return m_pReg->Install(
               bCol ? Text(a.contents) : nullptr, bDat ? Text(a.beforeChm) : nullptr,
               bDat ? Text(a.beforeChi) : nullptr, Text(a.key),
               bDat ? Text(a.beforeLocationRef) : nullptr, bDat ? a.nBeforeVersion : -1,
               a.nCollection, 0, RebuildIndex()) != 0;
  }

  // InstallTitleRollback with the state from before InstallTitle: what the
  // install added goes, what it updated gets its old values back.
  bool UndoInstall() {
    switch (m_Args.before) {
    case CActionArguments::BEFORE_BOTH:
      Say("the title " + m_Args.key +
          " was registered before the install: its hhcolreg.dat values are put back");
      return PutBack(false, true);
    case CActionArguments::BEFORE_DAT:
      // Only the .col entry is new, and a removal takes both: the
      // LocationHistory is installed again afterwards with its old values.
      Say("the title " + m_Args.key +
          " was in hhcolreg.dat before the install: it is removed, then its hhcolreg.dat "
          "values are put back");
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

  // The collections a removal is about: every row, or the one asked for
  // (the default one when none was).
  std::vector<int> Collections() {
    std::vector<int> numbers;
    if (m_Args.bAllCollections) {
      const int nCount = m_pReg->GetCollectionCount();
      for (int i = 0; i < nCount; ++i)
        numbers.push_back(m_pReg->GetCollectionNumber(i));
    } else if (m_Args.nCollection >= 0) {
      numbers.push_back(m_Args.nCollection);
    } else {
      const int nDefault = m_pReg->GetDefaultCollection();
      if (nDefault >= 0)
        numbers.push_back(nDefault);
    }
    return numbers;
  }

  // Whether hhcolreg.dat holds the title, or (with a contents path) one of
  // the collections' files holds its entry under that path.
  bool TitleRegistered(const std::vector<int> &collections) {
    if (m_pReg->CheckDocCompilation(Text(m_Args.key), -1))
      return true;
    if (m_Args.contents.empty())
      return false;
    const int nLevels = CContentsPath::CountLevels(m_Args.contents.c_str());
    for (int nCollection : collections) {
      int nLevel = 0;
      char szKey[1] = "";
      if (m_pReg->CheckCOL(m_Args.contents.c_str(), m_Args.key.c_str(), nCollection,
                           &nLevel, szKey, 0) &&
          nLevel == nLevels + 1)
        return true;
    }
    return false;
  }

  bool RemoveTitle() {
    Quiet();
    // When discovery fails, the removal below (or the discovery for the
    // default collection) says why.
    const bool bDiscovered = m_pReg->Reinitialize() != nullptr;
    if (bDiscovered && !TitleRegistered(Collections())) {
      Say("the title " + m_Args.key + " is not registered: nothing to remove");
      return true;
    }
    int nCollection = m_Args.nCollection;
    if (m_Args.bAllCollections) {
      nCollection = -1;
    } else if (nCollection < 0) {
      if (!bDiscovered) {
        Loud();
        m_pReg->GetHelpDirectory(); // discovery again, with its reasons logged
        Quiet();
        Say("the help environment cannot be read");
        return false;
      }
      nCollection = m_pReg->GetDefaultCollection();
      if (nCollection < 0) {
        Say("there is no default collection: give Collection=N or Collection=all");
        return false;
      }
    }
    Loud();
    const int nResult = m_pReg->Remove(Text(m_Args.contents), Text(m_Args.key),
                                       nCollection, Backup(), RebuildIndex());
    Quiet();
    if (nResult)
      return true;
    if (m_Args.bAllCollections && m_pReg->Reinitialize() &&
        !TitleRegistered(Collections())) {
      Say("the title " + m_Args.key + " is registered in no collection any more");
      return true;
    }
    return false;
  }

  bool InstallLocation() {
    Loud();
    return m_pReg->InstallLocation(Text(m_Args.locationRef), Text(m_Args.title),
                                   Text(m_Args.titleLocation), Text(m_Args.volume),
                                   m_Args.nCollection, Backup(), RebuildIndex()) != 0;
  }

  bool RemoveLocation() {
    Quiet();
    if (m_pReg->Reinitialize() && !m_pReg->CheckLocation(Text(m_Args.locationRef))) {
      Say("the Location " + m_Args.locationRef + " is not registered: nothing to remove");
      return true;
    }
    Loud();
    return m_pReg->RemoveLocation(Text(m_Args.locationRef)) != 0;
  }

  ECustomAction m_Action;
  CActionLog &m_Log;
  CActionArguments m_Args;
  std::unique_ptr<CHelpRegistrar> m_pReg;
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
