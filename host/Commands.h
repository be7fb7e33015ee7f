// Commands.h - the subcommands.
#pragma once

#include "host/CommandLine.h"
#include "host/Report.h"

// install, remove, check, location ..., info: through the loaded library.
int RunRegistrarCommand(const CCommandLine &line, CReport &report);
// lint and fmt: file tools on the markup engine linked in.
int RunLint(const CCommandLine &line, CReport &report);
int RunFmt(const CCommandLine &line, CReport &report);
