// CollectionFileView.cpp - the folder tree of a .col file as plain facts.
#include "registrar/model/CollectionFileView.h"

#include "registrar/model/FoldedText.h"

#include <cstring>

namespace {

bool IsFolder(const CParserObject *pObject) {
  return pObject->Type() == PARSER_ELEMENT && pObject->IsText("Folder", 0);
}

// A folder's first TitleString (null when none) and its first value
// attribute's text (null when that is not a text), as the model takes them.
const char *FolderTitle(const CParserElement *pFolder, const CParserElement *&pTitle) {
  pTitle = pFolder->FindElement("TitleString", 0);
  const CParserAttribute *pValue = pTitle ? pTitle->FindAttribute("value", 0) : nullptr;
  return pValue && pValue->ValueType() == PARSER_VALUE_TEXT ? pValue->Value() : nullptr;
}

bool IsTitleEntry(const CParserElement *pFolder, const char *pszTitle) {
  return pszTitle && *pszTitle == '=' && !pFolder->FindElement("Folder", 0);
}

// Equal with letters folded as the tree's lookups fold them.
bool SameFolded(const char *pszA, const char *pszB) {
  for (;; ++pszA, ++pszB) {
    const int a = QuickFoldCase(static_cast<unsigned char>(*pszA));
    if (a != QuickFoldCase(static_cast<unsigned char>(*pszB)))
      return false;
    if (!*pszA)
      return true;
  }
}

} // namespace

bool CCollectionFileView::Read(const CParserElement *pRoot) {
  *this = CCollectionFileView();
  m_pFolders =
      pRoot ? pRoot->FindElement("XML\\HTMLHelpCollection\\Folders", 0) : nullptr;
  if (!m_pFolders)
    return false;
  ReadFolders(m_pFolders, -1, 0);
  return true;
}

// Depth first, with a stack of its own: the depth of a file costs heap, not
// the thread's stack. Each level keeps, for the reach of a search, which of
// its folders answers first to each title, and which title entry to each
// key.
void CCollectionFileView::ReadFolders(const CParserElement *pTop, int nTopParent,
                                      int nTopDepth) {
  struct CLevel {
    const CParserElement *pParent;
    int nParent;
    int nDepth;
    bool bReachable;
    int nNext;
    std::unordered_map<std::string, size_t> firstTitled;
    std::unordered_map<std::string, size_t> firstEntry;
  };
  std::vector<CLevel> stack;
  stack.push_back({pTop, nTopParent, nTopDepth, true, 0, {}, {}});
  while (!stack.empty()) {
    CLevel &level = stack.back();
    if (level.nNext >= level.pParent->ObjectCount()) {
      stack.pop_back();
      continue;
    }
    const CParserObject *pChild = level.pParent->Object(level.nNext++);
    if (!IsFolder(pChild))
      continue;
    const CParserElement *pFolder = static_cast<const CParserElement *>(pChild);
    const size_t nIndex = m_Nodes.size();
    CColNodeView node;
    node.pElement = pFolder;
    node.nParent = level.nParent;
    node.nDepth = level.nDepth;
    const CParserElement *pTitle = nullptr;
    node.pszTitle = FolderTitle(pFolder, pTitle);
    node.bTitleEntry = IsTitleEntry(pFolder, node.pszTitle);
    // A search's step takes the first folder that has the level's title
    // among any of its TitleString's text values.
    for (int i = 0, n = pTitle ? pTitle->AttributeCount() : 0; i < n; ++i) {
      const CParserAttribute *pAttribute = pTitle->Attribute(i);
      if (pAttribute->ValueType() == PARSER_VALUE_TEXT &&
          pAttribute->IsText("value", 0) && *pAttribute->Value())
        level.firstTitled.emplace(FoldedText(pAttribute->Value()), nIndex);
    }
    if (node.bTitleEntry) {
      node.pszKey = node.pszTitle + 1;
      const std::string folded = FoldedText(node.pszTitle);
      m_EntryIndex.emplace(folded, nIndex);
      // Directly under Folders it stands under no folder, and a contents
      // path has at least one.
      node.bReachable = level.nParent >= 0 && level.bReachable &&
                        level.firstEntry.emplace(folded, nIndex).first->second == nIndex;
    } else {
      // A title that is empty or holds a backslash makes no level of a path.
      node.bReachable = level.bReachable && node.pszTitle && *node.pszTitle &&
                        !std::strchr(node.pszTitle, '\\') &&
                        level.firstTitled[FoldedText(node.pszTitle)] == nIndex;
    }
    const int nDepth = level.nDepth;
    const bool bReachable = node.bReachable;
    m_Nodes.push_back(node);
    // level may move with the stack: nothing below reads it.
    stack.push_back(
        {pFolder, static_cast<int>(nIndex), nDepth + 1, bReachable, 0, {}, {}});
  }
}

const CColNodeView *CCollectionFileView::FindEntry(const char *pszKey) const {
  if (!pszKey || !*pszKey)
    return nullptr;
  auto it = m_EntryIndex.find(FoldedText(("=" + std::string(pszKey)).c_str()));
  return it == m_EntryIndex.end() ? nullptr : &m_Nodes[it->second];
}

std::vector<const CColNodeView *>
CCollectionFileView::EntriesOf(const char *pszKey) const {
  std::vector<const CColNodeView *> entries;
  const CColNodeView *pFirst = FindEntry(pszKey);
  if (!pFirst)
    return entries;
  // Every entry of the key comes at or after the first one.
  const std::string folded = FoldedText(pFirst->pszTitle);
  for (size_t i = static_cast<size_t>(pFirst - m_Nodes.data()); i < m_Nodes.size(); ++i)
    if (m_Nodes[i].bTitleEntry && FoldedText(m_Nodes[i].pszTitle) == folded)
      entries.push_back(&m_Nodes[i]);
  return entries;
}

std::string CCollectionFileView::ContentsPathOf(const CColNodeView &node) const {
  std::vector<const char *> titles;
  for (int n = node.nParent; n >= 0; n = m_Nodes[(size_t)n].nParent)
    titles.push_back(m_Nodes[(size_t)n].pszTitle);
  std::string path;
  for (auto it = titles.rbegin(); it != titles.rend(); ++it) {
    if (it != titles.rbegin())
      path += '\\';
    path += *it ? *it : "";
  }
  return path;
}

bool CCollectionFileView::HasEntryOf(const CParserElement *pRoot, const char *pszKey,
                                     const CParserElement *pExcept) {
  const CParserElement *pFolders =
      pRoot ? pRoot->FindElement("XML\\HTMLHelpCollection\\Folders", 0) : nullptr;
  if (!pFolders || !pszKey || !*pszKey)
    return false;
  // Depth first, with a stack of its own, as Read goes.
  struct CLevel {
    const CParserElement *pParent;
    int nNext;
  };
  std::vector<CLevel> stack;
  stack.push_back({pFolders, 0});
  while (!stack.empty()) {
    CLevel &level = stack.back();
    if (level.nNext >= level.pParent->ObjectCount()) {
      stack.pop_back();
      continue;
    }
    const CParserObject *pChild = level.pParent->Object(level.nNext++);
    if (!IsFolder(pChild))
      continue;
    const CParserElement *pFolder = static_cast<const CParserElement *>(pChild);
    const CParserElement *pTitle = nullptr;
    const char *pszTitle = FolderTitle(pFolder, pTitle);
    if (IsTitleEntry(pFolder, pszTitle)) {
      if (pFolder != pExcept && SameFolded(pszTitle + 1, pszKey))
        return true;
      continue;
    }
    stack.push_back({pFolder, 0});
  }
  return false;
}
