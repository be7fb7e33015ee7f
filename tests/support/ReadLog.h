// ReadLog.h - the files read through the seam, listed in a file, for tests
// that count how often a run of the command (and the library it loads)
// reads each file.
//
// Each ReadWholeFile and ReadWholeFileAndIdentity appends the path asked
// for, one line each, whether or not the read succeeds; every other call
// goes to the system's own part unchanged. Test builds only.
#pragma once

#include "platform/Files.h"

#include <string>

class CReadLogFiles : public CFiles {
public:
  // Over the system's own part, looked up at each call (see DebugLog.h).
  explicit CReadLogFiles(std::string logPath);

  bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) override;
  void FreeFileBuffer(char *pData) override { Inner().FreeFileBuffer(pData); }
  void DropFileBufferBelow(char *pData, const char *pEnd) override {
    Inner().DropFileBufferBelow(pData, pEnd);
  }
  bool ReadWholeFileAndIdentity(const char *pszPath, char **ppData, size_t *pnSize,
                                CFileIdentity &identity) override;
  bool QueryFileIdentity(const char *pszPath, CFileIdentity &identity) override {
    return Inner().QueryFileIdentity(pszPath, identity);
  }
  bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) override {
    return Inner().ReplaceWholeFile(pszPath, pData, nSize);
  }
  bool ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) override {
    return Inner().ReplaceWholeFileFrom(pszPath, producer);
  }
  std::unique_ptr<CStagedFile> StageWholeFileFrom(const char *pszPath,
                                                  CFileProducer &producer) override {
    return Inner().StageWholeFileFrom(pszPath, producer);
  }
  bool ProbeFile(const char *pszPath) override { return Inner().ProbeFile(pszPath); }
  bool DeleteFile(const char *pszPath) override { return Inner().DeleteFile(pszPath); }
  bool CopyFile(const char *pszFrom, const char *pszTo) override {
    return Inner().CopyFile(pszFrom, pszTo);
  }
  bool AppendToFile(const char *pszPath, const void *pData, size_t nSize) override {
    return Inner().AppendToFile(pszPath, pData, nSize);
  }

private:
  CFiles &Inner();
  void Note(const char *pszPath);

  const std::string m_LogPath;
};
