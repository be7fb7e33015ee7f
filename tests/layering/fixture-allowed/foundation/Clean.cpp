// What looks like a system call but is not one.
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <vector>

class CDocument {
public:
  bool ReadFile(const char *pszPath); // our own member, named as Win32's
};

// getenv("HOME") in a comment, CreateFileA too.
int Clean(CDocument &doc, std::vector<int> &values, CFiles &files) {
  const char *pszText = "open(\"x\") and getenv(\"y\")";
  values.erase(std::remove(values.begin(), values.end(), 0), values.end());
  return doc.ReadFile(pszText) + files.open(pszText) + std::printf("%d\n", 1);
}
