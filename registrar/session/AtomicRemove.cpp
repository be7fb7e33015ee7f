// AtomicRemove.cpp - Remove, all or nothing.
//
// Every .col file concerned is read, parsed and searched before anything
// changes. The remove refuses, changing nothing, when a .col file cannot be
// read or parsed or when the key's title entry stands under another
// contents path than the one given (the outcome says where). A .col file
// with no entry of the key at all does not stop it: hhcolreg.dat is still
// cleaned, so that an uninstaller can always finish, and the outcome names
// that collection in colHadNoEntry. Then the preparation, the changes in
// memory with the ordinal messages, the .col files saved and hhcolreg.dat
// last; a failed save puts back what was saved before it.
#include "registrar/session/AtomicCommon.h"
#include "registrar/session/KeyEntries.h"

#include <string>

namespace {

// What the preflight found for one collection.
struct CRowPlan {
  int nColNum = -1;
  CColWork *pWork = nullptr; // null without a contents path
  bool bHasEntry = false;    // the exact entry under the path is there
};

} // namespace

void CSessionRun::AtomicRemove(const CRemoveRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszContents = RequestText(request.contents);
  const char *pszUniqueKey = RequestText(request.uniqueKey);
  const int nColNum = request.nCollection;
  reg.m_ColRegFile.TrustKeptParse();
  if (!pszUniqueKey) {
    reg.ReportMessage("No GUID specified");
    Fail(SessionReason::RefusedInput, "Give the unique key of the title to remove.");
    return;
  }
  m_Outcome.uniqueKey = pszUniqueKey;
  reg.DumpOptions("Remove", pszContents, nullptr, nullptr, pszUniqueKey, nullptr, -1,
                  nColNum, request.bBackup, request.bRebuildIndex);
  CParserElement *pDatRoot = reg.DiscoverHelpEnvironment();
  NoteEnvironment();
  if (!pDatRoot) {
    reg.ReportMessage("Unable to Install help contents");
    Fail(SessionReason::NoEnvironment,
         "The collection registry could not be read; see the messages before this one.");
    return;
  }
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  const CContentsPath contents(pszContents);
  const bool bContents = contents.Text() != nullptr;
  const bool bAll = nColNum < 0;

  // The rows, each with the number its cleanings use (a row without one
  // stands for the default collection, as in the ordinal cleanings).
  std::vector<CRowPlan> plans;
  if (bAll) {
    for (int i = 0, n = reg.GetCollectionCount(); i < n; ++i) {
      CRowPlan plan;
      plan.nColNum = reg.GetCollectionNumber(i);
      plans.push_back(plan);
    }
  } else {
    if (!reg.GetCollectionFolder(nColNum)) {
      NoteCollection(nColNum);
      Fail(SessionReason::NoSuchCollection, "Collection " + std::to_string(nColNum) +
                                                " is not in the collection registry.");
      return;
    }
    CRowPlan plan;
    plan.nColNum = nColNum;
    plans.push_back(plan);
  }
  for (const CRowPlan &plan : plans)
    NoteCollection(plan.nColNum);

  CColWorks works;
  if (bContents) {
    for (CRowPlan &plan : plans) {
      const int nTarget = plan.nColNum < 0 ? reg.GetDefaultCollection() : plan.nColNum;
      plan.pWork = PreflightCol(works, nTarget, reg.GetCollectionFilePath(nTarget),
                                "Unable to parse COL file :CleanCOLfile");
      if (!plan.pWork)
        return;
      CParserElement *pRoot = plan.pWork->Document().Root();
      CColFind found;
      {
        CQuietRegistrar quiet(reg);
        found = reg.m_ColFile.Search(pRoot, contents, pszUniqueKey, nullptr);
      }
      plan.bHasEntry = found.bEntryFound;
      if (plan.bHasEntry)
        continue;
      const std::vector<CKeyEntry> elsewhere = FindKeyEntries(
          pRoot->FindElement("XML\\HTMLHelpCollection\\Folders", 0), pszUniqueKey);
      if (!elsewhere.empty()) {
        m_Outcome.entryFoundAt = elsewhere.front().contents;
        reg.ReportMessage("Title entry stands under \"%s\", not under \"%s\" - nothing "
                          "removed",
                          elsewhere.front().contents.c_str(), contents.Text());
        Fail(SessionReason::EntryElsewhere,
             "The title entry of " + std::string(pszUniqueKey) + " in " +
                 plan.pWork->Path() + " stands under \"" + elsewhere.front().contents +
                 "\", not under \"" + contents.Text() +
                 "\"; nothing was removed. Give that contents path.");
        return;
      }
      m_Outcome.colHadNoEntry.push_back(plan.nColNum);
    }
  }

  if (bAll)
    reg.ReportMessage("Removing from all collections");
  for (const CRowPlan &plan : plans) {
    if (!reg.PrepareFiles(plan.nColNum, request.bBackup, request.bRebuildIndex,
                          &m_Outcome)) {
      Fail(SessionReason::BackupFailed,
           "A requested backup could not be made; nothing was removed (see the "
           "messages before this one).");
      return;
    }
  }

  // hhcolreg.dat: the cleanings of the ordinal order, without their saves.
  bool bDatChanged = false;
  for (const CRowPlan &plan : plans) {
    int nRowColNum = plan.nColNum;
    if (bAll)
      reg.ReportMessage("Cleaning DAT file (Collection %d):", nRowColNum);
    if (nRowColNum < 0) {
      nRowColNum = reg.GetDefaultCollection();
      reg.ReportMessage("Using default collection number (%d)", nRowColNum);
    }
    CDocCompilation doc(nullptr, nullptr, reg.m_nLanguageId, -1, nRowColNum, pszUniqueKey,
                        nullptr);
    CParserElement *pEntry = reg.m_ColRegFile.FindDocCompilation(pDatRoot, &doc);
    if (!pEntry) {
      reg.ReportMessage("No previous help entry found");
      continue;
    }
    reg.ReportMessage("DAT file entry for GUID found");
    reg.m_ColRegFile.RemoveDocCompilation(pEntry, &doc);
    bDatChanged = true;
  }

  if (!bContents)
    reg.ReportMessage("No COL file update requested (must supply key and contents)");
  for (const CRowPlan &plan : plans) {
    if (!plan.pWork)
      continue;
    if (bAll)
      reg.ReportMessage("Cleaning COL file (Collection %d):", plan.nColNum);
    if (plan.nColNum < 0)
      reg.ReportMessage("Using default collection number (%d)", plan.pWork->ColNum());
    reg.ReportMessage("Searching COL file for \"%s\"", contents.Text());
    const CColFind found = reg.m_ColFile.Search(plan.pWork->Document().Root(), contents,
                                                pszUniqueKey, nullptr);
    if (!found.bEntryFound) {
      if (!found.Element())
        reg.ReportMessage("Entry not found");
      else
        reg.ReportMessage("Only Found entry up to level %d - cannot delete",
                          found.Levels());
      reg.ReportMessage("No title entry of this key in %s - only %s is cleaned",
                        plan.pWork->Path().c_str(), reg.m_szColRegFileName);
      continue;
    }
    reg.m_ColFile.DeleteColEntry(found.pEntry);
    plan.pWork->bChanged = true;
    if (!SaveCol(works, *plan.pWork))
      return;
    reg.ReportMessage("COL file update complete.");
  }
  if (bDatChanged && !SaveDat(works))
    return;
  reg.m_ColRegFile.Release();
  Succeed();
}
