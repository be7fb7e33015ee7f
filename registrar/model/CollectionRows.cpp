// CollectionRows.cpp - one row of the collections table, and the default
// collection among the rows.
#include "registrar/model/CollectionRows.h"

#include "registrar/model/ValueLeaves.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

enum { ROW_TEXT_SIZE = 261 };

// Copies at most 260 bytes of pszText into a row field and terminates it.
void CopyField(char (&szField)[ROW_TEXT_SIZE], const char *pszText, size_t nLength) {
  if (nLength > ROW_TEXT_SIZE - 1)
    nLength = ROW_TEXT_SIZE - 1;
  std::memcpy(szField, pszText, nLength);
  szField[nLength] = '\0';
}

void CopyField(char (&szField)[ROW_TEXT_SIZE], const char *pszText) {
  CopyField(szField, pszText, std::strlen(pszText));
}

// An entry is listed when its file name carries "MSDN" or "msdn" (exactly
// these two forms), or when the path has no folder part at all.
bool IsMsdnCollectionPath(const char *pszPath) {
  const char *pszFile = std::strrchr(pszPath, '\\');
  if (!pszFile)
    return true;
  return std::strstr(pszFile, "MSDN") || std::strstr(pszFile, "msdn");
}

// Fills a new row from the ColName text; the number is set by the caller.
void FillRow(CCollectionInfo &row, const char *pszColName) {
  CopyField(row.szColFilePath, pszColName);
  CopyField(row.szTitle, row.szColFilePath);
  const char *pszSlash = std::strrchr(row.szColFilePath, '\\');
  if (pszSlash) {
    CopyField(row.szFolder, row.szColFilePath,
              (size_t)(pszSlash + 1 - row.szColFilePath));
    CopyField(row.szFileName, pszSlash + 1);
  } else {
    CopyField(row.szFolder, row.szColFilePath);
    row.szFileName[0] = '\0';
  }
  const char *pszDot = std::strrchr(row.szFileName, '.');
  if (pszDot)
    CopyField(row.szBaseName, row.szFileName, (size_t)(pszDot - row.szFileName));
  else
    CopyField(row.szBaseName, row.szFileName);
  row.nColNum = -1;
}

// True when the text holds the four letters MSDN in a row, in any case.
bool HasMsdn(const char *pszText) {
  static const char szMsdn[] = "MSDN";
  for (const char *p = pszText; *p; ++p) {
    int i = 0;
    while (i < 4 && p[i] && (p[i] & ~0x20) == szMsdn[i] &&
           ((p[i] >= 'a' && p[i] <= 'z') || (p[i] >= 'A' && p[i] <= 'Z')))
      ++i;
    if (i == 4)
      return true;
  }
  return false;
}

// Checks the .col path and the paths the registrar forms from it (as
// FilePreparation.cpp forms them) before the row is filled: false, with
// refusal filled, when one may not be opened; row is filled on the way.
bool CheckRowPaths(const char *pszColName, CCollectionInfo &row,
                   CCollectionRowRefusal &refusal) {
  refusal.verdict = CheckCollectionPath(pszColName);
  if (!refusal.verdict.Allowed()) {
    refusal.pszWhich = "path";
    refusal.path = pszColName;
    return false;
  }
  // Within the limit, the row's fields hold the path whole.
  FillRow(row, pszColName);
  const struct {
    const char *pszWhich;
    std::string path;
  } formed[] = {
      {"index file path", std::string(row.szFolder) + row.szBaseName + ".chw"},
      {"backup path", std::string(row.szFolder) + "\\Copy of " + row.szFileName},
  };
  for (const auto &candidate : formed) {
    refusal.verdict = CheckCollectionPath(candidate.path.c_str());
    if (!refusal.verdict.Allowed()) {
      refusal.pszWhich = candidate.pszWhich;
      refusal.path = candidate.path;
      return false;
    }
  }
  return true;
}

} // namespace

std::string CCollectionRowRefusal::Message() const {
  std::string line = "Collection ";
  line += bHasNumber ? std::to_string(nNumber) : std::string("without a number");
  line += " refused: its ";
  line += pszWhich;
  line += " \"" + ShownCollectionPath(path) + "\" " + verdict.szReason;
  return line;
}

int ReadCollectionRow(const CParserElement *pCollection, CCollectionInfo &row,
                      bool *pbHasColNum, CCollectionRowRefusal *pRefusal) {
  if (pbHasColNum)
    *pbHasColNum = false;
  if (pRefusal)
    *pRefusal = CCollectionRowRefusal();
  CParserElement *pColName = FirstChildElement(pCollection, "ColName");
  CParserAttribute *pName = pColName ? pColName->FindAttribute("value", 0) : nullptr;
  if (!pName || pName->ValueType() != PARSER_VALUE_TEXT)
    return 0;
  const char *pszColName = pName->Value();
  if (!IsMsdnCollectionPath(pszColName))
    return 0;
  CParserElement *pColNum = FirstChildElement(pCollection, "ColNum");
  CParserAttribute *pNumber = pColNum ? pColNum->FindAttribute("value", 0) : nullptr;
  const bool bHasNumber = pNumber && pNumber->ValueType() == PARSER_VALUE_INT;

  CCollectionRowRefusal refusal;
  if (!CheckRowPaths(pszColName, row, refusal)) {
    if (pRefusal) {
      *pRefusal = std::move(refusal);
      pRefusal->bRefused = true;
      pRefusal->bHasNumber = bHasNumber;
      pRefusal->nNumber = bHasNumber ? pNumber->IntValue() : -1;
    }
    return 0;
  }
  if (!pColNum)
    return 1;
  if (pbHasColNum)
    *pbHasColNum = true;
  if (bHasNumber)
    row.nColNum = pNumber->IntValue();
  return 1;
}

int DefaultCollectionOf(const CCollectionInfo *pRows, int nRows) {
  int nBest = -1;
  for (int i = 0; pRows && i < nRows; ++i) {
    const CCollectionInfo &row = pRows[i];
    if (HasMsdn(row.szBaseName) && row.nColNum > nBest)
      nBest = row.nColNum;
  }
  return nBest;
}
