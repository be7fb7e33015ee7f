// RegFile.cpp - find, read lazily, change and write a Wine registry file.
#include "platform/posix/RegFile.h"

#include "foundation/HexDigit.h"
#include "foundation/Windows1252.h"
#include "platform/Platform.h"
#include "platform/posix/RegText.h"
#include "platform/posix/WineText.h"

#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::u16string FromUtf16Bytes(const std::string &data) {
  std::u16string out;
  out.reserve(data.size() / 2);
  for (size_t i = 0; i + 1 < data.size(); i += 2)
    out += (char16_t)((unsigned char)data[i] | ((unsigned char)data[i + 1] << 8));
  return out;
}

void AppendUnits(const std::u16string &u, std::string &out) {
  for (char16_t c : u) {
    out += (char)(c & 0xFF);
    out += (char)(c >> 8);
  }
}

// Splits a key path into its components (empty components are skipped, so
// repeated or outer backslashes do not count).
std::vector<std::string> Components(const std::string &path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string::npos)
      j = path.size();
    if (j > i)
      parts.emplace_back(path, i, j - i);
    i = j + 1;
  }
  return parts;
}

using regtext::Fold;
using regtext::NextComponent;

// Wine's order of sections: depth first, siblings sorted without regard to
// letter case, a key before its sub-keys.
int ComparePaths(const std::string &a, const std::string &b) {
  std::vector<std::string> ca = Components(a), cb = Components(b);
  size_t n = ca.size() < cb.size() ? ca.size() : cb.size();
  for (size_t i = 0; i < n; ++i) {
    int r = winetext::CompareNames1252(ca[i], cb[i]);
    if (r)
      return r;
  }
  if (ca.size() == cb.size())
    return 0;
  return ca.size() < cb.size() ? -1 : 1;
}

// Reads a hex number of up to nMax digits; answers the end or null.
const char *ReadHex(const char *p, const char *pEnd, int nMax, uint32_t &v) {
  v = 0;
  int n = 0;
  for (; n < nMax && p < pEnd && HexDigitValue(*p) >= 0; ++n, ++p)
    v = (v << 4) | (uint32_t)HexDigitValue(*p);
  return n ? p : nullptr;
}

// The position just after "@=" or "\"name\"=", with the name; null when the
// line is no value line.
const char *ParseName(const char *p, const char *pEnd, std::string &name) {
  if (p < pEnd && *p == '@') {
    name.clear();
    ++p;
  } else if (p < pEnd && *p == '"') {
    std::u16string u;
    p = winetext::ParseEscaped(p + 1, pEnd, '"', u);
    if (!p)
      return nullptr;
    name = windows1252::FromUtf16(u);
    ++p;
  } else {
    return nullptr;
  }
  if (p >= pEnd || *p != '=')
    return nullptr;
  return p + 1;
}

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

// The bytes of a word equal to c: 0x80 in each of them. Exact, as no byte
// carries into the next.
uint64_t BytesEqual(uint64_t w, unsigned char c) {
  const uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  uint64_t t = w ^ (0x0101010101010101ull * c);
  return ~(((t & kLow7) + kLow7) | t) & 0x8080808080808080ull;
}

// For backslashes at the bits of m (one bit a byte, in order) after a run
// still odd from the bits before (odd): -1 when a run ends odd, otherwise
// whether the last run is still odd. Worked out once, when compiling.
struct PairTable {
  signed char next[2][256];
};
constexpr PairTable MakePairTable() {
  PairTable t{};
  for (int nOdd = 0; nOdd < 2; ++nOdd)
    for (int k = 0; k < 256; ++k) {
      int nState = nOdd;
      for (int i = 0; i < 8 && nState >= 0; ++i)
        nState = (k >> i) & 1 ? nState ^ 1 : nState ? -1 : 0;
      t.next[nOdd][k] = (signed char)nState;
    }
  return t;
}
constexpr PairTable kPairs = MakePairTable();

inline int PairedBackslashes(unsigned m, bool bOdd) {
  return kPairs.next[bOdd ? 1 : 0][m & 0xFF];
}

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

