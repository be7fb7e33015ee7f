// Remove.cpp - taking a help title out of one collection or all of them.
//
// For all collections the work runs in three passes over the whole table
// (every preparation, then every hhcolreg.dat cleaning, then every .col
// cleaning), so that all backups are taken before anything changes.
//
// A cleaning that cannot write its file does not stop the others, but the
// operation then answers 0: the title is still registered there, and the
// host must not be told otherwise.
#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"
#include "registrar/model/OperationDocuments.h"

int CHelpRegistrar::Remove(const char *pszContents, const char *pszUniqueKey, int nColNum,
                           int bBackup, int bRebuildIndex) {
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  if (!AbsentIfEmpty(pszUniqueKey)) {
    ReportMessage("No GUID specified");
    return 0;
  }
  DumpOptions("Remove", pszContents, nullptr, nullptr, pszUniqueKey, nullptr, -1, nColNum,
              bBackup, bRebuildIndex);
  CParserElement *pDatRoot = DiscoverHelpEnvironment();
  if (!pDatRoot) {
    ReportMessage("Unable to Install help contents");
    return 0;
  }
  // Split once, for every collection's cleaning.
  const CContentsPath contents(pszContents);
  const bool bContents = contents.Text() != nullptr;
  int nResult = 1;

  if (nColNum >= 0) {
    if (!PrepareFiles(nColNum, bBackup, bRebuildIndex))
      return 0;
    // With a key present, CleanDATfile fails only when it cannot write.
    const int bDatWritten = m_ColRegFile.CleanDATfile(pDatRoot, nColNum, pszUniqueKey);
    // The .col file's cleaning reads only the collections table.
    m_ColRegFile.Release();
    if (bContents)
      nResult = m_ColFile.CleanCOLfile(nColNum, contents, pszUniqueKey);
    else
      ReportMessage("No COL file update requested (must supply key and contents)");
    return bDatWritten ? nResult : 0;
  }

  ReportMessage("Removing from all collections");
  const int nCount = GetCollectionCount();
  for (int i = 0; i < nCount; ++i) {
    if (!PrepareFiles(GetCollectionNumber(i), bBackup, bRebuildIndex))
      return 0;
  }
  bool bWriteFailed = false;
  for (int i = 0; i < nCount; ++i) {
    const int nRowColNum = GetCollectionNumber(i);
    ReportMessage("Cleaning DAT file (Collection %d):", nRowColNum);
    if (!m_ColRegFile.CleanDATfile(pDatRoot, nRowColNum, pszUniqueKey))
      bWriteFailed = true;
  }
  m_ColRegFile.Release();
  if (bContents) {
    // The last row's cleaning gives the result; a collection the title was
    // not found in does not count against it.
    for (int i = 0; i < nCount; ++i) {
      const int nRowColNum = GetCollectionNumber(i);
      ReportMessage("Cleaning COL file (Collection %d):", nRowColNum);
      int bColWriteFailed = 0;
      nResult =
          m_ColFile.CleanCOLfile(nRowColNum, contents, pszUniqueKey, &bColWriteFailed);
      if (bColWriteFailed)
        bWriteFailed = true;
    }
  } else {
    ReportMessage("No COL file update requested (must supply key and contents)");
  }
  return bWriteFailed ? 0 : nResult;
}
