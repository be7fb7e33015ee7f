// ContentsModel.cpp - the folder tree of a .col file as plain records, from
// the read-only view of the file (CollectionFileView.h): which elements are
// folders, their titles and which are title entries are the view's; the
// records add what is shown (the folder order) and the nesting.
#include "host/survey/ContentsModel.h"

#include "host/survey/HelpDocument.h"
#include "registrar/model/CollectionFileView.h"

namespace {

// The records of the view's nodes that stand in nParent, and below them.
void Build(const CCollectionFileView &view,
           const std::vector<std::vector<size_t>> &children, size_t nSlot,
           std::vector<CContentsNode> &folders) {
  for (size_t nIndex : children[nSlot]) {
    const CColNodeView &source = view.Nodes()[nIndex];
    CContentsNode node;
    node.pElement = source.pElement;
    node.bHasTitle = source.pszTitle != nullptr;
    if (source.pszTitle)
      node.title = source.pszTitle;
    node.bHasOrder = ChildInteger(source.pElement, "FolderOrder", node.nOrder);
    Build(view, children, nIndex + 1, node.folders);
    node.bTitleEntry = source.bTitleEntry;
    if (node.bTitleEntry)
      node.key = node.title.substr(1);
    folders.push_back(std::move(node));
  }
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

bool ReadContents(const CParserElement *pRoot, std::vector<CContentsNode> &folders) {
  folders.clear();
  CCollectionFileView view;
  if (!view.Read(pRoot))
    return false;
  // Slot 0 holds the folders directly under Folders, slot i + 1 those of
  // node i; the view lists each folder before those inside it.
  const std::vector<CColNodeView> &nodes = view.Nodes();
  std::vector<std::vector<size_t>> children(nodes.size() + 1);
  for (size_t i = 0; i < nodes.size(); ++i)
    children[static_cast<size_t>(nodes[i].nParent + 1)].push_back(i);
  Build(view, children, 0, folders);
  return true;
}

void PlaceTitleEntries(const std::vector<CContentsNode> &folders,
                       std::vector<CPlacedEntry> &entries) {
  entries.clear();
  Place(folders, std::string(), entries);
}
