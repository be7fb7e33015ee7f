// HelpFolder.cpp - where hhcolreg.dat can be.
#include "registrar/discovery/HelpFolder.h"

#include "platform/Platform.h"

#include <cstring>

// Appends pszTail to the text in szPath when the whole fits.
static bool AppendPath(char (&szPath)[PATH_FIELD_SIZE], const char *pszTail) {
  size_t nLength = std::strlen(szPath);
  size_t nTail = std::strlen(pszTail);
  // The sum leaves out the terminating zero, so a total of 260 characters still fits in the 261
  // bytes and 261 is refused. A refusal leaves szPath as it was.
  if (nLength + nTail >= PATH_FIELD_SIZE)
    return false;
  std::memcpy(szPath + nLength, pszTail, nTail + 1);
  return true;
}

// Makes szFolder end in a backslash and then appends pszSubFolder.
static bool AppendSubFolder(char (&szFolder)[PATH_FIELD_SIZE], const char *pszSubFolder) {
  size_t nLength = std::strlen(szFolder);
  // An empty folder has no last character to look at, so its length is tested first. "C:\" stays
  // as it is, while "C:\Windows" gains a backslash before the subfolder.
  if ((nLength == 0 || szFolder[nLength - 1] != '\\') && !AppendPath(szFolder, "\\"))
    return false;
  return AppendPath(szFolder, pszSubFolder);
}

bool FormColRegFilePath(char (&szPath)[PATH_FIELD_SIZE],
                        const char (&szFolder)[PATH_FIELD_SIZE],
                        const char *pszFileName) {
  szPath[0] = '\0';
  return AppendPath(szPath, szFolder) && AppendPath(szPath, pszFileName);
}

bool ProbeCommonHelpFolder(char (&szFolder)[PATH_FIELD_SIZE],
                           char (&szPath)[PATH_FIELD_SIZE], const char *pszFileName) {
  szFolder[0] = '\0';
  if (!System().CommonAppDataFolder(szFolder))
    return false;
  // Ends the text at the last byte whatever the platform wrote, so that strlen in the helpers
  // stays inside the field.
  szFolder[PATH_FIELD_SIZE - 1] = '\0';
  if (!AppendSubFolder(szFolder, "Microsoft\\HTML Help\\") ||
      !FormColRegFilePath(szPath, szFolder, pszFileName))
    return false;
  // Both fields stay filled when the file is absent.
  return Files().ProbeFile(szPath);
}

bool FormWindowsHelpFolder(char (&szFolder)[PATH_FIELD_SIZE],
                           char (&szPath)[PATH_FIELD_SIZE], const char *pszFileName) {
  szFolder[0] = '\0';
  return System().WindowsDirectory(szFolder, PATH_FIELD_SIZE - 1) &&
         AppendSubFolder(szFolder, "Help\\") &&
         FormColRegFilePath(szPath, szFolder, pszFileName);
}
