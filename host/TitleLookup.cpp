// TitleLookup.cpp - a depth-first walk of a collection file's folders.
#include "host/TitleLookup.h"

#include "markup/Parser.h"

#include <vector>

namespace {

// Finds the entry of one title in a collection file and spells out the folders above it.
// FindTitleEntry parses the file and hands its Folders element to Search, which goes down depth
// first. The vector titles serves as a stack: a folder is pushed before its sub-folders are
// searched and popped when they hold no match, so after a hit it is the way down to the entry.
bool IsFolder(const CParserObject *pObject) {
  return pObject->Type() == PARSER_ELEMENT && pObject->IsText("Folder", 0);
}

bool HasSubFolder(const CParserElement *pFolder) {
  for (int i = 0, n = pFolder->ObjectCount(); i < n; ++i)
    if (IsFolder(pFolder->Object(i)))
      return true;
  return false;
}

// The text value of a folder's TitleString, or null.
const CParserAttribute *TitleValue(const CParserElement *pFolder) {
  const CParserElement *pTitle = pFolder->FindElement("TitleString", 0);
  const CParserAttribute *pValue = pTitle ? pTitle->FindAttribute("value", 0) : nullptr;
  return pValue && pValue->ValueType() == PARSER_VALUE_TEXT ? pValue : nullptr;
}

// Searches the sub-folders of pParent; titles holds the folders above.
bool Search(const CParserElement *pParent, const std::string &entryTitle,
            std::vector<std::string> &titles) {
  for (int i = 0, n = pParent->ObjectCount(); i < n; ++i) {
    if (!IsFolder(pParent->Object(i)))
      continue;
    const CParserElement *pFolder =
        static_cast<const CParserElement *>(pParent->Object(i));
    const CParserAttribute *pValue = TitleValue(pFolder);
    if (!HasSubFolder(pFolder)) {
      // An entry directly under Folders has no folder to name in a path, so it does not count as a
      // hit and the search goes on.
      if (pValue && pValue->IsValue(entryTitle.c_str(), 0) && !titles.empty())
        return true;
      continue;
    }
    // A folder without a text title still pushes an empty string, which keeps each push paired
    // with the pop below.
    titles.push_back(pValue ? pValue->Value() : "");
    // A hit returns without popping, because FindTitleEntry joins what is left in titles.
    if (Search(pFolder, entryTitle, titles))
      return true;
    titles.pop_back();
  }
  return false;
}

} // namespace

ETitleLookup FindTitleEntry(const std::string &colFile, const std::string &key,
                            std::string &path, std::string &problem) {
  CParser parser;
  if (!parser.Load(colFile.c_str())) {
    problem = "cannot be read or does not parse";
    return TITLE_UNREADABLE;
  }
  const CParserElement *pFolders =
      parser.Root()->FindElement("XML\\HTMLHelpCollection\\Folders", 0);
  // A file that parses but has no Folders element counts as absent, and problem stays untouched.
  if (!pFolders)
    return TITLE_ABSENT;
  std::vector<std::string> titles;
  if (!Search(pFolders, "=" + key, titles))
    return TITLE_ABSENT;
  path.clear();
  // The titles "A" and "B" become "A\B". The separator depends on path being non-empty, so an
  // empty outermost title adds no leading backslash.
  for (const std::string &title : titles)
    path += (path.empty() ? "" : "\\") + title;
  return TITLE_FOUND;
}
