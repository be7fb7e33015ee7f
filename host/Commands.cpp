// Commands.cpp - the registrar's operations and accessors as subcommands.
//
// Each operation goes through the loaded library, as a set-up program's
// do, and reports through the message callback. What is printed for a
// person (a summary, a reason) is derived from those messages afterwards.
#include "host/Commands.h"

#include "host/Reasons.h"
#include "host/RegistrarSession.h"
#include "host/RegistryLookup.h"
#include "host/TitleLookup.h"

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

CRequest RequestOf(const CCommandLine &line) {
  CRequest request;
  request.operation = line.pCommand->pszName;
  request.contents = line.Text("contents") ? line.Text("contents") : "";
  request.key = line.Text("key") ? line.Text("key") : "";
  request.ref = line.Text("ref") ? line.Text("ref") : "";
  request.bCollectionGiven = line.Has("collection");
  request.nCollection = line.Number("collection", -1);
  return request;
}

// The end of an operation: the summary or the reason, then the exit status.
int Conclude(CRegistrarSession &session, const CRequest &request, bool bSuccess,
             const std::string &summary) {
  CReport &report = session.Report();
  if (bSuccess) {
    if (!summary.empty())
      report.Summary(summary);
  } else {
    report.Reason(FailureReason(session, request, report.Messages()));
  }
  return report.Finish(request.operation, bSuccess);
}

// Opens the session; false (reported) when the library cannot be used.
bool OpenSession(CRegistrarSession &session) {
  // Operations print their diagnostics only in the full log; the first
  // error goes into the reason otherwise.
  session.Report().PrintDiagnostics(false);
  return session.Open();
}

// What --backup and --rebuild-index did, for the end of a summary: the
// backups made and the index deleted, from the messages of the call.
std::string Safeguards(const std::vector<std::string> &messages,
                       const std::string &colFileName) {
  std::string backups;
  const std::string backedUp = "\" has been backed up to \"";
  for (const std::string &message : messages) {
    size_t nAt = message.find(backedUp);
    if (nAt != std::string::npos && message.back() == '"')
      backups +=
          (backups.empty() ? "" : ", ") + message.substr(nAt + backedUp.size() - 1);
  }
  std::string text = backups.empty() ? std::string() : "; backups made: " + backups;
  if (!HasMessage(messages, "File deletion complete"))
    return text;
  const std::string base = colFileName.substr(0, colFileName.rfind('.'));
  const int iFailed = LastStartingWith(messages, "Unable to delete ");
  if (iFailed >= 0)
    return text + "; no index " + messages[(size_t)iFailed].substr(17) + " to delete";
  return text + "; index deleted: " + (base.empty() ? "the .chw file" : base + ".chw");
}

// What an install changed, from its messages.
std::string InstallSummary(CRegistrarSession &session, const CRequest &request,
                           const std::vector<std::string> &messages, int nCollection) {
  std::string dat;
  if (LastStartingWith(messages, "Adding DAT file entry") >= 0)
    dat = "added to hhcolreg.dat";
  else if (HasMessage(messages, "Updating DAT DocComp entry"))
    dat = "updated in hhcolreg.dat";
  else
    dat = "hhcolreg.dat not changed (no --chm and --chi)";
  std::string col;
  const CCollectionRow *pRow = session.Row(nCollection);
  std::string file = pRow ? pRow->fileName : "the .col file";
  if (HasMessage(messages, "COL file update complete")) {
    int nFolders = CountStartingWith(messages, "Adding Folder \"");
    col = "its entry under \"" + request.contents + "\" in " + file;
    if (nFolders)
      col += " (" + std::to_string(nFolders) +
             (nFolders == 1 ? " new folder)" : " new folders)");
  } else {
    col = file + " not changed";
  }
  return "installed " + request.key + " in " + CollectionName(session, nCollection) +
         ": " + dat + ", " + col + Safeguards(messages, pRow ? pRow->fileName : "");
}

// What a remove from one collection changed.
std::string RemoveSummary(CRegistrarSession &session, const CRequest &request,
                          const std::vector<std::string> &own, int nCollection,
                          const std::string &contents) {
  const bool bFromDat =
      HasMessage(own, "Deleting LocationHistory entry from DocCompilation");
  std::string dat = bFromDat ? "removed from hhcolreg.dat" : "not in hhcolreg.dat";
  const CCollectionRow *pRow = session.Row(nCollection);
  std::string file = pRow ? pRow->fileName : "the .col file";
  std::string col = contents.empty()
                        ? "no entry in " + file
                        : "its entry under \"" + contents + "\" deleted from " + file;
  return "removed " + request.key + " from " + CollectionName(session, nCollection) +
         ": " + dat + ", " + col + Safeguards(own, pRow ? pRow->fileName : "");
}

