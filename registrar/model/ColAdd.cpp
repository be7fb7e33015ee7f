// ColAdd.cpp - adding folders and title entries to a .col folder tree.
//
// After the search, AddColEntry creates what the contents path lacks below
// the element where the search stopped (the missing folders, then the title
// entry), or refreshes the title entry the search found. TidyFolderChain
// then gives the older folders on the way up their TitleString and
// FolderOrder as first and second children. Nothing here saves the file.
#include "registrar/model/CollectionFile.h"
#include "registrar/model/ValueLeaves.h"

#include <cstring>

namespace {

// "=" and the key, held whole: a key of any length is written as given.
CQuickString TitleText(const char *pszKey) {
  CQuickString text("=");
  text += pszKey;
  return text;
}

// Inserts a child named pszName holding an integer value at nIndex.
bool InsertIntChild(CParserElement *pElement, int nIndex, const char *pszName,
                    int nValue) {
  CParserElement *pChild = pElement->InsertElement(nIndex, pszName);
  return pChild && pChild->AddAttribute("value", nValue);
}

// The order number a folder gets among the Folder children of pParent.
int NextOrder(CColFile &file, CParserElement *pParent) {
  return pParent ? file.GetMaxFolderOrder(pParent) + 1 : 0;
}

// The nesting depth at which the reader meets pElement: 0 for a top-level
// element of the document.
int NestingDepth(const CParserElement *pElement) {
  int nDepth = -1;
  for (const CParserElement *p = pElement->ParentElement(); p; p = p->ParentElement())
    ++nDepth;
  return nDepth;
}

// True when creating the folders of the path from nLevel on, and the title
// entry under them, below an element at nStartDepth keeps the document
// within the nesting the reader accepts.
bool FitsTheReader(int nStartDepth, const CContentsPath &contents, int nLevel) {
  return nStartDepth + 1 + contents.TitledRunFrom(nLevel) < PARSER_MAX_DEPTH;
}

// Where the folders of a collection file start: XML, HTMLHelpCollection,
// Folders.
const int kFoldersDepth = 2;

} // namespace

int CColFile::ContentsFitAColFile(const CContentsPath &contents) {
  if (!contents.Text() || FitsTheReader(kFoldersDepth, contents, 0))
    return 1;
  m_Sink.ReportMessage("Contents path too deep for a COL file (%d levels)",
                       contents.LevelCount());
  return 0;
}

int CColFile::GetMaxFolderOrder(CParserElement *pParent) {
  if (!pParent)
    return 0;
  int nBest = 0;
  for (int i = 0, n = pParent->ObjectCount(); i < n; ++i) {
    CParserObject *pChild = pParent->Object(i);
    if (pChild->Type() != PARSER_ELEMENT || !pChild->IsText("Folder", 0))
      continue;
    CParserElement *pOrder =
        static_cast<CParserElement *>(pChild)->FindElement("FolderOrder", 0);
    CParserAttribute *pValue = pOrder ? pOrder->FindAttribute("value", 0) : nullptr;
    if (pValue && pValue->IntValue() > nBest)
      nBest = pValue->IntValue();
  }
  return nBest;
}

