// Main.cpp - the shelver command: arguments, then one subcommand.
#include "host/CommandLine.h"
#include "host/Commands.h"
#include "host/Loader.h"
#include "host/Report.h"

#include <cstdio>
#include <string>

// The one version is project()'s in CMakeLists.txt; host/CMakeLists.txt passes it.
#ifndef SHELVER_VERSION
#error "SHELVER_VERSION is not defined"
#endif

int main(int argc, char **argv) {
  // Before anything is printed or done: a reader that goes away must not
  // end an operation half done, and an interrupt waits for the last save.
  IgnoreBrokenPipe();
  InstallInterruptHandlers();
  SelectTerminalEncoding();

  CCommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) {
    std::fprintf(stderr, "shelver: %s (see 'shelver --help')\n", error.c_str());
    if (line.bShowUsage)
      std::fprintf(stderr, "%s\n", CommandUsage(*line.pCommand).c_str());
    return 2;
  }
  if (line.bHelp) {
    const std::string help = CommandHelp(line.pCommand);
    WriteStandardOutput(help.data(), help.size());
    return CloseStandardOutput(0);
  }
  if (line.bVersion) {
    const std::string version = std::string("shelver ") + SHELVER_VERSION + "\n";
    WriteStandardOutput(version.data(), version.size());
    return CloseStandardOutput(0);
  }
  // The prefix must be in place before the library or the file tools first
  // look at the machine.
  if (line.bHasPrefix && !SelectWinePrefix(line.prefix.c_str(), error)) {
    std::fprintf(stderr, "shelver: %s\n", error.c_str());
    return 2;
  }
  // Host paths for Windows paths: known only once the prefix is.
  if (!ResolveHostPathOptions(line, error)) {
    std::fprintf(stderr, "shelver: %s (see 'shelver --help')\n", error.c_str());
    return 2;
  }

  CReport report(line.Mode());
  return CloseStandardOutput(line.pCommand->pfnRun(line, report));
}
