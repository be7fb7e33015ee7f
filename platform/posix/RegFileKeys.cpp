// RegFileKeys.cpp - the keys of a Wine registry file, as either index has
// worked them out.
#include "platform/posix/RegFileKeys.h"

#include "platform/posix/RegText.h"
#include "platform/posix/WineText.h"

// Answers sub-key and value queries from nodes filled in on demand: the first query has a node's
// sub-keys or values worked out once, later ones read what the node holds. The derived index does
// that work in Expand and LoadValues. A key's number is its position in m_Nodes, so ResetKeys,
// which leaves just an empty root, makes all earlier numbers invalid.
CRegKeyIndex::CRegKeyIndex(const char *p, size_t n) : m_pText(n ? p : ""), m_nText(n) {
  ResetKeys();
}

void CRegKeyIndex::ResetKeys() {
  m_Nodes.clear();
  m_Nodes.emplace_back();
}

void CRegKeyIndex::AddBelow(std::vector<Below> &below, size_t nSection, size_t nAt,
                            size_t nCount, bool bDecoded) {
  // Sections 5, 6 and 7 added in turn with the same nAt and bDecoded become one run {5, 3}; a gap
  // or another offset starts a new run.
  if (!below.empty() && below.back().first + below.back().count == nSection &&
      below.back().at == nAt && below.back().bDecoded == bDecoded)
    below.back().count += nCount;
  else
    below.push_back({nSection, nCount, nAt, bDecoded});
}

void CRegKeyIndex::ExpandOnce(int nNode) const {
  Node &node = m_Nodes[(size_t)nNode];
  if (node.bExpanded)
    return;
  node.bExpanded = true;
  Expand(nNode);
}

int CRegKeyIndex::FindChild(int nNode, const char *pName, size_t nName) const {
  ExpandOnce(nNode);
  const Node &node = m_Nodes[(size_t)nNode];
  std::string fold;
  regtext::Fold(pName, nName, fold);
  auto it = node.byFold.find(fold);
  return it == node.byFold.end() ? -1 : it->second;
}

// An empty path answers nNode itself. The virtual FindChild lets an index resolve each component
// without expanding its siblings.
int CRegKeyIndex::FindSubKey(int nNode, const std::string &path) const {
  size_t i = 0, nStart = 0, nLen = 0;
  while (regtext::NextComponent(path.data(), path.size(), i, nStart, nLen)) {
    nNode = FindChild(nNode, path.data() + nStart, nLen);
    if (nNode < 0)
      return -1;
  }
  return nNode;
}

std::string CRegKeyIndex::KeyPath(int nNode) const {
  std::vector<int> chain;
  // The root is left out, so its own path is empty. The chain runs from the key upwards: for A\B
  // it holds B, A and is read backwards.
  for (int n = nNode; n > 0; n = m_Nodes[(size_t)n].parent)
    chain.push_back(n);
  std::string path;
  for (size_t i = chain.size(); i-- > 0;) {
    if (i + 1 < chain.size())
      path += '\\';
    path += m_Nodes[(size_t)chain[i]].name;
  }
  return path;
}

size_t CRegKeyIndex::SubKeyCount(int nNode) const {
  ExpandOnce(nNode);
  return m_Nodes[(size_t)nNode].children.size();
}

int CRegKeyIndex::SubKey(int nNode, size_t i) const {
  ExpandOnce(nNode);
  return m_Nodes[(size_t)nNode].children[i];
}

int CRegKeyIndex::SectionOfKey(int nNode) const {
  // The root's own section is found among its sub-keys'.
  if (nNode == 0)
    ExpandOnce(0);
  return m_Nodes[(size_t)nNode].section;
}

void CRegKeyIndex::ReadValuesOnce(int nNode) const {
  Node &node = m_Nodes[(size_t)nNode];
  if (node.bValuesRead)
    return;
  // A key without a section is marked too and keeps an empty list.
  node.bValuesRead = true;
  int nSection = SectionOfKey(nNode);
  if (nSection >= 0)
    LoadValues(nSection, node.values);
}

size_t CRegKeyIndex::ValueCount(int nNode) const {
  ReadValuesOnce(nNode);
  return m_Nodes[(size_t)nNode].values.size();
}

const RegValue &CRegKeyIndex::Value(int nNode, size_t i) const {
  ReadValuesOnce(nNode);
  return m_Nodes[(size_t)nNode].values[i];
}

int CRegKeyIndex::FindValue(int nNode, const std::string &name) const {
  ReadValuesOnce(nNode);
  const Node &node = m_Nodes[(size_t)nNode];
  // Of values with equal names, the first is found.
  for (size_t i = 0; i < node.values.size(); ++i)
    if (winetext::CompareNames1252(node.values[i].name, name) == 0)
      return (int)i;
  return -1;
}
