// ContentsModel.cpp - the folder tree of a .col file as plain records.
#include "host/survey/ContentsModel.h"

#include "host/survey/HelpDocument.h"

namespace {

// Turns the Folder elements of a collection file into a tree of records, and that tree into a flat
// list of title entries with their paths. ReadContents calls itself for the children of each
// folder and then decides whether the folder is a title entry; PlaceTitleEntries relies on that
// mark. Both clear their output first.
bool IsFolder(const CParserObject *pNode) {
  return pNode->Type() == PARSER_ELEMENT && pNode->IsText("Folder");
}

void Place(const std::vector<CContentsNode> &folders, const std::string &path,
           std::vector<CPlacedEntry> &entries) {
  for (const CContentsNode &node : folders) {
    if (node.bTitleEntry) {
      CPlacedEntry entry;
      entry.key = node.key;
      entry.contents = path;
      entry.pElement = node.pElement;
      entries.push_back(entry);
      continue;
    }
    // Below the path "A", a folder "B" passes on "A\B"; at the top, where the path is empty, it
    // passes on "B" alone.
    Place(node.folders, path.empty() ? node.title : path + "\\" + node.title, entries);
  }
}

} // namespace

const CParserElement *FindFoldersElement(const CParserElement *pRoot) {
  return pRoot->FindElement("XML\\HTMLHelpCollection\\Folders");
}

void ReadContents(const CParserElement *pFolders, std::vector<CContentsNode> &folders) {
  folders.clear();
  if (!pFolders)
    return;
  for (int i = 0; i < pFolders->ObjectCount(); ++i) {
    if (!IsFolder(pFolders->Object(i)))
      continue;
    const CParserElement *pFolder =
        static_cast<const CParserElement *>(pFolders->Object(i));
    CContentsNode node;
    node.pElement = pFolder;
    node.bHasTitle = ChildText(pFolder, "TitleString", node.title);
    node.bHasOrder = ChildInteger(pFolder, "FolderOrder", node.nOrder);
    // The children must be read before the next test, because a folder with sub-folders is no
    // title entry even when its title starts with "=".
    ReadContents(pFolder, node.folders);
    node.bTitleEntry = node.folders.empty() && node.bHasTitle && !node.title.empty() &&
                       node.title[0] == '=';
    // The title "=abc" gives the key "abc". A lone "=" gives an empty key, which the doctor's
    // check of entries skips.
    if (node.bTitleEntry)
      node.key = node.title.substr(1);
    folders.push_back(std::move(node));
  }
}

void PlaceTitleEntries(const std::vector<CContentsNode> &folders,
                       std::vector<CPlacedEntry> &entries) {
  entries.clear();
  Place(folders, std::string(), entries);
}
