// PrefixPaths.cpp - Windows paths to host paths: drive letters through the
// prefix's dosdevices links, the current directory as Wine sees it, and
// each component matched without regard to letter case.
#include "platform/posix/PrefixPlatform.h"

#include "platform/posix/WineText.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Windows paths longer than this are refused before anything is looked up.
const size_t kMaxWinPath = 32767;
const size_t kMaxComponent = 255;

} // namespace

uint32_t CWinePrefixPlatform::DriveRoot(char cDrive, std::string &root) const {
  char link[4] = {cDrive, ':', 0, 0};
  std::string path = m_Prefix + "/dosdevices/" + link;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    root = path;
    return PLATFORM_OK;
  }
  if (cDrive == 'c') {
    root = m_Prefix + "/drive_c";
    return PLATFORM_OK;
  }
  return PLATFORM_ERROR_PATH_NOT_FOUND;
}

// The host's current directory as Wine sees it: the drive whose mapping
// holds it most closely, and the rest of the path (1252 text, '/' between).
bool CWinePrefixPlatform::CurrentDirectory(char &cDrive, std::string &rest) const {
  std::vector<char> buf(PATH_MAX + 1);
  if (!getcwd(buf.data(), buf.size()))
    return false;
  std::string cwd = buf.data();
  size_t nBest = 0;
  bool bFound = false;
  for (char c = 'a'; c <= 'z'; ++c) {
    std::string root;
    if (DriveRoot(c, root) != PLATFORM_OK)
      continue;
    char *pszReal = realpath(root.c_str(), nullptr);
    if (!pszReal)
      continue;
    std::string real = pszReal;
    free(pszReal);
    if (real == "/")
      real.clear();
    bool bInside = cwd.compare(0, real.size(), real) == 0 &&
                   (cwd.size() == real.size() || cwd[real.size()] == '/');
    if (bInside && (!bFound || real.size() > nBest)) {
      bFound = true;
      nBest = real.size();
      cDrive = c;
      rest = winetext::Utf8To1252(cwd.substr(real.size()));
    }
  }
  return bFound;
}

uint32_t CWinePrefixPlatform::MapPath(const char *pszPath, std::string &host) const {
  if (!pszPath || !*pszPath)
    return PLATFORM_ERROR_PATH_NOT_FOUND;
  size_t nLength = strnlen(pszPath, kMaxWinPath + 1);
  if (nLength > kMaxWinPath)
    return PLATFORM_ERROR_FILENAME_TOO_LONG;
  // A Unix absolute path: what Wine reaches through Z: anyway.
  if (pszPath[0] == '/' && pszPath[1] != '/') {
    host.assign(pszPath, nLength);
    return PLATFORM_OK;
  }
  auto IsSep = [](char c) { return c == '\\' || c == '/'; };
  const char *p = pszPath;
  // "\\?\C:\..." and "\\.\C:\..." name the same file as "C:\...".
  if (IsSep(p[0]) && IsSep(p[1]) && (p[2] == '?' || p[2] == '.') && IsSep(p[3]))
    p += 4;
  char cDrive = 0;
  // The current directory costs a walk of the drives: found only for the
  // paths that start from it.
  std::string cwdRest;
  char cCwdDrive = 0;
  std::string base; // components to start from, '\\' or '/' separated
  if (((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':') {
    cDrive = (char)(p[0] | 0x20);
    p += 2;
    if (!IsSep(*p) && CurrentDirectory(cCwdDrive, cwdRest) && cCwdDrive == cDrive)
      base = cwdRest;
  } else if (IsSep(p[0]) && IsSep(p[1])) {
    return PLATFORM_ERROR_BAD_NETPATH; // no network shares in a prefix
  } else if (IsSep(p[0])) {
    if (!CurrentDirectory(cCwdDrive, cwdRest))
      return PLATFORM_ERROR_PATH_NOT_FOUND;
    cDrive = cCwdDrive;
  } else {
    if (!CurrentDirectory(cCwdDrive, cwdRest))
      return PLATFORM_ERROR_PATH_NOT_FOUND;
    cDrive = cCwdDrive;
    base = cwdRest;
  }
  std::string root;
  uint32_t nError = DriveRoot(cDrive, root);
  if (nError)
    return nError;

  // Lexical resolution; ".." never climbs above the drive's root.
  std::vector<std::string> parts;
  auto AddParts = [&](const char *q, const char *qEnd) -> uint32_t {
    while (q < qEnd) {
      while (q < qEnd && IsSep(*q))
        ++q;
      const char *s = q;
      while (q < qEnd && !IsSep(*q))
        ++q;
      size_t n = (size_t)(q - s);
      if (n == 0 || (n == 1 && s[0] == '.'))
        continue;
      if (n == 2 && s[0] == '.' && s[1] == '.') {
        if (!parts.empty())
          parts.pop_back();
        continue;
      }
      if (n > kMaxComponent)
        return PLATFORM_ERROR_FILENAME_TOO_LONG;
      parts.emplace_back(s, n);
    }
    return PLATFORM_OK;
  };
  AddParts(base.data(), base.data() + base.size());
  nError = AddParts(p, pszPath + nLength);
  if (nError)
    return nError;

  // Each component matched without regard to letter case: the exact name
  // first, then a scan of the folder. A missing last component is a new
  // file and keeps its name as given.
  host = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = winetext::Utf8From1252(parts[i]);
    std::string exact = host + "/" + name;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0) {
      host = exact;
      continue;
    }
    bool bFound = false;
    if (DIR *pDir = opendir(host.c_str())) {
      while (struct dirent *pEntry = readdir(pDir)) {
        if (winetext::EqualHostName(pEntry->d_name, parts[i])) {
          host += "/";
          host += pEntry->d_name;
          bFound = true;
          break;
        }
      }
      closedir(pDir);
    }
    if (bFound)
      continue;
    if (i + 1 < parts.size())
      return PLATFORM_ERROR_PATH_NOT_FOUND;
    host = exact;
  }
  return PLATFORM_OK;
}
