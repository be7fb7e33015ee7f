// AtomicInstall.cpp - Install, all or nothing.
//
// The ordinal steps and messages, in an order that checks before it
// changes and never holds both documents at once: the collection and
// hhcolreg.dat first (quietly when all is well); then hhcolreg.dat's part
// in memory and its new bytes staged beside it, its messages kept back,
// and its document let go; then the .col file read, parsed and checked;
// only then the preparation (index deletion, backups) and, in the ordinal
// order of messages, the kept ones and the .col file's change. The .col
// file is saved first and the staged hhcolreg.dat put in place after it;
// the .col file is put back when that fails. A failure before the .col
// file's save changes nothing. A key whose title entry stands under
// another contents path of the collection is moved: the old entry goes in
// the same save.
#include "platform/Platform.h"
#include "registrar/session/AtomicCommon.h"
#include "registrar/session/DeferredReports.h"
#include "registrar/session/InstallPlan.h"

#include <string>

void CSessionRun::AtomicInstall(const CInstallRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  reg.m_ColRegFile.TrustKeptParse();
  CInstallPlan plan(request, reg.m_nLanguageId);
  DumpInstallOptions(request);
  if (!InstallContentsChecks(plan, true) || !InstallCollectionAndKey(plan))
    return;
  std::string colPath;
  bool bWasDiscovered = false;
  if (!AtomicInstallPreflight(plan, colPath, bWasDiscovered))
    return;

  // hhcolreg.dat's part, with its messages kept back: first the discovery
  // the preparation makes on demand, then the operation's own.
  CDeferredReports kept(reg);
  if (!bWasDiscovered) {
    reg.m_bDiscovered = 0;
    reg.DiscoverHelpEnvironment();
  }
  const size_t nOwnDiscovery = kept.Mark();
  CParserElement *pDatRoot = DiscoverOrFail();
  if (!pDatRoot || !InstallTitleEntry(pDatRoot, plan)) {
    kept.Stop();
    kept.Send(nOwnDiscovery, kept.Mark());
    return;
  }
  // A fact of the change, once it is made.
  const bool bTitleUpdated = m_Outcome.bTitleUpdated;
  m_Outcome.bTitleUpdated = false;
  std::unique_ptr<CStagedFile> stagedDat;
  if (plan.DatPart())
    stagedDat = reg.m_ColRegFile.Stage(reg.m_szColRegFilePath);
  const uint32_t nDatError = System().LastError();
  // Nothing below reads hhcolreg.dat's document (the collections table
  // holds copies): its memory is free for the .col file's.
  reg.m_ColRegFile.Release();
  kept.Stop();

  CColWorks works;
  CColWork *pWork = nullptr;
  if (plan.ColPart()) {
    pWork = PreflightCol(works, plan.nColNum, colPath.c_str(),
                         "Unable to parse COL file ::Install");
    if (!pWork)
      return;
  }
  if (plan.DatPart() && !stagedDat) {
    // Nothing was changed: the preparation is not made for a save that
    // cannot be.
    kept.Send(nOwnDiscovery, kept.Mark());
    System().SetLastError(nDatError);
    DatUnwritable();
    return;
  }
  kept.Send(0, nOwnDiscovery);
  if (!InstallPrepare(plan))
    return;
  kept.Send(nOwnDiscovery, kept.Mark());
  m_Outcome.bTitleUpdated = bTitleUpdated;
  // Said where the ordinal order says it; the save itself comes after the
  // .col file's.
  reg.ReportMessage("DAT file update complete.");
  if (pWork) {
    if (!InstallColEntry(pWork->Document().Root(), plan, pWork->Path(), true))
      return;
    if (!SaveCol(works, *pWork))
      return;
  }
  if (stagedDat && !CommitDat(works, *stagedDat))
    return;
  if (!pWork)
    reg.ReportMessage("No COL file update requested (must supply key and contents)");
  else
    reg.ReportMessage("COL file update complete");
  Succeed();
}

bool CSessionRun::AtomicInstallPreflight(const CInstallPlan &plan, std::string &colPath,
                                         bool &bWasDiscovered) {
  CHelpRegistrar &reg = m_Registrar;
  // Quiet while all is well: the discoveries of the ordinal order (on
  // demand in the preparation, then the operation's own) still say their
  // summaries where they always have, from the parse kept here.
  bool bDiscovered, bCollection = false;
  {
    CQuietRegistrar quiet(reg);
    bWasDiscovered = reg.m_bDiscovered != 0;
    bDiscovered = reg.DiscoverHelpEnvironment() != nullptr;
    if (bDiscovered) {
      bCollection = reg.GetCollectionFolder(plan.nColNum) != nullptr;
      colPath = Shown(reg.GetCollectionFilePath(plan.nColNum));
      NoteEnvironment();
      reg.m_bDiscovered = bWasDiscovered ? 1 : 0;
    }
  }
  if (!bDiscovered) {
    // Again aloud, for the reasons.
    DiscoverOrFail();
    return false;
  }
  if (!bCollection) {
    Fail(SessionReason::NoSuchCollection, "Collection " + std::to_string(plan.nColNum) +
                                              " is not in the collection registry.");
    return false;
  }
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  return true;
}
