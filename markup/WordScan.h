// WordScan.h - the reader's hottest scans, a word or a vector at a time.
//
// Indentation, names and quoted values are most of the bytes of a registry
// file. Where the end of the buffer is known, these scans look at 16 bytes
// per step with SSE2, else at a whole 64-bit word (little-endian targets;
// others take one byte a step), and never read past that end nor behind
// where they start.
#pragma once

#include "markup/CharClass.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#define MARKUP_VECTOR_SCAN 1
#endif

#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) &&                       \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__GNUC__)
#define MARKUP_WORD_SCAN 1
#endif

#ifdef MARKUP_WORD_SCAN
inline uint64_t MarkupLoadWord(const char *p) {
  uint64_t w;
  memcpy(&w, p, sizeof w);
  return w;
}

inline uint64_t MarkupRepeatByte(char c) {
  return 0x0101010101010101ull * (unsigned char)c;
}

// The high bit of each zero byte of w; the lowest one set marks the first
// zero byte exactly (bits above it may be set by the borrow).
inline uint64_t MarkupZeroBytes(uint64_t w) {
  return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
}

inline const char *MarkupFirstMarked(const char *p, uint64_t nMarks) {
  return p + (__builtin_ctzll(nMarks) >> 3);
}
#endif

#ifdef MARKUP_VECTOR_SCAN
inline __m128i MarkupLoadVector(const char *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// One bit for each of the 16 bytes at p that equals c.
inline unsigned MarkupVectorEquals(__m128i v, char c) {
  return (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
}

// One bit for each of the 16 bytes of v that is a name byte: a letter (with
// 0x20 set, 'a' to 'z'), '0' to ':', '-' or '_'. The compares are signed,
// so bytes from 128 up are none of these, as in the class table.
inline unsigned MarkupVectorNameBytes(__m128i v) {
  const __m128i vLower = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i vLetter = _mm_and_si128(_mm_cmpgt_epi8(vLower, _mm_set1_epi8('a' - 1)),
                                        _mm_cmplt_epi8(vLower, _mm_set1_epi8('z' + 1)));
  const __m128i vDigit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                       _mm_cmplt_epi8(v, _mm_set1_epi8(':' + 1)));
  const __m128i vMarks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
  return (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(vLetter, vDigit), vMarks));
}
#endif

// The first byte from p that is not a space; pEnd is the buffer's 0 byte.
inline const char *MarkupSkipSpaces(const char *p, const char *pEnd) {
#ifdef MARKUP_VECTOR_SCAN
  while (pEnd - p >= 16) {
    const unsigned nOther = MarkupVectorEquals(MarkupLoadVector(p), ' ') ^ 0xFFFFu;
    if (nOther)
      return p + __builtin_ctz(nOther);
    p += 16;
  }
#endif
#ifdef MARKUP_WORD_SCAN
  const uint64_t nSpaces = MarkupRepeatByte(' ');
  while (pEnd - p >= 8) {
    const uint64_t nOther = MarkupLoadWord(p) ^ nSpaces;
    // The lowest set bit lies in the first byte that is not a space.
    if (nOther)
      return MarkupFirstMarked(p, nOther);
    p += 8;
  }
#else
  (void)pEnd;
#endif
  while (*p == ' ')
    ++p;
  return p;
}

// The first byte from p that is cQuote, a line end or the end (0); pEnd is
// the buffer's 0 byte.
inline const char *MarkupFindValueEnd(const char *p, const char *pEnd, char cQuote) {
#ifdef MARKUP_VECTOR_SCAN
  while (pEnd - p >= 16) {
    const __m128i v = MarkupLoadVector(p);
    const unsigned nMarks = MarkupVectorEquals(v, cQuote) | MarkupVectorEquals(v, '\r') |
                            MarkupVectorEquals(v, '\n') | MarkupVectorEquals(v, '\0');
    if (nMarks)
      return p + __builtin_ctz(nMarks);
    p += 16;
  }
#endif
#ifdef MARKUP_WORD_SCAN
  const uint64_t nQuote = MarkupRepeatByte(cQuote), nCR = MarkupRepeatByte('\r'),
                 nLF = MarkupRepeatByte('\n');
  while (pEnd - p >= 8) {
    const uint64_t w = MarkupLoadWord(p);
    const uint64_t nMarks = MarkupZeroBytes(w ^ nQuote) | MarkupZeroBytes(w ^ nCR) |
                            MarkupZeroBytes(w ^ nLF) | MarkupZeroBytes(w);
    if (nMarks)
      return MarkupFirstMarked(p, nMarks);
    p += 8;
  }
#else
  (void)pEnd;
#endif
  while (*p != cQuote && !MarkupCharIs(*p, MARKUP_CC_LINE_STOP))
    ++p;
  return p;
}

// The first byte from p that is not a name byte (four a step: names are
// short, and the 0 at the end stops the scan).
inline const char *MarkupSkipName(const char *p) {
  for (;; p += 4) {
    if (!MarkupCharIs(p[0], MARKUP_CC_NAME))
      return p;
    if (!MarkupCharIs(p[1], MARKUP_CC_NAME))
      return p + 1;
    if (!MarkupCharIs(p[2], MARKUP_CC_NAME))
      return p + 2;
    if (!MarkupCharIs(p[3], MARKUP_CC_NAME))
      return p + 3;
  }
}

// MarkupSkipName where the buffer's 0 byte is known to be at or after pEnd:
// 16 bytes a step while they lie before pEnd, then one at a time.
inline const char *MarkupSkipNameBefore(const char *p, const char *pEnd) {
#ifdef MARKUP_VECTOR_SCAN
  while (pEnd - p >= 16) {
    const unsigned nOther = MarkupVectorNameBytes(MarkupLoadVector(p)) ^ 0xFFFFu;
    if (nOther)
      return p + __builtin_ctz(nOther);
    p += 16;
  }
#else
  (void)pEnd;
#endif
  return MarkupSkipName(p);
}
