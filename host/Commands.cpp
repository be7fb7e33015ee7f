// Commands.cpp - the registrar's operations and accessors as subcommands.
//
// Every operation runs in the command's own session (CommandSession.h),
// install and remove all or nothing, and takes its facts from the outcome:
// the key, the collections table, the files' fates, the backups, the index
// files deleted, and the facts behind a failure's reason. The library is
// still loaded and bound by ordinal, as a set-up program does, for the
// survey commands (list, tree, doctor).
#include "host/Commands.h"

#include "host/CommandSession.h"
#include "host/Reasons.h"
#include "host/RegistrarSession.h"
#include "host/SurveyEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Pad(const std::string &text, size_t nWidth) {
  return text.size() >= nWidth ? text : text + std::string(nWidth - text.size(), ' ');
}

std::string JsonOrNull(const std::string &text) {
  return text.empty() ? "null" : JsonString(text);
}

// The levels of a contents path: one more than its backslashes.
int PathLevels(const std::string &contents) {
  return 1 + (int)std::count(contents.begin(), contents.end(), '\\');
}

std::string TextOrEmpty(const CCommandLine &line, const char *pszName) {
  return line.Text(pszName) ? line.Text(pszName) : "";
}

CRequest RequestOf(const CCommandLine &line) {
  CRequest request;
  request.operation = line.pCommand->pszName;
  request.contents = line.Text("contents") ? line.Text("contents") : "";
  request.key = line.Text("key") ? line.Text("key") : "";
  request.ref = line.Text("ref") ? line.Text("ref") : "";
  request.bCollectionGiven = line.Has("collection");
  request.nCollection = line.Number("collection", -1);
  request.bRebuild = line.Flag("rebuild-index");
  return request;
}

// The end of an operation: the summary or the reason, then the exit status.
int Conclude(CRegistrarSession &session, const CRequest &request,
             const CSessionOutcome &outcome, bool bSuccess, const std::string &summary) {
  CReport &report = session.Report();
  if (bSuccess) {
    if (!summary.empty())
      report.Summary(summary);
  } else {
    report.Reason(FailureReason(session, request, outcome));
  }
  return report.Finish(request.operation, bSuccess);
}

// One call in the command's session, whose environment the summary and the
// reasons then use (the loaded library is not asked to read hhcolreg.dat
// again).
template <typename F>
CSessionOutcome RunOwn(CCommandSession &own, CRegistrarSession &session, ECallKind kind,
                       bool bWrites, F call) {
  CSessionOutcome outcome = own.Run(kind, bWrites, call);
  session.TakeEnvironment(outcome.environment);
  return outcome;
}

// Opens the session; false (reported) when the library cannot be used.
bool OpenSession(CRegistrarSession &session) {
  // Operations print their diagnostics only in the full log; the first
  // error goes into the reason otherwise.
  session.Report().PrintDiagnostics(false);
  return session.Open();
}

// What --backup and --rebuild-index did, for the end of a summary: the
// backups made and the index deleted, from the outcome of the call.
std::string Safeguards(const CSessionOutcome &outcome, const std::string &colFileName,
                       bool bRebuild) {
  std::string text;
  // The .col files' backups come first, as they are made first.
  for (int nPass = 0; nPass < 2; ++nPass)
    for (const CSessionFile &file : outcome.files)
      if (file.bBackedUp && (file.kind == SessionFileKind::Collection) == (nPass == 0))
        text += (text.empty() ? "; backups made: " : ", ") + std::string("\"Copy of ") +
                BaseName(file.path) + "\"";
  if (!bRebuild)
    return text;
  if (outcome.deletedIndexFiles.empty()) {
    const std::string base = colFileName.substr(0, colFileName.rfind('.'));
    return text + "; no index " + (base.empty() ? "" : base + ".chw ") + "to delete";
  }
  for (size_t i = 0; i < outcome.deletedIndexFiles.size(); ++i)
    text += (i ? ", " : "; index deleted: ") + BaseName(outcome.deletedIndexFiles[i]);
  return text;
}

