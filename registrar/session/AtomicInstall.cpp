// AtomicInstall.cpp - Install, all or nothing.
//
// The ordinal steps and messages, in an order that checks before it
// changes: the collection, both files read and parsed and every text
// checked first (quietly when all is well); then the preparation (index
// deletion, backups); then both changes in memory, with their messages;
// then the .col file saved and hhcolreg.dat after it, the .col file put
// back when the second save fails. A key whose title entry stands under
// another contents path of the collection is moved: the old entry goes in
// the same save.
#include "registrar/model/ContentsPathCheck.h"
#include "registrar/session/AtomicCommon.h"
#include "registrar/session/KeyEntries.h"

#include <string>

void CSessionRun::AtomicInstall(const CInstallRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszContents = RequestText(request.contents);
  const char *pszChmFile = RequestText(request.chmFile);
  const char *pszChiFile = RequestText(request.chiFile);
  const char *pszUniqueKey = RequestText(request.uniqueKey);
  const char *pszLocationRef = RequestText(request.locationRef);
  int nColNum = request.nCollection;
  reg.m_ColRegFile.TrustKeptParse();
  reg.DumpOptions("Install", pszContents, pszChmFile, pszChiFile, pszUniqueKey,
                  pszLocationRef, request.nVersion, nColNum, request.bBackup,
                  request.bRebuildIndex);
  const CContentsPath contents(pszContents);
  int nFolder = 0;
  if (const char *pszFault = ContentsPathFault(contents, nFolder)) {
    reg.ReportMessage("Contents path refused: folder %d %s", nFolder, pszFault);
    Fail(SessionReason::RefusedInput, "Folder " + std::to_string(nFolder) +
                                          " of the contents path " + pszFault +
                                          "; nothing was changed.");
    return;
  }
  for (int i = 0, n = contents.LevelCount(); i < n; ++i) {
    if (const char *pszFault = TextFault(contents.Level(i))) {
      reg.ReportMessage("Contents path refused: folder %d %s", i + 1, pszFault);
      Fail(SessionReason::RefusedInput, "Folder " + std::to_string(i + 1) +
                                            " of the contents path " + pszFault +
                                            ", which a collection file cannot hold; "
                                            "nothing was changed.");
      return;
    }
  }
  const struct {
    const char *pszText;
    const char *pszName;
  } texts[] = {{pszChmFile, "CHM file"},
               {pszChiFile, "CHI file"},
               {pszUniqueKey, "unique key"},
               {pszLocationRef, "LocationRef"}};
  for (const auto &text : texts) {
    if (const char *pszFault = TextFault(text.pszText)) {
      reg.ReportMessage("%s refused: it %s", text.pszName, pszFault);
      Fail(SessionReason::RefusedInput, std::string("The ") + text.pszName + " " +
                                            pszFault +
                                            ", which the files cannot hold; nothing was "
                                            "changed.");
      return;
    }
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
  CColEntry entry(contents, docComp.pszUniqueKey, reg.m_nLanguageId);
  if (entry.pszUniqueKey && !reg.m_ColFile.ContentsFitAColFile(contents)) {
    Fail(SessionReason::RefusedInput,
         "The contents path has more levels than a collection file can hold.");
    return;
  }
  const bool bDatPart = docComp.pszTitleLocation && docComp.pszIndexLocation;
  const bool bColPart = entry.pszContents && entry.pszUniqueKey;

  // Preflight, quiet while all is well: the discoveries of the ordinal
  // order (on demand in the preparation, then the operation's own) still
  // say their summaries where they always have, from the parse kept here.
  bool bDiscovered, bCollection = false;
  std::string colPath;
  {
    CQuietRegistrar quiet(reg);
    const int32_t bWasDiscovered = reg.m_bDiscovered;
    bDiscovered = reg.DiscoverHelpEnvironment() != nullptr;
    if (bDiscovered) {
      bCollection = reg.GetCollectionFolder(nColNum) != nullptr;
      colPath = Shown(reg.GetCollectionFilePath(nColNum));
      NoteEnvironment();
      reg.m_bDiscovered = bWasDiscovered;
    }
  }
  if (!bDiscovered) {
    // Again aloud, for the reasons.
    reg.DiscoverHelpEnvironment();
    NoteEnvironment();
    reg.ReportMessage("Unable to Install help contents");
    Fail(SessionReason::NoEnvironment,
         "The collection registry could not be read; see the messages before this one.");
    return;
  }
  if (!bCollection) {
    Fail(SessionReason::NoSuchCollection,
         "Collection " + std::to_string(nColNum) + " is not in the collection registry.");
    return;
  }
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  CColWorks works;
  CColWork *pWork = nullptr;
  if (bColPart) {
    pWork = PreflightCol(works, nColNum, colPath.c_str(),
                         "Unable to parse COL file ::Install");
    if (!pWork)
      return;
  }

  if (!reg.PrepareFiles(nColNum, request.bBackup, request.bRebuildIndex, &m_Outcome)) {
    Fail(SessionReason::BackupFailed,
         "A requested backup could not be made; nothing was changed (see the messages "
         "before this one).");
    return;
  }
  CParserElement *pDatRoot = reg.DiscoverHelpEnvironment();
  if (!pDatRoot) {
    reg.ReportMessage("Unable to Install help contents");
    Fail(SessionReason::NoEnvironment,
         "The collection registry could not be read; see the messages before this one.");
    return;
  }
  if (bDatPart) {
    CParserElement *pEntry = reg.m_ColRegFile.FindDocCompilation(pDatRoot, &docComp);
    m_Outcome.bTitleUpdated = pEntry != nullptr;
    int bChanged = pEntry ? reg.m_ColRegFile.UpdateDocCompilation(pEntry, &docComp)
                          : reg.m_ColRegFile.AddDocCompilation(pDatRoot, &docComp);
    if (!bChanged) {
      reg.ReportMessage("Unable to modify %s", reg.m_szColRegFileName);
      Fail(SessionReason::EntryNotChanged,
           std::string("The title's entry could not be written into ") +
               reg.m_szColRegFileName + "; nothing was changed.");
      return;
    }
  } else {
    reg.ReportMessage("No DocCompilation entry added (must supply help files)");
  }
  // Said where the ordinal order says it; the save itself comes after the
  // .col file's.
  reg.ReportMessage("DAT file update complete.");

  if (bColPart) {
    CParserElement *pColRoot = pWork->Document().Root();
    reg.ReportMessage("Searching COL file for \"%s\"", entry.pszContents);
    CColFind found =
        reg.m_ColFile.Search(pColRoot, contents, entry.pszUniqueKey, nullptr);
    if (found.Element()) {
      if (found.Levels() == entry.nLevels)
        reg.ReportMessage("Found complete folder entry with different GUID");
      else
        reg.ReportMessage("Found entry up to level %d", found.Levels());
      m_Outcome.nLevelFound = found.Levels();
    } else {
      reg.ReportMessage("Entry not found");
      m_Outcome.nLevelFound = 0;
      found = CColFind();
      found.pFolders = reg.m_ColFile.GetColFolders(pColRoot);
    }
    // Entries of the key elsewhere, found before the addition so that the
    // new one is not among them.
    std::vector<CKeyEntry> elsewhere;
    for (CKeyEntry &other : FindKeyEntries(found.pFolders, entry.pszUniqueKey))
      if (other.pEntry != found.pEntry || !found.bEntryFound)
        elsewhere.push_back(std::move(other));
    m_Outcome.nFoldersCreated = entry.nLevels - found.nFolders;
    if (!reg.m_ColFile.AddColEntry(found, contents, entry)) {
      reg.ReportMessage("Unable to add new entry to %s",
                        Shown(reg.GetCollectionFileName(nColNum)));
      m_Outcome.nFoldersCreated = 0;
      Fail(SessionReason::EntryNotChanged,
           "The title entry could not be added to " + pWork->Path() +
               "; nothing was changed (see the messages before this one).");
      return;
    }
    reg.m_ColFile.TidyFolderChain(found.Start());
    // The addition leaves every ancestor of the new entry with a Folder
    // child, so deleting an old entry and the folders it empties cannot
    // reach the new one.
    for (const CKeyEntry &other : elsewhere) {
      reg.ReportMessage("Moving the entry of %s from \"%s\" to \"%s\"",
                        entry.pszUniqueKey, other.contents.c_str(), entry.pszContents);
      reg.m_ColFile.DeleteColEntry(other.pEntry);
      if (!m_Outcome.bMoved) {
        m_Outcome.bMoved = true;
        m_Outcome.movedFrom = other.contents;
        m_Outcome.movedTo = entry.pszContents;
      }
    }
    pWork->bChanged = true;
    if (!SaveCol(works, *pWork))
      return;
  }
  if (bDatPart && !SaveDat(works))
    return;
  if (!bColPart) {
    reg.ReportMessage("No COL file update requested (must supply key and contents)");
    Succeed();
    return;
  }
  reg.m_ColRegFile.Release();
  reg.ReportMessage("COL file update complete");
  Succeed();
}