// Eight bytes at a time (sixteen with SSE2), so that the path's length costs
// no branch a byte.
const char *PlainPathEnd(const char *r, const char *pEnd) {
  const uint16_t nOne = 1;
  unsigned char cLow;
  memcpy(&cLow, &nOne, 1);
  const bool bLittleEndian = cLow != 0;
  bool bOdd = false;
#if defined(__SSE2__)
  // Sixteen bytes at a time where the processor has the instructions.
  const __m128i kClose = _mm_set1_epi8(']'), kFeed = _mm_set1_epi8('\n'),
                kBack = _mm_set1_epi8('\\');
  while (pEnd - r >= 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r));
    unsigned nStop = (unsigned)_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(w, kClose), _mm_cmpeq_epi8(w, kFeed)));
    unsigned nBack = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(w, kBack));
    unsigned nHigh = (unsigned)_mm_movemask_epi8(w);
    int j = 16;
    if (nStop) {
      j = __builtin_ctz(nStop);
      const unsigned nBefore = (1u << j) - 1;
      nBack &= nBefore;
      nHigh &= nBefore;
    }
    if (nHigh)
      return nullptr;
    int nState = PairedBackslashes(nBack & 0xFF, bOdd);
    if (nState >= 0)
      nState = PairedBackslashes(nBack >> 8, nState != 0);
    if (nState < 0)
      return nullptr;
    bOdd = nState != 0;
    if (j < 16)
      return r[j] == ']' && !bOdd ? r + j : nullptr;
    r += 16;
  }
#endif
  while (bLittleEndian && r < pEnd) {
    uint64_t w = 0; // bytes past the end read as 0, which stops nothing
    if (pEnd - r >= 8)
      memcpy(&w, r, 8); // one load
    else
      memcpy(&w, r, (size_t)(pEnd - r));
    uint64_t nStop = BytesEqual(w, ']') | BytesEqual(w, '\n');
    uint64_t nBack = BytesEqual(w, '\\'), nHigh = w & 0x8080808080808080ull;
    int j = 8;
    if (nStop) {
      j = __builtin_ctzll(nStop) / 8;
      const uint64_t nBefore = j ? (~0ull >> (64 - 8 * j)) : 0;
      nBack &= nBefore;
      nHigh &= nBefore;
    }
    if (nHigh)
      return nullptr;
    int nState =
        PairedBackslashes((unsigned)(((nBack >> 7) * 0x0102040810204080ull) >> 56), bOdd);
    if (nState < 0)
      return nullptr;
    bOdd = nState != 0;
    if (j < 8)
      return r[j] == ']' && !bOdd ? r + j : nullptr;
    r += 8;
  }
  // Byte by byte where words are stored the other way round.
  for (; r < pEnd; ++r) {
    if (*r == ']')
      return r;
    if (*r == '\\' && r + 1 < pEnd && r[1] == '\\') {
      ++r;
      continue;
    }
    if (*r == '\\' || *r == '\n' || (unsigned char)*r >= 0x80)
      return nullptr;
  }
  return nullptr;
}

using regtext::IsTrailingSpace;
using regtext::NextLine;

bool EndsWithBackslash(const char *p, const char *pEnd) {
  while (pEnd > p && IsTrailingSpace(pEnd[-1]))
    --pEnd;
  return pEnd > p && pEnd[-1] == '\\';
}

// The end of the line at p (whose first line ends at pNext): hex data may
// continue on the next lines after a trailing backslash.
const char *LogicalLineEnd(const char *p, const char *pNext, const char *pEnd) {
  if (*p != '@' && *p != '"')
    return pNext;
  std::string name;
  const char *pData = ParseName(p, pNext, name);
  if (pData && pNext - pData >= 3 && memcmp(pData, "hex", 3) == 0)
    while (pNext < pEnd && EndsWithBackslash(p, pNext))
      pNext = NextLine(pNext, pEnd);
  return pNext;
}

const char kDefaultHeader[] =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n";

} // namespace

const char *regtext::PlainPathEnd(const char *r, const char *pEnd) {
  return ::PlainPathEnd(r, pEnd);
}

CRegFile::CRegFile() { ResetKeys(); }

void CRegFile::Parse(const char *p, size_t n) { Parse(std::string(p, n)); }

void CRegFile::Parse(std::string &&text) {
  auto owned = std::make_shared<const std::string>(std::move(text));
  const char *p = owned->data();
  size_t n = owned->size();
  Parse(p, n, std::move(owned));
}