// What an install changed, from its outcome.
std::string InstallSummary(CRegistrarSession &session, const CRequest &request,
                           const CSessionOutcome &outcome, int nCollection,
                           bool bHelpFiles) {
  const std::string dat = !bHelpFiles ? "hhcolreg.dat not changed (no --chm and --chi)"
                          : outcome.bTitleUpdated ? "updated in hhcolreg.dat"
                                                  : "added to hhcolreg.dat";
  const CCollectionRow *pRow = session.Row(nCollection);
  const std::string file = pRow ? pRow->fileName : "the .col file";
  const CSessionFile *pCol = outcome.File(SessionFileKind::Collection, nCollection);
  std::string col = file + " not changed";
  if (pCol && pCol->fate == SessionFileFate::Changed) {
    const int nFolders = outcome.nFoldersCreated;
    col = "its entry under \"" + request.contents + "\" in " + file;
    if (outcome.bMoved)
      col += " (moved from \"" + outcome.movedFrom + "\")";
    if (nFolders)
      col += " (" + std::to_string(nFolders) +
             (nFolders == 1 ? " new folder)" : " new folders)");
  }
  return "installed " + request.key + " in " + CollectionName(session, nCollection) +
         ": " + dat + ", " + col +
         Safeguards(outcome, pRow ? pRow->fileName : "", request.bRebuild);
}

// What a remove from one collection changed.
std::string RemoveSummary(CRegistrarSession &session, const CRequest &request,
                          const CSessionOutcome &outcome, int nCollection,
                          const std::string &contents, bool bFromDat) {
  std::string dat = bFromDat ? "removed from hhcolreg.dat" : "not in hhcolreg.dat";
  const CCollectionRow *pRow = session.Row(nCollection);
  std::string file = pRow ? pRow->fileName : "the .col file";
  std::string col = contents.empty()
                        ? "no entry in " + file
                        : "its entry under \"" + contents + "\" deleted from " + file;
  return "removed " + request.key + " from " + CollectionName(session, nCollection) +
         ": " + dat + ", " + col +
         Safeguards(outcome, pRow ? pRow->fileName : "", request.bRebuild);
}

// check --contents: the level found and the key there, from the outcome.
int ConcludeContentsCheck(CRegistrarSession &session, const CRequest &request,
                          const CSessionOutcome &outcome) {
  CReport &report = session.Report();
  const bool bFound = outcome.Succeeded();
  const int nLevel = outcome.nLevelFound;
  const std::string &key = outcome.foundKey;
  if (bFound) {
    report.Line("level: " + std::to_string(nLevel));
    report.Line("key: " + key);
  }
  report.Field("level", bFound ? std::to_string(nLevel) : "null");
  report.Field("key", bFound && !key.empty() ? JsonString(key) : "null");
  // With a key, found means the title entry of that key under the whole
  // path (one level more than the path has); less is a path that exists in
  // part, or another title's entry.
  const int nLevels = PathLevels(request.contents);
  const bool bTrue = bFound && (request.key.empty() || nLevel == nLevels + 1);
  if (bFound && !bTrue) {
    report.Reason(
        "no title entry of " + request.key + " under \"" + request.contents + "\" in " +
        CollectionName(session, request.nCollection) +
        (nLevel >= nLevels
             ? ": the folders exist"
             : ": the path exists down to level " + std::to_string(nLevel)) +
        (key.empty() ? std::string() : ", and the entry found there is " + key));
    return report.Finish(request.operation, false);
  }
  return Conclude(session, request, outcome, bTrue, std::string());
}

std::string NumberList(const std::vector<int32_t> &numbers) {
  std::string list;
  for (int32_t nNumber : numbers)
    if (nNumber >= 0)
      list += (list.empty() ? "" : ", ") + std::to_string(nNumber);
  return list.empty() ? "none" : list;
}

