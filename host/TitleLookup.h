// TitleLookup.h - where a title's entry stands in a collection file.
//
// remove without --contents asks here for the contents path of the key's
// title entry, so that the library removes it from both files. The file is
// read with the project's own parser, as the library reads it; the path is
// the titles of the folders above the entry, outermost first.
#pragma once

#include <string>

enum ETitleLookup {
  TITLE_FOUND,      // path holds the contents path
  TITLE_ABSENT,     // the file has no title entry of the key
  TITLE_UNREADABLE, // the file cannot be read or does not parse (problem says why)
};

// Looks for the title entry of pszKey (a Folder without sub-folders whose
// TitleString value is "=" and the key, letters in any case) under
// XML\HTMLHelpCollection\Folders, first in document order.
ETitleLookup FindTitleEntry(const std::string &colFile, const std::string &key,
                            std::string &path, std::string &problem);
