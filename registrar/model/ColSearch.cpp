// ColSearch.cpp - the folder path search of a collection's .col file.
//
// A contents path names nested folders of the .col folder tree from the
// outermost down; under the innermost folder a title stands as a title
// entry, a Folder without sub-folders whose TitleString value is "=" and the
// title's unique key. Search walks the path level by level from the
// Folders element and answers how far it got.
#include "registrar/model/CollectionFile.h"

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

CParserElement *CColFile::GetColFolders(CParserElement *pRoot) {
  CParserElement *pFolders =
      pRoot ? pRoot->FindElement("XML\\HTMLHelpCollection\\Folders", 0) : nullptr;
  if (!pFolders)
    m_Sink.ReportMessage("Unable to find Help Folders");
  return pFolders;
}

CColFind CColFile::Search(CParserElement *pRoot, const CContentsPath &contents,
                          const char *pszUniqueKey, CColEntry *pResult) {
  CColFind found;
  if (!contents.Text()) {
    m_Sink.ReportMessage("Must supply Folder name");
    return found;
  }
  CParserElement *pFolders = GetColFolders(pRoot);
  if (!pFolders)
    return found;
  found.pFolders = pFolders;
  if (pResult)
    pResult->SetUniqueKey(nullptr);

  CParserElement *pCurrent = pFolders;
  for (const char *pszTitle = contents.Level(0); *pszTitle;
       pszTitle = contents.Level(found.nFolders)) {
    CParserElement *pMatch = nullptr;
    for (int i = 0, n = pCurrent->ObjectCount(); i < n; ++i) {
      CParserObject *pChild = pCurrent->Object(i);
      if (IsFolderTitled(pChild, pszTitle)) {
        pMatch = static_cast<CParserElement *>(pChild);
        break;
      }
    }
    if (!pMatch)
      break;
    m_Sink.ReportMessage("  COL file search: Found Folder \"%s\"", pszTitle);
    ++found.nFolders;
    found.pFolder = pCurrent = pMatch;
  }

  // Title entries are looked for only under the innermost folder of the
  // whole path; an empty level stops the walk short of it.
  if (found.nFolders < contents.LevelCount())
    return found;

  // "=" and the key, held whole so that a key of any length compares
  // exactly (a fixed buffer would have to cut it, and a cut key could match
  // another title's entry).
  CQuickString keyText;
  if (pszUniqueKey) {
    keyText = "=";
    keyText += pszUniqueKey;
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
    if (!pszUniqueKey) {
      found.pEntry = static_cast<CParserElement *>(pChild);
      break;
    }
    if (pValue->IsValue(keyText.GetText(), 0)) {
      m_Sink.ReportMessage("  COL file search: Found Folder \"%s\"", pszUniqueKey);
      found.pEntry = static_cast<CParserElement *>(pChild);
      found.bEntryFound = true;
      break;
    }
  }
  return found;
}