std::string ColFileName(CRegistrarSession &session, const CRequest &request) {
  const CCollectionRow *pRow = session.Row(request.nCollection);
  return pRow ? pRow->fileName : std::string();
}

// check --key K --collection N: the library finds a title by key alone;
// the answer is for the collection asked.
int CheckInCollection(CRegistrarSession &session, const CRequest &request) {
  CReport &report = session.Report();
  const int nCollection = request.nCollection;
  std::string reason;
  CRegistryLookup registry;
  const std::string registryPath = session.HelpDirectory() + "hhcolreg.dat";
  if (!session.Row(nCollection))
    reason = "collection " + std::to_string(nCollection) +
             " does not exist (collections: " + CollectionList(session) + ")";
  else if (!registry.Read(registryPath))
    reason = "cannot read " + Shown(registryPath) + " again to look at its collections";
  else if (!registry.RegisteredIn(request.key, nCollection))
    reason = request.key + " is registered in " + registryPath + ", but not in " +
             CollectionName(session, nCollection) +
             " (its collections: " + registry.CollectionsOf(request.key) + ")";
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
  const CRegistrarEntries &call = session.Call();
  void *p = session.Object();
  int nResult = session.Run(CALL_LOCK_FIRST, true, [&] {
    return call.pfnInstall(
        p, line.Text("contents"), line.Text("chm"), line.Text("chi"), line.Text("key"),
        line.Text("location-ref"), line.Number("title-version", -1), request.nCollection,
        line.Flag("backup") ? 1 : 0, line.Flag("rebuild-index") ? 1 : 0);
  });
  // A generated key is only told in its message.
  const std::vector<std::string> &messages = report.Messages();
  int iKey = LastStartingWith(messages, "Generated unique key: ");
  if (request.key.empty() && iKey >= 0)
    request.key = messages[(size_t)iKey].substr(22);
  report.Field("key", JsonOrNull(request.key));
  int nCollection = request.nCollection;
  if (nCollection < 0) {
    int iDefault = LastStartingWith(messages, "Using default collection number (");
    nCollection = iDefault >= 0 ? std::atoi(messages[(size_t)iDefault].c_str() + 33) : -1;
  }
  std::string summary =
      nResult ? InstallSummary(session, request, messages, nCollection) : std::string();
  return Conclude(session, request, nResult != 0, summary);
}

namespace {

// One remove: the collections it works on, then each one in turn.
class CRemoveRun {
public:
  CRemoveRun(const CCommandLine &line, CRegistrarSession &session,
             const CRequest &request)
      : m_Line(line), m_Session(session), m_Report(session.Report()), m_Request(request),
        m_bBackup(line.Flag("backup") ? 1 : 0),
        m_bRebuild(line.Flag("rebuild-index") ? 1 : 0) {}

  // The collections to remove from: the one asked for, the default one (as
  // install adds to it), or every one. False (reported) when there is none.
  bool FindTargets(std::vector<int> &numbers) {
    if (m_Line.Flag("all")) {
      for (const CCollectionRow &row : m_Session.Collections())
        if (row.nNumber >= 0)
          numbers.push_back(row.nNumber);
      return true;
    }
    if (m_Request.bCollectionGiven) {
      numbers.push_back(m_Request.nCollection);
      return true;
    }
    const int nDefault = m_Session.DefaultCollection();
    if (nDefault >= 0) {
      numbers.push_back(nDefault);
      return true;
    }
    // Nothing was asked of the library yet: say why from what it shows.
    if (m_Session.HelpDirectory().empty() || m_Session.Collections().empty())
      m_Report.Reason(DiscoveryReason(m_Session));
    else
      m_Report.Reason("there is no default collection (no MSDN collection): give "
                      "--collection N or --all (collections: " +
                      CollectionList(m_Session) + ")");
    return false;
  }

  // One path for every collection: the library's own remove from all.
  int EveryCollectionAtOnePath() {
    int nResult = Remove(m_Line.Text("contents"), -1);
    return Conclude(m_Session, m_Request, nResult != 0,
                    "removed " + m_Request.key + " from every collection under \"" +
                        m_Request.contents + "\"");
  }

