// RegText.cpp - small scans of a Wine registry file's text.
#include "platform/posix/RegText.h"

#include "platform/posix/WineText.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

#if defined(__SSE2__)
// Sixteen bytes of a path at r, where the processor has the instructions.
inline int PlainBlock16(const char *r, bool &bOdd, const char *&pFound) {
  const __m128i kClose = _mm_set1_epi8(']'), kFeed = _mm_set1_epi8('\n'),
                kBack = _mm_set1_epi8('\\');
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
    return -1;
  int nState = PairedBackslashes(nBack & 0xFF, bOdd);
  if (nState >= 0)
    nState = PairedBackslashes(nBack >> 8, nState != 0);
  if (nState < 0)
    return -1;
  bOdd = nState != 0;
  if (j == 16)
    return 0;
  pFound = r + j;
  return r[j] == ']' && !bOdd ? 1 : -1;
}
#endif

// Eight bytes of a path at r (little-endian words); bytes past the end read
// as 0, which stops nothing.
inline int PlainBlock8(const char *r, const char *pEnd, bool &bOdd, const char *&pFound) {
  uint64_t w = 0;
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
    return -1;
  int nState =
      PairedBackslashes((unsigned)(((nBack >> 7) * 0x0102040810204080ull) >> 56), bOdd);
  if (nState < 0)
    return -1;
  bOdd = nState != 0;
  if (j == 8)
    return 0;
  pFound = r + j;
  return r[j] == ']' && !bOdd ? 1 : -1;
}

} // namespace

namespace regtext {

// Eight bytes at a time (sixteen with SSE2), so that the path's length costs
// no branch a byte. Each block answers 1 with the bracket in pFound where
// the path ends, -1 where no plain path does, 0 when it goes on past it.
const char *PlainPathEnd(const char *r, const char *pEnd) {
  const uint16_t nOne = 1;
  unsigned char cLow;
  memcpy(&cLow, &nOne, 1);
  const bool bLittleEndian = cLow != 0;
  bool bOdd = false;
  const char *pFound = nullptr;
#if defined(__SSE2__)
  for (; pEnd - r >= 16; r += 16)
    if (int nVerdict = PlainBlock16(r, bOdd, pFound))
      return nVerdict > 0 ? pFound : nullptr;
#endif
  for (; bLittleEndian && r < pEnd; r += 8)
    if (int nVerdict = PlainBlock8(r, pEnd, bOdd, pFound))
      return nVerdict > 0 ? pFound : nullptr;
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

// Walks path components in place, folds letter case through a table and steps over lines.
// NextComponent leaves i on the separator it found, and the next call skips it, so a run of
// backslashes never yields an empty component.
bool NextComponent(const char *p, size_t n, size_t &i, size_t &nStart, size_t &nLen) {
  while (i < n && p[i] == '\\')
    ++i;
  if (i >= n)
    return false;
  const void *pSep = memchr(p + i, '\\', n - i);
  size_t j = pSep ? (size_t)((const char *)pSep - p) : n;
  nStart = i;
  nLen = j - i;
  i = j;
  return true;
}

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

const char *FoldTable() {
  struct Table {
    char fold[256];
    Table() {
      for (int c = 0; c < 256; ++c)
        fold[c] = winetext::Fold1252(std::string(1, (char)c))[0];
    }
  };
  // Built on the first call only; later calls just read it, so Fold creates no string per byte.
  static const Table table;
  return table.fold;
}

void Fold(const char *p, size_t n, std::string &out) {
  const char *pFold = FoldTable();
  out.resize(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = pFold[(unsigned char)p[i]];
}

const char *NextLine(const char *p, const char *pEnd) {
  const char *pEol = (const char *)memchr(p, '\n', (size_t)(pEnd - p));
  return pEol ? pEol + 1 : pEnd;
}

} // namespace regtext
