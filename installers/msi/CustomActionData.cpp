// CustomActionData.cpp - splitting the name=value text of a deferred action.
#include "installers/msi/CustomActionData.h"

// Copies each value in runs up to the next ';', so a doubled one joins two runs. "A=x;;y;B=" gives
// A as "x;y" and B as an empty value. Empty text succeeds with no pairs, and repeated names are
// all kept, in order.
bool SplitCustomActionData(const std::string &text, CustomActionPairs &pairs,
                           std::string &error) {
  pairs.clear();
  const size_t nSize = text.size();
  size_t i = 0;
  while (i < nSize) {
    const size_t nStart = i;
    const size_t nEquals = text.find_first_of("=;", i);
    // Whichever of '=' and ';' comes first decides: a ';' ahead of any '=' means the pair has no
    // '=', so a stray separator is refused too.
    if (nEquals == std::string::npos || text[nEquals] != '=') {
      const size_t nEnd = nEquals == std::string::npos ? nSize : nEquals;
      error = "argument " + std::to_string(pairs.size() + 1) + " (\"" +
              text.substr(nStart, nEnd - nStart) + "\") has no '='";
      return false;
    }
    if (nEquals == nStart) {
      error = "argument " + std::to_string(pairs.size() + 1) + " has no name";
      return false;
    }
    std::string name = text.substr(nStart, nEquals - nStart);
    std::string value;
    i = nEquals + 1;
    // The value in runs between separators: one copy per run, not per byte.
    for (;;) {
      const size_t nSemicolon = text.find(';', i);
      if (nSemicolon == std::string::npos) {
        value.append(text, i, std::string::npos);
        i = nSize;
        break;
      }
      value.append(text, i, nSemicolon - i);
      if (nSemicolon + 1 < nSize && text[nSemicolon + 1] == ';') {
        value += ';';
        i = nSemicolon + 2;
        continue;
      }
      i = nSemicolon + 1; // the pair's end
      break;
    }
    pairs.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

// The text must not end in a lone ';': the separator added here would double it, and the new pair
// would be read as part of the last value.
void AppendCustomActionPair(std::string &text, const std::string &name,
                            const std::string &value) {
  if (!text.empty())
    text += ';';
  text += name;
  text += '=';
  size_t i = 0;
  // Each run is copied with its ';' and one more follows, so "a;b" becomes "a;;b".
  for (size_t nSemicolon; (nSemicolon = value.find(';', i)) != std::string::npos;
       i = nSemicolon + 1)
    text.append(value, i, nSemicolon + 1 - i).append(1, ';');
  text.append(value, i, std::string::npos);
}

bool BuildCustomActionData(const std::string &recipe, const CustomActionFormatter &format,
                           std::string &data, std::string &error) {
  data.clear();
  CustomActionPairs pairs;
  if (!SplitCustomActionData(recipe, pairs, error))
    return false;
  std::string value;
  for (const auto &pair : pairs) {
    std::string why;
    if (!format(pair.second, value, why)) {
      error = "the value of \"" + pair.first + "\": " + why;
      data.clear();
      return false;
    }
    AppendCustomActionPair(data, pair.first, value);
  }
  return true;
}
