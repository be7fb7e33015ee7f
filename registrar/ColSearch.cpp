// ColSearch.cpp - the folder path search of a collection's .col file.
//
// A contents path names nested folders of the .col folder tree from the
// outermost down; under the innermost folder a title stands as a title
// entry, a Folder without sub-folders whose TitleString value is "=" and the
// title's unique key. FindColEntry walks the path level by level from the
// Folders element and reports how far it got.
#include "registrar/PathLevels.h"
#include "registrar/RUVURari.h"

#include <cstring>

char g_szFoundKey[261];

namespace {

// A folder of the given title: a Folder element whose TitleString holds that
// title as a text value.
bool IsFolderTitled(CParserObject *pNode, const char *pszTitle) {
  if (pNode->Type() != PARSER_ELEMENT || !pNode->IsText("Folder", 0))
    return false;
  CParserElement *pTitle =
      static_cast<CParserElement *>(pNode)->FindElement("TitleString", 0);
  return pTitle && pTitle->FindAttributeText("value", pszTitle, 0);
}

// The value attribute of a title entry's TitleString, or null when pNode is
// not a title entry (a Folder without Folder children whose TitleString has
// a value).
CParserAttribute *TitleEntryValue(CParserObject *pNode) {
  if (pNode->Type() != PARSER_ELEMENT || !pNode->IsText("Folder", 0))
    return nullptr;
  CParserElement *pFolder = static_cast<CParserElement *>(pNode);
  if (pFolder->FindElement("Folder", 0))
    return nullptr;
  CParserElement *pTitle = pFolder->FindElement("TitleString", 0);
  return pTitle ? pTitle->FindAttribute("value", 0) : nullptr;
}

} // namespace

CParserElement *CHelpRegistrar::GetColFolders(CParserElement *pRoot) {
  CParserElement *pFolders =
      pRoot ? pRoot->FindElement("XML\\HTMLHelpCollection\\Folders", 0) : nullptr;
  if (!pFolders)
    ReportMessage("Unable to find Help Folders");
  return pFolders;
}

CParserElement *CHelpRegistrar::FindColEntry(CParserElement *pRoot, CColEntry *pRequest,
                                             CColEntry *pResult, int *pnLevels) {
  if (!pRequest)
    return nullptr;
  if (!pRequest->pszContents) {
    ReportMessage("Must supply Folder name");
    return nullptr;
  }
  CParserElement *pFolders = GetColFolders(pRoot);
  if (!pFolders)
    return nullptr;

  // The count is required; a caller that passes none still gets a search.
  int nSpare = 0;
  int &nLevels = pnLevels ? *pnLevels : nSpare;
  nLevels = 0;
  if (pResult)
    pResult->SetUniqueKey(nullptr);

  CParserElement *pCurrent = pFolders;
  CParserElement *pFound = nullptr;
  CPathLevels level(pRequest->pszContents);
  while (!level.IsEmpty()) {
    CParserElement *pMatch = nullptr;
    for (int i = 0, n = pCurrent->ObjectCount(); i < n; ++i) {
      CParserObject *pChild = pCurrent->Object(i);
      if (IsFolderTitled(pChild, level.Title())) {
        pMatch = static_cast<CParserElement *>(pChild);
        break;
      }
    }
    if (!pMatch)
      break;
    ReportMessage("  COL file search: Found Folder \"%s\"", level.Title());
    ++nLevels;
    level.Next();
    pFound = pCurrent = pMatch;
  }

  if (!level.IsEmpty() || nLevels < pRequest->nLevels)
    return pFound;

  // "=" and the key, held whole so that a key of any length compares
  // exactly (a fixed buffer would have to cut it, and a cut key could match
  // another title's entry).
  CQuickString keyText;
  if (pRequest->pszUniqueKey) {
    keyText = "=";
    keyText += pRequest->pszUniqueKey;
  }
  for (int i = 0, n = pCurrent->ObjectCount(); i < n; ++i) {
    CParserObject *pChild = pCurrent->Object(i);
    CParserAttribute *pValue = TitleEntryValue(pChild);
    if (!pValue)
      continue;
    if (pResult) {
      const char *pszValue = pValue->Value();
      const char *pszKey = *pszValue ? pszValue + 1 : pszValue;
      size_t nCopy = std::strlen(pszKey);
      if (nCopy > sizeof(g_szFoundKey) - 1)
        nCopy = sizeof(g_szFoundKey) - 1;
      std::memcpy(g_szFoundKey, pszKey, nCopy);
      g_szFoundKey[nCopy] = 0;
      pResult->SetUniqueKey(g_szFoundKey);
    }
    if (!pRequest->pszUniqueKey) {
      pFound = static_cast<CParserElement *>(pChild);
      break;
    }
    if (pValue->IsValue(keyText.GetText(), 0)) {
      ReportMessage("  COL file search: Found Folder \"%s\"", pRequest->pszUniqueKey);
      ++nLevels;
      pFound = static_cast<CParserElement *>(pChild);
      break;
    }
  }
  return pFound;
}
