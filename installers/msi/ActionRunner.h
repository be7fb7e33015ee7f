// ActionRunner.h - one custom action run on a session, start to end.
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

// Checks the data, then runs the action's operation on an all-or-nothing
// session: a failed check changes no file, and a failure logs the
// outcome's sentence before the action's "failed" line. True on success.
//
// Removing (RemoveTitle, InstallTitleRollback, RemoveLocation,
// InstallLocationRollback) succeeds without touching a file when there is
// nothing to remove, so that an uninstall or a rollback never fails for a
// title or Location someone else took away; whether there is, the action
// asks the session (quietly). Rollbacks make no backups: the "Copy of"
// files the action itself made hold the state from before it.
//
// The rollbacks of the title actions put back the state their data records
// (TitleState.h): InstallTitleRollback removes only what the install added
// and gives an updated LocationHistory its old values again (and moves back
// an entry the install moved from another contents path);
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
