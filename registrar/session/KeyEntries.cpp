// KeyEntries.cpp - every title entry of a key in a .col folder tree.
#include "registrar/session/KeyEntries.h"

namespace {

bool IsFolder(CParserObject *pNode) {
  return pNode->Type() == PARSER_ELEMENT && pNode->IsText("Folder", 0);
}

// The folder's TitleString value, copied (Value() shares one buffer).
std::string FolderTitle(CParserElement *pFolder) {
  CParserElement *pTitle = pFolder->FindElement("TitleString", 0);
  CParserAttribute *pValue = pTitle ? pTitle->FindAttribute("value", 0) : nullptr;
  return pValue ? std::string(pValue->Value()) : std::string();
}

struct CLevel {
  CParserElement *pParent;
  int nNext;
  size_t nPathLength; // of the contents text before this level's titles
};

} // namespace

std::vector<CKeyEntry> FindKeyEntries(CParserElement *pFolders,
                                      const char *pszUniqueKey) {
  std::vector<CKeyEntry> entries;
  if (!pFolders || !pszUniqueKey || !*pszUniqueKey)
    return entries;
  const std::string keyText = std::string("=") + pszUniqueKey;
  std::string path;
  // An explicit stack: a folder tree may nest as deep as the reader allows.
  std::vector<CLevel> stack;
  stack.push_back({pFolders, 0, 0});
  while (!stack.empty()) {
    CLevel &level = stack.back();
    if (level.nNext >= level.pParent->ObjectCount()) {
      path.resize(level.nPathLength);
      stack.pop_back();
      continue;
    }
    CParserObject *pChild = level.pParent->Object(level.nNext++);
    if (!IsFolder(pChild))
      continue;
    CParserElement *pFolder = static_cast<CParserElement *>(pChild);
    if (!pFolder->FindElement("Folder", 0)) {
      CParserElement *pTitle = pFolder->FindElement("TitleString", 0);
      CParserAttribute *pValue = pTitle ? pTitle->FindAttribute("value", 0) : nullptr;
      if (pValue && pValue->IsValue(keyText.c_str(), 0)) {
        CKeyEntry entry;
        entry.pEntry = pFolder;
        entry.contents = path;
        entries.push_back(std::move(entry));
      }
      continue;
    }
    const size_t nLength = path.size();
    if (nLength)
      path += '\\';
    path += FolderTitle(pFolder);
    stack.push_back({pFolder, 0, nLength});
  }
  return entries;
}
