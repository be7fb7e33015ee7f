// ContentsModel.h - a .col file's table of contents, read as the library
// searches it.
//
// The folders, their titles and the title entries are the read-only view's
// of the file (registrar/model/CollectionFileView.h); a "=" folder directly
// under Folders is shown as a title entry too. An entry's contents path is
// the titles of the folders above it from the outermost, joined by
// backslashes.
#pragma once

#include "markup/Tree.h"

#include <string>
#include <vector>

struct CContentsNode {
  const CParserElement *pElement = nullptr;
  bool bHasTitle = false; // a TitleString with a text value
  std::string title;
  bool bHasOrder = false;
  int nOrder = 0;
  bool bTitleEntry = false;
  std::string key; // of a title entry: the title after its "="
  std::vector<CContentsNode> folders;
};

struct CPlacedEntry {
  std::string key;
  std::string contents; // the folders above it, outermost first
  const CParserElement *pElement = nullptr;
};

// The folders below the document's Folders element, recursively; false
// (none) when it has no Folders element.
bool ReadContents(const CParserElement *pRoot, std::vector<CContentsNode> &folders);
// Every title entry in document order, with its contents path.
void PlaceTitleEntries(const std::vector<CContentsNode> &folders,
                       std::vector<CPlacedEntry> &entries);
