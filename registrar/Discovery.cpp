// Discovery.cpp - finding hhcolreg.dat, loading the two documents, and the
// accessors of the collections table.
#include "foundation/Precondition.h"
#include "platform/Platform.h"
#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"

#include <cstring>

// Folders and paths are held in 261 bytes: 260 characters at most.
enum { PATH_FIELD_SIZE = 261 };

// Appends pszTail to the text in szPath when the whole fits; a path that
// would not fit is refused rather than cut, since a cut path names another
// file.
static bool AppendPath(char (&szPath)[PATH_FIELD_SIZE], const char *pszTail) {
  size_t nLength = std::strlen(szPath);
  size_t nTail = std::strlen(pszTail);
  if (nLength + nTail >= PATH_FIELD_SIZE)
    return false;
  std::memcpy(szPath + nLength, pszTail, nTail + 1);
  return true;
}

// Makes szFolder end in a backslash and then appends pszSubFolder.
static bool AppendSubFolder(char (&szFolder)[PATH_FIELD_SIZE], const char *pszSubFolder) {
  size_t nLength = std::strlen(szFolder);
  if ((nLength == 0 || szFolder[nLength - 1] != '\\') && !AppendPath(szFolder, "\\"))
    return false;
  return AppendPath(szFolder, pszSubFolder);
}

// m_szColRegFilePath = m_szHelpDir followed by m_szColRegFileName.
static bool FormColRegFilePath(CHelpRegistrar &reg) {
  reg.m_szColRegFilePath[0] = '\0';
  return AppendPath(reg.m_szColRegFilePath, reg.m_szHelpDir) &&
         AppendPath(reg.m_szColRegFilePath, reg.m_szColRegFileName);
}

// Looks for hhcolreg.dat in the common application-data folder.
static bool ProbeCommonLocation(CHelpRegistrar &reg) {
  CPlatform &platform = Platform();
  reg.m_szHelpDir[0] = '\0';
  if (!platform.CommonAppDataFolder(reg.m_szHelpDir))
    return false;
  reg.m_szHelpDir[PATH_FIELD_SIZE - 1] = '\0';
  if (!AppendSubFolder(reg.m_szHelpDir, "Microsoft\\HTML Help\\") ||
      !FormColRegFilePath(reg))
    return false;
  return platform.ProbeFile(reg.m_szColRegFilePath);
}

