// EntryPoints.cpp - the custom actions Windows Installer calls by name.
//
// Each entry point reads its CustomActionData, runs the action (see
// ActionRunner.h) and answers ERROR_SUCCESS or ERROR_INSTALL_FAILURE. Every
// line the action logs goes to the installer's log at once through
// MsiProcessMessage, so a failing install shows every step up to the
// failure. Nothing is thrown into the installer.
//
// Properties are read as UTF-16 (the W functions) and converted to the
// ANSI code page exactly, so that a character the code page cannot hold is
// refused instead of arriving as '?'. The log lines stay ANSI: they are the
// library's texts, which the A functions widen without loss.
#include "installers/common/AnsiText.h"
#include "installers/msi/ActionRunner.h"
#include "installers/msi/CustomActionData.h"
#include "installers/msi/TitleState.h"

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>

namespace {

class CInstallerLog : public CActionLog {
public:
  explicit CInstallerLog(MSIHANDLE hInstall) : m_hInstall(hInstall) {}

  void Line(const char *pszText) override {
    MSIHANDLE hRecord = MsiCreateRecord(1);
    if (!hRecord)
      return;
    // The text goes in field 1 behind a template of "[1]": a template is
    // formatted ("[Property]" and the like would be replaced), a field's
    // value is not.
    MsiRecordSetStringA(hRecord, 0, "[1]");
    MsiRecordSetStringA(hRecord, 1, pszText);
    MsiProcessMessage(m_hInstall, INSTALLMESSAGE_INFO, hRecord);
    MsiCloseHandle(hRecord);
  }

private:
  MSIHANDLE m_hInstall;
};

// A property's value; empty when it is not set.
std::wstring Property(MSIHANDLE hInstall, const wchar_t *pszName) {
  wchar_t szEmpty[1] = L"";
  DWORD nLength = 0;
  if (MsiGetPropertyW(hInstall, pszName, szEmpty, &nLength) != ERROR_MORE_DATA)
    return std::wstring();
  std::wstring value(nLength + 1, L'\0');
  nLength = static_cast<DWORD>(value.size());
  if (MsiGetPropertyW(hInstall, pszName, &value[0], &nLength) != ERROR_SUCCESS)
    return std::wstring();
  value.resize(nLength);
  return value;
}

UINT Run(MSIHANDLE hInstall, ECustomAction action) {
  try {
    CInstallerLog log(hInstall);
    return RunCustomAction(action, Property(hInstall, L"CustomActionData").c_str(), log)
               ? ERROR_SUCCESS
               : ERROR_INSTALL_FAILURE;
  } catch (...) {
    return ERROR_INSTALL_FAILURE;
  }
}

// Calls each(name, label) for every property named in the property
// pszList (names separated by ';'; label is the name in the ANSI code
// page), until one answers false. A list that names none fails.
template <typename F>
UINT ForEachListedProperty(MSIHANDLE hInstall, CInstallerLog &log, const char *pszAction,
                           const char *pszList, F each) {
  const std::wstring names = Property(hInstall, AnsiToWide(pszList).c_str());
  int nNamed = 0;
  for (size_t nStart = 0; nStart < names.size();) {
    size_t nEnd = names.find(L';', nStart);
    if (nEnd == std::wstring::npos)
      nEnd = names.size();
    const std::wstring name = names.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    if (name.empty())
      continue;
    ++nNamed;
    std::string label, why;
    if (!WideToAnsi(name.c_str(), label, why))
      label = "(a property)";
    if (!each(name, label))
      return ERROR_INSTALL_FAILURE;
  }
  // A list of separators alone names none either.
  if (nNamed == 0) {
    const std::string head = std::string("ShelverCA: ") + pszAction + ": ";
    log.Line((head + pszList + " names no property").c_str());
    log.Line((head + "failed").c_str());
    return ERROR_INSTALL_FAILURE;
  }
  return ERROR_SUCCESS;
}

// The properties named in ShelverTitleRollbacks, each the CustomActionData
// of a title action's rollback, get the title's state added (TitleState.h).
UINT RecordStates(MSIHANDLE hInstall) {
  CInstallerLog log(hInstall);
  return ForEachListedProperty(
      hInstall, log, "RecordTitleState", "ShelverTitleRollbacks",
      [&](const std::wstring &name, const std::string &label) {
        const std::wstring value = Property(hInstall, name.c_str());
        if (value.empty())
          return true; // a rollback not scheduled this time
        std::string data, amended, why;
        if (!WideToAnsi(value.c_str(), data, why)) {
          const std::string prefix = "ShelverCA: RecordTitleState: " + label + ": ";
          log.Line((prefix + "the data holds " + why + "; nothing was done").c_str());
          log.Line((prefix + "failed").c_str());
          return false;
        }
        if (!AddTitleState(label.c_str(), data, amended, log))
          return false;
        if (MsiSetPropertyW(hInstall, name.c_str(), AnsiToWide(amended).c_str()) !=
            ERROR_SUCCESS) {
          log.Line(("ShelverCA: RecordTitleState: " + label + ": cannot set the property")
                       .c_str());
          log.Line("ShelverCA: RecordTitleState: failed");
          return false;
        }
        return true;
      });
}

// Formats one template with the installer's properties, as a type 51
// setter would format its whole text.
bool FormatValue(MSIHANDLE hInstall, const std::string &pattern, std::string &value,
                 std::string &why) {
  value.clear();
  if (pattern.empty())
    return true;
  MSIHANDLE hRecord = MsiCreateRecord(0);
  if (!hRecord) {
    why = "no record for formatting it";
    return false;
  }
  std::wstring formatted;
  MsiRecordSetStringW(hRecord, 0, AnsiToWide(pattern).c_str());
  wchar_t szEmpty[1] = L"";
  DWORD nLength = 0;
  UINT nResult = MsiFormatRecordW(hInstall, hRecord, szEmpty, &nLength);
  if (nResult == ERROR_MORE_DATA) {
    formatted.assign(nLength + 1, L'\0');
    nLength = static_cast<DWORD>(formatted.size());
    nResult = MsiFormatRecordW(hInstall, hRecord, &formatted[0], &nLength);
    formatted.resize(nLength);
  }
  MsiCloseHandle(hRecord);
  if (nResult != ERROR_SUCCESS) {
    why = "the installer could not format it (error " + std::to_string(nResult) + ")";
    return false;
  }
  std::string held;
  if (!WideToAnsi(formatted.c_str(), value, held)) {
    why = "it holds " + held;
    return false;
  }
  return true;
}

// The properties named in ShelverActionData get their CustomActionData,
// built from the recipe in the property of the same name and "Recipe"
// (CustomActionData.h). Both properties are the package's own: private
// names, which no command line can set.
UINT BuildActionData(MSIHANDLE hInstall) {
  CInstallerLog log(hInstall);
  return ForEachListedProperty(
      hInstall, log, "SetActionData", "ShelverActionData",
      [&](const std::wstring &name, const std::string &label) {
        std::string recipe, data, why;
        const std::string prefix = "ShelverCA: SetActionData: " + label + ": ";
        const std::wstring recipeName = name + L"Recipe";
        if (!WideToAnsi(Property(hInstall, recipeName.c_str()).c_str(), recipe, why) ||
            recipe.empty()) {
          log.Line((prefix + "no recipe in its property " + label + "Recipe").c_str());
          log.Line((prefix + "failed").c_str());
          return false;
        }
        const CustomActionFormatter format = [&](const std::string &pattern,
                                                 std::string &value, std::string &error) {
          return FormatValue(hInstall, pattern, value, error);
        };
        if (!BuildCustomActionData(recipe, format, data, why)) {
          log.Line((prefix + why + "; nothing was done").c_str());
          log.Line((prefix + "failed").c_str());
          return false;
        }
        if (MsiSetPropertyW(hInstall, name.c_str(), AnsiToWide(data).c_str()) !=
            ERROR_SUCCESS) {
          log.Line((prefix + "cannot set the property").c_str());
          log.Line((prefix + "failed").c_str());
          return false;
        }
        return true;
      });
}

} // namespace

