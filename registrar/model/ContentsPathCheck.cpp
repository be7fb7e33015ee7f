// ContentsPathCheck.cpp - the first level of a contents path it cannot keep.
#include "registrar/model/ContentsPathCheck.h"

const char *ContentsPathFault(const CContentsPath &contents, int &nFolder) {
  for (int i = 0, n = contents.LevelCount(); i < n; ++i) {
    const char *pszTitle = contents.Level(i);
    nFolder = i + 1;
    if (!*pszTitle)
      return "has an empty title";
    if (*pszTitle == '=')
      return "has a title beginning with \"=\"";
  }
  nFolder = 0;
  return nullptr;
}
