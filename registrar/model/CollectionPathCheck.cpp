// CollectionPathCheck.cpp - the verdict on a collection path.
#include "registrar/model/CollectionPathCheck.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Decides whether a collection path may be opened: the first rule broken fixes the fault and its
// reason, and later rules are not looked at. CheckCollectionPath goes from the whole to the parts:
// length, opening namespace or share, single bytes, then the segments between backslashes through
// CheckSegment, which asks IsDeviceName. Refuse builds the verdict that travels back unchanged,
// and a default-made verdict means allowed.
CCollectionPathVerdict Refuse(CollectionPathFault fault, const char *pszReason) {
  CCollectionPathVerdict verdict;
  verdict.fault = fault;
  std::snprintf(verdict.szReason, sizeof verdict.szReason, "%s", pszReason);
  return verdict;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only pszText is folded, so pszName must be given in capitals. Comparing lengths first lets
// pszText be a piece of a longer string.
bool SameLetters(const char *pszText, size_t nLength, const char *pszName) {
  if (std::strlen(pszName) != nLength)
    return false;
  for (size_t i = 0; i < nLength; ++i)
    if (Upper(pszText[i]) != pszName[i])
      return false;
  return true;
}

// Windows opens a device for these names whatever the folder and whatever
// follows a dot; the digits include the superscripts 1, 2 and 3 of the ANSI
// code page.
bool IsDeviceName(const char *pszName, size_t nLength) {
  static const char *const s_apszNames[] = {"CON", "PRN",    "AUX",
                                            "NUL", "CONIN$", "CONOUT$"};
  for (const char *pszDevice : s_apszNames)
    if (SameLetters(pszName, nLength, pszDevice))
      return true;
  // The length test comes first so that pszName[3] below is inside the name.
  if (nLength != 4 || !(SameLetters(pszName, 3, "COM") || SameLetters(pszName, 3, "LPT")))
    return false;
  // As a signed char, 0xB9 would be negative and never equal the constants below.
  const unsigned char cDigit = static_cast<unsigned char>(pszName[3]);
  return (cDigit >= '0' && cDigit <= '9') || cDigit == 0xB9 || cDigit == 0xB2 ||
         cDigit == 0xB3;
}

// The verdict on one segment (the text between two backslashes).
CCollectionPathVerdict CheckSegment(const char *pszSegment, size_t nLength) {
  if (nLength == 2 && pszSegment[0] == '.' && pszSegment[1] == '.')
    return Refuse(CollectionPathFault::DotDotSegment, "holds a \"..\" segment");
  if (nLength == 1 && pszSegment[0] == '.')
    return Refuse(CollectionPathFault::DotSegment, "holds a \".\" segment");
  // Windows drops trailing dots and spaces, so "..." or ". ." may come to
  // mean "." or "..".
  if (nLength > 0 && std::strspn(pszSegment, ". ") >= nLength)
    return Refuse(CollectionPathFault::DotsOnlySegment,
                  "holds a segment of only dots and spaces");
  // The device is named by what stands before the first dot, spaces
  // trimmed: "NUL.col" and "nul .txt" open NUL.
  size_t nName = 0;
  while (nName < nLength && pszSegment[nName] != '.')
    ++nName;
  // For "nul .txt" the dot stops nName at 4 and this trim brings it to 3, the exact length
  // IsDeviceName needs to match NUL.
  while (nName > 0 && pszSegment[nName - 1] == ' ')
    --nName;
  if (IsDeviceName(pszSegment, nName)) {
    char szReason[sizeof CCollectionPathVerdict().szReason];
    // The precision ends the text at nName, since the segment runs on into the rest of the path.
    std::snprintf(szReason, sizeof szReason, "names the device \"%.*s\"",
                  static_cast<int>(nName), pszSegment);
    return Refuse(CollectionPathFault::DeviceName, szReason);
  }
  // An empty segment also ends here, so a trailing backslash or an empty path is allowed.
  return CCollectionPathVerdict();
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

CCollectionPathVerdict CheckCollectionPath(const char *pszPath) {
  if (!pszPath)
    pszPath = "";
  const size_t nLength = std::strlen(pszPath);
  if (nLength > COLLECTION_PATH_MAX_CHARS) {
    char szReason[sizeof CCollectionPathVerdict().szReason];
    std::snprintf(szReason, sizeof szReason,
                  "is %zu characters long, over the limit of %d", nLength,
                  static_cast<int>(COLLECTION_PATH_MAX_CHARS));
    return Refuse(CollectionPathFault::TooLong, szReason);
  }

  // Tested before the network share, because two of these prefixes also begin with two backslashes
  // and would get the wrong fault.
  if (std::strncmp(pszPath, "\\\\.\\", 4) == 0 ||
      std::strncmp(pszPath, "\\\\?\\", 4) == 0 ||
      std::strncmp(pszPath, "\\??\\", 4) == 0) {
    char szReason[sizeof CCollectionPathVerdict().szReason];
    std::snprintf(szReason, sizeof szReason,
                  "begins with \"%.4s\", which names a device or pipe", pszPath);
    return Refuse(CollectionPathFault::DeviceNamespace, szReason);
  }
  if (std::strncmp(pszPath, "\\\\", 2) == 0)
    return Refuse(CollectionPathFault::NetworkShare, "names a network share");

  // With "C:\a:b" nDrive is 2: the colon at index 1 passes, the one at index 4 is refused.
  const size_t nDrive =
      nLength >= 2 && IsDriveLetter(pszPath[0]) && pszPath[1] == ':' ? 2 : 0;
  for (size_t i = 0; i < nLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(pszPath[i]);
    if (c == '/')
      return Refuse(CollectionPathFault::ForwardSlash, "holds a \"/\"");
    if (c == ':' && i >= nDrive)
      return Refuse(CollectionPathFault::Stream,
                    "holds a \":\" after the drive, which names a data stream");
    if (c < 0x20) {
      char szReason[sizeof CCollectionPathVerdict().szReason];
      std::snprintf(szReason, sizeof szReason, "holds the control character 0x%02X",
                    static_cast<unsigned>(c));
      return Refuse(CollectionPathFault::BadCharacter, szReason);
    }
    // strchr would also find the terminator for a zero byte, but control characters have returned
    // above.
    if (std::strchr("<>\"|?*", c)) {
      char szReason[sizeof CCollectionPathVerdict().szReason];
      std::snprintf(szReason, sizeof szReason, "holds the character \"%c\"", c);
      return Refuse(CollectionPathFault::BadCharacter, szReason);
    }
  }

  // "C:\a" gives an empty segment at 2, then "a" from 3 to 4, and nStart 5 ends the loop. Starting
  // after the drive makes "C:NUL" yield the segment "NUL".
  for (size_t nStart = nDrive; nStart <= nLength;) {
    const char *pszSlash = std::strchr(pszPath + nStart, '\\');
    const size_t nEnd = pszSlash ? static_cast<size_t>(pszSlash - pszPath) : nLength;
    CCollectionPathVerdict verdict = CheckSegment(pszPath + nStart, nEnd - nStart);
    if (!verdict.Allowed())
      return verdict;
    nStart = nEnd + 1;
  }
  return CCollectionPathVerdict();
}

std::string ShownCollectionPath(const std::string &path) {
  // A message line holds 511 characters: room for the words around it.
  std::string shown = path.size() > 320 ? path.substr(0, 200) + "..." : path;
  // Without the unsigned cast, bytes from 0x80 up could count as negative and be replaced too.
  for (char &c : shown)
    if (static_cast<unsigned char>(c) < 0x20)
      c = '?';
  return shown;
}
