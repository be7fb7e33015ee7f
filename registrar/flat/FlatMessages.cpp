// FlatMessages.cpp - the process's message settings and last failure.
#include "registrar/flat/FlatMessages.h"

#include "registrar/flat/FlatText.h"

namespace flat {

namespace {

struct CSettings {
  ShelverMessageCallbackW pfnWide = nullptr;
  ShelverMessageCallbackA pfnNarrow = nullptr;
  void *pUserData = nullptr;
#ifdef _WIN32
  std::wstring logPath;
#else
  std::string logPath;
#endif
  int nLastCode = SHELVER_OK;
  std::string lastReason;
};

CSettings &Settings() {
  static CSettings settings;
  return settings;
}

#ifdef _WIN32
std::FILE *OpenForAppending(const std::wstring &path) {
  return _wfopen(path.c_str(), L"ab");
}
#else
std::FILE *OpenForAppending(const std::string &path) {
  return std::fopen(path.c_str(), "ab");
}
#endif

} // namespace

std::recursive_mutex &CallMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

void SetCallbackW(ShelverMessageCallbackW pfn, void *pUserData) {
  Settings().pfnWide = pfn;
  Settings().pfnNarrow = nullptr;
  Settings().pUserData = pUserData;
}

void SetCallbackA(ShelverMessageCallbackA pfn, void *pUserData) {
  Settings().pfnNarrow = pfn;
  Settings().pfnWide = nullptr;
  Settings().pUserData = pUserData;
}

#ifdef _WIN32
bool SetLogFile(const std::wstring &path) {
#else
bool SetLogFile(const std::string &path) {
#endif
  if (!path.empty()) {
    std::FILE *pFile = OpenForAppending(path);
    if (!pFile)
      return false;
    std::fclose(pFile);
  }
  Settings().logPath = path;
  return true;
}

void SetLastFailure(int nCode, const std::string &ansiReason) {
  Settings().nLastCode = nCode;
  Settings().lastReason = nCode == SHELVER_OK ? std::string() : ansiReason;
}

int LastFailureCode() { return Settings().nLastCode; }

const std::string &LastFailureReason() { return Settings().lastReason; }

CMessageDelivery::~CMessageDelivery() {
  if (m_pLog)
    std::fclose(m_pLog);
}

void CMessageDelivery::Deliver(const char *pszLine) {
  const CSettings &settings = Settings();
  const std::string line(pszLine ? pszLine : "");
  if (settings.pfnWide)
    settings.pfnWide(ToWide(line).c_str(), settings.pUserData);
  else if (settings.pfnNarrow)
    settings.pfnNarrow(ToNarrow(line).c_str(), settings.pUserData);
  if (!m_bLogTried && !settings.logPath.empty()) {
    m_bLogTried = true;
    m_pLog = OpenForAppending(settings.logPath);
  }
  if (m_pLog) {
    const std::string text = ToNarrow(line);
#ifdef _WIN32
    static const char s_szEnd[] = "\r\n";
#else
    static const char s_szEnd[] = "\n";
#endif
    std::fwrite(text.data(), 1, text.size(), m_pLog);
    std::fputs(s_szEnd, m_pLog);
  }
}

void CMessageDelivery::OnMessage(const char *pszLine, void *pUserData) {
  static_cast<CMessageDelivery *>(pUserData)->Deliver(pszLine);
}

} // namespace flat
