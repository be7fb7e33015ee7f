// RegFileHeads.cpp - a Wine registry file read by where its headers start,
// until its first change. A key asked for is found by comparing the start
// of the paths below its parent with its name; a header is decoded, or
// found to be none, only when a lookup reaches a byte that is not plain.
#include "foundation/Windows1252.h"
#include "platform/posix/RegFile.h"
#include "platform/posix/RegText.h"
#include "platform/posix/WineText.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using regtext::EndsContinuedAt;
using regtext::Fold;
using regtext::FoldTable;
using regtext::NextComponent;
using regtext::NextLine;
using regtext::PlainPathEnd;

namespace {

// How many of the first 32 bytes at a and at b (before a) are the same.
inline uint8_t SharedStart(const char *a, const char *b, const char *pEnd) {
  const size_t nMax = (size_t)(pEnd - a) < 32 ? (size_t)(pEnd - a) : 32;
#if defined(__SSE2__)
  if (nMax == 32) {
    const __m128i *pA = reinterpret_cast<const __m128i *>(a);
    const __m128i *pB = reinterpret_cast<const __m128i *>(b);
    const uint32_t nLow = (uint32_t)_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(pA), _mm_loadu_si128(pB)));
    const uint32_t nHigh = (uint32_t)_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(pA + 1), _mm_loadu_si128(pB + 1)));
    const uint32_t nSame = nLow | (nHigh << 16);
    return (uint8_t)(nSame == 0xFFFFFFFFu ? 32 : __builtin_ctz(~nSame));
  }
#endif
  size_t i = 0;
  while (i < nMax && a[i] == b[i])
    ++i;
  return (uint8_t)i;
}

} // namespace

// Every "[" at a line start is kept as a header that may be one; the full
// index reads on past a line ending with a backslash (hex data may continue
// over it), and such a file, or one too large for the offsets, takes it.
bool CRegFile::IndexHeads() {
  m_Sections.clear();
  m_Changed.clear();
  m_Decoded.clear();
  m_Others.clear();
  m_Heads.clear();
  m_Shared.clear();
  m_HeadKinds.clear();
  m_HeadPaths.clear();
  m_bHeadsOnly = false;
  ResetKeys();
  if (m_nText > UINT32_MAX)
    return false;
  const char *pBegin = m_pText, *pEnd = pBegin + m_nText;
  // Wine's sections take about 190 bytes each.
  m_Heads.reserve(m_nText / 128 + 16);
  m_Shared.reserve(m_nText / 128 + 16);
  const char *p = pBegin, *pLast = nullptr;
  while (p < pEnd) {
    const char *q = (const char *)memchr(p, '[', (size_t)(pEnd - p));
    if (!q)
      break;
    p = q + 1;
    if (q != pBegin && q[-1] != '\n')
      continue;
    // Looking back stops at the last header's "[" at the latest.
    if (pLast && EndsContinuedAt(pLast, q))
      return false;
    m_Heads.push_back((uint32_t)(q - pBegin));
    m_Shared.push_back(pLast ? SharedStart(q + 1, pLast + 1, pEnd) : 0);
    pLast = q;
  }
  m_HeadKinds.assign(m_Heads.size(), HEAD_UNKNOWN);
  m_nHeaderEnd = m_nText;
  m_bHeadsOnly = true;
  return true;
}

void CRegFile::IndexAll() {
  if (!m_bHeadsOnly)
    return;
  IndexSections();
  m_bHeadsOnly = false;
  std::vector<uint32_t>().swap(m_Heads);
  std::vector<uint8_t>().swap(m_Shared);
  std::vector<uint8_t>().swap(m_HeadKinds);
  m_HeadPaths.clear();
}

CRegFile::HeadKind CRegFile::KindOfHead(size_t nHead) const {
  uint8_t &kind = m_HeadKinds[nHead];
  if (kind != HEAD_UNKNOWN)
    return (HeadKind)kind;
  const char *pHead = m_pText + m_Heads[nHead], *pEnd = m_pText + m_nText;
  if (PlainPathEnd(pHead + 1, pEnd)) {
    kind = HEAD_PLAIN;
    return HEAD_PLAIN;
  }
  const char *pNext = NextLine(pHead, pEnd);
  std::u16string u;
  if ((size_t)(pNext - pHead) > UINT32_MAX ||
      !winetext::ParseEscaped(pHead + 1, pNext, ']', u)) {
    kind = HEAD_NONE;
    return HEAD_NONE;
  }
  m_HeadPaths[nHead] = windows1252::FromUtf16(u);
  kind = HEAD_ESCAPED;
  return HEAD_ESCAPED;
}