extern "C" {

UINT __stdcall InstallTitle(MSIHANDLE hInstall) {
  return Run(hInstall, CA_INSTALL_TITLE);
}
UINT __stdcall InstallTitleRollback(MSIHANDLE hInstall) {
  return Run(hInstall, CA_INSTALL_TITLE_ROLLBACK);
}
UINT __stdcall RemoveTitle(MSIHANDLE hInstall) { return Run(hInstall, CA_REMOVE_TITLE); }
UINT __stdcall RemoveTitleRollback(MSIHANDLE hInstall) {
  return Run(hInstall, CA_REMOVE_TITLE_ROLLBACK);
}
UINT __stdcall InstallLocation(MSIHANDLE hInstall) {
  return Run(hInstall, CA_INSTALL_LOCATION);
}
UINT __stdcall InstallLocationRollback(MSIHANDLE hInstall) {
  return Run(hInstall, CA_INSTALL_LOCATION_ROLLBACK);
}
UINT __stdcall RemoveLocation(MSIHANDLE hInstall) {
  return Run(hInstall, CA_REMOVE_LOCATION);
}
UINT __stdcall RemoveLocationRollback(MSIHANDLE hInstall) {
  return Run(hInstall, CA_REMOVE_LOCATION_ROLLBACK);
}
// Immediate, not in the script: builds the deferred actions' data from
// their recipes (CustomActionData.h).
UINT __stdcall SetActionData(MSIHANDLE hInstall) {
  try {
    return BuildActionData(hInstall);
  } catch (...) {
    return ERROR_INSTALL_FAILURE;
  }
}
// Immediate, not in the script: see TitleState.h.
UINT __stdcall RecordTitleState(MSIHANDLE hInstall) {
  try {
    return RecordStates(hInstall);
  } catch (...) {
    return ERROR_INSTALL_FAILURE;
  }
}

} // extern "C"
