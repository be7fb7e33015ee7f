// TextRun.h - appending scanned runs of input to a string.
//
// The reader scans a run of bytes with the class table and appends it at
// once; the string grows geometrically, so a text of many runs costs linear
// time. Runs longer than a 32-bit count go in pieces.
#pragma once

#include "foundation/QuickString.h"

#include <cstddef>

inline int MarkupAppendRun(CQuickString &text, const char *pRun, size_t nCount) {
  while (nCount > 0) {
    const size_t nPiece = nCount > 0x3FFFFFFFu ? 0x3FFFFFFFu : nCount;
    if (!text.Append(pRun, (int)nPiece))
      return 0;
    pRun += nPiece;
    nCount -= nPiece;
  }
  return 1;
}

inline int MarkupAppendChar(CQuickString &text, char c) { return text.AppendChar(c); }
