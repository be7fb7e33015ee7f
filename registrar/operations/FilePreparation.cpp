// FilePreparation.cpp - index deletion, backups, system error texts and
// unique keys.
#include "platform/Platform.h"
#include "registrar/RUVURari.h"
#include "registrar/model/CollectionPathCheck.h"
#include "registrar/session/SessionTypes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

char g_szUniqueKey[40];

// Marks the file's entry in the outcome as backed up, making it if needed.
static void NoteBackup(CSessionOutcome &facts, SessionFileKind kind, int nColNum,
                       const char *pszPath) {
  const int nWanted = kind == SessionFileKind::Registry ? -1 : nColNum;
  for (CSessionFile &file : facts.files) {
    if (file.kind == kind && file.nCollection == nWanted) {
      file.bBackedUp = true;
      return;
    }
  }
  CSessionFile file;
  file.kind = kind;
  file.nCollection = nWanted;
  file.path = pszPath ? pszPath : "";
  file.bBackedUp = true;
  facts.files.push_back(file);
}

// The file whose backup failed, and the system's text of the error.
static void NoteBackupFailed(CSessionOutcome *pFacts, const std::string &path,
                             uint32_t nError) {
  if (!pFacts)
    return;
  pFacts->failedFile = path;
  pFacts->systemError.clear();
  System().SystemErrorText(nError, pFacts->systemError);
}

// Formed paths live in 260 bytes.
enum { FORMED_PATH_SIZE = COLLECTION_PATH_MAX_CHARS + 1 };

// Formats a path into szPath. A path that may not be opened (too long, or
// any other form CheckCollectionPath refuses) is refused: refusal then
// holds the line that says why, and the system's last error is set, for a
// name too long or an invalid name. A cut path would name another file.
static bool FormPath(std::string &refusal, char (&szPath)[FORMED_PATH_SIZE],
                     const char *pszFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

static bool FormPath(std::string &refusal, char (&szPath)[FORMED_PATH_SIZE],
                     const char *pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  va_list again;
  va_copy(again, args);
  int nLength = std::vsnprintf(szPath, sizeof(szPath), pszFormat, args);
  va_end(args);
  std::string formed;
  if (nLength >= FORMED_PATH_SIZE) {
    // Formed whole, to say what was refused.
    formed.resize(static_cast<size_t>(nLength) + 1);
    std::vsnprintf(&formed[0], formed.size(), pszFormat, again);
    formed.resize(static_cast<size_t>(nLength));
  } else if (nLength >= 0) {
    formed = szPath;
  }
  va_end(again);
  CCollectionPathVerdict verdict = CheckCollectionPath(formed.c_str());
  if (nLength < 0 || !verdict.Allowed()) {
    szPath[0] = '\0';
    refusal = "Path refused: \"" + ShownCollectionPath(formed) + "\" " +
              (nLength < 0 ? "could not be formed" : verdict.szReason);
    System().SetLastError(verdict.fault == CollectionPathFault::TooLong || nLength < 0
                              ? PLATFORM_ERROR_FILENAME_TOO_LONG
                              : PLATFORM_ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

int CHelpRegistrar::PrepareFiles(int nColNum, int bBackup, int bRebuildIndex,
                                 CSessionOutcome *pFacts) {
  const char *pszFolder = GetCollectionFolder(nColNum);
  const char *pszBaseName = GetCollectionBaseName(nColNum);
  const char *pszFileName = GetCollectionFileName(nColNum);
  if (!pszFolder || !pszBaseName || !pszFileName)
    return 0;

  // The index goes first; a missing .chw file is no reason to stop.
  if (bRebuildIndex) {
    char szIndexPath[FORMED_PATH_SIZE];
    std::string refusal;
    const bool bFormed =
        FormPath(refusal, szIndexPath, "%s%s.chw", pszFolder, pszBaseName);
    if (!bFormed)
      ReportText(refusal.c_str());
    if (!bFormed || !Files().DeleteFile(szIndexPath))
      ReportMessage("Unable to delete %s.chw", pszBaseName);
    else if (pFacts)
      pFacts->deletedIndexFiles.emplace_back(szIndexPath);
    ReportMessage("File deletion complete");
  } else {
    ReportMessage("No File deletion requested");
  }

  if (!bBackup) {
    ReportMessage("No backup requested");
    return 1;
  }
  uint32_t nError = 0;
  if (!BackupFile(pszFolder, pszFileName, &nError)) {
    ReportMessage("Unable to backup %s", pszFileName);
    NoteBackupFailed(pFacts, std::string(pszFolder) + pszFileName, nError);
    return 0;
  }
  if (pFacts)
    NoteBackup(*pFacts, SessionFileKind::Collection, nColNum,
               GetCollectionFilePath(nColNum));
  if (!BackupFile(GetHelpDirectory(), GetColRegFileName(), &nError)) {
    ReportMessage("Unable to backup %s", m_szColRegFileName);
    NoteBackupFailed(pFacts, std::string(GetHelpDirectory()) + GetColRegFileName(),
                     nError);
    return 0;
  }
  if (pFacts)
    NoteBackup(*pFacts, SessionFileKind::Registry, -1, m_szColRegFilePath);
  ReportMessage("File backup complete");
  return 1;
}

int CHelpRegistrar::BackupFile(const char *pszDirectory, const char *pszFileName,
                               uint32_t *pnError) {
  char szCopyPath[FORMED_PATH_SIZE];
  char szSourcePath[FORMED_PATH_SIZE];
  std::string refusal;
  bool bCopied =
      FormPath(refusal, szCopyPath, "%s\\Copy of %s", pszDirectory, pszFileName) &&
      FormPath(refusal, szSourcePath, "%s%s", pszDirectory, pszFileName) &&
      Files().CopyFile(szSourcePath, szCopyPath);
  // Taken at once: the host's callback may make calls of its own.
  uint32_t nError = bCopied ? 0 : System().LastError();
  if (pnError)
    *pnError = nError;
  if (!refusal.empty())
    ReportText(refusal.c_str());

  ReportMessage("Backup: path - %s", pszDirectory);
  if (bCopied) {
    ReportMessage("\"%s\" has been backed up to \"Copy of %s\"", pszFileName,
                  pszFileName);
    return 1;
  }
  ReportMessage("Unable to back up %s", pszFileName);
  ReportSystemError(nError);
  return 0;
}

void CHelpRegistrar::ReportSystemError(uint32_t nCode) {
  std::string text;
  // The system's own text, never a format.
  if (System().SystemErrorText(nCode, text) && !text.empty())
    ReportText(text.c_str());
}

const char *CHelpRegistrar::GenerateUniqueKey() {
  char szText[40];
  if (!System().NewGuidText(szText))
    return nullptr;
  szText[sizeof(szText) - 1] = '\0';
  std::memcpy(g_szUniqueKey, szText, sizeof(g_szUniqueKey));
  ReportMessage("Generated unique key: %s", g_szUniqueKey);
  return g_szUniqueKey;
}
