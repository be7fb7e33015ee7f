// Machine.h - which machine the seam's calls reach.
//
// A machine is one implementation of each of the seam's jobs. The system's
// own is that of the backend this was built with (Win32 on Windows, the
// Wine prefix elsewhere); a test installs another, or only some of its
// parts, to run everything above the seam on a machine of its choosing.
#pragma once

#include "platform/Files.h"
#include "platform/Locks.h"
#include "platform/System.h"
#include "platform/SystemRegistry.h"

struct CMachine {
  CFiles *pFiles = nullptr;
  CLocks *pLocks = nullptr;
  CSystemRegistry *pRegistry = nullptr;
  CSystem *pSystem = nullptr;
};

// The parts in force: each the one installed, else the system's own.
CFiles &Files();
CLocks &Locks();
CSystemRegistry &SystemRegistry();
CSystem &System();

// Installs the parts of a machine; a null part leaves that job to the
// system's own. Answers what was installed before (null parts where the
// system's own served), so that a test can put it back.
CMachine InstallMachine(const CMachine &machine);

// The system's own machine, every part set, made on first use. Declared
// here and defined by the backend of the target (platform/win32 or
// platform/posix), so that nothing at this floor knows a backend.
const CMachine &SystemMachine();
