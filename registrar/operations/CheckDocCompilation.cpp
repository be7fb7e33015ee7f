// CheckDocCompilation.cpp - is a title registered in hhcolreg.dat?
//
// Looks the title up by its unique key alone: a title registered in any
// collection is found, whatever collection number the host passes. Nothing
// is written.
#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"
#include "registrar/model/OperationDocuments.h"

int CHelpRegistrar::CheckDocCompilation(const char *pszUniqueKey, int nColNum) {
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  // Discovery comes before the options block here.
  CParserElement *pRoot = DiscoverHelpEnvironment();
  if (!pRoot) {
    ReportMessage("Unable to Install help contents");
    return 0;
  }
  DumpOptions("CheckCOL", nullptr, nullptr, nullptr, pszUniqueKey, nullptr, -1, nColNum,
              0, 0);

  CDocCompilation doc(nullptr, nullptr, m_nLanguageId, -1, nColNum, pszUniqueKey,
                      nullptr);
  if (m_ColRegFile.FindDocCompilation(pRoot, &doc)) {
    ReportMessage("DocCompilation entry found for supplied GUID");
    return 1;
  }
  ReportMessage("No DocCompilation entry found for supplied GUID");
  return 0;
}
