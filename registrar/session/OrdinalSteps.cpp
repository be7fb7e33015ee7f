// OrdinalSteps.cpp - Install and Remove in the ordinal members' order.
//
// Each file is saved as soon as its part is done; a later failure leaves
// the earlier save in place. Every message, result and written byte is the
// ordinal members'; the facts are noted on the way.
#include "registrar/model/ContentsPathCheck.h"
#include "registrar/session/SessionRun.h"

#include <string>

void CSessionRun::OrdinalInstall(const CInstallRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszContents = RequestText(request.contents);
  const char *pszChmFile = RequestText(request.chmFile);
  const char *pszChiFile = RequestText(request.chiFile);
  const char *pszUniqueKey = RequestText(request.uniqueKey);
  const char *pszLocationRef = RequestText(request.locationRef);
  int nColNum = request.nCollection;
  reg.DumpOptions("Install", pszContents, pszChmFile, pszChiFile, pszUniqueKey,
                  pszLocationRef, request.nVersion, nColNum, request.bBackup,
                  request.bRebuildIndex);
  // The contents path is split once; everything below reads this split.
  // A path whose folders the search cannot walk would be placed elsewhere
  // and could not be removed again: refused before anything changes.
  const CContentsPath contents(pszContents);
  int nFolder = 0;
  if (const char *pszFault = ContentsPathFault(contents, nFolder)) {
    reg.ReportMessage("Contents path refused: folder %d %s", nFolder, pszFault);
    Fail(SessionReason::RefusedInput,
         "Folder " + std::to_string(nFolder) + " of the contents path " + pszFault + ".");
    return;
  }
  CDocCompilation docComp(pszChiFile, pszChmFile, reg.m_nLanguageId, request.nVersion,
                          nColNum, pszUniqueKey, pszLocationRef);
  if (nColNum < 0) {
    nColNum = reg.GetDefaultCollection();
    docComp.nColNum = nColNum;
    if (nColNum < 0) {
      reg.ReportMessage("Unable to find default collection number");
      NoteEnvironment();
      Fail(SessionReason::NoSuchCollection,
           "There is no default collection (no MSDN collection in the collection "
           "registry); name a collection.");
      return;
    }
    reg.ReportMessage("Using default collection number (%d)", nColNum);
  }
  NoteCollection(nColNum);
  if (!docComp.pszUniqueKey) {
    docComp.pszUniqueKey = reg.GenerateUniqueKey();
    if (!docComp.pszUniqueKey) {
      reg.ReportMessage("Unable to generate unique key");
      Fail(SessionReason::KeyNotGenerated, "No unique key could be generated; give one.");
      return;
    }
    m_Outcome.bKeyGenerated = true;
  }
  m_Outcome.uniqueKey = docComp.pszUniqueKey;
  // A path no collection file could hold is refused before either file
  // changes.
  CColEntry entry(contents, docComp.pszUniqueKey, reg.m_nLanguageId);
  if (entry.pszUniqueKey && !reg.m_ColFile.ContentsFitAColFile(contents)) {
    Fail(SessionReason::RefusedInput,
         "The contents path has more levels than a collection file can hold.");
    return;
  }
  if (!reg.PrepareFiles(nColNum, request.bBackup, request.bRebuildIndex, &m_Outcome)) {
    NoteEnvironment();
    if (!reg.GetCollectionFolder(nColNum))
      Fail(SessionReason::NoSuchCollection, "Collection " + std::to_string(nColNum) +
                                                " is not in the collection registry.");
    else
      Fail(SessionReason::BackupFailed,
           "A requested backup could not be made; see the messages before this one.");
    return;
  }

  CParserElement *pDatRoot = reg.DiscoverHelpEnvironment();
  NoteEnvironment();
  if (!pDatRoot) {
    reg.ReportMessage("Unable to Install help contents");
    Fail(SessionReason::NoEnvironment,
         "The collection registry could not be read; see the messages before this one.");
    return;
  }
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  if (docComp.pszTitleLocation && docComp.pszIndexLocation) {
    CParserElement *pEntry = reg.m_ColRegFile.FindDocCompilation(pDatRoot, &docComp);
    m_Outcome.bTitleUpdated = pEntry != nullptr;
    int bChanged = pEntry ? reg.m_ColRegFile.UpdateDocCompilation(pEntry, &docComp)
                          : reg.m_ColRegFile.AddDocCompilation(pDatRoot, &docComp);
    if (!bChanged) {
      reg.ReportMessage("Unable to modify %s", reg.m_szColRegFileName);
      Fail(SessionReason::EntryNotChanged,
           std::string("The title's entry could not be written into ") +
               reg.m_szColRegFileName + "; see the messages before this one.");
      return;
    }
    if (!reg.m_ColRegFile.Save(reg.GetColRegFilePath())) {
      reg.ReportMessage("Unable to write %s", reg.m_szColRegFileName);
      Fail(SessionReason::FileUnwritable,
           std::string("Could not write ") + reg.m_szColRegFilePath +
               "; check that it is not read-only or in use.");
      return;
    }
    FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath).fate =
        SessionFileFate::Changed;
  } else {
    reg.ReportMessage("No DocCompilation entry added (must supply help files)");
  }
  reg.ReportMessage("DAT file update complete.");
  // Nothing below reads hhcolreg.dat's document (the collections table
  // holds copies): its memory is free for the .col file's.
  reg.m_ColRegFile.Release();

  if (!entry.pszContents || !entry.pszUniqueKey) {
    reg.ReportMessage("No COL file update requested (must supply key and contents)");
    Succeed();
    return;
  }
  const char *pszColPath = reg.GetCollectionFilePath(nColNum);
  FileOf(SessionFileKind::Collection, nColNum, pszColPath);
  CParserElement *pColRoot = reg.LoadColFile(nColNum);
  if (!pColRoot) {
    reg.ReportMessage("Unable to parse COL file ::Install");
    Fail(SessionReason::FileNotParsed,
         std::string("Could not read or parse the collection file ") + Shown(pszColPath) +
             ".");
    return;
  }
  reg.ReportMessage("Searching COL file for \"%s\"", entry.pszContents);
  CColFind found = reg.m_ColFile.Search(pColRoot, contents, entry.pszUniqueKey, nullptr);
  if (found.Element()) {
    if (found.Levels() == entry.nLevels)
      reg.ReportMessage("Found complete folder entry with different GUID");
    else
      reg.ReportMessage("Found entry up to level %d", found.Levels());
    m_Outcome.nLevelFound = found.Levels();
  } else {
    reg.ReportMessage("Entry not found");
    m_Outcome.nLevelFound = 0;
    // Everything goes under the Folders element; when there is none, the
    // look-up says so again, and the addition below fails.
    found = CColFind();
    found.pFolders = reg.m_ColFile.GetColFolders(pColRoot);
  }
  m_Outcome.nFoldersCreated = entry.nLevels - found.nFolders;
  if (!reg.m_ColFile.AddColEntry(found, contents, entry)) {
    reg.ReportMessage("Unable to add new entry to %s",
                      Shown(reg.GetCollectionFileName(nColNum)));
    m_Outcome.nFoldersCreated = 0;
    Fail(SessionReason::EntryNotChanged,
         std::string("The title entry could not be added to ") + Shown(pszColPath) +
             "; see the messages before this one.");
    return;
  }
  reg.m_ColFile.TidyFolderChain(found.Start());
  if (!pszColPath || !reg.m_ColFile.Save(pszColPath)) {
    reg.ReportMessage("Unable to write %s", Shown(reg.GetCollectionFileName(nColNum)));
    Fail(SessionReason::FileUnwritable,
         std::string("Could not write ") + Shown(pszColPath) +
             "; check that it is not read-only or in use.");
    return;
  }
  FileOf(SessionFileKind::Collection, nColNum, pszColPath).fate =
      SessionFileFate::Changed;
  reg.ReportMessage("COL file update complete");
  Succeed();
}

