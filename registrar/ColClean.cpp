// ColClean.cpp - taking a title out of a collection's .col folder tree.
//
// CleanCOLfile deletes only an exact match, the whole contents path with
// the title entry of the key under it, together with the folders that the
// deletion leaves without sub-folders, and writes the file back.
#include "registrar/RUVURari.h"

int CHelpRegistrar::DeleteColEntry(CParserElement *pEntry) {
  CParserElement *pNode = pEntry;
  while (pNode) {
    CParserElement *pParent = pNode->ParentElement();
    if (!pParent)
      break;
    if (CParserElement *pTitle = pNode->FindElement("TitleString", 0)) {
      if (CParserAttribute *pValue = pTitle->FindAttribute("value", 0))
        ReportMessage("Deleting Folder \"%s\"", pValue->Value());
    }
    pParent->DeleteObject(pNode);
    // A folder counts as emptied by its Folder children alone; the climb
    // never goes above the Folder elements, so Folders itself stays.
    if (!pParent->IsText("Folder", 0) || pParent->FindElement("Folder", 0))
      break;
    pNode = pParent;
  }
  return 1;
}

int CHelpRegistrar::CleanCOLfile(int nColNum, const char *pszContents,
                                 const char *pszUniqueKey, int *pbWriteFailed) {
  if (pbWriteFailed)
    *pbWriteFailed = 0;
  if (!AbsentIfEmpty(pszUniqueKey) || !AbsentIfEmpty(pszContents))
    return 0;
  if (nColNum < 0) {
    nColNum = GetDefaultCollection();
    ReportMessage("Using default collection number (%d)", nColNum);
  }
  CParserElement *pRoot = LoadColFile(nColNum);
  if (!pRoot) {
    ReportMessage("Unable to parse COL file :CleanCOLfile");
    return 0;
  }
  ReportMessage("Searching COL file for \"%s\"", pszContents);
  CColEntry request(pszContents, pszUniqueKey, m_nLanguageId);
  int nLevels = 0;
  CParserElement *pFound = FindColEntry(pRoot, &request, nullptr, &nLevels);
  if (!pFound) {
    ReportMessage("Entry not found");
    return 0;
  }
  if (nLevels != request.nLevels + 1) {
    ReportMessage("Only Found entry up to level %d - cannot delete", nLevels);
    return 0;
  }
  DeleteColEntry(pFound);
  const char *pszPath = GetCollectionFilePath(nColNum);
  if (!pszPath || !m_ColParser.Save(pszPath)) {
    ReportMessage("Unable to write %s", Shown(GetCollectionFileName(nColNum)));
    if (pbWriteFailed)
      *pbWriteFailed = 1;
    return 0;
  }
  ReportMessage("COL file update complete.");
  return 1;
}
