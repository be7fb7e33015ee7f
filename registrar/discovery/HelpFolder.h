// HelpFolder.h - where hhcolreg.dat can be.
//
// On Windows 2000 and later the file lies in the common application-data
// folder under "Microsoft\HTML Help\", before that in the Windows
// directory's "Help\" folder. These form the folder and the file's path in
// 261-byte fields and ask the platform about them; they know nothing of
// documents. A path that would not fit is refused rather than cut, since a
// cut path names another file.
#pragma once

// Folders and paths are held in 261 bytes: 260 characters at most.
enum { PATH_FIELD_SIZE = 261 };

// szPath = szFolder followed by pszFileName; false when it would not fit.
bool FormColRegFilePath(char (&szPath)[PATH_FIELD_SIZE],
                        const char (&szFolder)[PATH_FIELD_SIZE], const char *pszFileName);

// The common folder and the file's path there; true when the file exists.
bool ProbeCommonHelpFolder(char (&szFolder)[PATH_FIELD_SIZE],
                           char (&szPath)[PATH_FIELD_SIZE], const char *pszFileName);

// The Windows directory's Help folder and the file's path there (whether
// or not the file exists); false when there is no Windows directory or the
// path would not fit.
bool FormWindowsHelpFolder(char (&szFolder)[PATH_FIELD_SIZE],
                           char (&szPath)[PATH_FIELD_SIZE], const char *pszFileName);
