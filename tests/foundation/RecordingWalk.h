// RecordingWalk.h - a registry walk that writes down every hook call.
#pragma once

#include "foundation/Registry.h"

#include <string>
#include <vector>

// Each hook call becomes one text: "V<depth> <key path> <value name>" or
// "K<depth> <sub-key>". The walk stops at the event equal to m_StopAt.
class CRecordingWalk : public CRegistry {
public:
  explicit CRecordingWalk(registry::HKEY hKey_p) : CRegistry(hKey_p) {}

  registry::BOOL OnValueHit(registry::HKEY, const char *pszKeyPath_p,
                            const char *pszValueName_p, CRegVal &,
                            registry::WORD wDepth_p) override {
    m_Events.push_back("V" + std::to_string(wDepth_p) + " " +
                       (pszKeyPath_p ? pszKeyPath_p : "(null)") + " " + pszValueName_p);
    return m_Events.back() == m_StopAt ? 0 : 1;
  }
  registry::BOOL OnKeyHit(const char *pszSubKey_p, registry::WORD wDepth_p) override {
    m_Events.push_back("K" + std::to_string(wDepth_p) + " " + pszSubKey_p);
    return m_Events.back() == m_StopAt ? 0 : 1;
  }

  std::vector<std::string> m_Events;
  std::string m_StopAt;
};
