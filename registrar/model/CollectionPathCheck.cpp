// CollectionPathCheck.cpp - the collection paths the registrar refuses.
#include "registrar/model/CollectionPathCheck.h"

#include <cstring>

namespace {

// The longest path a row or a formed path may hold, without its 0 byte.
const size_t kMaxPath = 260;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameFold(const char *p, size_t n, const char *pszWord) {
  if (std::strlen(pszWord) != n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(p[i]) != pszWord[i])
      return false;
  return true;
}

// A name Windows takes for a device in any folder and with any extension:
// CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$ (trailing spaces and
// dots are dropped before the comparison, as Windows drops them).
bool IsDeviceName(const char *p, size_t n) {
  size_t nStem = 0;
  while (nStem < n && p[nStem] != '.')
    ++nStem;
  while (nStem > 0 && (p[nStem - 1] == ' ' || p[nStem - 1] == '.'))
    --nStem;
  static const char *const kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char *pszName : kNames)
    if (SameFold(p, nStem, pszName))
      return true;
  if (nStem == 4 && (SameFold(p, 3, "com") || SameFold(p, 3, "lpt")))
    return (p[3] >= '0' && p[3] <= '9') || p[3] == '\xB9' || p[3] == '\xB2' ||
           p[3] == '\xB3';
  return false;
}

} // namespace

const char *CollectionPathRefusal(const char *pszPath) {
  return CollectionPathRefusal(pszPath, pszPath ? std::strlen(pszPath) : 0);
}

const char *CollectionPathRefusal(const char *pszPath, size_t nLength) {
  if (!pszPath || nLength == 0)
    return "is empty";
  if (nLength > kMaxPath)
    return "is longer than 260 bytes";
  if (nLength >= 2 && pszPath[0] == '\\' && pszPath[1] == '\\') {
    if (nLength >= 4 && (pszPath[2] == '.' || pszPath[2] == '?') && pszPath[3] == '\\')
      return "names a device or pipe";
    return "names a network share";
  }
  for (size_t i = 0; i < nLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(pszPath[i]);
    if (c < 0x20)
      return "holds a control character";
    if (c == '/')
      return "holds a forward slash";
    if (c == ':' && i != 1)
      return "names an alternate data stream";
  }
  // Segment by segment, between backslashes (after the drive).
  size_t nStart = nLength >= 2 && pszPath[1] == ':' ? 2 : 0;
  while (nStart <= nLength) {
    size_t nEnd = nStart;
    while (nEnd < nLength && pszPath[nEnd] != '\\')
      ++nEnd;
    const char *pSegment = pszPath + nStart;
    const size_t nSegment = nEnd - nStart;
    if ((nSegment == 1 && pSegment[0] == '.') ||
        (nSegment == 2 && pSegment[0] == '.' && pSegment[1] == '.'))
      return "holds a \".\" or \"..\" segment";
    if (nSegment > 0 && IsDeviceName(pSegment, nSegment))
      return "names a device";
    nStart = nEnd + 1;
  }
  return nullptr;
}

bool RefuseCollectionRow(const CParserElement *pCollection, int nColNum,
                         CReportSink &sink) {
  CParserElement *pColName = pCollection->FindElement("ColName", 0);
  CParserAttribute *pName = pColName ? pColName->FindAttribute("value", 0) : nullptr;
  if (!pName || pName->ValueType() != PARSER_VALUE_TEXT)
    return false;
  const char *pszPath = pName->Value();
  const char *pszWhy = CollectionPathRefusal(pszPath);
  if (!pszWhy)
    return false;
  // The path is shown, never used; a long one only in part.
  const int nShown = std::strlen(pszPath) > 200 ? 200 : (int)std::strlen(pszPath);
  const char *pszMore = std::strlen(pszPath) > 200 ? "..." : "";
  if (nColNum >= 0)
    sink.ReportMessage("Collection %d refused: its path %s - \"%.*s%s\"", nColNum, pszWhy,
                       nShown, pszPath, pszMore);
  else
    sink.ReportMessage("Collection without a number refused: its path %s - \"%.*s%s\"",
                       pszWhy, nShown, pszPath, pszMore);
  return true;
}
