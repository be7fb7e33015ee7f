// HostLocks.cpp - lock files of the Wine-prefix backend.
#include "platform/posix/HostLocks.h"

#include "platform/Platform.h"
#include "platform/posix/PosixErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

using posixerr::Win32FromErrno;

std::string LockFileName(const char *pszName) {
  std::string out;
  uint64_t nHash = 1469598103934665603ull;
  for (const char *p = pszName; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (c >= 'A' && c <= 'Z')
      c = (unsigned char)(c - 'A' + 'a');
    nHash = (nHash ^ c) * 1099511628211ull;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == ' ') {
      out += (char)c;
    } else {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
    if (out.size() > 180)
      break;
  }
  if (out.size() > 180 || strlen(pszName) > 180) {
    out.resize(out.size() > 160 ? 160 : out.size());
    char buf[24];
    snprintf(buf, sizeof buf, "~%016llx", (unsigned long long)nHash);
    out += buf;
  }
  return out + ".lock";
}

uint32_t LockPrefixFile(const std::string &prefix, const std::string &fileName,
                        CUniqueFd &fd) {
  std::string folder = prefix + "/.shelver-locks";
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    return errno == ENOENT ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND
                           : Win32FromErrno(errno);
  std::string path = folder + "/" + fileName;
  CUniqueFd opened(OpenHost(path.c_str(), O_RDWR | O_CREAT, 0666));
  if (!opened.Valid())
    return Win32FromErrno(errno);
  int r;
  do {
    r = flock(opened.Get(), LOCK_EX);
  } while (r < 0 && errno == EINTR);
  if (r != 0)
    return Win32FromErrno(errno);
  fd = std::move(opened);
  return PLATFORM_OK;
}
