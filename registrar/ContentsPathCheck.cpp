// ContentsPathCheck.cpp - the folder titles of a contents path, one pass.
#include "registrar/ContentsPathCheck.h"

const char *ContentsPathFault(const char *pszContents, int &nFolder) {
  nFolder = 0;
  if (!pszContents || !*pszContents)
    return nullptr;
  const char *p = pszContents;
  for (;;) {
    ++nFolder;
    if (*p == '\\' || *p == '\0')
      return "has an empty title";
    if (*p == '=')
      return "has a title beginning with \"=\"";
    while (*p && *p != '\\')
      ++p;
    if (!*p)
      return nullptr;
    ++p;
  }
}