// check --key K --collection N: the title is found by key alone; the
// answer is for the collection asked, from the collections the title found
// (its first DocCompilation) is in, as the same read gave them.
int CheckInCollection(CRegistrarSession &session, const CRequest &request,
                      const CSessionOutcome &outcome) {
  CReport &report = session.Report();
  const int nCollection = request.nCollection;
  std::string reason;
  static const std::vector<int32_t> kNone;
  const std::vector<int32_t> &numbers =
      outcome.titles.empty() ? kNone : outcome.titles.front().collections;
  const std::string registryPath = session.HelpDirectory() + "hhcolreg.dat";
  if (!session.Row(nCollection))
    reason = "collection " + std::to_string(nCollection) +
             " does not exist (collections: " + CollectionList(session) + ")";
  else if (std::find(numbers.begin(), numbers.end(), nCollection) == numbers.end())
    reason = request.key + " is registered in " + registryPath + ", but not in " +
             CollectionName(session, nCollection) +
             " (its collections: " + NumberList(numbers) + ")";
  if (!reason.empty()) {
    report.Reason(reason);
    return report.Finish(request.operation, false);
  }
  report.Summary(request.key + " is registered in " +
                 CollectionName(session, nCollection));
  return report.Finish(request.operation, true);
}

} // namespace

int RunInstall(const CCommandLine &line, CReport &report) {
  CRegistrarSession session(report);
  CRequest request = RequestOf(line);
  if (!OpenSession(session))
    return report.Finish(request.operation, false);
  CInstallRequest install;
  install.contents = request.contents;
  install.chmFile = TextOrEmpty(line, "chm");
  install.chiFile = TextOrEmpty(line, "chi");
  install.uniqueKey = request.key;
  install.locationRef = TextOrEmpty(line, "location-ref");
  install.nVersion = line.Number("title-version", -1);
  install.nCollection = request.nCollection;
  install.bBackup = line.Flag("backup");
  install.bRebuildIndex = line.Flag("rebuild-index");
  CCommandSession own(report);
  own.SetWaitSeconds(line.nWaitSeconds);
  const CSessionOutcome outcome =
      RunOwn(own, session, CALL_LOCK_FIRST, true,
             [&](CSession &run) { return run.Install(install); });
  if (!outcome.uniqueKey.empty())
    request.key = outcome.uniqueKey;
  report.Field("key", JsonOrNull(request.key));
  const int nCollection =
      outcome.collections.empty() ? request.nCollection : outcome.collections.front();
  std::string summary = outcome.Succeeded()
                            ? InstallSummary(session, request, outcome, nCollection,
                                             !install.chmFile.empty())
                            : std::string();
  return Conclude(session, request, outcome, outcome.Succeeded(), summary);
}

namespace {

// One remove: the collections it works on, then each one in turn.
class CRemoveRun {
public:
  CRemoveRun(const CCommandLine &line, CRegistrarSession &session,
             const CRequest &request)
      : m_Line(line), m_Session(session), m_Report(session.Report()), m_Own(m_Report),
        m_Request(request), m_bBackup(line.Flag("backup")),
        m_bRebuild(line.Flag("rebuild-index")) {
    m_Own.SetWaitSeconds(line.nWaitSeconds);
  }

  // One path for every collection: the session's remove from all.
  int EveryCollectionAtOnePath() {
    const CSessionOutcome outcome = Remove(m_Request.contents, -1);
    if (!outcome.Succeeded() && outcome.reason == SessionReason::LockNotObtained) {
      m_Report.Reason(outcome.sentence);
      return m_Report.Finish(m_Request.operation, false);
    }
    return Conclude(m_Session, m_Request, outcome, outcome.Succeeded(),
                    "removed " + m_Request.key + " from every collection under \"" +
                        m_Request.contents + "\"");
  }

  // One collection (-1: the default one, as install adds to it, which the
  // session finds in the remove's own read) with the path where its title
  // entry stands (looked up when not given), so that both files lose the
  // title.
  int OneCollection(int nAsked) { return Finish(RemoveFrom(nAsked)); }

