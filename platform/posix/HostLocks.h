// HostLocks.h - lock files of the Wine-prefix backend.
#pragma once

#include "platform/posix/HostFiles.h"

#include <cstdint>
#include <string>

// A lock name as a file name: letters lowered, other bytes outside a plain
// set written as %XX so that different names never share a file; long names
// are cut and end in a hash of the whole.
std::string LockFileName(const char *pszName);

// Waits for and takes an exclusive lock on the file fileName under
// PREFIX/.shelver-locks (made when missing); 0 with fd holding it, or a
// Win32 code.
uint32_t LockPrefixFile(const std::string &prefix, const std::string &fileName,
                        CUniqueFd &fd);
