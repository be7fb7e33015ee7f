// LibraryLock.h - work done while the library holds its machine-wide lock.
//
// The survey commands read hhcolreg.dat and every .col file, and doctor
// --fix changes them; another set-up saving between two of those reads
// would make a title look half registered. An operation of the library
// holds the lock from its start, and an operation started from inside its
// message callback runs under that same lock: the work runs in that
// callback, so it sees the files as no set-up leaves them midway, and its
// own operations (through other registrars) nest instead of waiting.
#pragma once

#include "host/Report.h"

#include <functional>
#include <string>

// Runs work once under the lock; false, with the reason, when the library
// could not be loaded or gave no chance to run it. While the lock is held
// by another set-up, the report notes after a second that the command
// waits.
bool RunUnderLibraryLock(CReport &report, const std::function<void()> &work,
                         std::string &error);