  // Every collection, each at the path where its title entry stands: one
  // remove, in one read of hhcolreg.dat and of each .col file, and all or
  // nothing across the collections (one that refuses leaves every file as
  // it was).
  int EveryCollectionWhereItStands() {
    const CSessionOutcome outcome = Remove(std::string(), -1);
    if (!outcome.Succeeded()) {
      const int nNumber = outcome.nFailedCollection;
      SayWhy(outcome, nNumber, nNumber, EntryContents(outcome, nNumber));
      return Finish(false);
    }
    for (int32_t nNumber : outcome.collections) {
      if (nNumber < 0)
        continue; // a row without a number stands for the default one
      const std::string contents = EntryContents(outcome, nNumber);
      const std::vector<int32_t> &cleaned = outcome.historyRemovedFrom;
      const bool bFromDat =
          std::find(cleaned.begin(), cleaned.end(), nNumber) != cleaned.end();
      if (!bFromDat && contents.empty()) {
        NothingThere(nNumber);
        continue;
      }
      m_Summaries.push_back(RemoveSummary(m_Session, m_Request, PartOf(outcome, nNumber),
                                          nNumber, contents, bFromDat));
    }
    return Finish(true);
  }

private:
  // The summaries, or that nothing was there; then the exit status.
  int Finish(bool bAllDone) {
    for (const std::string &summary : m_Summaries)
      m_Report.Summary(summary);
    if (bAllDone && m_Summaries.empty() && !m_Absent.empty())
      bAllDone = SayNothingRemoved();
    return m_Report.Finish(m_Request.operation, bAllDone);
  }

  // Where the entry of a collection stood and was removed from ("" when
  // its .col file had none).
  static std::string EntryContents(const CSessionOutcome &outcome, int nNumber) {
    for (const CSessionEntryAt &at : outcome.entriesAt)
      if (at.nCollection == nNumber)
        return at.contents;
    return std::string();
  }

  // One collection's part of a remove from several, for its summary: the
  // backups of its .col file and of hhcolreg.dat, and its own index.
  CSessionOutcome PartOf(const CSessionOutcome &outcome, int nNumber) {
    CSessionOutcome part;
    for (const CSessionFile &file : outcome.files)
      if (file.kind == SessionFileKind::Registry || file.nCollection == nNumber)
        part.files.push_back(file);
    const CCollectionRow *pRow = m_Session.Row(nNumber);
    if (!pRow)
      return part;
    const std::string index =
        pRow->folder + pRow->fileName.substr(0, pRow->fileName.rfind('.')) + ".chw";
    for (const std::string &path : outcome.deletedIndexFiles)
      if (path == index)
        part.deletedIndexFiles.push_back(path);
    return part;
  }

  CSessionOutcome Remove(const std::string &contents, int nNumber) {
    CRemoveRequest remove;
    remove.contents = contents;
    remove.uniqueKey = m_Request.key;
    remove.nCollection = nNumber;
    remove.bDefaultCollection = nNumber < 0 && !m_Line.Flag("all");
    remove.bBackup = m_bBackup;
    remove.bRebuildIndex = m_bRebuild;
    remove.bFindContents = contents.empty();
    // Finding the entry, the session reads both files before its first
    // message.
    return RunOwn(m_Own, m_Session,
                  remove.bFindContents ? CALL_READ_FIRST : CALL_LOCK_FIRST, true,
                  [&](CSession &run) { return run.Remove(remove); });
  }

  // Without --contents the session finds where the key's title entry stands
  // in the collection's file, under the same lock as the remove, so that
  // both files lose the title; a file it cannot read removes nothing.
  bool RemoveFrom(int nAsked) {
    const CSessionOutcome outcome = Remove(m_Request.contents, nAsked);
    const int nNumber =
        outcome.collections.empty() ? nAsked : outcome.collections.front();
    std::string contents = m_Request.contents;
    if (contents.empty())
      contents = EntryContents(outcome, nNumber);
    if (!outcome.Succeeded())
      return SayWhy(outcome, nAsked, nNumber, contents);
    // A .col file without an entry of the key lost nothing.
    const std::vector<int32_t> &noEntry = outcome.colHadNoEntry;
    if (std::find(noEntry.begin(), noEntry.end(), nNumber) != noEntry.end())
      contents.clear();
    // hhcolreg.dat lost the title there only when it had a LocationHistory
    // of that collection.
    const std::vector<int32_t> &cleaned = outcome.historyRemovedFrom;
    const bool bFromDat =
        std::find(cleaned.begin(), cleaned.end(), nNumber) != cleaned.end();
    if (!bFromDat && contents.empty())
      return NothingThere(nNumber);
    m_Summaries.push_back(
        RemoveSummary(m_Session, m_Request, outcome, nNumber, contents, bFromDat));
    return true;
  }