CParserElement *CHelpRegistrar::DiscoverHelpEnvironment() {
  bool bFound = Platform().MajorVersion() >= 5 && ProbeCommonLocation(*this);
  if (bFound) {
    if (!LoadDatFile())
      return nullptr;
    if (!BuildCollectionTable(m_DatParser.Root())) {
      ReportMessage("Unable to query the main MSDN help collections");
      return nullptr;
    }
    m_bDiscovered = 1;
    // A common file without an MSDN collection is not the one in use.
    if (GetDefaultCollection() < 0)
      bFound = false;
  }
  if (!bFound) {
    m_szHelpDir[0] = '\0';
    if (!Platform().WindowsDirectory(m_szHelpDir, PATH_FIELD_SIZE - 1) ||
        !AppendSubFolder(m_szHelpDir, "Help\\") || !FormColRegFilePath(*this)) {
      ReportMessage("Windows directory not found - unable to locate help files");
      return nullptr;
    }
  }

  if (!LoadDatFile())
    return nullptr;
  if (!BuildCollectionTable(m_DatParser.Root())) {
    ReportMessage("Unable to query the main MSDN help collections");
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
  return m_DatParser.Root();
}

// Discovery on demand, for the accessors: under the operation lock, so that
// a host that asks while another set-up saves hhcolreg.dat waits for the
// save instead of failing on the file in use. Inside an operation the lock
// is already held and this does not wait for itself.
static void DiscoverOnDemand(CHelpRegistrar &reg) {
  if (reg.m_bDiscovered)
    return;
  COperationLock lock;
  reg.DiscoverHelpEnvironment();
}

const char *CHelpRegistrar::GetColRegFilePath() {
  DiscoverOnDemand(*this);
  return m_szColRegFilePath;
}

// True when the text holds the four letters MSDN in a row, in any case.
static bool HasMsdn(const char *pszText) {
  static const char szMsdn[] = "MSDN";
  for (const char *p = pszText; *p; ++p) {
    int i = 0;
    while (i < 4 && p[i] && (p[i] & ~0x20) == szMsdn[i] &&
           ((p[i] >= 'a' && p[i] <= 'z') || (p[i] >= 'A' && p[i] <= 'Z')))
      ++i;
    if (i == 4)
      return true;
  }
  return false;
}

int CHelpRegistrar::GetDefaultCollection() {
  DiscoverOnDemand(*this);
  if (m_nCollections == 0 || !m_pCollections)
    return -1;
  int nBest = -1;
  for (int i = 0; i < m_nCollections; ++i) {
    const CCollectionInfo &row = m_pCollections[i];
    if (HasMsdn(row.szBaseName) && row.nColNum > nBest)
      nBest = row.nColNum;
  }
  return nBest;
}

int CHelpRegistrar::FindCollectionIndex(int nColNum) {
  if (nColNum == -1)
    nColNum = GetDefaultCollection();
  // Without a default there is nothing to find: rows whose number is missing
  // hold -1 too, and must not stand in for the default collection.
  if (nColNum == -1 || !m_pCollections)
    return -1;
  for (int i = 0; i < m_nCollections; ++i)
    if (m_pCollections[i].nColNum == nColNum)
      return i;
  return -1;
}

// The row of a collection number (-1: the default), or null; the pattern
// of every by-number accessor.
static CCollectionInfo *FindRow(CHelpRegistrar &reg, int nColNum) {
  DiscoverOnDemand(reg);
  if (reg.m_nCollections == 0 || !reg.m_pCollections)
    return nullptr;
  int nIndex = reg.FindCollectionIndex(nColNum);
  if (nIndex < 0 || nIndex >= reg.m_nCollections)
    return nullptr;
  return &reg.m_pCollections[nIndex];
}

CCollectionInfo *CHelpRegistrar::GetCollectionInfo(int nColNum) {
  return FindRow(*this, nColNum);
}

int CHelpRegistrar::GetCollectionNumber(int nIndex) {
  DiscoverOnDemand(*this);
  if (m_nCollections == 0 || !m_pCollections || nIndex < 0 || nIndex >= m_nCollections)
    return -1;
  return m_pCollections[nIndex].nColNum;
}

int CHelpRegistrar::GetCollectionCount() {
  DiscoverOnDemand(*this);
  return m_nCollections;
}

const char *CHelpRegistrar::GetCollectionFolder(int nColNum) {
  CCollectionInfo *pRow = FindRow(*this, nColNum);
  return pRow ? pRow->szFolder : nullptr;
}

const char *CHelpRegistrar::GetCollectionFileName(int nColNum) {
  CCollectionInfo *pRow = FindRow(*this, nColNum);
  return pRow ? pRow->szFileName : nullptr;
}

const char *CHelpRegistrar::GetCollectionBaseName(int nColNum) {
  CCollectionInfo *pRow = FindRow(*this, nColNum);
  return pRow ? pRow->szBaseName : nullptr;
}

const char *CHelpRegistrar::GetCollectionFilePath(int nColNum) {
  CCollectionInfo *pRow = FindRow(*this, nColNum);
  return pRow ? pRow->szColFilePath : nullptr;
}

const char *CHelpRegistrar::GetHelpDirectory() {
  DiscoverOnDemand(*this);
  return m_szHelpDir;
}

const char *CHelpRegistrar::GetColRegFileName() { return m_szColRegFileName; }

CParserElement *CHelpRegistrar::Reinitialize() {
  COperationLock lock;
  ResetState();
  return DiscoverHelpEnvironment();
}

CParserElement *CHelpRegistrar::LoadDatFile() {
  // Discovery sets the path first; without one the load below fails.
  PRECONDITION(m_szColRegFilePath[0] != '\0', RUVURARI_SOURCE);
  if (!m_DatParser.Load(m_szColRegFilePath)) {
    ReportMessage("Unable to parse DAT file");
    return nullptr;
  }
  CParserElement *pRoot = m_DatParser.Root();
  if (pRoot->ObjectCount() == 0) {
    ReportMessage("DAT file not parsed correctly");
    return nullptr;
  }
  // Another first element is reported, and the load goes on.
  if (!pRoot->Object(0)->IsText("XML", 0))
    ReportPrecondition("m_DatParser.Root()->Object(0)->IsText(\"XML\")", RUVURARI_SOURCE);
  return pRoot;
}

CParserElement *CHelpRegistrar::LoadColFile(int nColNum) {
  const char *pszPath = GetCollectionFilePath(nColNum);
  if (!pszPath)
    return nullptr;
  if (!m_ColParser.Load(pszPath)) {
    ReportMessage("Unable to parse COL file - %s", pszPath);
    return nullptr;
  }
  CParserElement *pRoot = m_ColParser.Root();
  if (pRoot->ObjectCount() == 0) {
    ReportMessage("COL file not parsed correctly");
    return nullptr;
  }
  if (!pRoot->Object(0)->IsText("XML", 0))
    ReportPrecondition("m_ColParser.Root()->Object(0)->IsText(\"XML\")", RUVURARI_SOURCE);
  return pRoot;
}
