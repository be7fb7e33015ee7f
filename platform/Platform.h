// Platform.h - the one seam between shelver and the operating system.
//
// Everything above platform/ reaches the machine through the seam's parts,
// one interface a job, each only as wide as its callers:
//   Files.h            whole reads, atomic replaces and the other file calls
//   Locks.h            the cross-process operation lock
//   SystemRegistry.h   the registry calls
//   System.h           errors, machine answers, GUIDs, debug output, memory
//   Machine.h          Files(), Locks(), SystemRegistry(), System(): the
//                      parts in force, and how a test installs its own
// These headers and their .cpp files use the standard library alone. The
// backends implement them: Win32 (platform/win32, the real API) and a Wine
// prefix read from POSIX (platform/posix, the prefix is the Windows
// machine); platform/common holds what both share. Paths and texts are
// 8-bit ANSI Windows texts throughout.
#pragma once

#include "platform/Machine.h"