  // Why a remove from one collection failed.
  bool SayWhy(const CSessionOutcome &outcome, int nAsked, int nNumber,
              const std::string &contents) {
    if (outcome.reason == SessionReason::LockNotObtained) {
      m_Report.Reason(outcome.sentence);
      return false;
    }
    if (nAsked < 0 && !m_Line.Flag("all") &&
        outcome.reason == SessionReason::NoSuchCollection) {
      m_Report.Reason("there is no default collection (no MSDN collection): give "
                      "--collection N or --all (collections: " +
                      CollectionList(m_Session) + ")");
      return false;
    }
    if (m_Request.contents.empty() && Unreadable(outcome.reason))
      return SayUnreadable(nNumber);
    if (m_Request.contents.empty() && outcome.reason == SessionReason::EntryElsewhere)
      return SayUnreachable(nNumber, outcome);
    CRequest one = m_Request;
    one.contents = contents;
    one.nCollection = nNumber;
    one.bCollectionGiven = nNumber >= 0;
    m_Report.Reason(FailureReason(m_Session, one, outcome));
    return false;
  }

  static bool Unreadable(SessionReason reason) {
    return reason == SessionReason::FileUnreadable ||
           reason == SessionReason::FileNotParsed;
  }

  // No contents path reaches the entry (directly under Folders, or behind
  // an earlier folder of the same title): removing the title from
  // hhcolreg.dat alone would leave it for good.
  bool SayUnreachable(int nNumber, const CSessionOutcome &outcome) {
    const CCollectionRow *pRow = m_Session.Row(nNumber);
    const std::string stands =
        outcome.bEntryUnderFolders
            ? std::string(" stands directly under the collection's Folders, where no "
                          "contents path reaches it")
            : " stands under \"" + outcome.entryFoundAt +
                  "\", where no search of that path reaches it (an earlier folder of "
                  "the same title)";
    m_Report.Reason("the title entry of " + m_Request.key + " in " +
                    Shown(pRow ? pRow->Path() : std::string()) + stands +
                    "; nothing removed from " + CollectionName(m_Session, nNumber));
    return false;
  }

  bool SayUnreadable(int nNumber) {
    const CCollectionRow *pRow = m_Session.Row(nNumber);
    const std::string path = pRow ? pRow->Path() : std::string();
    std::string readProblem = ReadProblem(path);
    m_Report.Reason(
        "cannot read the collection file " + Shown(path) + " to find the title entry: " +
        (readProblem.empty() ? std::string("it does not parse") : readProblem) +
        "; nothing removed from " + CollectionName(m_Session, nNumber));
    return false;
  }

  // Neither file had the title in the collection.
  bool NothingThere(int nNumber) {
    m_Absent.push_back(nNumber);
    return true;
  }

  // Nothing removed anywhere: said, and a failure only when asked.
  bool SayNothingRemoved() {
    const std::string text =
        m_Request.key + " not registered: nothing removed from " +
        (m_Absent.size() == 1 ? CollectionName(m_Session, m_Absent[0])
                              : std::string("any collection"));
    if (m_Line.Flag("strict")) {
      m_Report.Reason(text);
      return false;
    }
    m_Report.Summary(text);
    return true;
  }

  const CCommandLine &m_Line;
  CRegistrarSession &m_Session;
  CReport &m_Report;
  CCommandSession m_Own; // the all-or-nothing session the removes run in
  const CRequest &m_Request;
  const bool m_bBackup, m_bRebuild;
  std::vector<std::string> m_Summaries;
  std::vector<int> m_Absent; // collections that had nothing of the title
};

} // namespace

int RunRemove(const CCommandLine &line, CReport &report) {
  CRegistrarSession session(report);
  CRequest request = RequestOf(line);
  report.Field("key", JsonOrNull(request.key));
  if (!OpenSession(session))
    return report.Finish(request.operation, false);
  CRemoveRun run(line, session, request);
  if (!line.Flag("all"))
    return run.OneCollection(request.bCollectionGiven ? request.nCollection : -1);
  if (!request.contents.empty())
    return run.EveryCollectionAtOnePath();
  return run.EveryCollectionWhereItStands();
}

