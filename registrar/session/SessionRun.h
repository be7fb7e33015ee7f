// SessionRun.h - one operation of a session, from lock to outcome.
//
// A CSessionRun lives for one call of CSession: it holds the machine-wide
// lock and keeps the models' parses for the span of the operation, points
// the registrar's message log at the outcome, and fills the outcome's
// facts as the steps go. The Ordinal* members are the ordinal members'
// order of steps (OrdinalSteps*.cpp); the Atomic* members the all-or-
// nothing order (Atomic*.cpp).
#pragma once

#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"
#include "registrar/model/OperationDocuments.h"
#include "registrar/session/SessionTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct CColNodeView;

class CColWork;
class CStagedFile;
struct CInstallPlan;
struct CRemoveRow;
typedef std::vector<CRemoveRow> CRemoveRows;
class CContentsPath;
typedef std::vector<std::unique_ptr<CColWork>> CColWorks;

class CSessionRun {
public:
  // Waits nLockWaitMs at most for the lock (COperationLock); when it is not
  // taken the run has failed with LockNotObtained before any step.
  CSessionRun(CHelpRegistrar &registrar, CSessionOutcome &outcome, int nLockWaitMs);
  ~CSessionRun();

  CSessionRun(const CSessionRun &) = delete;
  CSessionRun &operator=(const CSessionRun &) = delete;

  // InstallSteps.cpp: the named steps of Install; each answers false after
  // its messages and the failure. None saves.
  void DumpInstallOptions(const CInstallRequest &request);
  bool InstallContentsChecks(const CInstallPlan &plan, bool bTextRule);
  bool InstallCollectionAndKey(CInstallPlan &plan);
  bool InstallPrepare(const CInstallPlan &plan);
  bool InstallTitleEntry(CParserElement *pDatRoot, CInstallPlan &plan);
  // bMove: entries of the key elsewhere in the collection go.
  bool InstallColEntry(CParserElement *pColRoot, CInstallPlan &plan,
                       const std::string &colPath, bool bMove);

  // OrdinalSteps.cpp and OrdinalChecks.cpp
  void OrdinalInstall(const CInstallRequest &request);
  void OrdinalInstallCol(CInstallPlan &plan);
  void OrdinalRemove(const CRemoveRequest &request);
  void OrdinalCheckTitle(const CCheckTitleRequest &request);
  void OrdinalCheckContents(const CCheckContentsRequest &request);
  void OrdinalInstallLocation(const CInstallLocationRequest &request);
  void OrdinalCheckLocation(const CCheckLocationRequest &request);
  void OrdinalRemoveLocation(const CRemoveLocationRequest &request);
  // The LocationRef of a check or remove: false after the ordinal message
  // and the failure with pszSentence when there is none.
  bool LocationRefGiven(const char *pszLocationRef, const char *pszSentence);

  // AtomicInstall.cpp, AtomicRemove.cpp
  void AtomicInstall(const CInstallRequest &request);
  // The collection and hhcolreg.dat, read and checked; colPath is the
  // collection's .col file, bWasDiscovered whether discovery had been made
  // before the operation.
  bool AtomicInstallPreflight(const CInstallPlan &plan, std::string &colPath,
                              bool &bWasDiscovered);
  void AtomicRemove(const CRemoveRequest &request);
  // The steps of AtomicRemove; each answers false after its messages and
  // the failure, but RemoveFromDat, which answers whether it changed the
  // document.
  // The default collection for a remove that asks for it, found quietly;
  // false after the failure.
  bool ResolveDefault(int &nColNum);
  bool RemoveRows(int nColNum, CRemoveRows &rows);
  // The row's .col file read and checked into works (PreflightCol).
  bool PreflightRowCol(CColWorks &works, CRemoveRow &row);
  bool RemovePreflight(CRemoveRows &rows, CColWorks &works, const CContentsPath &contents,
                       const char *pszUniqueKey);
  // bFindContents: each row's contents is where its entry stands.
  bool RemoveFindEntries(CRemoveRows &rows, CColWorks &works, const char *pszUniqueKey);
  void RefuseUnreachable(const CRemoveRow &row, const CColNodeView &entry,
                         const std::string &where, const char *pszUniqueKey);
  bool RemoveFromDat(const CRemoveRows &rows, CParserElement *pDatRoot,
                     const char *pszUniqueKey, bool bAll);
  // Each row with a contents path loses its entry there.
  bool RemoveFromCols(const CRemoveRows &rows, CColWorks &works, const char *pszUniqueKey,
                      bool bAll);

  // AtomicCommon.cpp: reads, parses and checks one collection's .col file
  // (null after the messages and the failure); saves a held .col file or
  // puts the staged hhcolreg.dat in place (false after putting back what
  // was saved before); and puts back every held .col file saved so far.
  CColWork *PreflightCol(CColWorks &works, int nColNum, const char *pszPath,
                         const char *pszLabel);
  bool SaveCol(CColWorks &works, CColWork &work);
  bool CommitDat(CColWorks &works, CStagedFile &staged);
  void PutBack(CColWorks &works, const std::string &failedPath);

