// HelpEnvironment.cpp - finding hhcolreg.dat, loading it into its model and
// building the collections table from it; loading a collection's .col file.
#include "foundation/Precondition.h"
#include "platform/Platform.h"
#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"
#include "registrar/discovery/HelpFolder.h"
#include "registrar/model/OperationDocuments.h"
#include "registrar/session/SessionTypes.h"

#include <cstdlib>

CParserElement *CHelpRegistrar::DiscoverHelpEnvironment() {
  m_nDiscoveryFault = (int32_t)SessionDiscoveryFault::None;
  bool bFound =
      System().MajorVersion() >= 5 &&
      ProbeCommonHelpFolder(m_szHelpDir, m_szColRegFilePath, m_szColRegFileName);
  if (bFound) {
    if (!LoadDatFile())
      return nullptr;
    if (!BuildCollectionTable(m_ColRegFile.Root())) {
      ReportMessage("Unable to query the main MSDN help collections");
      m_nDiscoveryFault = (int32_t)SessionDiscoveryFault::NoCollections;
      return nullptr;
    }
    m_bDiscovered = 1;
    // A common file without an MSDN collection is not the one in use.
    if (GetDefaultCollection() < 0)
      bFound = false;
  }
  if (!bFound &&
      !FormWindowsHelpFolder(m_szHelpDir, m_szColRegFilePath, m_szColRegFileName)) {
    ReportMessage("Windows directory not found - unable to locate help files");
    m_nDiscoveryFault = (int32_t)SessionDiscoveryFault::NoHelpFolder;
    return nullptr;
  }

  if (!LoadDatFile())
    return nullptr;
  if (!BuildCollectionTable(m_ColRegFile.Root())) {
    ReportMessage("Unable to query the main MSDN help collections");
    m_nDiscoveryFault = (int32_t)SessionDiscoveryFault::NoCollections;
    return nullptr;
  }
  m_bDiscovered = 1;

  int nDefault = GetDefaultCollection();
  int nIndex = FindCollectionIndex(nDefault);
  const CCollectionInfo *pRow =
      (nIndex >= 0 && nIndex < m_nCollections) ? &m_pCollections[nIndex] : nullptr;
  // Absent row values are shown as "(null)" by hand: %s of a null pointer
  // is not defined everywhere.
  ReportMessage("\nWindows Help directory : %s\nCollection registry    : %s\nDef. "
                "Collection number : %d\nDef. Collection path   : %s\nDef. Collection "
                "name   : %s\n",
                m_szHelpDir, m_szColRegFileName, nDefault,
                pRow ? pRow->szTitle : "(null)", pRow ? pRow->szFolder : "(null)");
  return m_ColRegFile.Root();
}

// Under the operation lock, so that a host that asks while another set-up
// saves hhcolreg.dat waits for the save instead of failing on the file in
// use. Inside an operation the lock is already held and this does not wait
// for itself.
void CHelpRegistrar::DiscoverOnDemand() {
  if (m_bDiscovered)
    return;
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  DiscoverHelpEnvironment();
}

const char *CHelpRegistrar::GetColRegFilePath() {
  DiscoverOnDemand();
  return m_szColRegFilePath;
}

CParserElement *CHelpRegistrar::Reinitialize() {
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  ResetState();
  return DiscoverHelpEnvironment();
}

int CHelpRegistrar::BuildCollectionTable(CParserElement *pRoot) {
  std::free(m_pCollections);
  m_pCollections = nullptr;
  m_nCollections = 0;
  return m_ColRegFile.ReadCollectionTable(pRoot, m_pCollections, m_nCollections);
}

CParserElement *CHelpRegistrar::LoadDatFile() {
  // Discovery sets the path first; without one the load below fails.
  PRECONDITION(m_szColRegFilePath[0] != '\0', RUVURARI_SOURCE);
  bool bNoDocument = false;
  CParserElement *pRoot = m_ColRegFile.Load(m_szColRegFilePath, &bNoDocument);
  if (!pRoot)
    m_nDiscoveryFault = (int32_t)(bNoDocument ? SessionDiscoveryFault::NoDocument
                                              : SessionDiscoveryFault::NotLoaded);
  return pRoot;
}

CParserElement *CHelpRegistrar::LoadColFile(int nColNum, bool *pbNoDocument) {
  const char *pszPath = GetCollectionFilePath(nColNum);
  return pszPath ? m_ColFile.Load(pszPath, pbNoDocument) : nullptr;
}
