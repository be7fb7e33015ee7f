// LineDiff.h - a unified diff of two texts, line by line.
//
// The shortest edit script (Myers' O(ND) search) between the lines that
// differ once the common head and tail are set aside. When the texts differ
// in more than a bounded number of lines the search stops and the whole
// differing middle is shown as removed and added, so that the time stays
// linear in the size of the texts times that bound, never quadratic.
#pragma once

#include <string>

// The diff from oldText to newText with three lines of context, headed by
// "--- OLDNAME" and "+++ NEWNAME"; empty when the texts are equal. Lines end
// at "\n" (a CR before it belongs to the line); a last line without one is
// marked "\ No newline at end of file".
std::string UnifiedDiff(const std::string &oldText, const std::string &newText,
                        const std::string &oldName, const std::string &newName);