void CSessionRun::OrdinalRemove(const CRemoveRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszContents = RequestText(request.contents);
  const char *pszUniqueKey = RequestText(request.uniqueKey);
  const int nColNum = request.nCollection;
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
  const std::string datPath = reg.m_szColRegFilePath;
  FileOf(SessionFileKind::Registry, -1, datPath.c_str());
  // Split once, for every collection's cleaning.
  const CContentsPath contents(pszContents);
  const bool bContents = contents.Text() != nullptr;
  // hhcolreg.dat is written by the cleaning only when it changed it: the
  // save forgets the kept parse, which is how it shows.
  auto cleanDat = [&](int nRowColNum) {
    const int bWritten =
        reg.m_ColRegFile.CleanDATfile(pDatRoot, nRowColNum, pszUniqueKey);
    if (!bWritten)
      Fail(SessionReason::FileUnwritable,
           "Could not write " + datPath + "; check that it is not read-only or in use.");
    return bWritten;
  };
  auto cleanCol = [&](int nRowColNum, int *pbWriteFailed) {
    const char *pszColPath = reg.GetCollectionFilePath(nRowColNum);
    std::string colPath = Shown(pszColPath);
    const int bCleaned =
        reg.m_ColFile.CleanCOLfile(nRowColNum, contents, pszUniqueKey, pbWriteFailed);
    CSessionFile &file = FileOf(SessionFileKind::Collection, nRowColNum, colPath.c_str());
    if (bCleaned)
      file.fate = SessionFileFate::Changed;
    return bCleaned;
  };

  if (nColNum >= 0) {
    NoteCollection(nColNum);
    if (!reg.PrepareFiles(nColNum, request.bBackup, request.bRebuildIndex, &m_Outcome)) {
      if (!reg.GetCollectionFolder(nColNum))
        Fail(SessionReason::NoSuchCollection, "Collection " + std::to_string(nColNum) +
                                                  " is not in the collection registry.");
      else
        Fail(SessionReason::BackupFailed,
             "A requested backup could not be made; see the messages before this one.");
      return;
    }
    const int bDatWritten = cleanDat(nColNum);
    // The .col file's cleaning reads only the collections table.
    reg.m_ColRegFile.Release();
    int nResult = 1;
    if (bContents) {
      int bWriteFailed = 0;
      nResult = cleanCol(nColNum, &bWriteFailed);
      if (!nResult)
        Fail(bWriteFailed ? SessionReason::FileUnwritable : SessionReason::NotFound,
             bWriteFailed ? "Could not write the collection file; check that it is not "
                            "read-only or in use."
                          : "No title entry of the key under the contents path in "
                            "collection " +
                                std::to_string(nColNum) + ".");
    } else {
      reg.ReportMessage("No COL file update requested (must supply key and contents)");
    }
    if (bDatWritten && nResult)
      Succeed();
    return;
  }

  reg.ReportMessage("Removing from all collections");
  const int nCount = reg.GetCollectionCount();
  for (int i = 0; i < nCount; ++i) {
    NoteCollection(reg.GetCollectionNumber(i));
    if (!reg.PrepareFiles(reg.GetCollectionNumber(i), request.bBackup,
                          request.bRebuildIndex, &m_Outcome)) {
      Fail(SessionReason::BackupFailed,
           "A requested backup could not be made; see the messages before this one.");
      return;
    }
  }
  bool bWriteFailed = false;
  for (int i = 0; i < nCount; ++i) {
    const int nRowColNum = reg.GetCollectionNumber(i);
    reg.ReportMessage("Cleaning DAT file (Collection %d):", nRowColNum);
    if (!cleanDat(nRowColNum))
      bWriteFailed = true;
  }
  reg.m_ColRegFile.Release();
  int nResult = 1;
  if (bContents) {
    // The last row's cleaning gives the result; a collection the title was
    // not found in does not count against it.
    for (int i = 0; i < nCount; ++i) {
      const int nRowColNum = reg.GetCollectionNumber(i);
      reg.ReportMessage("Cleaning COL file (Collection %d):", nRowColNum);
      int bColWriteFailed = 0;
      nResult = cleanCol(nRowColNum, &bColWriteFailed);
      if (bColWriteFailed) {
        bWriteFailed = true;
        Fail(SessionReason::FileUnwritable,
             "Could not write the collection file of collection " +
                 std::to_string(nRowColNum) +
                 "; check that it is not read-only or in use.");
      }
    }
    if (!nResult)
      Fail(SessionReason::NotFound,
           "No title entry of the key under the contents path in the last collection.");
  } else {
    reg.ReportMessage("No COL file update requested (must supply key and contents)");
  }
  if (!bWriteFailed && nResult)
    Succeed();
}
