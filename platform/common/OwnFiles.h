// OwnFiles.h - the names of the files shelver itself makes beside the help
// files: the operation lock's file and the temporary files of a save.
//
// Both backends use these names, so that the Linux library and the Windows
// DLL under Wine reach the same lock file for a prefix and each removes the
// other's stale temporary files.
#pragma once

#include <string>

// The file name of the lock of that name: "shelver-", the name with ASCII
// letters lowered and every byte outside a plain set written as %XX (so
// different names never share a file), ".lock". Long names are cut and end
// in a hash of the whole. The file lives in LockFolderName() under the
// common application-data folder (C:\ProgramData\shelver), a folder each
// backend makes for itself and refuses when another account could have
// planted or changed it.
std::string LockFileNameOf(const char *pszName);

// The lock files' folder under the common application-data folder.
inline const char *LockFolderName() { return "shelver"; }

// True when pszName is a temporary file of a save, of any target: the
// Windows backend's "~shvPID-N.tmp" or the POSIX backend's
// ".BASE.shelver-PID-N". A save removes the stale ones of every file beside
// its target, so that none stays once the next operation has saved
// anything in that folder (a kill between an operation's two saves leaves
// one beside a file the next operation may have no reason to save).
bool IsOwnTempName(const char *pszName);

// The POSIX backend's temporary name stem for a target: "." and at most the
// first 150 bytes of its name.
std::string PosixTempStem(const std::string &targetBase);
