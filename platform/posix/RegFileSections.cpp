// RegFileSections.cpp - a Wine registry file's keys from an index of all its
// sections, and the sections changes own.
#include "platform/posix/RegFileSections.h"

#include "foundation/Windows1252.h"
#include "platform/posix/RegText.h"
#include "platform/posix/WineText.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using regtext::EndsContinuedAt;
using regtext::Fold;
using regtext::LogicalLineEnd;
using regtext::NextComponent;
using regtext::NextLine;
using regtext::PlainPathEnd;

namespace {

// The index of the first byte in which two words loaded from memory differ.
int FirstDifferentByte(uint64_t a, uint64_t b) {
  uint64_t x = a ^ b;
  const uint16_t nOne = 1;
  unsigned char cLow;
  memcpy(&cLow, &nOne, 1);
  if (cLow) // little-endian: the first byte is the lowest
    return __builtin_ctzll(x) / 8;
  return __builtin_clzll(x) / 8;
}

// How many of the first nMax bytes at pA and pB are the same.
size_t SharedLength(const char *pA, const char *pB, size_t nMax) {
  size_t nShared = 0;
#if defined(__SSE2__)
  for (; nShared + 16 <= nMax; nShared += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pA + nShared));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pB + nShared));
    const unsigned nSame = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(a, b));
    if (nSame != 0xFFFF) {
      nShared += (size_t)__builtin_ctz(~nSame);
      nMax = nShared; // found
      break;
    }
  }
#endif
  for (; nShared + 8 <= nMax; nShared += 8) {
    uint64_t a, b;
    memcpy(&a, pA + nShared, 8);
    memcpy(&b, pB + nShared, 8);
    if (a != b) {
      nShared += (size_t)FirstDifferentByte(a, b);
      break;
    }
  }
  if (nShared + 8 > nMax)
    while (nShared < nMax && pA[nShared] == pB[nShared])
      ++nShared;
  return nShared;
}

} // namespace

CRegSectionIndex::CRegSectionIndex(const char *p, size_t n) : CRegKeyIndex(p, n) {
  IndexSections();
}

// Whether the "[" at the line start q is hex data continued from a line
// above. pSync: a line start known to be one, in the current section (null
// before the first). After a header read in place it is found only when
// needed, from the header's bracket (pBracket): mostly nothing continues.
inline bool CRegSectionIndex::InContinued(const char *q, const char *&pSync,
                                          const char *&pBracket) const {
  if (pSync && q < pSync)
    return true;
  // Hex data continues only after a line that ends with a backslash. Until
  // the line start is known, looking back may reach into the header's own
  // line; a backslash seen there asks for the line start.
  if (pBracket && EndsContinuedAt(pBracket + 1, q)) {
    pSync = NextLine(pBracket, m_pText + m_nText);
    pBracket = nullptr;
  }
  if (pSync && EndsContinuedAt(pSync, q)) {
    pSync = SkipContinued(pSync, q);
    if (pSync != q)
      return true;
  }
  return false;
}

void CRegSectionIndex::IndexSections() {
  const char *pBegin = m_pText, *pEnd = pBegin + m_nText;
  m_nHeaderEnd = m_nText;
  // Wine's sections take about 190 bytes each in a real system.reg: room
  // for that many and some more, so that growing is rare.
  m_Sections.reserve(m_nText / 128 + 16);
  const char *pSync = nullptr, *pBracket = nullptr;
  const char *p = pBegin;
  size_t nPrevPath = 0; // of the last section, when read in place
  while (p < pEnd) {
    const char *q = (const char *)memchr(p, '[', (size_t)(pEnd - p));
    if (!q)
      break;
    p = q + 1;
    if ((q != pBegin && q[-1] != '\n') || InContinued(q, pSync, pBracket))
      continue;
    Section s;
    size_t nPath = 0, nBody = 0;
    if (!ReadHead(q, nPrevPath, s, nPath, nBody))
      continue;
    if (m_Sections.empty())
      m_nHeaderEnd = s.head;
    else
      m_Sections.back().end = s.head;
    m_Sections.push_back(s);
    nPrevPath = nPath;
    if (s.other < 0) {
      pSync = nullptr;
      pBracket = pBegin + s.head + 1 + nPath;
      p = pBracket + 1;
    } else {
      pSync = pBegin + nBody;
      pBracket = nullptr;
      p = pSync;
    }
  }
  if (!m_Sections.empty())
    m_Sections.back().end = m_nText;
}

