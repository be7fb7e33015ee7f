// ColClean.cpp - taking a title out of a collection's .col folder tree.
//
// CleanCOLfile deletes only an exact match, the whole contents path with
// the title entry of the key under it, together with the folders that the
// deletion leaves without sub-folders, and writes the file back.
#include "registrar/model/CollectionFile.h"

int CColFile::DeleteColEntry(CParserElement *pEntry) {
  Changing();
  CParserElement *pNode = pEntry;
  while (pNode) {
    CParserElement *pParent = pNode->ParentElement();
    if (!pParent)
      break;
    if (CParserElement *pTitle = pNode->FindElement("TitleString", 0)) {
      if (CParserAttribute *pValue = pTitle->FindAttribute("value", 0))
        m_Sink.ReportMessage("Deleting Folder \"%s\"", pValue->Value());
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

int CColFile::CleanCOLfile(int nColNum, const CContentsPath &contents,
                           const char *pszUniqueKey, int *pbWriteFailed) {
  if (pbWriteFailed)
    *pbWriteFailed = 0;
  if (!AbsentIfEmpty(pszUniqueKey) || !contents.Text())
    return 0;
  if (nColNum < 0) {
    nColNum = m_Environment.DefaultCollection();
    m_Sink.ReportMessage("Using default collection number (%d)", nColNum);
  }
  const char *pszPath = m_Environment.CollectionFilePath(nColNum);
  CParserElement *pRoot = pszPath ? Load(pszPath) : nullptr;
  if (!pRoot) {
    m_Sink.ReportMessage("Unable to parse COL file :CleanCOLfile");
    return 0;
  }
  m_Sink.ReportMessage("Searching COL file for \"%s\"", contents.Text());
  const CColFind found = Search(pRoot, contents, AbsentIfEmpty(pszUniqueKey), nullptr);
  if (!found.Element()) {
    m_Sink.ReportMessage("Entry not found");
    return 0;
  }
  if (!found.bEntryFound) {
    m_Sink.ReportMessage("Only Found entry up to level %d - cannot delete",
                         found.Levels());
    return 0;
  }
  DeleteColEntry(found.pEntry);
  if (!pszPath || !Save(pszPath)) {
    m_Sink.ReportMessage("Unable to write %s",
                         Shown(m_Environment.CollectionFileName(nColNum)));
    if (pbWriteFailed)
      *pbWriteFailed = 1;
    return 0;
  }
  m_Sink.ReportMessage("COL file update complete.");
  return 1;
}
