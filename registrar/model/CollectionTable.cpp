// CollectionTable.cpp - the collections table, read from the Collections
// section of hhcolreg.dat.
#include "foundation/Registry.h"
#include "registrar/model/RegistryFile.h"
#include "registrar/model/ValueLeaves.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

// Hosts read rows field by field: the layout is part of the interface.
static_assert(sizeof(CCollectionInfo) == 1312, "a collections row is 1312 bytes");
static_assert(offsetof(CCollectionInfo, szTitle) == 0, "row layout");
static_assert(offsetof(CCollectionInfo, szFileName) == 261, "row layout");
static_assert(offsetof(CCollectionInfo, szBaseName) == 522, "row layout");
static_assert(offsetof(CCollectionInfo, szFolder) == 783, "row layout");
static_assert(offsetof(CCollectionInfo, szColFilePath) == 1044, "row layout");
static_assert(offsetof(CCollectionInfo, nColNum) == 1308, "row layout");

enum { ROW_TEXT_SIZE = 261 };

static const char *const s_pszCollectionsKey =
    "Software\\Microsoft\\HTML Help Collections";

// Copies at most 260 bytes of pszText into a row field and terminates it.
static void CopyField(char (&szField)[ROW_TEXT_SIZE], const char *pszText,
                      size_t nLength) {
  if (nLength > ROW_TEXT_SIZE - 1)
    nLength = ROW_TEXT_SIZE - 1;
  std::memcpy(szField, pszText, nLength);
  szField[nLength] = '\0';
}

static void CopyField(char (&szField)[ROW_TEXT_SIZE], const char *pszText) {
  CopyField(szField, pszText, std::strlen(pszText));
}

// An entry is listed when its file name carries "MSDN" or "msdn" (exactly
// these two forms), or when the path has no folder part at all.
static bool IsMsdnCollectionPath(const char *pszPath) {
  const char *pszFile = std::strrchr(pszPath, '\\');
  if (!pszFile)
    return true;
  return std::strstr(pszFile, "MSDN") || std::strstr(pszFile, "msdn");
}

// Fills a new row from the ColName text; the number is set by the caller.
static void FillRow(CCollectionInfo &row, const char *pszColName) {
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

// Gives each row that asks for one its display title from the registry:
// the default value of the key that names the row's .col file, found by the
// collection registry walker, all rows in one walk.
static void FillTitles(CCollectionInfo *pRows, const std::vector<int> &titled) {
  if (titled.empty())
    return;
  CCollectionTitleFinder finder(PLATFORM_HKEY_LOCAL_MACHINE);
  for (int nRow : titled)
    finder.AddMatch(pRows[nRow].szColFilePath);
  finder.FindKeysByValues(s_pszCollectionsKey, REGWALK_VALUES | REGWALK_KEYS);
  for (size_t i = 0; i < titled.size(); ++i) {
    if (const char *pszTitle = finder.GetFound(i))
      CopyField(pRows[titled[i]].szTitle, pszTitle);
  }
}

int CColRegFile::ReadCollectionTable(CParserElement *pRoot, CCollectionInfo *&pTable,
                                     int32_t &nTableRows) {
  pTable = nullptr;
  nTableRows = 0;
  CParserElement *pSection =
      pRoot ? pRoot->FindElement("XML\\HTMLHelpDocInfo\\Collections", 0) : nullptr;
  if (!pSection) {
    m_Sink.ReportMessage("Unable to find MSDN Collections information");
    return 0;
  }

  // The array grows geometrically so that long lists cost linear time; the
  // rows are plain bytes, so realloc may move them.
  CCollectionInfo *pRows = nullptr;
  // The rows that have a ColNum, whose titles the registry gives once the
  // table stops moving.
  std::vector<int> titled;
  int nRows = 0;
  int nCapacity = 0;
  const int nChildren = pSection->ObjectCount();
  for (int i = 0; i < nChildren; ++i) {
    CParserObject *pObject = pSection->Object(i);
    if (pObject->Type() != PARSER_ELEMENT || !pObject->IsText("Collection", 0))
      continue;
    CParserElement *pCollection = static_cast<CParserElement *>(pObject);
    CParserElement *pColName = FirstChildElement(pCollection, "ColName");
    CParserAttribute *pName = pColName ? pColName->FindAttribute("value", 0) : nullptr;
    if (!pName || pName->ValueType() != PARSER_VALUE_TEXT)
      continue;
    const char *pszColName = pName->Value();
    if (!IsMsdnCollectionPath(pszColName))
      continue;

    if (nRows == nCapacity) {
      int nNewCapacity = nCapacity ? nCapacity * 2 : 4;
      void *pGrown = nullptr;
      if (nCapacity < (1 << 29))
        pGrown = std::realloc(pRows, (size_t)nNewCapacity * sizeof(CCollectionInfo));
      if (!pGrown) {
        // Out of memory: the table stays empty.
        std::free(pRows);
        return 0;
      }
      pRows = static_cast<CCollectionInfo *>(pGrown);
      nCapacity = nNewCapacity;
    }
    CCollectionInfo &row = pRows[nRows++];
    FillRow(row, pszColName);

    CParserElement *pColNum = FirstChildElement(pCollection, "ColNum");
    if (!pColNum)
      continue;
    CParserAttribute *pNumber = pColNum->FindAttribute("value", 0);
    if (pNumber && pNumber->ValueType() == PARSER_VALUE_INT)
      row.nColNum = pNumber->IntValue();
    titled.push_back(nRows - 1);
  }
  FillTitles(pRows, titled);
  pTable = pRows;
  nTableRows = nRows;
  return 1;
}