// A header is a line "[" path "]" at the start of a line. Most paths hold
// no escape but doubled backslashes, and those are read in place: bytes
// below 128 decode to themselves, and every backslash is one of a pair ("\]"
// is an escaped bracket). What a path shares with the one before it, when
// that was read in place, holds no bracket and pairs its backslashes in the
// same way, so only the rest is looked at.
// nPrevPath: the length of the path before when it was read in place, 0
// otherwise; nPath: the path's length read in place (0 when decoded); nBody:
// where the lines of a decoded one start.
bool CRegSectionIndex::ReadHead(const char *p, size_t nPrevPath, Section &s,
                                size_t &nPath, size_t &nBody) {
  const char *pBegin = m_pText, *pEnd = pBegin + m_nText;
  const char *pPath = p + 1;
  size_t nShared = 0;
  if (nPrevPath) {
    const char *pOld = pBegin + m_Sections.back().head + 1;
    size_t nMax = nPrevPath;
    if (nMax > (size_t)(pEnd - pPath))
      nMax = (size_t)(pEnd - pPath);
    if (nMax > UINT32_MAX)
      nMax = UINT32_MAX;
    nShared = SharedLength(pPath, pOld, nMax);
  }
  // From the start of the run of backslashes the shared part ends in.
  const char *r = pPath + nShared;
  while (r > pPath && r[-1] == '\\')
    --r;
  const char *q = PlainPathEnd(r, pEnd);
  if (q) {
    // Where its lines start is looked for only when asked for.
    nPath = (size_t)(q - pPath);
    s.other = -1;
    s.shared = (uint32_t)nShared;
    nBody = 0;
  } else {
    const char *pNext = NextLine(p, pEnd);
    if ((size_t)(pNext - p) > UINT32_MAX)
      return false;
    std::u16string u;
    if (!winetext::ParseEscaped(pPath, pNext, ']', u))
      return false;
    DecodeHead(windows1252::FromUtf16(u), (uint32_t)(pNext - p), s);
    nPath = 0;
    nBody = (size_t)(pNext - pBegin);
  }
  s.head = (size_t)(p - pBegin);
  return true;
}

// A header with escapes keeps its path decoded.
void CRegSectionIndex::DecodeHead(std::string &&path, uint32_t nBodyAt, Section &s) {
  Other o;
  o.bDecoded = true;
  o.pathAt = m_Decoded.size();
  o.pathLen = (uint32_t)path.size();
  o.bodyAt = nBodyAt;
  m_Decoded += path;
  s.other = (int32_t)m_Others.size();
  m_Others.push_back(o);
  s.shared = 0;
}

size_t CRegSectionIndex::BodyOf(const Section &s) const {
  if (s.other >= 0)
    return s.head + m_Others[(size_t)s.other].bodyAt;
  // Read in place: its path ends at the first bracket, which is on its line.
  const char *pEnd = m_pText + m_nText;
  return (size_t)(NextLine(PlainPathEnd(m_pText + s.head + 1, pEnd), pEnd) - m_pText);
}

// Reads lines from the line start pSync on until one starts at or after p;
// answers that line start. Only hex data continued over lines can run past p.
const char *CRegSectionIndex::SkipContinued(const char *pSync, const char *p) const {
  const char *pEnd = m_pText + m_nText;
  while (pSync < p)
    pSync = LogicalLineEnd(pSync, NextLine(pSync, pEnd), pEnd);
  return pSync;
}

void CRegSectionIndex::PathOf(const Section &s, const char *&p, size_t &n) const {
  if (s.other < 0) {
    p = m_pText + s.head + 1;
    n = (size_t)(PlainPathEnd(p, m_pText + m_nText) - p);
    return;
  }
  const Other &o = m_Others[(size_t)s.other];
  if (o.changed >= 0) {
    const std::string &path = m_Changed[(size_t)o.changed].path;
    p = path.data();
    n = path.size();
  } else {
    p = m_Decoded.data() + o.pathAt;
    n = o.pathLen;
  }
}

std::string CRegSectionIndex::DecodedPath(size_t nSection) const {
  const Section &s = m_Sections[nSection];
  const char *p;
  size_t n;
  PathOf(s, p, n);
  if (s.other >= 0)
    return std::string(p, n);
  // In place the separators are doubled.
  std::string path;
  path.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    path += p[i];
    if (p[i] == '\\')
      ++i;
  }
  return path;
}