bool CRegFile::DecodedHead(size_t nHead, size_t nAt, bool bDecoded, const char *&p,
                           size_t &n, size_t &nDecodedAt) const {
  HeadKind kind = KindOfHead(nHead);
  if (kind == HEAD_NONE)
    return false;
  const char *pPath = m_pText + m_Heads[nHead] + 1;
  if (kind == HEAD_PLAIN) {
    // Read in place, where separators are doubled.
    p = pPath;
    n = (size_t)(PlainPathEnd(pPath, m_pText + m_nText) - pPath);
    nDecodedAt = nAt;
    return true;
  }
  const std::string &path = m_HeadPaths.find(nHead)->second;
  p = path.data();
  n = path.size();
  nDecodedAt = nAt;
  if (!bDecoded) {
    // The bytes before nAt are plain: each pair of backslashes is one.
    size_t nBackslashes = 0;
    for (size_t i = 0; i < nAt; ++i)
      nBackslashes += pPath[i] == '\\';
    nDecodedAt -= nBackslashes / 2;
  }
  return true;
}

int CRegFile::RootHead() const {
  const char *pEnd = m_pText + m_nText;
  for (size_t h = 0; h < m_Heads.size(); ++h) {
    const char *p = m_pText + m_Heads[h] + 1;
    if (p < pEnd && *p == ']')
      return (int)h;
    // Any other first byte but a backslash starts a name, or no header.
    if (p >= pEnd || *p != '\\')
      continue;
    const char *pPath;
    size_t n, nAt;
    if (!DecodedHead(h, 0, false, pPath, n, nAt))
      continue;
    size_t i = 0;
    while (i < n && pPath[i] == '\\')
      ++i;
    if (i == n)
      return (int)h;
  }
  return -1;
}

size_t CRegFile::HeadBody(size_t nHead) const {
  const char *pHead = m_pText + m_Heads[nHead], *pEnd = m_pText + m_nText;
  if (KindOfHead(nHead) == HEAD_PLAIN)
    return (size_t)(NextLine(PlainPathEnd(pHead + 1, pEnd), pEnd) - m_pText);
  return (size_t)(NextLine(pHead, pEnd) - m_pText);
}

size_t CRegFile::HeadEnd(size_t nHead) const {
  for (size_t h = nHead + 1; h < m_Heads.size(); ++h)
    if (KindOfHead(h) != HEAD_NONE)
      return m_Heads[h];
  return m_nText;
}

namespace {

// Whether n bytes at a and b are the same, b having been read already.
inline bool SameStart(const char *a, const char *b, size_t n, const char *pEnd) {
  return (size_t)(pEnd - a) >= n && memcmp(a, b, n) == 0;
}

} // namespace

