// RegFileHeads.cpp - a Wine registry file read by its header starts alone:
// keys are found by comparing the start of the paths below their parent,
// which works for a file whose every header is plain (read in place).
#include "platform/posix/RegFile.h"
#include "platform/posix/RegText.h"

#include <cstring>

using regtext::Fold;
using regtext::FoldTable;
using regtext::NextComponent;
using regtext::NextLine;
using regtext::PlainPathEnd;

void CRegFile::IndexAll() {
  if (!m_bHeadsOnly)
    return;
  IndexSections();
  m_bHeadsOnly = false;
  std::vector<uint32_t>().swap(m_Heads);
  std::vector<uint8_t>().swap(m_Shared);
}

int CRegFile::RootHead() const {
  for (size_t h = 0; h < m_Heads.size(); ++h) {
    const char *p = m_pText + m_Heads[h] + 1;
    while (*p == '\\') // a plain path ends at its bracket
      ++p;
    if (*p == ']')
      return (int)h;
  }
  return -1;
}

size_t CRegFile::HeadBody(size_t nHead) const {
  const char *pEnd = m_pText + m_nText;
  return (size_t)(NextLine(PlainPathEnd(m_pText + m_Heads[nHead] + 1, pEnd), pEnd) -
                  m_pText);
}

// The sub-key of nNode named so (letter case ignored), found without
// working out its siblings: it gets the parent's sections below it.
int CRegFile::FindInHeads(int nNode, const char *pName, size_t nName) const {
  Node &node = m_Nodes[(size_t)nNode];
  std::string fold;
  Fold(pName, nName, fold);
  auto it = node.byFold.find(fold);
  if (it != node.byFold.end())
    return it->second;
  // A plain path holds no bracket or line feed; comparing stops at its
  // bracket, as no name holds one.
  if (fold.empty() || fold.find_first_of("]\n\\") != std::string::npos)
    return -1;
  const char *pFold = FoldTable();
  const std::vector<Below> all{{0, m_Heads.size(), 0}};
  const std::vector<Below> &below = nNode == 0 ? all : node.below;
  const size_t n = fold.size();
  int nChild = -1;
  for (const Below &run : below) {
    const size_t nRunEnd = run.first + run.count;
    // The byte of the path that decided the head before, and what it
    // decided: a head that shares more with that one is decided alike.
    enum { NONE, OTHER, BELOW } decided = NONE;
    size_t nDecidedAt = 0, nBelowAt = 0;
    for (size_t h = run.first; h < nRunEnd; ++h) {
      if (decided != NONE && m_Shared[h] > nDecidedAt) {
        const size_t nFrom = h;
        while (h + 1 < nRunEnd && m_Shared[h + 1] > nDecidedAt)
          ++h;
        if (decided == BELOW)
          AddBelow(m_Nodes[(size_t)nChild].below, nFrom, nBelowAt, h - nFrom + 1);
        continue;
      }
      const char *pPath = m_pText + m_Heads[h] + 1, *p = pPath + run.at;
      while (*p == '\\')
        ++p;
      size_t k = 0;
      while (k < n && pFold[(unsigned char)p[k]] == fold[k])
        ++k;
      if (k < n || (p[n] != '\\' && p[n] != ']')) {
        decided = OTHER;
        nDecidedAt = (size_t)(p + k - pPath);
        continue;
      }
      if (nChild < 0) {
        nChild = (int)m_Nodes.size();
        m_Nodes.emplace_back();
        m_Nodes.back().name.assign(p, n);
        m_Nodes.back().parent = nNode;
        m_Nodes.back().bFound = true;
        node.byFold.emplace(fold, nChild);
      }
      Node &child = m_Nodes[(size_t)nChild];
      const char *r = p + n;
      while (*r == '\\')
        ++r;
      if (*r != ']') {
        nBelowAt = (size_t)(p + n - pPath);
        AddBelow(child.below, h, nBelowAt);
        decided = BELOW;
        nDecidedAt = (size_t)(r - pPath);
      } else {
        if (child.section < 0) // a repeated section keeps the first
          child.section = (int)h;
        decided = NONE;
      }
    }
  }
  return nChild;
}

// All sub-keys of a key, in file order; those found by name before keep
// what they have and take their place in the list.
void CRegFile::ExpandHeads(int nNode) const {
  Node &node = m_Nodes[(size_t)nNode];
  if (node.bExpanded)
    return;
  node.bExpanded = true;
  std::vector<Below> below;
  below.swap(node.below);
  if (nNode == 0)
    below.push_back({0, m_Heads.size(), 0});
  const char *pEnd = m_pText + m_nText;
  std::string fold;
  int nLast = -1;
  const char *pLast = nullptr;
  size_t nLastLen = 0;
  for (const Below &run : below) {
    const size_t nRunEnd = run.first + run.count;
    for (size_t h = run.first; h < nRunEnd; ++h) {
      const char *p = m_pText + m_Heads[h] + 1;
      const size_t nPath = (size_t)(PlainPathEnd(p, pEnd) - p);
      size_t i = run.at, nStart = 0, nLen = 0;
      if (!NextComponent(p, nPath, i, nStart, nLen)) {
        // Only the root's own section ends here.
        if (node.section < 0)
          node.section = (int)h;
        continue;
      }
      int nChild;
      if (nLast >= 0 && nLen == nLastLen && memcmp(p + nStart, pLast, nLen) == 0) {
        nChild = nLast;
      } else {
        Fold(p + nStart, nLen, fold);
        auto it = node.byFold.find(fold);
        if (it != node.byFold.end()) {
          nChild = it->second;
        } else {
          nChild = (int)m_Nodes.size();
          node.byFold.emplace(fold, nChild);
          m_Nodes.emplace_back();
          m_Nodes.back().name.assign(p + nStart, nLen);
          m_Nodes.back().parent = nNode;
        }
        nLast = nChild;
        pLast = p + nStart;
        nLastLen = nLen;
      }
      Node &child = m_Nodes[(size_t)nChild];
      if (!child.bListed) {
        child.bListed = true;
        node.children.push_back(nChild);
      }
      if (child.bFound)
        continue;
      size_t nRest = i;
      while (nRest < nPath && p[nRest] == '\\')
        ++nRest;
      if (nRest < nPath)
        AddBelow(child.below, h, i);
      else if (child.section < 0)
        child.section = (int)h;
    }
  }
}