  // SharedSteps.cpp: discovery, answering null after pszFailure and the
  // failure; the default collection for a negative nColNum (false after the
  // message and the failure when there is none); the preparation (false
  // after the failure); hhcolreg.dat saved at once (false after its message
  // and the failure), and that message and failure alone.
  CParserElement *
  DiscoverOrFail(const char *pszFailure = "Unable to Install help contents");
  bool ResolveDefaultCollection(int &nColNum);
  bool PrepareOrFail(int nColNum, bool bBackup, bool bRebuildIndex);
  bool SaveDatNow();
  void DatUnwritable();
  // A remove's key: false after the message and the failure when there is
  // none, else noted in the outcome.
  bool RemoveKeyGiven(const char *pszUniqueKey);
  // A look-up's answer: the message, and success or NotFound with the
  // sentence.
  void AnswerFound(bool bFound, const char *pszFound, const char *pszNotFound,
                   const char *pszSentence);

  // SessionRun.cpp: what every door can ask, whatever the policy.
  void Environment();
  void ListTitles(const CListTitlesRequest &request);
  // Fills the contents path of each listed title's places.
  void ListTitlesContents();
  // TitleState.cpp
  void TitleState(const CTitleStateRequest &request);

  // False when the lock was not taken: no step may run.
  bool Guarded() const { return m_Lock.Held(); }

  // SessionRun.cpp: the outcome's bookkeeping.
  void Succeed();
  // Sets result 0, the reason and the sentence (the first failure wins:
  // later calls keep the first reason).
  void Fail(SessionReason reason, const std::string &sentence);
  // Fail, naming the file the failure is about (failedFile), when it is
  // the first failure.
  void FailOn(const std::string &path, SessionReason reason, const std::string &sentence);
  // A refused part of the request, and why (refusedPart, refusal).
  void NoteRefusal(const std::string &part, const std::string &refusal);
  // What a .col document the parser had no error in, refused as not
  // parsed, lacks: a document at all, or its Folders element.
  void NoteColShape(CParserElement *pRoot);
  // FailOn for a collection's .col file (nFailedCollection too).
  void FailOnCol(int nCollection, const std::string &path, SessionReason reason,
                 const std::string &sentence);
  // The entry of a file in the outcome, made on first use.
  CSessionFile &FileOf(SessionFileKind kind, int nCollection, const char *pszPath);
  void NoteCollection(int nCollection);
  // The environment as discovery left it.
  void NoteEnvironment();

private:
  CHelpRegistrar &m_Registrar;
  CSessionOutcome &m_Outcome;
  COperationLock m_Lock;
  COperationDocuments m_Documents;
  // The log of an operation this one was started from (a host calling in
  // from its message callback): it gets the pointer back at the end.
  std::vector<std::string> *m_pOuterLog;
  bool m_bFailed;
};

// A DocCompilation element of hhcolreg.dat as a listed title: its key, the
// values of its first LocationHistory, and each collection it is in.
CSessionTitle SessionTitleOf(CParserElement *pEntry);

// While it lives the registrar's messages go nowhere: for a look-up the
// session makes for its facts, which the host must not see.
class CQuietRegistrar {
public:
  explicit CQuietRegistrar(CHelpRegistrar &registrar)
      : m_Registrar(registrar), m_pfnCallback(registrar.m_pfnMessageCallback),
        m_pLog(registrar.m_pMessageLog) {
    registrar.m_pfnMessageCallback = nullptr;
    registrar.m_pMessageLog = nullptr;
  }
  ~CQuietRegistrar() {
    m_Registrar.m_pfnMessageCallback = m_pfnCallback;
    m_Registrar.m_pMessageLog = m_pLog;
  }
  CQuietRegistrar(const CQuietRegistrar &) = delete;
  CQuietRegistrar &operator=(const CQuietRegistrar &) = delete;

private:
  CHelpRegistrar &m_Registrar;
  MessageCallback m_pfnCallback;
  std::vector<std::string> *m_pLog;
};

// While the entry is searched for, the operation's lines are held back, so
// that its options block, which comes first, can name the contents path
// found, as it names a path given; Release sends the block and then every
// line held, in order.
class CHeldMessages {
public:
  CHeldMessages(CHelpRegistrar &registrar, bool bHold, std::function<void()> dump)
      : m_Registrar(registrar), m_Dump(std::move(dump)), m_bHeld(bHold),
        m_pfnCallback(registrar.m_pfnMessageCallback), m_pLog(registrar.m_pMessageLog) {
    if (!bHold)
      return;
    registrar.m_pfnMessageCallback = &Drop;
    registrar.m_pMessageLog = &m_Lines;
  }
  ~CHeldMessages() { Release(); }
  CHeldMessages(const CHeldMessages &) = delete;
  CHeldMessages &operator=(const CHeldMessages &) = delete;

  // Sends the options block and the held lines; once only (a failure on
  // the way releases them as the operation ends).
  void Release() {
    if (!m_bHeld)
      return;
    m_bHeld = false;
    m_Registrar.m_pfnMessageCallback = m_pfnCallback;
    m_Registrar.m_pMessageLog = m_pLog;
    m_Dump();
    for (const std::string &line : m_Lines)
      m_Registrar.ReportText(line.c_str());
    m_Lines.clear();
  }

private:
  static void Drop(const char *, void *) {}

  CHelpRegistrar &m_Registrar;
  std::function<void()> m_Dump;
  bool m_bHeld;
  MessageCallback m_pfnCallback;
  std::vector<std::string> *m_pLog;
  std::vector<std::string> m_Lines;
};

// A text for a request field: empty means absent.
inline const char *RequestText(const std::string &text) {
  return text.empty() ? nullptr : text.c_str();
}
