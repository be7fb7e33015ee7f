// ReadLog.cpp - the files read through the seam, listed (see ReadLog.h).
#include "support/ReadLog.h"

#include "platform/Machine.h"

#include <fstream>
#include <utility>

CReadLogFiles::CReadLogFiles(std::string logPath) : m_LogPath(std::move(logPath)) {}

CFiles &CReadLogFiles::Inner() { return *SystemMachine().pFiles; }

void CReadLogFiles::Note(const char *pszPath) {
  // Writing the line must not cost the caller the error of its read.
  CSystem &system = *SystemMachine().pSystem;
  const uint32_t nError = system.LastError();
  {
    std::ofstream log(m_LogPath, std::ios::binary | std::ios::app);
    log << (pszPath ? pszPath : "") << '\n';
  }
  system.SetLastError(nError);
}

bool CReadLogFiles::ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) {
  const bool bRead = Inner().ReadWholeFile(pszPath, ppData, pnSize);
  Note(pszPath);
  return bRead;
}

bool CReadLogFiles::ReadWholeFileAndIdentity(const char *pszPath, char **ppData,
                                             size_t *pnSize, CFileIdentity &identity) {
  const bool bRead = Inner().ReadWholeFileAndIdentity(pszPath, ppData, pnSize, identity);
  Note(pszPath);
  return bRead;
}
