// AtomicRemove.cpp - Remove, all or nothing.
//
// Every .col file concerned is read, parsed and searched before anything
// changes. The remove refuses, changing nothing, when a .col file cannot be
// read or parsed, when the key's title entry stands under another contents
// path than the one given (the outcome says where), or when no contents
// path reaches that entry (directly under Folders, or behind a folder a
// search cannot pass: giving its path would not help). A .col file
// with no entry of the key at all does not stop it: hhcolreg.dat is still
// cleaned, so that an uninstaller can always finish, and the outcome names
// that collection in colHadNoEntry. Then the preparation, the changes in
// memory with the ordinal messages, hhcolreg.dat's new bytes staged, the
// .col files saved and the staged hhcolreg.dat put in place last; a failed
// save or rename puts back what was saved before it.
//
// Asked to find the entry (bFindContents, no contents path), the preflight
// reads each .col file the same way and takes, per collection, the path its
// first title entry of the key stands under. Both find entries with the
// read-only view of the file (CollectionFileView.h), so that they agree on
// what is a title entry and which ones a path reaches.
#include "registrar/model/CollectionFileView.h"
#include "registrar/session/AtomicCommon.h"
#include "registrar/session/RemovePlan.h"

#include <string>

void CSessionRun::AtomicRemove(const CRemoveRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszContents = RequestText(request.contents);
  const char *pszUniqueKey = RequestText(request.uniqueKey);
  reg.m_ColRegFile.TrustKeptParse();
  if (!RemoveKeyGiven(pszUniqueKey))
    return;
  int nColNum = request.nCollection;
  if (nColNum < 0 && request.bDefaultCollection && !ResolveDefault(nColNum))
    return;
  const bool bFind = !pszContents && request.bFindContents;
  std::string shownContents;
  auto dumpOptions = [&] {
    reg.DumpOptions("Remove", RequestText(shownContents), nullptr, nullptr, pszUniqueKey,
                    nullptr, -1, nColNum, request.bBackup, request.bRebuildIndex);
  };
  CHeldMessages held(reg, bFind, dumpOptions);
  if (!bFind) {
    shownContents = pszContents ? pszContents : "";
    dumpOptions();
  }
  CParserElement *pDatRoot = DiscoverOrFail();
  if (!pDatRoot)
    return;
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  const CContentsPath contents(pszContents);
  const bool bAll = nColNum < 0;
  CRemoveRows rows;
  CColWorks works;
  if (!RemoveRows(nColNum, rows) ||
      (contents.Text() && !RemovePreflight(rows, works, contents, pszUniqueKey)) ||
      (bFind && !RemoveFindEntries(rows, works, pszUniqueKey)))
    return;
  bool bAnyContents = false;
  for (const CRemoveRow &row : rows)
    bAnyContents = bAnyContents || !row.contents.empty();
  // One collection's entry found: the block names its path.
  if (bFind && rows.size() == 1)
    shownContents = rows.front().contents;
  held.Release();

  if (bAll)
    reg.ReportMessage("Removing from all collections");
  for (const CRemoveRow &row : rows) {
    if (!reg.PrepareFiles(row.nColNum, request.bBackup, request.bRebuildIndex,
                          &m_Outcome)) {
      Fail(SessionReason::BackupFailed,
           "A requested backup could not be made; nothing was removed (see the "
           "messages before this one).");
      return;
    }
  }
  const bool bDatChanged = RemoveFromDat(rows, pDatRoot, pszUniqueKey, bAll);
  // hhcolreg.dat's new bytes are written before any .col file changes, so
  // that a failure to write them changes nothing; only their rename comes
  // after the .col files' saves.
  std::unique_ptr<CStagedFile> stagedDat;
  if (bDatChanged) {
    stagedDat = reg.m_ColRegFile.Stage(reg.m_szColRegFilePath);
    if (!stagedDat) {
      DatUnwritable();
      return;
    }
  }
  reg.m_ColRegFile.Release();
  if (!bAnyContents)
    reg.ReportMessage("No COL file update requested (must supply key and contents)");
  else if (!RemoveFromCols(rows, works, pszUniqueKey, bAll))
    return;
  if (stagedDat && !CommitDat(works, *stagedDat))
    return;
  Succeed();
}