void CRegFile::Parse(const char *p, size_t n, std::shared_ptr<const void> keeper) {
  m_pText = n ? p : "";
  m_nText = n;
  m_Keeper = std::move(keeper);
  if (!IndexHeads())
    IndexSections();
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
bool CRegFile::ReadHead(const char *p, size_t nPrevPath, Section &s, size_t &nPath,
                        size_t &nBody) {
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
    std::string path = windows1252::FromUtf16(u);
    Other o;
    o.bDecoded = true;
    o.pathAt = m_Decoded.size();
    o.pathLen = (uint32_t)path.size();
    o.bodyAt = (uint32_t)(pNext - p);
    m_Decoded += path;
    s.other = (int32_t)m_Others.size();
    m_Others.push_back(o);
    s.shared = 0;
    nPath = 0;
    nBody = (size_t)(pNext - pBegin);
  }
  s.head = (size_t)(p - pBegin);
  return true;
}

size_t CRegFile::BodyOf(const Section &s) const {
  if (s.other >= 0)
    return s.head + m_Others[(size_t)s.other].bodyAt;
  // Read in place: its path ends at the first bracket, which is on its line.
  const char *pEnd = m_pText + m_nText;
  return (size_t)(NextLine(PlainPathEnd(m_pText + s.head + 1, pEnd), pEnd) - m_pText);
}

using regtext::EndsContinuedAt;

// Reads lines from the line start pSync on until one starts at or after p;
// answers that line start. Only hex data continued over lines can run past p.
const char *CRegFile::SkipContinued(const char *pSync, const char *p) const {
  const char *pEnd = m_pText + m_nText;
  while (pSync < p)
    pSync = LogicalLineEnd(pSync, NextLine(pSync, pEnd), pEnd);
  return pSync;
}

