// WordScan.h - the reader's hottest scans, eight bytes at a time.
//
// Indentation and quoted values are most of the bytes of a registry file.
// Where the end of the buffer is known, these scans look at a whole 64-bit
// word per step (little-endian targets; others take one byte a step) and
// never read past that end.
#pragma once

#include "markup/CharClass.h"

#include <cstdint>
#include <cstring>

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

// The first byte from p that is not a space; pEnd is the buffer's 0 byte.
inline const char *MarkupSkipSpaces(const char *p, const char *pEnd) {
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
