// Commands.cpp - the registrar's operations and accessors as subcommands.
#include "host/Commands.h"

#include "host/BoundRegistrar.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The library does not say which of its two documents a diagnostic is
// about; the message that follows a failed parse names the file.
const char kDocumentLabel[] = "(document)";

void OnMessage(const char *pszText, void *pUserData) {
  static_cast<CReport *>(pUserData)->Message(pszText);
}

void OnDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                  void *pUserData) {
  static_cast<CReport *>(pUserData)->Diagnostic(kDocumentLabel, nCode, pszText, nLine,
                                                nColumn);
}

std::string Text(const char *psz) { return psz ? psz : ""; }

std::string Pad(const std::string &text, size_t nWidth) {
  return text.size() >= nWidth ? text : text + std::string(nWidth - text.size(), ' ');
}

int RunInfo(CBoundRegistrar &reg, CReport &report) {
  const CRegistrarEntries &call = reg.Call();
  void *p = reg.Object();
  // Reinitialize answers whether discovery worked; its own messages reach
  // nobody, because it resets the callback first.
  if (!call.pfnReinitialize(p)) {
    // Discovery again with messages on, so that the reasons show.
    call.pfnSetMessageCallback(p, OnMessage, &report);
    call.pfnGetHelpDirectory(p);
    report.Failure("cannot find or read the help environment");
    return report.Finish("info", false);
  }
  call.pfnSetMessageCallback(p, OnMessage, &report);
  std::string helpDir = Text(call.pfnGetHelpDirectory(p));
  std::string regFile = Text(call.pfnGetColRegFileName(p));
  int nDefault = call.pfnGetDefaultCollection(p);
  int nCount = call.pfnGetCollectionCount(p);

  struct CRow {
    int nNumber;
    std::string title, folder, fileName;
  };
  std::vector<CRow> rows;
  for (int i = 0; i < nCount; ++i) {
    CRow row;
    row.nNumber = call.pfnGetCollectionNumber(p, i);
    // A row without a number cannot be reached by number (-1 asks for the
    // default collection), so its texts are not shown.
    if (row.nNumber >= 0) {
      const CCollectionInfo *pInfo = call.pfnGetCollectionInfo(p, row.nNumber);
      if (pInfo)
        row.title = std::string(pInfo->szTitle, strnlen(pInfo->szTitle, 261));
      row.folder = Text(call.pfnGetCollectionFolder(p, row.nNumber));
      row.fileName = Text(call.pfnGetCollectionFileName(p, row.nNumber));
    }
    rows.push_back(row);
  }

  report.Line("Help directory     : " + helpDir);
  report.Line("Registry file      : " + regFile);
  report.Line("Default collection : " + std::to_string(nDefault));
  report.Line("Collections        : " + std::to_string(nCount));
  if (!rows.empty()) {
    size_t wNumber = 3, wTitle = 5, wFolder = 6;
    for (const CRow &row : rows) {
      wNumber = std::max(wNumber, std::to_string(row.nNumber).size());
      wTitle = std::max(wTitle, row.title.size());
      wFolder = std::max(wFolder, row.folder.size());
    }
    report.Line("");
    report.Line(Pad("No.", wNumber) + "  " + Pad("Title", wTitle) + "  " +
                Pad("Folder", wFolder) + "  File name");
    for (const CRow &row : rows)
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

int RunCheck(CBoundRegistrar &reg, const CCommandLine &line, CReport &report) {
  const CRegistrarEntries &call = reg.Call();
  void *p = reg.Object();
  int nCollection = line.Number("collection", -1);
  if (!line.Has("contents")) {
    int bFound = call.pfnCheckDocCompilation(p, line.Text("key"), nCollection);
    return report.Finish("check", bFound != 0);
  }
  enum { KEY_LENGTH = 260 };
  char szKey[KEY_LENGTH + 1] = "";
  int nLevel = -1;
  int bFound = call.pfnCheckCOL(p, line.Text("contents"), line.Text("key"), nCollection,
                                &nLevel, szKey, KEY_LENGTH);
  szKey[KEY_LENGTH] = '\0';
  if (bFound) {
    report.Line("level: " + std::to_string(nLevel));
    report.Line(std::string("key: ") + szKey);
  }
  report.Field("level", bFound ? std::to_string(nLevel) : "null");
  report.Field("key", bFound && *szKey ? JsonString(szKey) : "null");
  return report.Finish("check", bFound != 0);
}

} // namespace

int RunRegistrarCommand(const CCommandLine &line, CReport &report) {
  const std::string name = line.pCommand->pszName;
  CBoundRegistrar reg;
  std::string error;
  if (!reg.Open(error)) {
    report.Failure(error);
    return report.Finish(name, false);
  }
  const CRegistrarEntries &call = reg.Call();
  void *p = reg.Object();
  call.pfnSetParserCallback(p, OnDiagnostic, &report);
  if (name == "info")
    return RunInfo(reg, report);

  int nCollection = line.Number("collection", -1);
  int bBackup = line.Flag("backup") ? 1 : 0;
  int bRebuild = line.Flag("rebuild-index") ? 1 : 0;
  if (name == "remove" && !line.Has("collection") && !line.Flag("all")) {
    // The library reads a negative number as "every collection"; without
    // --all we remove from the default collection, as install adds to it.
    nCollection = call.pfnGetDefaultCollection(p);
    if (nCollection < 0) {
      report.Failure("no default collection: give --collection N or --all");
      return report.Finish(name, false);
    }
  }
  call.pfnSetMessageCallback(p, OnMessage, &report);

  int nResult = 0;
  if (name == "install") {
    nResult =
        call.pfnInstall(p, line.Text("contents"), line.Text("chm"), line.Text("chi"),
                        line.Text("key"), line.Text("location-ref"),
                        line.Number("version", -1), nCollection, bBackup, bRebuild);
  } else if (name == "remove") {
    nResult = call.pfnRemove(p, line.Text("contents"), line.Text("key"),
                             line.Flag("all") ? -1 : nCollection, bBackup, bRebuild);
  } else if (name == "check") {
    return RunCheck(reg, line, report);
  } else if (name == "location install") {
    nResult = call.pfnInstallLocation(p, line.Text("ref"), line.Text("title"),
                                      line.Text("title-location"), line.Text("volume"),
                                      nCollection, bBackup, bRebuild);
  } else if (name == "location check") {
    nResult = call.pfnCheckLocation(p, line.Text("ref"));
  } else if (name == "location remove") {
    nResult = call.pfnRemoveLocation(p, line.Text("ref"));
  }
  return report.Finish(name, nResult != 0);
}
