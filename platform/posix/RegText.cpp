// RegText.cpp - small scans of a Wine registry file's text.
#include "platform/posix/RegText.h"

#include "platform/posix/WineText.h"

#include <cstring>

namespace regtext {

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
