// EntryPoints.cpp - the custom actions Windows Installer calls by name.
//
// Each entry point reads its CustomActionData, runs the action (see
// ActionRunner.h) and answers ERROR_SUCCESS or ERROR_INSTALL_FAILURE. Every
// line the action logs goes to the installer's log at once through
// MsiProcessMessage, so a failing install shows every step up to the
// failure. Nothing is thrown into the installer.
#include "installers/msi/ActionRunner.h"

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

std::string CustomActionData(MSIHANDLE hInstall) {
  char szEmpty[1] = "";
  DWORD nLength = 0;
  if (MsiGetPropertyA(hInstall, "CustomActionData", szEmpty, &nLength) != ERROR_MORE_DATA)
    return std::string();
  std::string data(nLength + 1, '\0');
  nLength = static_cast<DWORD>(data.size());
  if (MsiGetPropertyA(hInstall, "CustomActionData", &data[0], &nLength) != ERROR_SUCCESS)
    return std::string();
  data.resize(nLength);
  return data;
}

UINT Run(MSIHANDLE hInstall, ECustomAction action) {
  try {
    CInstallerLog log(hInstall);
    return RunCustomAction(action, CustomActionData(hInstall), log)
               ? ERROR_SUCCESS
               : ERROR_INSTALL_FAILURE;
  } catch (...) {
    return ERROR_INSTALL_FAILURE;
  }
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

} // extern "C"
