// Install.cpp - registering a help title with a collection.
//
// Two independent updates, each only when its inputs are given: the
// title's DocCompilation in hhcolreg.dat (both help files needed), and its
// title entry under the contents path in the collection's .col file.
#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"
#include "registrar/model/ContentsPathCheck.h"
#include "registrar/model/OperationDocuments.h"

int CHelpRegistrar::Install(const char *pszContents, const char *pszChmFile,
                            const char *pszChiFile, const char *pszUniqueKey,
                            const char *pszLocationRef, int nVersion, int nColNum,
                            int bBackup, int bRebuildIndex) {
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  DumpOptions("Install", pszContents, pszChmFile, pszChiFile, pszUniqueKey,
              pszLocationRef, nVersion, nColNum, bBackup, bRebuildIndex);
  // The contents path is split once; everything below reads this split.
  // A path whose folders the search cannot walk would be placed elsewhere
  // and could not be removed again: refused before anything changes.
  const CContentsPath contents(pszContents);
  int nFolder = 0;
  if (const char *pszFault = ContentsPathFault(contents, nFolder)) {
    ReportMessage("Contents path refused: folder %d %s", nFolder, pszFault);
    return 0;
  }
  CDocCompilation docComp(pszChiFile, pszChmFile, m_nLanguageId, nVersion, nColNum,
                          pszUniqueKey, pszLocationRef);
  if (nColNum < 0) {
    nColNum = GetDefaultCollection();
    docComp.nColNum = nColNum;
    if (nColNum < 0) {
      ReportMessage("Unable to find default collection number");
      return 0;
    }
    ReportMessage("Using default collection number (%d)", nColNum);
  }
  if (!docComp.pszUniqueKey) {
    docComp.pszUniqueKey = GenerateUniqueKey();
    if (!docComp.pszUniqueKey) {
      ReportMessage("Unable to generate unique key");
      return 0;
    }
  }
  // A path no collection file could hold is refused before either file
  // changes.
  CColEntry entry(contents, docComp.pszUniqueKey, m_nLanguageId);
  if (entry.pszUniqueKey && !m_ColFile.ContentsFitAColFile(contents))
    return 0;
  if (!PrepareFiles(nColNum, bBackup, bRebuildIndex))
    return 0;

  CParserElement *pDatRoot = DiscoverHelpEnvironment();
  if (!pDatRoot) {
    ReportMessage("Unable to Install help contents");
    return 0;
  }
  if (docComp.pszTitleLocation && docComp.pszIndexLocation) {
    CParserElement *pEntry = m_ColRegFile.FindDocCompilation(pDatRoot, &docComp);
    int bChanged = pEntry ? m_ColRegFile.UpdateDocCompilation(pEntry, &docComp)
                          : m_ColRegFile.AddDocCompilation(pDatRoot, &docComp);
    if (!bChanged) {
      ReportMessage("Unable to modify %s", m_szColRegFileName);
      return 0;
    }
    if (!m_ColRegFile.Save(GetColRegFilePath())) {
      ReportMessage("Unable to write %s", m_szColRegFileName);
      return 0;
    }
  } else {
    ReportMessage("No DocCompilation entry added (must supply help files)");
  }
  ReportMessage("DAT file update complete.");
  // Nothing below reads hhcolreg.dat's document (the collections table
  // holds copies): its memory is free for the .col file's.
  m_ColRegFile.Release();

  if (!entry.pszContents || !entry.pszUniqueKey) {
    ReportMessage("No COL file update requested (must supply key and contents)");
    return 1;
  }
  CParserElement *pColRoot = LoadColFile(nColNum);
  if (!pColRoot) {
    ReportMessage("Unable to parse COL file ::Install");
    return 0;
  }
  ReportMessage("Searching COL file for \"%s\"", entry.pszContents);
  CColFind found = m_ColFile.Search(pColRoot, contents, entry.pszUniqueKey, nullptr);
  if (found.Element()) {
    if (found.Levels() == entry.nLevels)
      ReportMessage("Found complete folder entry with different GUID");
    else
      ReportMessage("Found entry up to level %d", found.Levels());
  } else {
    ReportMessage("Entry not found");
    // Everything goes under the Folders element; when there is none, the
    // look-up says so again, and the addition below fails.
    found = CColFind();
    found.pFolders = m_ColFile.GetColFolders(pColRoot);
  }
  if (!m_ColFile.AddColEntry(found, contents, entry)) {
    ReportMessage("Unable to add new entry to %s", Shown(GetCollectionFileName(nColNum)));
    return 0;
  }
  m_ColFile.TidyFolderChain(found.Start());
  const char *pszColPath = GetCollectionFilePath(nColNum);
  if (!pszColPath || !m_ColFile.Save(pszColPath)) {
    ReportMessage("Unable to write %s", Shown(GetCollectionFileName(nColNum)));
    return 0;
  }
  ReportMessage("COL file update complete");
  return 1;
}
