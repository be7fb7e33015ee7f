// CollectionTable.cpp - the collections table, read from the Collections
// section of hhcolreg.dat.
#include "foundation/Registry.h"
#include "registrar/model/CollectionRows.h"
#include "registrar/model/RegistryFile.h"
#include "registrar/model/ValueLeaves.h"

#include <algorithm>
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
    const char *pszTitle = finder.GetFound(i);
    if (!pszTitle)
      continue;
    // At most 260 bytes and the terminator, as every row field.
    char *pszField = pRows[titled[i]].szTitle;
    const size_t nLength = std::min(std::strlen(pszTitle), (size_t)ROW_TEXT_SIZE - 1);
    std::memcpy(pszField, pszTitle, nLength);
    pszField[nLength] = '\0';
  }
}

int CColRegFile::ReadCollectionTable(CParserElement *pRoot, CCollectionInfo *&pTable,
                                     int32_t &nTableRows) {
  return ::ReadCollectionTable(pRoot, m_Sink, pTable, nTableRows);
}

int ReadCollectionTable(const CParserElement *pRoot, CReportSink &sink,
                        CCollectionInfo *&pTable, int32_t &nTableRows) {
  pTable = nullptr;
  nTableRows = 0;
  const CParserElement *pSection =
      pRoot ? pRoot->FindElement("XML\\HTMLHelpDocInfo\\Collections", 0) : nullptr;
  if (!pSection) {
    sink.ReportMessage("Unable to find MSDN Collections information");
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
    const CParserObject *pObject = pSection->Object(i);
    if (pObject->Type() != PARSER_ELEMENT || !pObject->IsText("Collection", 0))
      continue;
    CCollectionInfo row;
    bool bHasColNum = false;
    CCollectionRowRefusal refusal;
    if (!ReadCollectionRow(static_cast<const CParserElement *>(pObject), row, &bHasColNum,
                           &refusal)) {
      // A path that may not be opened leaves the row out, saying so.
      if (refusal.bRefused)
        sink.ReportText(refusal.Message().c_str());
      continue;
    }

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
    pRows[nRows++] = row;
    if (bHasColNum)
      titled.push_back(nRows - 1);
  }
  FillTitles(pRows, titled);
  pTable = pRows;
  nTableRows = nRows;
  return 1;
}
