// FlatMessages.cpp - the process's message settings and last failure.
#include "registrar/flat/FlatMessages.h"

#include "platform/Platform.h"
#include "registrar/flat/FlatText.h"

namespace flat {

namespace {

struct CSettings {
  ShelverMessageCallbackW pfnWide = nullptr;
  ShelverMessageCallbackA pfnNarrow = nullptr;
  void *pUserData = nullptr;
  std::string logPath;
  int nLastCode = SHELVER_OK;
  std::string lastReason;
};

CSettings &Settings() {
  static CSettings settings;
  return settings;
}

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

bool SetLogFile(const std::string &path) {
  if (!path.empty() && !Files().AppendToFile(path.c_str(), "", 0))
    return false;
  Settings().logPath = path;
  return true;
}

void SetLastFailure(int nCode, const std::string &ansiReason) {
  Settings().nLastCode = nCode;
  Settings().lastReason = nCode == SHELVER_OK ? std::string() : ansiReason;
}

int LastFailureCode() { return Settings().nLastCode; }

const std::string &LastFailureReason() { return Settings().lastReason; }

void CMessageDelivery::Deliver(const char *pszLine) {
  const CSettings &settings = Settings();
  const std::string line(pszLine ? pszLine : "");
  if (settings.pfnWide)
    settings.pfnWide(ToWide(line).c_str(), settings.pUserData);
  else if (settings.pfnNarrow)
    settings.pfnNarrow(ToNarrow(line).c_str(), settings.pUserData);
  if (!m_bLogFailed && !settings.logPath.empty()) {
#ifdef _WIN32
    const std::string text = ToNarrow(line) + "\r\n";
#else
    const std::string text = ToNarrow(line) + "\n";
#endif
    m_bLogFailed =
        !Files().AppendToFile(settings.logPath.c_str(), text.data(), text.size());
  }
}

void CMessageDelivery::OnMessage(const char *pszLine, void *pUserData) {
  static_cast<CMessageDelivery *>(pUserData)->Deliver(pszLine);
}

} // namespace flat