void CRegFile::IndexSections() {
  m_Sections.clear();
  m_Changed.clear();
  m_Decoded.clear();
  m_Others.clear();
  ResetKeys();
  const char *pBegin = m_pText, *pEnd = pBegin + m_nText;
  m_nHeaderEnd = m_nText;
  // Wine's sections take about 190 bytes each in a real system.reg: room
  // for that many and some more, so that growing is rare.
  m_Sections.reserve(m_nText / 128 + 16);
  // A line start known to be one, in the current section (null before the
  // first): a "[" there may still be hex data continued from a line above.
  // After a header read in place it is found only when needed, from the
  // header's bracket (pBracket): mostly nothing continues.
  const char *pSync = nullptr, *pBracket = nullptr;
  const char *p = pBegin;
  size_t nPrevPath = 0; // of the last section, when read in place
  while (p < pEnd) {
    const char *q = (const char *)memchr(p, '[', (size_t)(pEnd - p));
    if (!q)
      break;
    p = q + 1;
    if (q != pBegin && q[-1] != '\n')
      continue;
    if (pSync && q < pSync)
      continue;
    if (pSync || pBracket) {
      // Hex data continues only after a line that ends with a backslash.
      // Until the line start is known, looking back may reach into the
      // header's own line; a backslash seen there asks for the line start.
      if (pBracket && EndsContinuedAt(pBracket + 1, q)) {
        pSync = NextLine(pBracket, pEnd);
        pBracket = nullptr;
      }
      if (pSync && EndsContinuedAt(pSync, q)) {
        pSync = SkipContinued(pSync, q);
        if (pSync != q)
          continue;
      }
    }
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

void CRegFile::PathOf(const Section &s, const char *&p, size_t &n) const {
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

std::string CRegFile::DecodedPath(size_t nSection) const {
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

void CRegFile::ResetKeys() {
  m_Nodes.clear();
  m_Nodes.emplace_back();
}

void CRegFile::AddBelow(std::vector<Below> &below, size_t nSection, size_t nAt,
                        size_t nCount, bool bDecoded) {
  if (!below.empty() && below.back().first + below.back().count == nSection &&
      below.back().at == nAt && below.back().bDecoded == bDecoded)
    below.back().count += nCount;
  else
    below.push_back({nSection, nCount, nAt, bDecoded});
}

// Works out the sub-keys of a key from the sections below it, in file order,
// and hands each sub-key the sections below it in turn.
void CRegFile::Expand(int nNode) const {
  if (m_bHeadsOnly) {
    ExpandHeads(nNode);
    return;
  }
  Node &node = m_Nodes[(size_t)nNode];
  if (node.bExpanded)
    return;
  node.bExpanded = true;
  // The root has every section below it.
  std::vector<Below> below;
  below.swap(node.below);
  if (nNode == 0)
    below.push_back({0, m_Sections.size(), 0, false});
  std::string fold;
  int nLast = -1;
  const char *pLast = nullptr;
  size_t nLastLen = 0;
  // The section before, when it was read in place and found a sub-key: the
  // end of that sub-key's name in its path, and where the rest of its path
  // starts (its length when nothing is left).
  size_t nPrev = 0, nPrevEnd = 0, nPrevRest = 0, nPrevLen = 0;
  bool bPrev = false;
  for (const Below &run : below) {
    bPrev = false;
    const size_t nRunEnd = run.first + run.count;
    for (size_t nSection = run.first; nSection < nRunEnd; ++nSection) {
      const Section &s = m_Sections[nSection];
      const bool bInPlace = s.other < 0;
      const bool bAfterPrev = bPrev && nPrev + 1 == nSection;
      if (bAfterPrev && bInPlace && nPrevRest < nPrevLen && s.shared > nPrevRest) {
        // The same sub-key as the section before, with more below it: all of
        // that is in what the two share, so none of its bytes is read; and
        // so for the sections after it that share as much.
        size_t nUpTo = nSection + 1;
        while (nUpTo < nRunEnd && m_Sections[nUpTo].other < 0 &&
               m_Sections[nUpTo].shared > nPrevRest)
          ++nUpTo;
        AddBelow(m_Nodes[(size_t)nLast].below, nSection, nPrevEnd, nUpTo - nSection);
        nPrev = nUpTo - 1;
        nSection = nUpTo - 1;
        continue;
      }
      const char *p;
      size_t n;
      PathOf(s, p, n);
      size_t i = run.at;
      int nChild;
      if (bAfterPrev && bInPlace && s.shared >= nPrevEnd &&
          (nPrevEnd == n || p[nPrevEnd] == '\\')) {
        // The same name as the section before, read from what they share.
        nChild = nLast;
        i = nPrevEnd;
      } else {
        while (i < n && p[i] == '\\')
          ++i;
        size_t nStart = i, nLen = 0;
        if (nLast >= 0 && n - i >= nLastLen && memcmp(p + i, pLast, nLastLen) == 0 &&
            (i + nLastLen == n || p[i + nLastLen] == '\\')) {
          // Sections of one key stand together in Wine's order.
          nChild = nLast;
          i += nLastLen;
        } else {
          if (!NextComponent(p, n, i, nStart, nLen)) {
            // Only the root's own section ends here: the others were handed
            // on with something left of their paths.
            if (node.section < 0)
              node.section = (int)nSection;
            bPrev = false;
            continue;
          }
          Fold(p + nStart, nLen, fold);
          auto it = node.byFold.find(fold);
          if (it != node.byFold.end()) {
            nChild = it->second;
          } else {
            nChild = (int)m_Nodes.size();
            node.byFold.emplace(fold, nChild);
            node.children.push_back(nChild);
            m_Nodes.emplace_back();
            m_Nodes.back().name.assign(p + nStart, nLen);
            m_Nodes.back().parent = nNode;
          }
          nLast = nChild;
          pLast = p + nStart;
          nLastLen = nLen;
        }
      }
      size_t nRest = i;
      while (nRest < n && p[nRest] == '\\')
        ++nRest;
      bPrev = bInPlace;
      nPrev = nSection;
      nPrevEnd = i;
      nPrevRest = nRest;
      nPrevLen = n;
      Node &child = m_Nodes[(size_t)nChild];
      if (nRest >= n) {
        // A repeated section keeps the first; Wine's own files have none.
        if (child.section < 0)
          child.section = (int)nSection;
      } else {
        AddBelow(child.below, nSection, i);
      }
    }
  }
}

int CRegFile::SectionOfNode(int nNode) const {
  if (nNode == 0) {
    if (m_bHeadsOnly && !m_Nodes[0].bExpanded)
      return RootHead();
    Expand(0);
  }
  return m_Nodes[(size_t)nNode].section;
}

int CRegFile::FindSubKey(int nNode, const std::string &path) const {
  std::string fold;
  size_t i = 0, nStart = 0, nLen = 0;
  while (NextComponent(path.data(), path.size(), i, nStart, nLen)) {
    if (m_bHeadsOnly && !m_Nodes[(size_t)nNode].bExpanded) {
      nNode = FindInHeads(nNode, path.data() + nStart, nLen);
      if (nNode < 0)
        return -1;
      continue;
    }
    Expand(nNode);
    const Node &node = m_Nodes[(size_t)nNode];
    Fold(path.data() + nStart, nLen, fold);
    auto it = node.byFold.find(fold);
    if (it == node.byFold.end())
      return -1;
    nNode = it->second;
  }
  return nNode;
}

int CRegFile::FindKey(const std::string &path) const { return FindSubKey(0, path); }

std::string CRegFile::KeyPath(int nNode) const {
  std::vector<int> chain;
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

size_t CRegFile::SubKeyCount(int nNode) const {
  Expand(nNode);
  return m_Nodes[(size_t)nNode].children.size();
}

int CRegFile::SubKey(int nNode, size_t i) const {
  Expand(nNode);
  return m_Nodes[(size_t)nNode].children[i];
}

std::vector<CRegFile::Line> CRegFile::ReadLines(size_t nBody, size_t nEnd) const {
  std::vector<Line> lines;
  const char *p = m_pText + nBody, *pEnd = m_pText + nEnd;
  while (p < pEnd) {
    const char *pNext = LogicalLineEnd(p, NextLine(p, pEnd), pEnd);
    Line line;
    if (*p == '@' || *p == '"') {
      if (ParseValueLine(p, pNext, line.value))
        line.kind = Line::VALUE;
    } else if (pNext - p >= 6 && memcmp(p, "#time=", 6) == 0) {
      line.kind = Line::TIME;
    }
    line.raw.assign(p, pNext);
    lines.push_back(std::move(line));
    p = pNext;
  }
  return lines;
}

void CRegFile::ReadValues(int nNode) const {
  Node &node = m_Nodes[(size_t)nNode];
  if (node.bValuesRead)
    return;
  node.bValuesRead = true;
  int nSection = SectionOfNode(nNode);
  if (nSection < 0)
    return;
  const char *p, *pEnd;
  if (m_bHeadsOnly) {
    p = m_pText + HeadBody((size_t)nSection);
    pEnd = m_pText + HeadEnd((size_t)nSection);
  } else {
    const Section &s = m_Sections[(size_t)nSection];
    if (ChangedOf(s) >= 0) {
      for (const Line &line : m_Changed[(size_t)ChangedOf(s)].lines)
        if (line.kind == Line::VALUE)
          node.values.push_back(line.value);
      return;
    }
    p = m_pText + BodyOf(s);
    pEnd = m_pText + s.end;
  }
  RegValue v;
  while (p < pEnd) {
    const char *pNext = LogicalLineEnd(p, NextLine(p, pEnd), pEnd);
    if ((*p == '@' || *p == '"') && ParseValueLine(p, pNext, v))
      node.values.push_back(std::move(v));
    p = pNext;
  }
}

size_t CRegFile::ValueCount(int nNode) const {
  ReadValues(nNode);
  return m_Nodes[(size_t)nNode].values.size();
}

const RegValue &CRegFile::Value(int nNode, size_t i) const {
  ReadValues(nNode);
  return m_Nodes[(size_t)nNode].values[i];
}

int CRegFile::FindValue(int nNode, const std::string &name) const {
  ReadValues(nNode);
  const Node &node = m_Nodes[(size_t)nNode];
  for (size_t i = 0; i < node.values.size(); ++i)
    if (winetext::CompareNames1252(node.values[i].name, name) == 0)
      return (int)i;
  return -1;
}

CRegFile::Changed &CRegFile::Own(size_t nSection) {
  Section &s = m_Sections[nSection];
  if (ChangedOf(s) < 0) {
    Changed c;
    c.path = DecodedPath(nSection);
    c.lines = ReadLines(BodyOf(s), s.end);
    if (s.other < 0) {
      s.other = (int32_t)m_Others.size();
      m_Others.emplace_back();
    }
    m_Others[(size_t)s.other].changed = (int)m_Changed.size();
    m_Changed.push_back(std::move(c));
  }
  return m_Changed[(size_t)ChangedOf(s)];
}

int CRegFile::SectionOf(const std::string &path) {
  int nNode = FindKey(path);
  if (nNode >= 0 && SectionOfNode(nNode) >= 0)
    return m_Nodes[(size_t)nNode].section;
  size_t i = 0;
  while (i < m_Sections.size() && ComparePaths(DecodedPath(i), path) <= 0)
    ++i;
  Changed c;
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

long CRegFile::CreateKey(const std::string &path, bool *pbCreated) {
  if (pbCreated)
    *pbCreated = false;
  if (m_bHeadsOnly) {
    if (FindKey(path) >= 0)
      return PLATFORM_OK;
    IndexAll();
  }
  std::vector<std::string> parts = Components(path);
  int nNode = 0;
  size_t i = 0;
  std::string full, fold;
  for (; i < parts.size(); ++i) {
    Expand(nNode);
    const Node &node = m_Nodes[(size_t)nNode];
    Fold(parts[i].data(), parts[i].size(), fold);
    auto it = node.byFold.find(fold);
    if (it == node.byFold.end())
      break;
    nNode = it->second;
    if (!full.empty())
      full += '\\';
    full += m_Nodes[(size_t)nNode].name;
  }
  if (i == parts.size())
    return PLATFORM_OK;
  for (; i < parts.size(); ++i) {
    if (parts[i].size() > 255)
      return PLATFORM_ERROR_INVALID_PARAMETER;
    if (!full.empty())
      full += '\\';
    full += parts[i];
  }
  SectionOf(full);
  if (pbCreated)
    *pbCreated = true;
  return PLATFORM_OK;
}

long CRegFile::SetValue(const std::string &path, const RegValue &value) {
  if (FindKey(path) < 0)
    return PLATFORM_ERROR_BADKEY;
  IndexAll();
  Changed &s = Own((size_t)SectionOf(path));
  s.dirty = true;
  ResetKeys();
  size_t nAt = s.lines.size(), nAfterLast = 0;
  bool bSeen = false;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    Line &line = s.lines[i];
    if (line.kind != Line::VALUE) {
      if (!bSeen && !line.raw.empty() && line.raw[0] == '#')
        nAfterLast = i + 1;
      continue;
    }
    int r = winetext::CompareNames1252(line.value.name, value.name);
    if (r == 0) {
      line.value.type = value.type;
      line.value.data = value.data;
      line.dirty = true;
      return PLATFORM_OK;
    }
    if (r > 0 && nAt == s.lines.size())
      nAt = i;
    bSeen = true;
    nAfterLast = i + 1;
  }
  if (nAt == s.lines.size())
    nAt = nAfterLast;
  Line line;
  line.kind = Line::VALUE;
  line.value = value;
  line.dirty = true;
  s.lines.insert(s.lines.begin() + (long)nAt, std::move(line));
  return PLATFORM_OK;
}

long CRegFile::DeleteValue(const std::string &path, const std::string &name) {
  int nNode = FindKey(path);
  if (nNode < 0)
    return PLATFORM_ERROR_BADKEY;
  int nSection = SectionOfNode(nNode);
  if (nSection < 0 || FindValue(nNode, name) < 0)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  if (m_bHeadsOnly) {
    IndexAll();
    nSection = SectionOfNode(FindKey(path));
  }
  Changed &s = Own((size_t)nSection);
  for (size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].kind == Line::VALUE &&
        winetext::CompareNames1252(s.lines[i].value.name, name) == 0) {
      s.lines.erase(s.lines.begin() + (long)i);
      s.dirty = true;
      ResetKeys();
      return PLATFORM_OK;
    }
  }
  return PLATFORM_ERROR_FILE_NOT_FOUND;
}

long CRegFile::DeleteKey(const std::string &path) {
  int nNode = FindKey(path);
  if (nNode < 0)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  if (nNode == 0 || SubKeyCount(nNode) != 0)
    return PLATFORM_ERROR_ACCESS_DENIED;
  if (m_bHeadsOnly) {
    IndexAll();
    nNode = FindKey(path);
  }
  std::string full = KeyPath(nNode);
  std::string parent =
      full.substr(0, full.rfind('\\') == std::string::npos ? 0 : full.rfind('\\'));
  int nParent = FindKey(parent);
  bool bLastChild =
      nParent > 0 && SubKeyCount(nParent) == 1 && SectionOfNode(nParent) < 0;
  int nSection = SectionOfNode(nNode);
  if (nSection >= 0) {
    m_Sections.erase(m_Sections.begin() + nSection);
    if ((size_t)nSection < m_Sections.size())
      m_Sections[(size_t)nSection].shared = 0;
  }
  ResetKeys();
  // A key in between existed only through this one; it needs a section of
  // its own now, as Wine writes one for a key without sub-keys.
  if (bLastChild)
    SectionOf(parent);
  return PLATFORM_OK;
}

bool CRegFile::ParseValueLine(const char *p, const char *pEnd, RegValue &v) {
  p = ParseName(p, pEnd, v.name);
  if (!p)
    return false;
  v.data.clear();
  uint32_t nType = PLATFORM_REG_SZ;
  if (pEnd - p >= 4 && memcmp(p, "str(", 4) == 0) {
    p = ReadHex(p + 4, pEnd, 8, nType);
    if (!p || pEnd - p < 3 || memcmp(p, "):", 2) != 0)
      return false;
    p += 2;
  }
  if (p < pEnd && *p == '"') {
    std::u16string u;
    if (!winetext::ParseEscaped(p + 1, pEnd, '"', u))
      return false;
    u += u'\0';
    AppendUnits(u, v.data);
    v.type = nType;
    return true;
  }
  if (pEnd - p >= 6 && memcmp(p, "dword:", 6) == 0) {
    uint32_t dw;
    if (!ReadHex(p + 6, pEnd, 8, dw))
      return false;
    for (int i = 0; i < 4; ++i)
      v.data += (char)((dw >> (8 * i)) & 0xFF);
    v.type = PLATFORM_REG_DWORD;
    return true;
  }
  if (pEnd - p >= 3 && memcmp(p, "hex", 3) == 0) {
    p += 3;
    nType = PLATFORM_REG_BINARY;
    if (p < pEnd && *p == '(') {
      p = ReadHex(p + 1, pEnd, 8, nType);
      if (!p || p >= pEnd || *p != ')')
        return false;
      ++p;
    }
    if (p >= pEnd || *p != ':')
      return false;
    ++p;
    while (p < pEnd) {
      char c = *p;
      if (c == ',' || c == ' ' || c == '\t' || c == '\\' || c == '\r' || c == '\n') {
        ++p;
        continue;
      }
      uint32_t b;
      const char *q = ReadHex(p, pEnd, 2, b);
      if (!q)
        return false;
      v.data += (char)b;
      p = q;
    }
    v.type = nType;
    return true;
  }
  return false;
}

void CRegFile::WriteSection(const Changed &s, int64_t nSecs, int64_t nFileTime,
                            std::string &out) const {
  char buf[64];
  out += '[';
  std::u16string u = windows1252::ToUtf16(s.path);
  winetext::AppendEscaped(u.data(), u.size(), "[]", out);
  snprintf(buf, sizeof buf, "] %u\n", (unsigned)nSecs);
  out += buf;
  snprintf(buf, sizeof buf, "#time=%x%08x\n", (unsigned)((uint64_t)nFileTime >> 32),
           (unsigned)((uint64_t)nFileTime & 0xFFFFFFFFu));
  bool bTimeWritten = false;
  for (const Line &line : s.lines)
    if (line.kind == Line::TIME)
      bTimeWritten = true;
  if (!bTimeWritten)
    out += buf;
  for (const Line &line : s.lines) {
    if (line.kind == Line::TIME)
      out += buf;
    else if (line.kind == Line::VALUE && line.dirty)
      out += FormatRegValue(line.value);
    else
      out += line.raw;
  }
}

std::string CRegFile::Serialize(int64_t nUnixSeconds, int64_t nFileTime) const {
  std::string out;
  // Headers only: the sections are the headers that are ones.
  std::vector<size_t> heads;
  size_t nHeaderEnd = m_nHeaderEnd;
  if (m_bHeadsOnly) {
    for (size_t h = 0; h < m_Heads.size(); ++h)
      if (KindOfHead(h) != HEAD_NONE)
        heads.push_back(h);
    nHeaderEnd = heads.empty() ? m_nText : m_Heads[heads[0]];
  }
  const size_t nCount = m_bHeadsOnly ? heads.size() : m_Sections.size();
  size_t nGuess = nHeaderEnd + 64;
  if (m_bHeadsOnly)
    nGuess = m_nText + 64 * (nCount + 1);
  for (const Section &s : m_Sections) {
    nGuess += 64;
    if (ChangedOf(s) < 0) {
      nGuess += s.end - s.head;
    } else {
      for (const Line &line : m_Changed[(size_t)ChangedOf(s)].lines)
        nGuess += line.raw.size() + 16;
    }
  }
  out.reserve(nGuess);
  if (nHeaderEnd == 0 && nCount)
    out = kDefaultHeader;
  else
    out.assign(m_pText, nHeaderEnd);
  for (size_t i = 0; i < nCount; ++i) {
    // Wine puts an empty line before every section.
    if (!out.empty()) {
      if (out.back() != '\n')
        out += '\n';
      if (out.size() < 2 || out[out.size() - 2] != '\n')
        out += '\n';
    }
    if (m_bHeadsOnly) {
      out.append(m_pText + m_Heads[heads[i]], HeadEnd(heads[i]) - m_Heads[heads[i]]);
      continue;
    }
    const Section &s = m_Sections[i];
    const int nChanged = ChangedOf(s);
    if (nChanged >= 0 && m_Changed[(size_t)nChanged].dirty)
      WriteSection(m_Changed[(size_t)nChanged], nUnixSeconds, nFileTime, out);
    else
      out.append(m_pText + s.head, s.end - s.head);
  }
  return out;
}

std::string FormatRegValue(const RegValue &v) {
  std::string out;
  size_t nCount;
  if (!v.name.empty()) {
    out += '"';
    std::u16string u = windows1252::ToUtf16(v.name);
    nCount = 1 + winetext::AppendEscaped(u.data(), u.size(), "\"\"", out);
    out += "\"=";
    nCount += 2;
  } else {
    out += "@=";
    nCount = 2;
  }
  char buf[32];
  switch (v.type) {
  case PLATFORM_REG_SZ:
  case PLATFORM_REG_EXPAND_SZ:
  case PLATFORM_REG_MULTI_SZ: {
    // Only a properly terminated string is written as a string.
    if (v.data.size() < 2 || v.data.size() % 2 || v.data[v.data.size() - 1] ||
        v.data[v.data.size() - 2])
      break;
    std::u16string u = FromUtf16Bytes(v.data);
    u.pop_back();
    if (v.type != PLATFORM_REG_SZ) {
      snprintf(buf, sizeof buf, "str(%x):", (unsigned)v.type);
      out += buf;
    }
    out += '"';
    winetext::AppendEscaped(u.data(), u.size(), "\"\"", out);
    out += "\"\n";
    return out;
  }
  case PLATFORM_REG_DWORD:
    if (v.data.size() != 4)
      break;
    {
      uint32_t dw = 0;
      for (int i = 3; i >= 0; --i)
        dw = (dw << 8) | (unsigned char)v.data[(size_t)i];
      snprintf(buf, sizeof buf, "dword:%08x\n", (unsigned)dw);
      out += buf;
    }
    return out;
  default:
    break;
  }
  if (v.type == PLATFORM_REG_BINARY)
    snprintf(buf, sizeof buf, "hex:");
  else
    snprintf(buf, sizeof buf, "hex(%x):", (unsigned)v.type);
  out += buf;
  nCount += strlen(buf);
  for (size_t i = 0; i < v.data.size(); ++i) {
    snprintf(buf, sizeof buf, "%02x", (unsigned char)v.data[i]);
    out += buf;
    nCount += 2;
    if (i + 1 < v.data.size()) {
      out += ',';
      if (++nCount > 76) {
        out += "\\\n  ";
        nCount = 2;
      }
    }
  }
  out += '\n';
  return out;
}
