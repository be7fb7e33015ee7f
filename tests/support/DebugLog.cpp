// DebugLog.cpp - the debug output copied to a file (see DebugLog.h).
#include "support/DebugLog.h"

#include <cstring>
#include <fstream>
#include <utility>

CDebugLogSystem::CDebugLogSystem(CSystem &inner, std::string logPath)
    : m_Inner(inner), m_LogPath(std::move(logPath)) {}

void CDebugLogSystem::DebugOutput(const char *pszText) {
  m_Inner.DebugOutput(pszText);
  if (!pszText || m_LogPath.empty())
    return;
  // Opening the file must not cost the caller the error it is reporting.
  const uint32_t nError = m_Inner.LastError();
  {
    std::ofstream log(m_LogPath, std::ios::binary | std::ios::app);
    log.write(pszText, (std::streamsize)strlen(pszText));
  }
  m_Inner.SetLastError(nError);
}