RegChangedSection &CRegSectionIndex::Own(size_t nSection) {
  Section &s = m_Sections[nSection];
  if (ChangedOf(s) < 0) {
    RegChangedSection c;
    c.path = DecodedPath(nSection);
    c.lines = regtext::ReadLines(m_pText + BodyOf(s), m_pText + s.end);
    if (s.other < 0) {
      s.other = (int32_t)m_Others.size();
      m_Others.emplace_back();
    }
    m_Others[(size_t)s.other].changed = (int)m_Changed.size();
    m_Changed.push_back(std::move(c));
  }
  return m_Changed[(size_t)ChangedOf(s)];
}

int CRegSectionIndex::SectionOf(const std::string &path) {
  int nNode = FindSubKey(0, path);
  if (nNode >= 0 && SectionOfKey(nNode) >= 0)
    return m_Nodes[(size_t)nNode].section;
  size_t i = 0;
  while (i < m_Sections.size() && regtext::ComparePaths(DecodedPath(i), path) <= 0)
    ++i;
  RegChangedSection c;
  c.path = nNode >= 0 ? KeyPath(nNode) : path;
  c.dirty = true;
  Section s;
  s.other = (int32_t)m_Others.size();
  m_Others.emplace_back();
  m_Others.back().changed = (int)m_Changed.size();
  m_Changed.push_back(std::move(c));
  m_Sections.insert(m_Sections.begin() + (long)i, s);
  // What the next section shared was with another neighbour.
  if (i + 1 < m_Sections.size())
    m_Sections[i + 1].shared = 0;
  ResetKeys();
  return (int)i;
}

void CRegSectionIndex::EraseSection(size_t nSection) {
  m_Sections.erase(m_Sections.begin() + (long)nSection);
  // What the next section shared was with another neighbour.
  if (nSection < m_Sections.size())
    m_Sections[nSection].shared = 0;
}

void CRegSectionIndex::LoadValues(int nSection, std::vector<RegValue> &values) const {
  const Section &s = m_Sections[(size_t)nSection];
  if (ChangedOf(s) >= 0) {
    for (const RegLine &line : m_Changed[(size_t)ChangedOf(s)].lines)
      if (line.kind == RegLine::VALUE)
        values.push_back(line.value);
    return;
  }
  regtext::ReadValues(m_pText + BodyOf(s), m_pText + s.end, values);
}

// Works out the sub-keys of a key run by run of the sections below it, and
// hands each sub-key the sections below it in turn.
class CRegSectionIndex::CExpansion {
public:
  CExpansion(const CRegSectionIndex &index, int nNode)
      : m_Index(index), m_nNode(nNode), m_Node(index.m_Nodes[(size_t)nNode]) {}

  void Run(const Below &run) {
    m_bPrev = false;
    const size_t nRunEnd = run.first + run.count;
    for (size_t nSection = run.first; nSection < nRunEnd; ++nSection) {
      const Section &s = m_Index.m_Sections[nSection];
      const bool bInPlace = s.other < 0;
      const bool bAfterPrev = m_bPrev && m_nPrev + 1 == nSection;
      if (bAfterPrev && bInPlace && m_nPrevRest < m_nPrevLen && s.shared > m_nPrevRest) {
        nSection = SkipShared(nSection, nRunEnd);
        continue;
      }
      const char *p;
      size_t n;
      m_Index.PathOf(s, p, n);
      size_t i = run.at;
      int nChild = m_nLast;
      if (bAfterPrev && bInPlace && s.shared >= m_nPrevEnd &&
          (m_nPrevEnd == n || p[m_nPrevEnd] == '\\')) {
        // The same name as the section before, read from what they share.
        i = m_nPrevEnd;
      } else {
        nChild = ChildAt(p, n, i);
        if (nChild < 0) {
          // Only the root's own section ends here: the others were handed
          // on with something left of their paths.
          if (m_Node.section < 0)
            m_Node.section = (int)nSection;
          m_bPrev = false;
          continue;
        }
      }
      Place(nChild, nSection, bInPlace, p, n, i);
    }
  }

private:
  // The same sub-key as the section before, with more below it: all of that
  // is in what the two share, so none of its bytes is read; and so for the
  // sections after it that share as much. Answers the last of them.
  size_t SkipShared(size_t nSection, size_t nRunEnd) {
    size_t nUpTo = nSection + 1;
    while (nUpTo < nRunEnd && m_Index.m_Sections[nUpTo].other < 0 &&
           m_Index.m_Sections[nUpTo].shared > m_nPrevRest)
      ++nUpTo;
    AddBelow(m_Index.m_Nodes[(size_t)m_nLast].below, nSection, m_nPrevEnd,
             nUpTo - nSection);
    m_nPrev = nUpTo - 1;
    return nUpTo - 1;
  }