bool CSessionRun::ResolveDefault(int &nColNum) {
  CHelpRegistrar &reg = m_Registrar;
  // Quiet, so that the messages are those of a remove from that number; the
  // operation's own discovery says its summary from the parse kept here.
  bool bDiscovered;
  {
    CQuietRegistrar quiet(reg);
    const int32_t bWasDiscovered = reg.m_bDiscovered;
    bDiscovered = reg.DiscoverHelpEnvironment() != nullptr;
    nColNum = bDiscovered ? reg.GetDefaultCollection() : -1;
    NoteEnvironment();
    reg.m_bDiscovered = bWasDiscovered;
  }
  if (!bDiscovered) {
    Fail(SessionReason::NoEnvironment,
         std::string("Could not read the collection registry ") + reg.m_szColRegFilePath +
             "; nothing was removed.");
    return false;
  }
  if (nColNum < 0) {
    Fail(SessionReason::NoSuchCollection,
         "There is no default collection (no MSDN collection in the collection "
         "registry); name a collection.");
    return false;
  }
  return true;
}

bool CSessionRun::RemoveRows(int nColNum, CRemoveRows &rows) {
  CHelpRegistrar &reg = m_Registrar;
  if (nColNum < 0) {
    for (int i = 0, n = reg.GetCollectionCount(); i < n; ++i) {
      CRemoveRow row;
      row.nColNum = reg.GetCollectionNumber(i);
      rows.push_back(row);
      NoteCollection(row.nColNum);
    }
    return true;
  }
  NoteCollection(nColNum);
  if (!reg.GetCollectionFolder(nColNum)) {
    Fail(SessionReason::NoSuchCollection,
         "Collection " + std::to_string(nColNum) + " is not in the collection registry.");
    return false;
  }
  CRemoveRow row;
  row.nColNum = nColNum;
  rows.push_back(row);
  return true;
}

bool CSessionRun::PreflightRowCol(CColWorks &works, CRemoveRow &row) {
  CHelpRegistrar &reg = m_Registrar;
  const int nTarget = row.nColNum < 0 ? reg.GetDefaultCollection() : row.nColNum;
  row.pWork = PreflightCol(works, nTarget, reg.GetCollectionFilePath(nTarget),
                           "Unable to parse COL file :CleanCOLfile");
  return row.pWork != nullptr;
}

bool CSessionRun::RemovePreflight(CRemoveRows &rows, CColWorks &works,
                                  const CContentsPath &contents,
                                  const char *pszUniqueKey) {
  CHelpRegistrar &reg = m_Registrar;
  for (CRemoveRow &row : rows) {
    if (!PreflightRowCol(works, row))
      return false;
    row.contents = contents.Text();
    CParserElement *pRoot = row.pWork->Document().Root();
    bool bHasEntry;
    {
      CQuietRegistrar quiet(reg);
      bHasEntry =
          reg.m_ColFile.Search(pRoot, contents, pszUniqueKey, nullptr).bEntryFound;
    }
    if (bHasEntry)
      continue;
    CCollectionFileView view;
    view.Read(pRoot);
    const CColNodeView *pEntry = view.FindEntry(pszUniqueKey);
    if (!pEntry) {
      m_Outcome.colHadNoEntry.push_back(row.nColNum);
      continue;
    }
    const std::string where = view.ContentsPathOf(*pEntry);
    if (!pEntry->bReachable) {
      if (pEntry->nParent < 0)
        reg.ReportMessage("Title entry stands directly under Folders, where no contents "
                          "path reaches it - nothing removed");
      else
        reg.ReportMessage("Title entry stands under \"%s\", where no search of that "
                          "path reaches it - nothing removed",
                          where.c_str());
      RefuseUnreachable(row, *pEntry, where, pszUniqueKey);
      return false;
    }
    m_Outcome.entryFoundAt = where;
    m_Outcome.nFailedCollection = row.nColNum;
    reg.ReportMessage(
        "Title entry stands under \"%s\", not under \"%s\" - nothing removed",
        where.c_str(), contents.Text());
    Fail(SessionReason::EntryElsewhere,
         "The title entry of " + std::string(pszUniqueKey) + " in " + row.pWork->Path() +
             " stands under \"" + where + "\", not under \"" + contents.Text() +
             "\"; nothing was removed. Give that contents path.");
    return false;
  }
  return true;
}

