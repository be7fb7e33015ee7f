// Remove.cpp - taking a help title out of one collection or all of them.
//
// For all collections the work runs in three passes over the whole table
// (every preparation, then every hhcolreg.dat cleaning, then every .col
// cleaning), so that all backups are taken before anything changes.
#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"

int CHelpRegistrar::Remove(const char *pszContents, const char *pszUniqueKey, int nColNum,
                           int bBackup, int bRebuildIndex) {
  COperationLock lock;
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
  const bool bContents = AbsentIfEmpty(pszContents) != nullptr;
  int nResult = 1;

  if (nColNum >= 0) {
    if (!PrepareFiles(nColNum, bBackup, bRebuildIndex))
      return 0;
    CleanDATfile(pDatRoot, nColNum, pszUniqueKey);
    if (bContents)
      nResult = CleanCOLfile(nColNum, pszContents, pszUniqueKey);
    else
      ReportMessage("No COL file update requested (must supply key and contents)");
    return nResult;
  }

  ReportMessage("Removing from all collections");
  const int nCount = GetCollectionCount();
  for (int i = 0; i < nCount; ++i) {
    if (!PrepareFiles(GetCollectionNumber(i), bBackup, bRebuildIndex))
      return 0;
  }
  for (int i = 0; i < nCount; ++i) {
    const int nRowColNum = GetCollectionNumber(i);
    ReportMessage("Cleaning DAT file (Collection %d):", nRowColNum);
    CleanDATfile(pDatRoot, nRowColNum, pszUniqueKey);
  }
  if (bContents) {
    for (int i = 0; i < nCount; ++i) {
      const int nRowColNum = GetCollectionNumber(i);
      ReportMessage("Cleaning COL file (Collection %d):", nRowColNum);
      nResult = CleanCOLfile(nRowColNum, pszContents, pszUniqueKey);
    }
  } else {
    ReportMessage("No COL file update requested (must supply key and contents)");
  }
  return nResult;
}
