// ContentsPathCheck.h - why a contents path cannot be kept in a .col file.
//
// A folder title that is empty (a doubled, leading or trailing backslash)
// ends the search of the path at that level, and one that begins with "="
// reads as a title entry, so a title installed under such a path would
// stand somewhere else than asked and could not be removed by the same
// path. Install refuses them, saying which folder, before it changes
// anything.
#pragma once

#include "registrar/model/ContentsPath.h"

// Null when every level can be kept (CContentsPath::IsKeepable); otherwise
// the reason, with the number of the first offending folder (1 is the
// outermost) in nFolder. An absent path has nothing to refuse.
const char *ContentsPathFault(const CContentsPath &contents, int &nFolder);
