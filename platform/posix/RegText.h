// RegText.h - small scans of a Wine registry file's text, shared by the
// reading of its headers and of its sections: lines, key paths and their
// order, letter case.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace regtext {

// The end of a header path read in place from r (the start of a run of
// backslashes or of anything else): the first "]" on the line, when no byte
// before it decodes to something else (128 or more) and the backslashes
// before it come in pairs; null otherwise.
const char *PlainPathEnd(const char *r, const char *pEnd);

// The next component of a path from i on: its start and length; false at
// the end. i moves past it.
bool NextComponent(const char *p, size_t n, size_t &i, size_t &nStart, size_t &nLen);

// A key path's components (empty components are skipped, so repeated or
// outer backslashes do not count).
std::vector<std::string> Components(const std::string &path);

// Wine's order of sections: depth first, siblings sorted without regard to
// letter case, a key before its sub-keys.
int ComparePaths(const std::string &a, const std::string &b);

// The 256 bytes that letter case folds each Windows-1252 byte to.
const char *FoldTable();

// Letter case folded byte by byte, from that table.
void Fold(const char *p, size_t n, std::string &out);

inline bool IsTrailingSpace(char c) {
  return c == '\n' || c == '\r' || c == ' ' || c == '\t';
}

// Whether the text from pFloor up to the line start p ends with a backslash
// (trailing spaces aside) after pFloor.
inline bool EndsContinuedAt(const char *pFloor, const char *p) {
  const char *t = p;
  while (t > pFloor && IsTrailingSpace(t[-1]))
    --t;
  return t > pFloor && t[-1] == '\\';
}

// The start of the line after the one at p.
const char *NextLine(const char *p, const char *pEnd);

} // namespace regtext