int RunCheck(const CCommandLine &line, CReport &report) {
  CRegistrarSession session(report);
  CRequest request = RequestOf(line);
  // check --contents tells the key it found instead.
  if (!line.Has("contents"))
    report.Field("key", JsonOrNull(request.key));
  if (!OpenSession(session))
    return report.Finish(request.operation, false);
  CCommandSession own(report);
  own.SetWaitSeconds(line.nWaitSeconds);
  if (!line.Has("contents")) {
    CCheckTitleRequest check;
    check.uniqueKey = request.key;
    check.nCollection = request.nCollection;
    const CSessionOutcome outcome =
        RunOwn(own, session, CALL_READ_FIRST, false,
               [&](CSession &run) { return run.CheckTitle(check); });
    if (outcome.Succeeded() && request.bCollectionGiven)
      return CheckInCollection(session, request, outcome);
    return Conclude(session, request, outcome, outcome.Succeeded(),
                    request.key + " is registered");
  }
  CCheckContentsRequest check;
  check.contents = request.contents;
  check.uniqueKey = request.key;
  check.nCollection = request.nCollection;
  const CSessionOutcome outcome =
      RunOwn(own, session, CALL_LOCK_FIRST, false,
             [&](CSession &run) { return run.CheckContents(check); });
  return ConcludeContentsCheck(session, request, outcome);
}

int RunLocationInstall(const CCommandLine &line, CReport &report) {
  CRegistrarSession session(report);
  CRequest request = RequestOf(line);
  if (!OpenSession(session))
    return report.Finish(request.operation, false);
  // The fields of an existing Location not on the command line are kept,
  // found in the operation's own read.
  CCommandSession own(report);
  own.SetWaitSeconds(line.nWaitSeconds);
  CInstallLocationRequest location;
  location.locationRef = request.ref;
  location.title = TextOrEmpty(line, "title");
  location.titleLocation = TextOrEmpty(line, "title-location");
  location.volume = TextOrEmpty(line, "volume");
  location.nCollection = request.nCollection;
  location.bBackup = line.Flag("backup");
  location.bRebuildIndex = request.bRebuild;
  location.bKeepTitle = !line.Has("title");
  location.bKeepVolume = !line.Has("volume");
  const CSessionOutcome outcome =
      RunOwn(own, session, CALL_READ_FIRST, true,
             [&](CSession &run) { return run.InstallLocation(location); });
  const int nCollection =
      outcome.collections.empty() ? request.nCollection : outcome.collections.front();
  const CCollectionRow *pRow = session.Row(nCollection);
  std::string kept;
  if (!outcome.keptTitle.empty())
    kept = "its title \"" + outcome.keptTitle + "\"";
  if (!outcome.keptVolume.empty())
    kept +=
        (kept.empty() ? "its volume \"" : " and volume \"") + outcome.keptVolume + "\"";
  return Conclude(session, request, outcome, outcome.Succeeded(),
                  "Location " + request.ref +
                      (outcome.bLocationUpdated ? " updated" : " added") +
                      " in hhcolreg.dat" + (kept.empty() ? "" : " (kept " + kept + ")") +
                      Safeguards(outcome, pRow ? pRow->fileName : "", request.bRebuild));
}

// A Location operation on hhcolreg.dat alone, summed up in one line ("Location
// REF" and what became of it) when it succeeds.
template <typename F>
int RunLocationCall(const CCommandLine &line, CReport &report, bool bWrites, F call,
                    const char *pszDone) {
  CRegistrarSession session(report);
  CRequest request = RequestOf(line);
  if (!OpenSession(session))
    return report.Finish(request.operation, false);
  CCommandSession own(report);
  own.SetWaitSeconds(line.nWaitSeconds);
  const CSessionOutcome outcome =
      RunOwn(own, session, CALL_LOCK_FIRST, bWrites,
             [&](CSession &run) { return call(run, request.ref); });
  return Conclude(session, request, outcome, outcome.Succeeded(),
                  "Location " + request.ref + pszDone);
}

int RunLocationCheck(const CCommandLine &line, CReport &report) {
  return RunLocationCall(
      line, report, false,
      [](CSession &run, const std::string &ref) {
        CCheckLocationRequest check;
        check.locationRef = ref;
        return run.CheckLocation(check);
      },
      " is registered");
}