  // The sub-key whose name starts the path p (n bytes) at i, past its
  // separators; i moves past the name. -1: nothing is left of the path.
  int ChildAt(const char *p, size_t n, size_t &i) {
    while (i < n && p[i] == '\\')
      ++i;
    if (m_nLast >= 0 && n - i >= m_nLastLen && memcmp(p + i, m_pLast, m_nLastLen) == 0 &&
        (i + m_nLastLen == n || p[i + m_nLastLen] == '\\')) {
      // Sections of one key stand together in Wine's order.
      i += m_nLastLen;
      return m_nLast;
    }
    size_t nStart = i, nLen = 0;
    if (!NextComponent(p, n, i, nStart, nLen))
      return -1;
    Fold(p + nStart, nLen, m_Fold);
    auto it = m_Node.byFold.find(m_Fold);
    int nChild;
    if (it != m_Node.byFold.end()) {
      nChild = it->second;
    } else {
      nChild = (int)m_Index.m_Nodes.size();
      m_Node.byFold.emplace(m_Fold, nChild);
      m_Node.children.push_back(nChild);
      m_Index.m_Nodes.emplace_back();
      m_Index.m_Nodes.back().name.assign(p + nStart, nLen);
      m_Index.m_Nodes.back().parent = m_nNode;
    }
    m_nLast = nChild;
    m_pLast = p + nStart;
    m_nLastLen = nLen;
    return nChild;
  }

  // The section is the sub-key's own, or below it from i on.
  void Place(int nChild, size_t nSection, bool bInPlace, const char *p, size_t n,
             size_t i) {
    size_t nRest = i;
    while (nRest < n && p[nRest] == '\\')
      ++nRest;
    m_bPrev = bInPlace;
    m_nPrev = nSection;
    m_nPrevEnd = i;
    m_nPrevRest = nRest;
    m_nPrevLen = n;
    Node &child = m_Index.m_Nodes[(size_t)nChild];
    if (nRest >= n) {
      // A repeated section keeps the first; Wine's own files have none.
      if (child.section < 0)
        child.section = (int)nSection;
    } else {
      AddBelow(child.below, nSection, i);
    }
  }

  const CRegSectionIndex &m_Index;
  const int m_nNode;
  Node &m_Node;
  std::string m_Fold;
  // The last sub-key found, and its name in the path it was found in.
  int m_nLast = -1;
  const char *m_pLast = nullptr;
  size_t m_nLastLen = 0;
  // The section before, when it was read in place and found a sub-key: the
  // end of that sub-key's name in its path, and where the rest of its path
  // starts (its length when nothing is left).
  bool m_bPrev = false;
  size_t m_nPrev = 0, m_nPrevEnd = 0, m_nPrevRest = 0, m_nPrevLen = 0;
};

void CRegSectionIndex::Expand(int nNode) const {
  // The root has every section below it.
  std::vector<Below> below;
  below.swap(m_Nodes[(size_t)nNode].below);
  if (nNode == 0)
    below.push_back({0, m_Sections.size(), 0, false});
  CExpansion expansion(*this, nNode);
  for (const Below &run : below)
    expansion.Run(run);
}

std::string CRegSectionIndex::Serialize(int64_t nUnixSeconds, int64_t nFileTime) const {
  size_t nGuess = m_nHeaderEnd + 64;
  for (const Section &s : m_Sections) {
    nGuess += 64;
    if (ChangedOf(s) < 0) {
      nGuess += s.end - s.head;
    } else {
      for (const RegLine &line : m_Changed[(size_t)ChangedOf(s)].lines)
        nGuess += line.raw.size() + 16;
    }
  }
  CRegWriter writer(m_pText, m_nHeaderEnd, m_Sections.size(), nGuess);
  for (const Section &s : m_Sections) {
    const int nChanged = ChangedOf(s);
    if (nChanged >= 0 && m_Changed[(size_t)nChanged].dirty)
      writer.AppendChanged(m_Changed[(size_t)nChanged], nUnixSeconds, nFileTime);
    else
      writer.AppendAsRead(m_pText + s.head, s.end - s.head);
  }
  return writer.Take();
}
