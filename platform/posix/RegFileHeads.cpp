// RegFileHeads.cpp - a Wine registry file's keys read by where its headers
// start. A key asked for is found by comparing the start of the paths below
// its parent with its name; a header is decoded, or found to be none, only
// when a lookup reaches a byte that is not plain.
#include "platform/posix/RegFileHeads.h"

#include "foundation/Windows1252.h"
#include "platform/posix/RegFileWriter.h"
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

// Whether n bytes at a and b are the same, b having been read already.
inline bool SameStart(const char *a, const char *b, size_t n, const char *pEnd) {
  return (size_t)(pEnd - a) >= n && memcmp(a, b, n) == 0;
}

} // namespace

std::unique_ptr<CRegHeadIndex> CRegHeadIndex::Make(const char *p, size_t n) {
  std::unique_ptr<CRegHeadIndex> index(new CRegHeadIndex(p, n));
  if (!index->IndexHeads())
    index.reset();
  return index;
}

// Every "[" at a line start is kept as a header that may be one; the full
// index reads on past a line ending with a backslash (hex data may continue
// over it), and such a file, or one too large for the offsets, takes it.
bool CRegHeadIndex::IndexHeads() {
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
  return true;
}

CRegHeadIndex::HeadKind CRegHeadIndex::KindOfHead(size_t nHead) const {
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

bool CRegHeadIndex::DecodedHead(size_t nHead, size_t nAt, bool bDecoded, const char *&p,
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

int CRegHeadIndex::RootHead() const {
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

size_t CRegHeadIndex::HeadBody(size_t nHead) const {
  const char *pHead = m_pText + m_Heads[nHead], *pEnd = m_pText + m_nText;
  if (KindOfHead(nHead) == HEAD_PLAIN)
    return (size_t)(NextLine(PlainPathEnd(pHead + 1, pEnd), pEnd) - m_pText);
  return (size_t)(NextLine(pHead, pEnd) - m_pText);
}

size_t CRegHeadIndex::HeadEnd(size_t nHead) const {
  for (size_t h = nHead + 1; h < m_Heads.size(); ++h)
    if (KindOfHead(h) != HEAD_NONE)
      return m_Heads[h];
  return m_nText;
}

int CRegHeadIndex::SectionOfKey(int nNode) const {
  if (nNode == 0 && !m_Nodes[0].bExpanded)
    return RootHead();
  return CRegKeyIndex::SectionOfKey(nNode);
}

void CRegHeadIndex::LoadValues(int nSection, std::vector<RegValue> &values) const {
  regtext::ReadValues(m_pText + HeadBody((size_t)nSection),
                      m_pText + HeadEnd((size_t)nSection), values);
}

// One lookup of a sub-key by name (letter case ignored), without working out
// its siblings: the key found gets the parent's headers below it. Along a
// run of headers it keeps the last byte of the path that decided the header
// before, and what it decided: a header with the same bytes up to it is
// decided alike.
class CRegHeadIndex::CSearch {
public:
  CSearch(const CRegHeadIndex &index, int nNode, const std::string &fold)
      : m_Index(index), m_nNode(nNode), m_Fold(fold), m_n(fold.size()),
        m_pFold(FoldTable()), m_pEnd(index.m_pText + index.m_nText) {}

  int Run(const std::vector<Below> &below) {
    for (const Below &run : below) {
      const size_t nRunEnd = run.first + run.count;
      Decided decided;
      for (size_t h = run.first; h < nRunEnd; ++h) {
        if (decided.what != Decided::NONE && SameAsBefore(h, decided.nAt + 1))
          h = SkipAlike(h, nRunEnd, decided);
        else
          decided = Decide(h, run);
      }
    }
    return m_nChild;
  }

private:
  // What a header decided: none, another name, or the name with more below
  // it from nBelowAt on; nAt: the last byte of the path that decided it.
  struct Decided {
    enum { NONE, OTHER, BELOW } what = NONE;
    size_t nAt = 0, nBelowAt = 0;
  };
  enum Plain { NOT_PLAIN, DIFFERENT, SAME };

  // Whether a header's path starts with the same nBytes as the one before.
  bool SameAsBefore(size_t h, size_t nBytes) const {
    if (nBytes <= 32)
      return m_Index.m_Shared[h] >= nBytes;
    return SameStart(m_Index.m_pText + m_Index.m_Heads[h] + 1,
                     m_Index.m_pText + m_Index.m_Heads[h - 1] + 1, nBytes, m_pEnd);
  }

  // The headers from h on decided as the one before; answers the last.
  size_t SkipAlike(size_t h, size_t nRunEnd, const Decided &decided) {
    const size_t nFrom = h;
    while (h + 1 < nRunEnd && SameAsBefore(h + 1, decided.nAt + 1))
      ++h;
    if (decided.what == Decided::BELOW)
      AddBelow(m_Index.m_Nodes[(size_t)m_nChild].below, nFrom, decided.nBelowAt,
               h - nFrom + 1);
    return h;
  }

  // A header found to be below the key or the key's own: the key is made
  // with the first (which must be a header).
  Node *Found(size_t h, const char *pKeyName) {
    if (m_nChild < 0) {
      if (m_Index.KindOfHead(h) == HEAD_NONE)
        return nullptr;
      m_nChild = (int)m_Index.m_Nodes.size();
      m_Index.m_Nodes.emplace_back();
      m_Index.m_Nodes.back().name.assign(pKeyName, m_n);
      m_Index.m_Nodes.back().parent = m_nNode;
      m_Index.m_Nodes.back().bFound = true;
      m_Index.m_Nodes[(size_t)m_nNode].byFold.emplace(m_Fold, m_nChild);
    }
    return &m_Index.m_Nodes[(size_t)m_nChild];
  }

  Decided Decide(size_t h, const Below &run) {
    const char *pPath = m_Index.m_pText + m_Index.m_Heads[h] + 1, *p, *r;
    size_t k;
    Decided decided;
    switch (ComparePlain(pPath + run.at, !run.bDecoded, p, r, k)) {
    case DIFFERENT:
      decided.what = Decided::OTHER;
      decided.nAt = (size_t)(p + k - pPath);
      break;
    case SAME:
      FoundPlain(h, pPath, p, r, decided);
      break;
    case NOT_PLAIN:
      FoundDecoded(h, run);
      break;
    }
    return decided;
  }

  // Plain bytes decode to themselves, a pair of backslashes to one: what is
  // decided on them alone holds for any header. p: where the name compared
  // starts; k: the byte that differs; r: past the name and its separators.
  Plain ComparePlain(const char *p0, bool bPlain, const char *&p, const char *&r,
                     size_t &k) const {
    p = p0;
    while (bPlain && p < m_pEnd && *p == '\\') {
      bPlain = p + 1 < m_pEnd && p[1] == '\\';
      p += 2;
    }
    bool bOther = false;
    for (k = 0; bPlain && k < m_n; ++k) {
      if (p + k >= m_pEnd || (unsigned char)p[k] >= 0x80) {
        bPlain = false;
      } else if (p[k] == '\\') {
        bPlain = p + k + 1 < m_pEnd && p[k + 1] == '\\';
        bOther = bPlain;
        ++k; // the pair ends a shorter name
        break;
      } else if (p[k] == ']' || p[k] == '\n' ||
                 m_pFold[(unsigned char)p[k]] != m_Fold[k]) {
        // A plain path ends at its bracket, a header at its line's end.
        bOther = true;
        break;
      }
    }
    r = p + m_n;
    if (bPlain && !bOther)
      bPlain = SkipSeparators(r, bOther, k);
    if (!bPlain)
      return NOT_PLAIN;
    return bOther ? DIFFERENT : SAME;
  }

  // After the whole name at r: its bracket, or the doubled separators before
  // the rest of the path; bOther when the name goes on.
  bool SkipSeparators(const char *&r, bool &bOther, size_t &k) const {
    if (r >= m_pEnd || (unsigned char)*r >= 0x80)
      return false;
    if (*r != '\\' && *r != ']') {
      bOther = true;
      k = m_n;
      return true;
    }
    while (r < m_pEnd && *r == '\\') {
      if (r + 1 >= m_pEnd || r[1] != '\\')
        return false;
      r += 2;
    }
    return r < m_pEnd;
  }

  void FoundPlain(size_t h, const char *pPath, const char *p, const char *r,
                  Decided &decided) {
    Node *pChild = Found(h, p);
    if (!pChild)
      return;
    if (*r == ']') {
      if (pChild->section < 0) // a repeated section keeps the first
        pChild->section = (int)h;
      return;
    }
    decided.what = Decided::BELOW;
    decided.nAt = (size_t)(r - pPath);
    decided.nBelowAt = (size_t)(p + m_n - pPath);
    AddBelow(pChild->below, h, decided.nBelowAt);
  }

  // A byte that is not plain: the header decoded, or none.
  void FoundDecoded(size_t h, const Below &run) {
    const char *pDecoded;
    size_t nDecoded, i;
    if (!m_Index.DecodedHead(h, run.at, run.bDecoded, pDecoded, nDecoded, i))
      return;
    const bool bDecoded = m_Index.KindOfHead(h) == HEAD_ESCAPED;
    while (i < nDecoded && pDecoded[i] == '\\')
      ++i;
    if (nDecoded - i < m_n || (i + m_n < nDecoded && pDecoded[i + m_n] != '\\'))
      return;
    size_t j = 0;
    while (j < m_n && m_pFold[(unsigned char)pDecoded[i + j]] == m_Fold[j])
      ++j;
    if (j < m_n)
      return;
    Node *pChild = Found(h, pDecoded + i);
    size_t nRest = i + m_n;
    while (nRest < nDecoded && pDecoded[nRest] == '\\')
      ++nRest;
    if (nRest < nDecoded)
      AddBelow(pChild->below, h, i + m_n, 1, bDecoded);
    else if (pChild->section < 0)
      pChild->section = (int)h;
  }

  const CRegHeadIndex &m_Index;
  const int m_nNode;
  const std::string &m_Fold;
  const size_t m_n;
  const char *const m_pFold, *const m_pEnd;
  int m_nChild = -1;
};

int CRegHeadIndex::FindChild(int nNode, const char *pName, size_t nName) const {
  Node &node = m_Nodes[(size_t)nNode];
  if (node.bExpanded)
    return CRegKeyIndex::FindChild(nNode, pName, nName);
  std::string fold;
  Fold(pName, nName, fold);
  auto it = node.byFold.find(fold);
  if (it != node.byFold.end())
    return it->second;
  if (fold.empty() || fold.find('\\') != std::string::npos)
    return -1;
  CSearch search(*this, nNode, fold);
  if (nNode == 0)
    return search.Run({{0, m_Heads.size(), 0, false}});
  return search.Run(node.below);
}

int CRegHeadIndex::ListChild(int nNode, const char *p, size_t nLen,
                             std::string &fold) const {
  Node &node = m_Nodes[(size_t)nNode];
  Fold(p, nLen, fold);
  auto it = node.byFold.find(fold);
  if (it != node.byFold.end())
    return it->second;
  const int nChild = (int)m_Nodes.size();
  node.byFold.emplace(fold, nChild);
  m_Nodes.emplace_back();
  m_Nodes.back().name.assign(p, nLen);
  m_Nodes.back().parent = nNode;
  return nChild;
}

// All sub-keys of a key, in file order; those found by name before keep
// what they have and take their place in the list.
void CRegHeadIndex::Expand(int nNode) const {
  Node &node = m_Nodes[(size_t)nNode];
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
      if (!NextComponent(p, nPath, i, nStart, nLen)) {
        // Only the root's own section ends here.
        if (node.section < 0)
          node.section = (int)h;
        continue;
      }
      if (nLast < 0 || nLen != nLastLen || memcmp(p + nStart, pLast, nLen) != 0) {
        nLast = ListChild(nNode, p + nStart, nLen, fold);
        pLast = p + nStart;
        nLastLen = nLen;
      }
      Node &child = m_Nodes[(size_t)nLast];
      if (!child.bListed) {
        child.bListed = true;
        node.children.push_back(nLast);
      }
      if (child.bFound)
        continue;
      size_t nRest = i;
      while (nRest < nPath && p[nRest] == '\\')
        ++nRest;
      if (nRest < nPath)
        AddBelow(child.below, h, i, 1, KindOfHead(h) == HEAD_ESCAPED);
      else if (child.section < 0)
        child.section = (int)h;
    }
  }
}

// The sections are the headers that are ones, all as read: nothing has
// changed yet, so nothing takes the time.
std::string CRegHeadIndex::Serialize(int64_t, int64_t) const {
  std::vector<size_t> heads;
  for (size_t h = 0; h < m_Heads.size(); ++h)
    if (KindOfHead(h) != HEAD_NONE)
      heads.push_back(h);
  const size_t nHeaderEnd = heads.empty() ? m_nText : m_Heads[heads[0]];
  CRegWriter writer(m_pText, nHeaderEnd, heads.size(), m_nText + 64 * (heads.size() + 1));
  for (size_t h : heads)
    writer.AppendAsRead(m_pText + m_Heads[h], HeadEnd(h) - m_Heads[h]);
  return writer.Take();
}