int RunLocationRemove(const CCommandLine &line, CReport &report) {
  return RunLocationCall(
      line, report, true,
      [](CSession &run, const std::string &ref) {
        CRemoveLocationRequest remove;
        remove.locationRef = ref;
        return run.RemoveLocation(remove);
      },
      " removed from hhcolreg.dat");
}

namespace {

// The lock could not even be made, as where there is no help folder to
// make it in: the library's discovery, which reads without the lock, says
// why (its messages are the log), or the lock's own sentence when it finds
// a help environment after all.
std::string NoLockReason(CRegistrarSession &session, const CSessionOutcome &outcome) {
  const CRegistrarEntries &call = session.Call();
  void *p = session.Object();
  if (session.Run(CALL_READ_FIRST, false,
                  [&] { return call.pfnReinitialize(p) ? 1 : 0; }))
    return "info failed: " + outcome.sentence;
  session.Run(CALL_READ_FIRST, false, [&] {
    call.pfnGetHelpDirectory(p);
    return 0;
  });
  return LibraryDiscoveryReason(call, p);
}

} // namespace

int RunInfo(const CCommandLine &line, CReport &report) {
  CRegistrarSession session(report);
  if (!OpenSession(session))
    return report.Finish("info", false);
  CCommandSession own(report);
  own.SetWaitSeconds(line.nWaitSeconds);
  // Discovery says nothing when it works; when it fails its messages are
  // the log of the reasons.
  own.SetQuiet(true);
  const CSessionOutcome outcome =
      RunOwn(own, session, CALL_READ_FIRST, false,
             [](CSession &run) { return run.Environment(CEnvironmentRequest()); });
  if (outcome.reason == SessionReason::LockNotObtained && !outcome.bLockBusy) {
    report.Reason(NoLockReason(session, outcome));
    return report.Finish("info", false);
  }
  if (!outcome.Succeeded()) {
    for (const std::string &message : outcome.messages)
      report.Message(message.c_str());
    report.Reason(outcome.reason == SessionReason::LockNotObtained
                      ? "info failed: " + outcome.sentence
                      : DiscoveryReason(outcome.environment, report.FirstError()));
    return report.Finish("info", false);
  }
  const CSessionEnvironment &environment = outcome.environment;
  const std::string &helpDir = environment.helpDirectory;
  const std::string &regFile = environment.colRegFileName;
  const int nDefault = environment.nDefaultCollection;
  std::vector<CCollectionRow> rows = session.Collections();

  report.Line("Help directory     : " + helpDir);
  report.Line("Registry file      : " + regFile);
  report.Line("Default collection : " + std::to_string(nDefault));
  report.Line("Collections        : " + std::to_string(rows.size()));
  if (!rows.empty()) {
    size_t wNumber = 3, wTitle = 5, wFolder = 6;
    for (const CCollectionRow &row : rows) {
      wNumber = std::max(wNumber, std::to_string(row.nNumber).size());
      wTitle = std::max(wTitle, row.title.size());
      wFolder = std::max(wFolder, row.folder.size());
    }
    report.Line("");
    report.Line(Pad("No.", wNumber) + "  " + Pad("Title", wTitle) + "  " +
                Pad("Folder", wFolder) + "  File name");
    for (const CCollectionRow &row : rows)
      report.Line(Pad(std::to_string(row.nNumber), wNumber) + "  " +
                  Pad(row.title, wTitle) + "  " + Pad(row.folder, wFolder) + "  " +
                  row.fileName);
  }

  report.Field("helpDirectory", JsonString(helpDir));
  report.Field("registryFile", JsonString(regFile));
  report.Field("defaultCollection", std::to_string(nDefault));
  std::string table = "[";
  for (size_t i = 0; i < rows.size(); ++i)
    table += std::string(i ? "," : "") +
             "{\"number\":" + std::to_string(rows[i].nNumber) +
             ",\"title\":" + JsonString(rows[i].title) +
             ",\"folder\":" + JsonString(rows[i].folder) +
             ",\"fileName\":" + JsonString(rows[i].fileName) + "}";
  report.Field("collections", table + "]");
  return report.Finish("info", true);
}
