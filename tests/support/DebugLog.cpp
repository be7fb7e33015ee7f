// DebugLog.cpp - the debug output copied to a file (see DebugLog.h).
#include "support/DebugLog.h"

#include "platform/Machine.h"

#include <cstring>
#include <fstream>
#include <utility>

CDebugLogSystem::CDebugLogSystem(CSystem &inner, std::string logPath)
    : m_pInner(&inner), m_LogPath(std::move(logPath)) {}

CDebugLogSystem::CDebugLogSystem(std::string logPath)
    : m_pInner(nullptr), m_LogPath(std::move(logPath)) {}

CSystem &CDebugLogSystem::Inner() {
  return m_pInner ? *m_pInner : *SystemMachine().pSystem;
}

void CDebugLogSystem::DebugOutput(const char *pszText) {
  Inner().DebugOutput(pszText);
  if (!pszText || m_LogPath.empty())
    return;
  // Opening the file must not cost the caller the error it is reporting.
  const uint32_t nError = Inner().LastError();
  {
    std::ofstream log(m_LogPath, std::ios::binary | std::ios::app);
    log.write(pszText, (std::streamsize)strlen(pszText));
  }
  Inner().SetLastError(nError);
}
