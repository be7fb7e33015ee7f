// HostLocks.h - lock files and record locks of the Wine-prefix backend.
//
// The operation lock and the locks on temporary files are open-file-
// description record locks (F_OFD_SETLK) of byte 0: Wine maps a Windows
// byte-range lock (LockFileEx) onto a POSIX record lock of the Unix file,
// so a Windows program under Wine and this library see each other's locks;
// and unlike classic record locks they belong to one open file, so two
// threads of one process exclude each other too, and closing another
// descriptor of the same file does not drop them. (flock locks, which the
// no-sharing rule of HostFiles uses, are not seen by Wine at all.)
#pragma once

#include "platform/posix/HostFiles.h"

#include <chrono>
#include <cstdint>
#include <string>

// What a record lock of byte 0 is for.
enum class RecordLock {
  Write, // one holder: the operation lock, a temp file's writer
  Read   // a temp file's cleaner: excluded by its writer, not by other cleaners
};

// Takes the lock on fd's byte 0; bWait: wait for it, else fail at once
// with 32 while another holds a conflicting one.
uint32_t LockByteZero(int fd, RecordLock kind, bool bWait);

// Opens (making it 0644 when missing; a link, folder or other non-regular
// file there fails with 5) the lock file at path and waits for the write lock of its byte
// 0; 0 with fd holding it, or a Win32 code.
uint32_t WaitForLockFile(const std::string &path, CUniqueFd &fd);
// The same, giving up with PLATFORM_ERROR_TIMEOUT at the deadline.
uint32_t WaitForLockFileUntil(const std::string &path, CUniqueFd &fd,
                              std::chrono::steady_clock::time_point deadline);

// Makes the lock files' folder at path when missing (0755) and checks it:
// a real folder (not a link), owned by this user or root and writable by
// no one else, since whoever may change it can plant or hold the lock
// file. 0, or 5 with why saying what is wrong with it (named as shown).
uint32_t CheckLockFolder(const std::string &path, const std::string &shown,
                         std::string &why);

// Waits for and takes an exclusive lock on the file fileName under
// PREFIX/.shelver-locks (made when missing); 0 with fd holding it, or a
// Win32 code. Registry writes use it; they are not operations.
uint32_t LockPrefixFile(const std::string &prefix, const std::string &fileName,
                        CUniqueFd &fd);
