// CollectionAccessors.cpp - the accessors of the help environment and of
// the collections table, by collection number.
#include "registrar/RUVURari.h"
#include "registrar/model/CollectionRows.h"

int CHelpRegistrar::GetDefaultCollection() {
  DiscoverOnDemand();
  if (m_nCollections == 0 || !m_pCollections)
    return -1;
  return DefaultCollectionOf(m_pCollections, m_nCollections);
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
