// KeyEntries.h - where a key's title entries stand in a .col folder tree.
//
// A search by contents path (ColSearch.cpp) only looks under the path it is
// given. An install that is to move a title, and a remove that is to say
// where the title stands when it is not under the path given, need every
// title entry of the key anywhere under the Folders element.
#pragma once

#include "markup/Parser.h"

#include <string>
#include <vector>

struct CKeyEntry {
  CParserElement *pEntry = nullptr;
  // The titles of the folders above it, outermost first, joined by
  // backslashes: the contents path it stands under.
  std::string contents;
};

// Every title entry whose TitleString value is "=" and the key (letter case
// aside), in document order. Null Folders or key: none.
std::vector<CKeyEntry> FindKeyEntries(CParserElement *pFolders, const char *pszUniqueKey);
