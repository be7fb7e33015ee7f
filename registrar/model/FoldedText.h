// FoldedText.h - a text with its letters folded as the tree's lookups
// compare them, for keying texts that those lookups would call equal.
#pragma once

#include "foundation/QuickString.h"

#include <string>

inline std::string FoldedText(const char *pszText) {
  std::string text(pszText ? pszText : "");
  for (char &c : text)
    c = static_cast<char>(QuickFoldCase(static_cast<unsigned char>(c)));
  return text;
}