int CColFile::AddColEntry(const CColFind &found, const CContentsPath &contents,
                          const CColEntry &request) {
  Changing();
  CParserElement *pStart = found.Start();
  if (!pStart)
    return 0;
  if (!request.pszUniqueKey) {
    m_Sink.ReportMessage("No GUID specified for Folder entry");
    return 0;
  }
  CQuickString titleText = TitleText(request.pszUniqueKey);

  if (found.bEntryFound) {
    // The search found the title entry itself: refresh it in place.
    m_Sink.ReportMessage("Adding the help contents entry to \"%s\"",
                         Shown(request.pszContents));
    if (!SetTextLeaf(pStart, "TitleString", titleText.GetText()))
      return 0;
    int nOrder = NextOrder(*this, pStart->ParentElement());
    if (CParserElement *pOrder = pStart->FindElement("FolderOrder", 0)) {
      pStart->MoveObject(1, pOrder);
      if (!pOrder->FindAttribute("value", 0) && !pOrder->AddAttribute("value", nOrder))
        return 0;
    } else if (!InsertIntChild(pStart, 1, "FolderOrder", nOrder)) {
      return 0;
    }
    return SetIntLeaf(pStart, "LangId", request.nLanguageId) ? 1 : 0;
  }

  // A file nested deeper than the reader accepts could never be read
  // again: such a path is refused before anything is created.
  // (Install refuses such a path before it changes anything; this holds
  // for a file whose folders stand deeper than usual.)
  int nLevel = found.nFolders;
  if (!FitsTheReader(NestingDepth(pStart), contents, nLevel)) {
    m_Sink.ReportMessage("Contents path too deep for a COL file (%d levels)",
                         request.nLevels);
    return 0;
  }
  for (const char *pszTitle = contents.Level(nLevel); *pszTitle;
       pszTitle = contents.Level(++nLevel)) {
    m_Sink.ReportMessage("Adding Folder \"%s\"", pszTitle);
    CParserElement *pFolder = pStart->AddElement("Folder");
    if (!pFolder || !AddTextLeaf(pFolder, "TitleString", pszTitle))
      return 0;
    // The new folder has no FolderOrder yet, so it does not count itself.
    if (!AddIntLeaf(pFolder, "FolderOrder", GetMaxFolderOrder(pStart) + 1))
      return 0;
    pStart = pFolder;
  }

  m_Sink.ReportMessage("Adding the help contents entry to \"%s\"",
                       Shown(request.pszContents));
  CParserElement *pEntry = pStart->AddElement("Folder");
  if (!pEntry || !AddTextLeaf(pEntry, "TitleString", titleText.GetText()))
    return 0;
  if (!AddIntLeaf(pEntry, "FolderOrder", GetMaxFolderOrder(pStart) + 1))
    return 0;
  return AddIntLeaf(pEntry, "LangId", request.nLanguageId) ? 1 : 0;
}

int CColFile::TidyFolderChain(CParserElement *pStart) {
  Changing();
  for (CParserElement *pFolder = pStart; pFolder && pFolder->IsText("Folder", 0);
       pFolder = pFolder->ParentElement()) {
    if (CParserElement *pTitle = pFolder->FindElement("TitleString", 0)) {
      pFolder->MoveObject(0, pTitle);
    } else if (CParserElement *pNew = pFolder->InsertElement(0, "TitleString")) {
      pNew->AddAttribute("value", "Folder");
    }
    if (CParserElement *pOrder = pFolder->FindElement("FolderOrder", 0))
      pFolder->MoveObject(1, pOrder);
    else
      InsertIntChild(pFolder, 1, "FolderOrder",
                     NextOrder(*this, pFolder->ParentElement()));
  }
  return 1;
}

int CColFile::UpdateColEntry(CParserElement *pElement, CColEntry *pRequest, int nLevels) {
  Changing();
  if (!pElement)
    return 0;
  // Without a request there is nothing to write; it cannot be the right use.
  if (!pRequest || nLevels < pRequest->nLevels) {
    m_Sink.ReportMessage("Inappropriate use of UpdateColEntry");
    return 0;
  }
  CParserElement *pEntry = pElement;
  if (nLevels == pRequest->nLevels) {
    pEntry = pElement->FindElement("Folder", 0);
    if (!pEntry) {
      m_Sink.ReportMessage("Unable to find \"Folder\" entry in node");
      return 0;
    }
  }
  if (!pRequest->pszUniqueKey) {
    m_Sink.ReportMessage("No GUID specified for Folder entry");
    return 0;
  }
  m_Sink.ReportMessage("Adding the help contents entry to \"%s\"",
                       Shown(pRequest->pszContents));
  if (!SetTextLeaf(pEntry, "TitleString", TitleText(pRequest->pszUniqueKey).GetText()))
    return 0;
  return SetIntLeaf(pEntry, "LangId", pRequest->nLanguageId) ? 1 : 0;
}
