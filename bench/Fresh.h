// Fresh.h - the figures as users see them: every program a whole fresh
// process on a real Wine prefix, timed from its start to its exit.
#pragma once

#include "bench/BenchTools.h"

struct CFreshSetup {
  fs::path realPrefix; // a 64-bit Wine prefix made by wineboot, server stopped
  fs::path cutPrefix;  // the same machine with system.reg cut to the HTML Help keys
  fs::path example;    // the example environment (the help files of `info`)
  fs::path shelver;    // the command
  fs::path library;    // libshelver.so, for the C host
  fs::path host;       // the C host binding it by ordinal
  fs::path pugixml;    // the pugixml program making the same change
  fs::path measure;    // starts one of them and reports its time and peak RSS
  bool bQuick = false;
};

void FreshProcesses(const CFreshSetup &setup);