  // Each collection with the path where its title entry stands (looked up
  // when not given), so that both files lose the title.
  int EachCollection(const std::vector<int> &numbers) {
    bool bAllDone = true;
    m_Session.HoldInterruptsAcrossCalls();
    for (int nNumber : numbers)
      bAllDone = RemoveFrom(nNumber) && bAllDone;
    for (const std::string &summary : m_Summaries)
      m_Report.Summary(summary);
    if (bAllDone && m_Summaries.empty() && !m_Absent.empty())
      bAllDone = SayNothingRemoved();
    return m_Report.Finish(m_Request.operation, bAllDone);
  }

private:
  int Remove(const char *pszContents, int nNumber) {
    return m_Session.Run(CALL_LOCK_FIRST, true, [&] {
      return m_Session.Call().pfnRemove(m_Session.Object(), pszContents,
                                        m_Line.Text("key"), nNumber, m_bBackup,
                                        m_bRebuild);
    });
  }

  // Where the key's title entry stands in the collection's file; false
  // (reported) when the file cannot be read, as removing from hhcolreg.dat
  // alone would leave the entry behind.
  bool FindContents(int nNumber, std::string &contents) {
    contents = m_Request.contents;
    const CCollectionRow *pRow = m_Session.Row(nNumber);
    if (!contents.empty() || !pRow)
      return true;
    std::string problem;
    ETitleLookup found = FindTitleEntry(pRow->Path(), m_Request.key, contents, problem);
    if (found == TITLE_ABSENT)
      contents.clear();
    if (found != TITLE_UNREADABLE)
      return true;
    std::string readProblem = ReadProblem(pRow->Path());
    m_Report.Reason(
        "cannot read the collection file " + Shown(pRow->Path()) +
        " to find the title entry: " +
        (readProblem.empty() ? std::string("it does not parse") : readProblem) +
        "; nothing removed from " + CollectionName(m_Session, nNumber));
    return false;
  }

