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
#include "registrar/session/AtomicCommon.h"
#include "registrar/session/InstallPlan.h"

#include <string>

void CSessionRun::AtomicInstall(const CInstallRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  reg.m_ColRegFile.TrustKeptParse();
  CInstallPlan plan(request, reg.m_nLanguageId);
  reg.DumpOptions("Install", RequestText(request.contents), RequestText(request.chmFile),
                  RequestText(request.chiFile), RequestText(request.uniqueKey),
                  RequestText(request.locationRef), request.nVersion, request.nCollection,
                  request.bBackup, request.bRebuildIndex);
  if (!InstallContentsChecks(plan, true) || !InstallCollectionAndKey(plan))
    return;
  CColWorks works;
  CColWork *pWork = nullptr;
  if (!AtomicInstallPreflight(plan, works, pWork) || !InstallPrepare(plan))
    return;
  CParserElement *pDatRoot = reg.DiscoverHelpEnvironment();
  if (!pDatRoot) {
    reg.ReportMessage("Unable to Install help contents");
    Fail(SessionReason::NoEnvironment,
         "The collection registry could not be read; see the messages before this one.");
    return;
  }
  if (!InstallTitleEntry(pDatRoot, plan))
    return;
  // Said where the ordinal order says it; the save itself comes after the
  // .col file's.
  reg.ReportMessage("DAT file update complete.");
  if (pWork) {
    if (!InstallColEntry(pWork->Document().Root(), plan, pWork->Path(), true))
      return;
    pWork->bChanged = true;
    if (!SaveCol(works, *pWork))
      return;
  }
  if (plan.DatPart() && !SaveDat(works))
    return;
  reg.m_ColRegFile.Release();
  if (!pWork)
    reg.ReportMessage("No COL file update requested (must supply key and contents)");
  else
    reg.ReportMessage("COL file update complete");
  Succeed();
}

bool CSessionRun::AtomicInstallPreflight(const CInstallPlan &plan, CColWorks &works,
                                         CColWork *&pWork) {
  CHelpRegistrar &reg = m_Registrar;
  // Quiet while all is well: the discoveries of the ordinal order (on
  // demand in the preparation, then the operation's own) still say their
  // summaries where they always have, from the parse kept here.
  bool bDiscovered, bCollection = false;
  std::string colPath;
  {
    CQuietRegistrar quiet(reg);
    const int32_t bWasDiscovered = reg.m_bDiscovered;
    bDiscovered = reg.DiscoverHelpEnvironment() != nullptr;
    if (bDiscovered) {
      bCollection = reg.GetCollectionFolder(plan.nColNum) != nullptr;
      colPath = Shown(reg.GetCollectionFilePath(plan.nColNum));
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
    return false;
  }
  if (!bCollection) {
    Fail(SessionReason::NoSuchCollection, "Collection " + std::to_string(plan.nColNum) +
                                              " is not in the collection registry.");
    return false;
  }
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  if (!plan.ColPart())
    return true;
  pWork = PreflightCol(works, plan.nColNum, colPath.c_str(),
                       "Unable to parse COL file ::Install");
  return pWork != nullptr;
}
