// CollectionAccessors.cpp - the accessors of the help environment and of
// the collections table, by collection number.
#include "registrar/RUVURari.h"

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
  DiscoverOnDemand();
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

// The pattern of every by-number accessor.
CCollectionInfo *CHelpRegistrar::FindRow(int nColNum) {
  DiscoverOnDemand();
  if (m_nCollections == 0 || !m_pCollections)
    return nullptr;
  int nIndex = FindCollectionIndex(nColNum);
  if (nIndex < 0 || nIndex >= m_nCollections)
    return nullptr;
  return &m_pCollections[nIndex];
}

CCollectionInfo *CHelpRegistrar::GetCollectionInfo(int nColNum) {
  return FindRow(nColNum);
}

int CHelpRegistrar::GetCollectionNumber(int nIndex) {
  DiscoverOnDemand();
  if (m_nCollections == 0 || !m_pCollections || nIndex < 0 || nIndex >= m_nCollections)
    return -1;
  return m_pCollections[nIndex].nColNum;
}

int CHelpRegistrar::GetCollectionCount() {
  DiscoverOnDemand();
  return m_nCollections;
}

const char *CHelpRegistrar::GetCollectionFolder(int nColNum) {
  CCollectionInfo *pRow = FindRow(nColNum);
  return pRow ? pRow->szFolder : nullptr;
}

const char *CHelpRegistrar::GetCollectionFileName(int nColNum) {
  CCollectionInfo *pRow = FindRow(nColNum);
  return pRow ? pRow->szFileName : nullptr;
}

const char *CHelpRegistrar::GetCollectionBaseName(int nColNum) {
  CCollectionInfo *pRow = FindRow(nColNum);
  return pRow ? pRow->szBaseName : nullptr;
}

const char *CHelpRegistrar::GetCollectionFilePath(int nColNum) {
  CCollectionInfo *pRow = FindRow(nColNum);
  return pRow ? pRow->szColFilePath : nullptr;
}

const char *CHelpRegistrar::GetHelpDirectory() {
  DiscoverOnDemand();
  return m_szHelpDir;
}

const char *CHelpRegistrar::GetColRegFileName() { return m_szColRegFileName; }