  bool RemoveFrom(int nNumber) {
    std::string contents;
    if (!FindContents(nNumber, contents))
      return false;
    const size_t nFirst = m_Report.Messages().size();
    const int nResult = Remove(contents.empty() ? nullptr : contents.c_str(), nNumber);
    std::vector<std::string> own(m_Report.Messages().begin() + (long)nFirst,
                                 m_Report.Messages().end());
    if (!nResult) {
      CRequest one = m_Request;
      one.contents = contents;
      one.nCollection = nNumber;
      one.bCollectionGiven = true;
      m_Report.Reason(FailureReason(m_Session, one, own));
      return false;
    }
    const bool bFromDat =
        HasMessage(own, "Deleting LocationHistory entry from DocCompilation");
    if (!bFromDat && contents.empty())
      return NothingThere(nNumber);
    m_Summaries.push_back(RemoveSummary(m_Session, m_Request, own, nNumber, contents));
    return true;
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
  const CRequest &m_Request;
  const int m_bBackup, m_bRebuild;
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
  std::vector<int> numbers;
  if (!run.FindTargets(numbers))
    return report.Finish(request.operation, false);
  if (!request.contents.empty() && line.Flag("all"))
    return run.EveryCollectionAtOnePath();
  return run.EachCollection(numbers);
}

int RunCheck(const CCommandLine &line, CReport &report) {
  CRegistrarSession session(report);
  CRequest request = RequestOf(line);
  // check --contents tells the key it found instead.
  if (!line.Has("contents"))
    report.Field("key", JsonOrNull(request.key));
  if (!OpenSession(session))
    return report.Finish(request.operation, false);
  const CRegistrarEntries &call = session.Call();
  void *p = session.Object();
  if (!line.Has("contents")) {
    int bFound = session.Run(CALL_READ_FIRST, false, [&] {
      return call.pfnCheckDocCompilation(p, line.Text("key"), request.nCollection);
    });
    if (bFound && request.bCollectionGiven)
      return CheckInCollection(session, request);
    return Conclude(session, request, bFound != 0, request.key + " is registered");
  }
  enum { KEY_LENGTH = 260 };
  char szKey[KEY_LENGTH + 1] = "";
  int nLevel = -1;
  int bFound = session.Run(CALL_LOCK_FIRST, false, [&] {
    return call.pfnCheckCOL(p, line.Text("contents"), line.Text("key"),
                            request.nCollection, &nLevel, szKey, KEY_LENGTH);
  });
  szKey[KEY_LENGTH] = '\0';
  if (bFound) {
    report.Line("level: " + std::to_string(nLevel));
    report.Line(std::string("key: ") + szKey);
  }
  report.Field("level", bFound ? std::to_string(nLevel) : "null");
  report.Field("key", bFound && *szKey ? JsonString(szKey) : "null");
  // With a key, found means the title entry of that key under the whole
  // path (one level more than the path has); less is a path that exists in
  // part, or another title's entry.
  const int nLevels = PathLevels(request.contents);
  bool bTrue = bFound && (request.key.empty() || nLevel == nLevels + 1);
  if (bFound && !bTrue) {
    report.Reason("no title entry of " + request.key + " under \"" + request.contents +
                  "\" in " + CollectionName(session, request.nCollection) +
                  (nLevel >= nLevels
                       ? ": the folders exist"
                       : ": the path exists down to level " + std::to_string(nLevel)) +
                  (*szKey ? std::string(", and the entry found there is ") + szKey
                          : std::string()));
    return report.Finish(request.operation, false);
  }
  return Conclude(session, request, bTrue, std::string());
}

int RunLocationInstall(const CCommandLine &line, CReport &report) {
  CRegistrarSession session(report);
  CRequest request = RequestOf(line);
  if (!OpenSession(session))
    return report.Finish(request.operation, false);
  const CRegistrarEntries &call = session.Call();
  void *p = session.Object();
  // The library writes every field it is given, absent ones as empty: the
  // fields of an existing Location not on the command line are kept.
  std::string title = line.Text("title") ? line.Text("title") : "";
  std::string volume = line.Text("volume") ? line.Text("volume") : "";
  std::string kept;
  CRegistryLookup registry;
  const CRegisteredLocation *pOld = nullptr;
  if ((!line.Has("title") || !line.Has("volume")) &&
      registry.Read(session.HelpDirectory() + "hhcolreg.dat"))
    pOld = registry.Location(request.ref);
  if (pOld && !line.Has("title") && !pOld->title.empty()) {
    title = pOld->title;
    kept = "its title \"" + title + "\"";
  }
  if (pOld && !line.Has("volume") && !pOld->volume.empty()) {
    volume = pOld->volume;
    kept += (kept.empty() ? "its volume \"" : " and volume \"") + volume + "\"";
  }
  int nResult = session.Run(CALL_READ_FIRST, true, [&] {
    return call.pfnInstallLocation(
        p, line.Text("ref"), line.Has("title") || pOld ? title.c_str() : nullptr,
        line.Text("title-location"),
        line.Has("volume") || pOld ? volume.c_str() : nullptr, request.nCollection,
        line.Flag("backup") ? 1 : 0, line.Flag("rebuild-index") ? 1 : 0);
  });
  bool bUpdated = HasMessage(report.Messages(), "Updating DAT LocRef entry");
  return Conclude(session, request, nResult != 0,
                  "Location " + request.ref + (bUpdated ? " updated" : " added") +
                      " in hhcolreg.dat" + (kept.empty() ? "" : " (kept " + kept + ")") +
                      Safeguards(report.Messages(), ColFileName(session, request)));
}

namespace {

// location check and location remove take the ref alone and differ only in
// the member they call, whether it writes, and what success says.
int RunLocationByRef(const CCommandLine &line, CReport &report,
                     ShelverCheckLocationFn CRegistrarEntries::*pfnMember, bool bWrites,
                     const char *pszSuccess) {
  CRegistrarSession session(report);
  CRequest request = RequestOf(line);
  if (!OpenSession(session))
    return report.Finish(request.operation, false);
  int nResult = session.Run(CALL_LOCK_FIRST, bWrites, [&] {
    return (session.Call().*pfnMember)(session.Object(), line.Text("ref"));
  });
  return Conclude(session, request, nResult != 0, "Location " + request.ref + pszSuccess);
}

} // namespace

int RunLocationCheck(const CCommandLine &line, CReport &report) {
  return RunLocationByRef(line, report, &CRegistrarEntries::pfnCheckLocation, false,
                          " is registered");
}

int RunLocationRemove(const CCommandLine &line, CReport &report) {
  return RunLocationByRef(line, report, &CRegistrarEntries::pfnRemoveLocation, true,
                          " removed from hhcolreg.dat");
}

int RunInfo(const CCommandLine &, CReport &report) {
  CRegistrarSession session(report);
  if (!OpenSession(session))
    return report.Finish("info", false);
  const CRegistrarEntries &call = session.Call();
  void *p = session.Object();
  // Reinitialize answers whether discovery worked; its own messages reach
  // nobody, because it resets the callback first.
  bool bFound = session.Run(CALL_READ_FIRST, false, [&] {
    return call.pfnReinitialize(p) != nullptr ? 1 : 0;
  }) != 0;
  if (!bFound) {
    // Discovery again with messages on, so that the log shows the reasons.
    session.Run(CALL_READ_FIRST, false, [&] {
      call.pfnGetHelpDirectory(p);
      return 0;
    });
    report.Reason(DiscoveryReason(session));
    return report.Finish("info", false);
  }
  std::string helpDir = session.HelpDirectory();
  std::string regFile = call.pfnGetColRegFileName(p) ? call.pfnGetColRegFileName(p) : "";
  int nDefault = session.DefaultCollection();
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
