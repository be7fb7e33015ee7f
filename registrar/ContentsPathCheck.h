// ContentsPathCheck.h - contents paths a collection file can keep.
//
// A folder title that is empty (a doubled, leading or trailing backslash)
// ends the search of the path at that level, and one that begins with "="
// reads as a title entry, so a title installed under such a path would
// stand somewhere else than asked and could not be removed by the same
// path. Install refuses them before it changes anything.
#pragma once

// Null when every folder title of pszContents can be kept; otherwise the
// reason, with the number of the offending folder (1 is the outermost) in
// nFolder. An absent path (null or "") is not checked.
const char *ContentsPathFault(const char *pszContents, int &nFolder);
