// ContentsModel.h - a .col file's table of contents, read as the library
// searches it.
//
// A folder is a Folder element; its title is its TitleString's text value.
// A title entry is a Folder without Folder children whose title is "="
// followed by the title's key. Its contents path is the titles of the
// folders above it from the outermost, joined by backslashes.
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

// The Folders element as the library finds it, or null.
const CParserElement *FindFoldersElement(const CParserElement *pRoot);
// The Folder children of pFolders, recursively.
void ReadContents(const CParserElement *pFolders, std::vector<CContentsNode> &folders);
// Every title entry in document order, with its contents path.
void PlaceTitleEntries(const std::vector<CContentsNode> &folders,
                       std::vector<CPlacedEntry> &entries);
