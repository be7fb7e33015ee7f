// Commands.h - the subcommands, one run function each (see CommandTable).
#pragma once

#include "host/CommandLine.h"
#include "host/Report.h"

// install, remove and check in the command's session (all or nothing); the
// others through the loaded library, bound by ordinal as a set-up program
// binds it.
int RunInstall(const CCommandLine &line, CReport &report);
int RunRemove(const CCommandLine &line, CReport &report);
int RunCheck(const CCommandLine &line, CReport &report);
int RunLocationInstall(const CCommandLine &line, CReport &report);
int RunLocationCheck(const CCommandLine &line, CReport &report);
int RunLocationRemove(const CCommandLine &line, CReport &report);
int RunInfo(const CCommandLine &line, CReport &report);
// File tools on the markup engine linked in.
int RunLint(const CCommandLine &line, CReport &report);
int RunFmt(const CCommandLine &line, CReport &report);
