// OrdinalSteps.cpp - Install and Remove in the ordinal members' order.
//
// Each file is saved as soon as its part is done; a later failure leaves
// the earlier save in place. Every message, result and written byte is the
// ordinal members'; the facts are noted on the way.
#include "registrar/session/InstallPlan.h"
#include "registrar/session/SessionRun.h"

#include <string>

void CSessionRun::OrdinalInstall(const CInstallRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  CInstallPlan plan(request, reg.m_nLanguageId);
  DumpInstallOptions(request);
  if (!InstallContentsChecks(plan, false) || !InstallCollectionAndKey(plan) ||
      !InstallPrepare(plan))
    return;
  CParserElement *pDatRoot = DiscoverOrFail();
  if (!pDatRoot)
    return;
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  if (!InstallTitleEntry(pDatRoot, plan) || (plan.DatPart() && !SaveDatNow()))
    return;
  reg.ReportMessage("DAT file update complete.");
  // Nothing below reads hhcolreg.dat's document (the collections table
  // holds copies): its memory is free for the .col file's.
  reg.m_ColRegFile.Release();
  if (!plan.ColPart()) {
    reg.ReportMessage("No COL file update requested (must supply key and contents)");
    Succeed();
    return;
  }
  OrdinalInstallCol(plan);
}

void CSessionRun::OrdinalInstallCol(CInstallPlan &plan) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszColPath = reg.GetCollectionFilePath(plan.nColNum);
  const std::string colPath = Shown(pszColPath);
  CSessionFile &col = FileOf(SessionFileKind::Collection, plan.nColNum, pszColPath);
  CParserElement *pColRoot = reg.LoadColFile(plan.nColNum);
  if (!pColRoot) {
    reg.ReportMessage("Unable to parse COL file ::Install");
    Fail(SessionReason::FileNotParsed,
         "Could not read or parse the collection file " + colPath + ".");
    return;
  }
  // The ordinal order leaves an entry of the key elsewhere where it is.
  if (!InstallColEntry(pColRoot, plan, colPath, false))
    return;
  if (!pszColPath || !reg.m_ColFile.Save(pszColPath)) {
    reg.ReportMessage("Unable to write %s",
                      Shown(reg.GetCollectionFileName(plan.nColNum)));
    Fail(SessionReason::FileUnwritable,
         "Could not write " + colPath + "; check that it is not read-only or in use.");
    return;
  }
  col.fate = SessionFileFate::Changed;
  reg.ReportMessage("COL file update complete");
  Succeed();
}

void CSessionRun::OrdinalRemove(const CRemoveRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszContents = RequestText(request.contents);
  const char *pszUniqueKey = RequestText(request.uniqueKey);
  const int nColNum = request.nCollection;
  if (!RemoveKeyGiven(pszUniqueKey))
    return;
  reg.DumpOptions("Remove", pszContents, nullptr, nullptr, pszUniqueKey, nullptr, -1,
                  nColNum, request.bBackup, request.bRebuildIndex);
  CParserElement *pDatRoot = DiscoverOrFail();
  if (!pDatRoot)
    return;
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
    if (!PrepareOrFail(nColNum, request.bBackup, request.bRebuildIndex))
      return;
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