// The sub-key of nNode named so (letter case ignored), found without
// working out its siblings: it gets the parent's sections below it.
int CRegFile::FindInHeads(int nNode, const char *pName, size_t nName) const {
  Node &node = m_Nodes[(size_t)nNode];
  std::string fold;
  Fold(pName, nName, fold);
  auto it = node.byFold.find(fold);
  if (it != node.byFold.end())
    return it->second;
  if (fold.empty() || fold.find('\\') != std::string::npos)
    return -1;
  const char *pFold = FoldTable(), *pEnd = m_pText + m_nText;
  const std::vector<Below> all{{0, m_Heads.size(), 0, false}};
  const std::vector<Below> &below = nNode == 0 ? all : node.below;
  const size_t n = fold.size();
  // Whether a header's path starts with the same nBytes as the one before.
  auto SameAsBefore = [&](size_t h, size_t nBytes) {
    if (nBytes <= 32)
      return m_Shared[h] >= nBytes;
    return SameStart(m_pText + m_Heads[h] + 1, m_pText + m_Heads[h - 1] + 1, nBytes,
                     pEnd);
  };
  int nChild = -1;
  // A header found to be below the key or the key's own: the key is made
  // with the first (which must be a header).
  auto Found = [&](size_t h, const char *pKeyName) -> Node * {
    if (nChild < 0) {
      if (KindOfHead(h) == HEAD_NONE)
        return nullptr;
      nChild = (int)m_Nodes.size();
      m_Nodes.emplace_back();
      m_Nodes.back().name.assign(pKeyName, n);
      m_Nodes.back().parent = nNode;
      m_Nodes.back().bFound = true;
      node.byFold.emplace(fold, nChild);
    }
    return &m_Nodes[(size_t)nChild];
  };
  for (const Below &run : below) {
    const size_t nRunEnd = run.first + run.count;
    // The last byte of the path that decided the header before, and what it
    // decided: a header with the same bytes up to it is decided alike.
    enum { NONE, OTHER, BELOW } decided = NONE;
    size_t nDecidedAt = 0, nBelowAt = 0;
    for (size_t h = run.first; h < nRunEnd; ++h) {
      const char *pPath = m_pText + m_Heads[h] + 1;
      if (decided != NONE && SameAsBefore(h, nDecidedAt + 1)) {
        const size_t nFrom = h;
        while (h + 1 < nRunEnd && SameAsBefore(h + 1, nDecidedAt + 1))
          ++h;
        if (decided == BELOW)
          AddBelow(m_Nodes[(size_t)nChild].below, nFrom, nBelowAt, h - nFrom + 1);
        continue;
      }
      decided = NONE;
      bool bPlain = !run.bDecoded;
      const char *p = pPath + run.at;
      // Plain bytes decode to themselves, a pair of backslashes to one:
      // what is decided on them alone holds for any header.
      while (bPlain && p < pEnd && *p == '\\') {
        bPlain = p + 1 < pEnd && p[1] == '\\';
        p += 2;
      }
      size_t k = 0;
      bool bOther = false;
      for (; bPlain && k < n; ++k) {
        if (p + k >= pEnd || (unsigned char)p[k] >= 0x80) {
          bPlain = false;
        } else if (p[k] == '\\') {
          bPlain = p + k + 1 < pEnd && p[k + 1] == '\\';
          bOther = bPlain;
          ++k; // the pair ends a shorter name
          break;
        } else if (p[k] == ']' || p[k] == '\n' || pFold[(unsigned char)p[k]] != fold[k]) {
          // A plain path ends at its bracket, a header at its line's end.
          bOther = true;
          break;
        }
      }
      const char *r = p + n;
      if (bPlain && !bOther) {
        if (r >= pEnd || (unsigned char)*r >= 0x80)
          bPlain = false;
        else if (*r != '\\' && *r != ']')
          bOther = true, k = n;
        while (bPlain && !bOther && r < pEnd && *r == '\\') {
          bPlain = r + 1 < pEnd && r[1] == '\\';
          r += 2;
        }
        if (bPlain && !bOther && r >= pEnd)
          bPlain = false;
      }
      if (bPlain && bOther) {
        decided = OTHER;
        nDecidedAt = (size_t)(p + k - pPath);
        continue;
      }
      if (bPlain) {
        Node *pChild = Found(h, p);
        if (!pChild)
          continue;
        if (*r == ']') {
          if (pChild->section < 0) // a repeated section keeps the first
            pChild->section = (int)h;
          continue;
        }
        nBelowAt = (size_t)(p + n - pPath);
        AddBelow(pChild->below, h, nBelowAt);
        decided = BELOW;
        nDecidedAt = (size_t)(r - pPath);
        continue;
      }
      // A byte that is not plain: the header decoded, or none.
      const char *pDecoded;
      size_t nDecoded, i;
      if (!DecodedHead(h, run.at, run.bDecoded, pDecoded, nDecoded, i))
        continue;
      const bool bDecoded = KindOfHead(h) == HEAD_ESCAPED;
      while (i < nDecoded && pDecoded[i] == '\\')
        ++i;
      if (nDecoded - i < n || (i + n < nDecoded && pDecoded[i + n] != '\\'))
        continue;
      size_t j = 0;
      while (j < n && pFold[(unsigned char)pDecoded[i + j]] == fold[j])
        ++j;
      if (j < n)
        continue;
      Node *pChild = Found(h, pDecoded + i);
      size_t nRest = i + n;
      while (nRest < nDecoded && pDecoded[nRest] == '\\')
        ++nRest;
      if (nRest < nDecoded)
        AddBelow(pChild->below, h, i + n, 1, bDecoded);
      else if (pChild->section < 0)
        pChild->section = (int)h;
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
    below.push_back({0, m_Heads.size(), 0, false});
  std::string fold;
  int nLast = -1;
  const char *pLast = nullptr;
  size_t nLastLen = 0;
  for (const Below &run : below) {
    const size_t nRunEnd = run.first + run.count;
    for (size_t h = run.first; h < nRunEnd; ++h) {
      const char *p;
      size_t nPath, i, nStart = 0, nLen = 0;
      if (!DecodedHead(h, run.at, run.bDecoded, p, nPath, i))
        continue;
      const bool bDecoded = KindOfHead(h) == HEAD_ESCAPED;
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
        AddBelow(child.below, h, i, 1, bDecoded);
      else if (child.section < 0)
        child.section = (int)h;
    }
  }
}