// Removed from hhcolreg.dat alone, the entry would be left for good; and no
// contents path a request could give reaches it.
void CSessionRun::RefuseUnreachable(const CRemoveRow &row, const CColNodeView &entry,
                                    const std::string &where, const char *pszUniqueKey) {
  m_Outcome.entryFoundAt = where;
  m_Outcome.nFailedCollection = row.nColNum;
  m_Outcome.bEntryUnreachable = true;
  m_Outcome.bEntryUnderFolders = entry.nParent < 0;
  const std::string stands =
      m_Outcome.bEntryUnderFolders
          ? std::string(" stands directly under the collection's Folders, where no "
                        "contents path reaches it")
          : " stands under \"" + where +
                "\", where no search of that contents path reaches it (an earlier "
                "folder of the same title)";
  Fail(SessionReason::EntryElsewhere, "The title entry of " + std::string(pszUniqueKey) +
                                          " in " + row.pWork->Path() + stands +
                                          "; nothing was removed.");
}

bool CSessionRun::RemoveFindEntries(CRemoveRows &rows, CColWorks &works,
                                    const char *pszUniqueKey) {
  for (CRemoveRow &row : rows) {
    if (!PreflightRowCol(works, row))
      return false;
    CCollectionFileView view;
    view.Read(row.pWork->Document().Root());
    const CColNodeView *pEntry = view.FindEntry(pszUniqueKey);
    if (!pEntry) {
      m_Outcome.colHadNoEntry.push_back(row.nColNum);
      continue;
    }
    const std::string where = view.ContentsPathOf(*pEntry);
    if (!pEntry->bReachable) {
      RefuseUnreachable(row, *pEntry, where, pszUniqueKey);
      return false;
    }
    row.contents = where;
    CSessionEntryAt at;
    at.nCollection = row.nColNum;
    at.contents = where;
    m_Outcome.entriesAt.push_back(std::move(at));
  }
  return true;
}

bool CSessionRun::RemoveFromDat(const CRemoveRows &rows, CParserElement *pDatRoot,
                                const char *pszUniqueKey, bool bAll) {
  // The cleanings of the ordinal order, without their saves.
  CHelpRegistrar &reg = m_Registrar;
  bool bChanged = false;
  for (const CRemoveRow &row : rows) {
    int nRowColNum = row.nColNum;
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
    bool bHasHistory = false;
    if (nRowColNum >= 0) {
      CQuietRegistrar quiet(reg);
      bHasHistory = reg.m_ColRegFile.FindLocationHistory(pEntry, &doc) != nullptr;
    }
    reg.m_ColRegFile.RemoveDocCompilation(pEntry, &doc);
    // Without a LocationHistory of this collection the entry is left as it
    // was, and hhcolreg.dat is not written again for it.
    if (bHasHistory) {
      m_Outcome.historyRemovedFrom.push_back(nRowColNum);
      bChanged = true;
    }
  }
  return bChanged;
}

bool CSessionRun::RemoveFromCols(const CRemoveRows &rows, CColWorks &works,
                                 const char *pszUniqueKey, bool bAll) {
  CHelpRegistrar &reg = m_Registrar;
  for (const CRemoveRow &row : rows) {
    if (row.contents.empty() || !row.pWork)
      continue;
    CColWork &work = *row.pWork;
    const CContentsPath contents(row.contents.c_str());
    if (bAll)
      reg.ReportMessage("Cleaning COL file (Collection %d):", row.nColNum);
    if (row.nColNum < 0)
      reg.ReportMessage("Using default collection number (%d)", work.ColNum());
    reg.ReportMessage("Searching COL file for \"%s\"", contents.Text());
    const CColFind found =
        reg.m_ColFile.Search(work.Document().Root(), contents, pszUniqueKey, nullptr);
    if (!found.bEntryFound) {
      if (!found.Element())
        reg.ReportMessage("Entry not found");
      else
        reg.ReportMessage("Only Found entry up to level %d - cannot delete",
                          found.Levels());
      reg.ReportMessage("No title entry of this key in %s - only %s is cleaned",
                        work.Path().c_str(), reg.m_szColRegFileName);
      continue;
    }
    reg.m_ColFile.DeleteColEntry(found.pEntry);
    if (!SaveCol(works, work))
      return false;
    reg.ReportMessage("COL file update complete.");
  }
  return true;
}
