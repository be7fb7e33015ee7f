// ActionRunner.h - one custom action run on the registrar, start to end.
//
// The Windows Installer glue (EntryPoints.cpp) hands over the action's
// CustomActionData and a log; everything else is here, free of the
// installer's API, so that it runs and is tested on every platform.
#pragma once

#include "installers/msi/ActionArguments.h"

#include <string>

// Where every line goes: the library's messages as they arrive, its parser
// diagnostics, and the action's own lines, which begin with
// "ShelverCA: " and the action's name.
class CActionLog {
public:
  virtual ~CActionLog() = default;
  virtual void Line(const char *pszText) = 0;
};

// Checks the data, then runs the action's operation. True on success.
//
// Removing (RemoveTitle, InstallTitleRollback, RemoveLocation,
// InstallLocationRollback) succeeds without touching a file when there is
// nothing to remove, so that an uninstall or a rollback never fails for a
// title or Location someone else took away. A removal from every
// collection succeeds when afterwards the title is registered nowhere,
// whatever the library's answer (which is that of the last collection's
// file only). Rollbacks make no backups: the "Copy of" files the action
// itself made hold the state from before it.
//
// The rollbacks of the title actions put back the state their data records
// (TitleState.h): InstallTitleRollback removes only what the install added
// and gives an updated LocationHistory its old values again;
// RemoveTitleRollback installs again only what was there, with its old
// values. Without a recorded state they do the plain inverse.
bool RunCustomAction(ECustomAction action, const std::string &data, CActionLog &log);

#ifdef _WIN32
// The data as Windows Installer hands it over, UTF-16: converted to the
// ANSI code page exactly first. A character the code page cannot hold
// fails the action before the library is called, with a line saying which
// and where, never replaced by '?' or a look-alike.
bool RunCustomAction(ECustomAction action, const wchar_t *pszData, CActionLog &log);
#endif
