// LoaderPosix.cpp - the command's system calls on Linux.
#include "host/Loader.h"

#include "shelver/HelpRegistrar.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#ifndef SHELVER_LIBRARY_FILE
#define SHELVER_LIBRARY_FILE "libshelver.so"
#endif
// The library folder of an installed tree, relative to the executable's.
#ifndef SHELVER_LIBRARY_RELDIR
#define SHELVER_LIBRARY_RELDIR "../lib"
#endif

namespace {

struct CPosixLibrary {
  void *hModule;
  ShelverOrdinalFn pfnOrdinal;
};

std::string ExecutableFolder() {
  char szPath[PATH_MAX];
  ssize_t nLength = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
  if (nLength <= 0)
    return std::string();
  std::string path(szPath, static_cast<size_t>(nLength));
  size_t nSlash = path.rfind('/');
  return nSlash == std::string::npos ? std::string() : path.substr(0, nSlash);
}

} // namespace

LibraryHandle LoadRegistrarLibrary(std::string &error) {
  std::string folder = ExecutableFolder();
  const std::string candidates[] = {
      folder + "/" SHELVER_LIBRARY_FILE,
      folder + "/" SHELVER_LIBRARY_RELDIR "/" SHELVER_LIBRARY_FILE,
  };
  void *hModule = nullptr;
  std::string reasons;
  for (const std::string &candidate : candidates) {
    if (folder.empty() || access(candidate.c_str(), F_OK) != 0)
      continue;
    hModule = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (hModule)
      break;
    const char *pszReason = dlerror();
    reasons = pszReason ? pszReason : candidate;
  }
  if (!hModule) {
    error = reasons.empty() ? "cannot find " SHELVER_LIBRARY_FILE
                              " next to the executable"
                            : "cannot load the library: " + reasons;
    return nullptr;
  }
  void *pSymbol = dlsym(hModule, SHELVER_ORDINAL_SYMBOL);
  if (!pSymbol) {
    error = "the library does not export " SHELVER_ORDINAL_SYMBOL;
    dlclose(hModule);
    return nullptr;
  }
  CPosixLibrary *pLibrary = new CPosixLibrary;
  pLibrary->hModule = hModule;
  pLibrary->pfnOrdinal = reinterpret_cast<ShelverOrdinalFn>(pSymbol);
  return pLibrary;
}

void *BindOrdinal(LibraryHandle hLibrary, int nOrdinal) {
  CPosixLibrary *pLibrary = static_cast<CPosixLibrary *>(hLibrary);
  return pLibrary ? pLibrary->pfnOrdinal(nOrdinal) : nullptr;
}

void UnloadRegistrarLibrary(LibraryHandle hLibrary) {
  CPosixLibrary *pLibrary = static_cast<CPosixLibrary *>(hLibrary);
  if (!pLibrary)
    return;
  dlclose(pLibrary->hModule);
  delete pLibrary;
}

bool SystemHasWinePrefix() { return true; }

bool SelectWinePrefix(const char *pszDir, std::string &error) {
  if (!pszDir || !*pszDir) {
    error = "--prefix needs a folder";
    return false;
  }
  if (setenv("WINEPREFIX", pszDir, 1) != 0) {
    error = "cannot set WINEPREFIX";
    return false;
  }
  return true;
}

std::string FileArgumentPath(const std::string &path) {
  bool bHasDrive =
      path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (path.empty() || path[0] == '/' || bHasDrive)
    return path;
  char szFolder[PATH_MAX];
  if (!getcwd(szFolder, sizeof(szFolder)))
    return path;
  return std::string(szFolder) + "/" + path;
}

void SetStandardOutputBinary() {}
