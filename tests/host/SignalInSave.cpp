// SignalInSave.cpp - preloaded into the command by trust.sh: the first
// rename that puts a new hhcolreg.dat or .col file in place sends the
// process SIGTERM first, so that the signal comes inside the save window
// every time, not when a timer happens to fire.
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool EndsWith(const char *pszText, const char *pszEnd) {
  const size_t nText = std::strlen(pszText), nEnd = std::strlen(pszEnd);
  return nText >= nEnd && std::strcmp(pszText + nText - nEnd, pszEnd) == 0;
}

} // namespace

extern "C" int rename(const char *pszFrom, const char *pszTo) {
  typedef int (*RenameFn)(const char *, const char *);
  static RenameFn pfnRename = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
  static bool bSent = false;
  if (!bSent && pszTo && (EndsWith(pszTo, ".col") || EndsWith(pszTo, "hhcolreg.dat"))) {
    bSent = true;
    kill(getpid(), SIGTERM);
  }
  return pfnRename(pszFrom, pszTo);
}
