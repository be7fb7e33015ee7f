// OwnFiles.cpp - names of the lock file and of the temporary files of a save.
#include "platform/common/OwnFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Builds and recognises file names using plain ASCII tests, so the locale plays no part. One path
// turns a lock name into a file name, escaping and hashing it byte by byte; the other walks a
// candidate temporary name from left to right and gives up at the first part that does not fit.
bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips one or more characters of a class; null when there is none.
template <typename F> const char *SkipRun(const char *p, F isMember) {
  const char *pStart = p;
  while (*p && isMember(*p))
    ++p;
  return p == pStart ? nullptr : p;
}

bool EqualFoldAscii(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = (char)(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

} // namespace

std::string LockFileNameOf(const char *pszName) {
  std::string out = "shelver-";
  uint64_t nHash = 1469598103934665603ull;
  size_t nName = 0;
  for (const char *p = pszName; *p; ++p, ++nName) {
    // Unsigned, so that byte 0xE9 becomes %E9 and is not sign-extended in the hash or the escape.
    unsigned char c = (unsigned char)*p;
    if (c >= 'A' && c <= 'Z')
      c = (unsigned char)(c - 'A' + 'a');
    nHash = (nHash ^ c) * 1099511628211ull;
    // The text stops growing here, but the hash still takes in every remaining byte.
    if (out.size() > 180)
      continue;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == ' ') {
      out += (char)c;
    } else {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  if (out.size() > 180 || nName > 172) {
    // 160 characters, "~" and 16 hex digits make 177. A literal "~" is escaped as %7E, so no uncut
    // name can look like a cut one.
    out.resize(out.size() > 160 ? 160 : out.size());
    char buf[24];
    snprintf(buf, sizeof buf, "~%016llx", (unsigned long long)nHash);
    out += buf;
  }
  return out + ".lock";
}

std::string PosixTempStem(const std::string &targetBase) {
  return "." + (targetBase.size() > 150 ? targetBase.substr(0, 150) : targetBase);
}

bool IsOwnTempName(const char *pszName) {
  // "~shv" hex "-" hex ".tmp"
  if (EqualFoldAscii(pszName, "~shv", 4)) {
    const char *p = SkipRun(pszName + 4, IsHex);
    if (!p || *p != '-')
      return false;
    p = SkipRun(p + 1, IsHex);
    // Five characters take in the terminator, so "~shv1A-2.tmpx" is refused.
    return p && EqualFoldAscii(p, ".tmp", 5);
  }
  // "." BASE ".shelver-" digits "-" digits
  static const char kMark[] = ".shelver-";
  if (pszName[0] != '.')
    return false;
  const char *pMark = nullptr;
  // The last mark counts, because the target's own name may contain ".shelver-".
  for (const char *q = strstr(pszName + 1, kMark); q; q = strstr(q + 1, kMark))
    pMark = q;
  if (!pMark || pMark == pszName + 1)
    return false;
  const char *p = SkipRun(pMark + sizeof kMark - 1, IsDigit);
  if (!p || *p != '-')
    return false;
  p = SkipRun(p + 1, IsDigit);
  return p && *p == '\0';
}
