// HostLocks.cpp - lock files and record locks of the Wine-prefix backend.
#include "platform/posix/HostLocks.h"

#include "platform/Platform.h"
#include "platform/posix/PosixErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using posixerr::Win32FromErrno;

// Takes the backend's locks on open descriptors and gives the caller the descriptor that keeps
// each lock held. WaitForLockFile goes through LockByteZero, a record lock on one byte, while
// LockPrefixFile uses flock on a file in its own folder. Both wait as long as needed, start again
// after a signal, and move the descriptor into fd only once it is locked, so a failure leaves the
// caller's fd as it was.
uint32_t LockByteZero(int fd, RecordLock kind, bool bWait) {
  // Zeroed because the F_OFD commands refuse a request whose l_pid is not 0.
  struct flock fl = {};
  fl.l_type = kind == RecordLock::Write ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  // A length of 0 would reach to the end of the file; one byte can be locked even while the file
  // is empty.
  fl.l_len = 1;
  int r;
  do {
    r = fcntl(fd, bWait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
  } while (r < 0 && errno == EINTR);
  if (r == 0)
    return PLATFORM_OK;
  // fcntl may report a conflicting lock with either errno; Win32FromErrno alone would turn EACCES
  // into access denied.
  return errno == EAGAIN || errno == EACCES ? (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION
                                            : Win32FromErrno(errno);
}

namespace {

// Opens the lock file, making it when missing. It is made 0644: another
// account that may write it could hold its write lock for ever; one that
// may only read it can still hold a read lock, which the bounded wait of
// every operation outlasts with a reason. No link is followed and only a
// regular file is taken (a folder or FIFO planted there fails the lock,
// and the operation with it, instead of being waited on or worked around).
uint32_t OpenLockFile(const std::string &path, CUniqueFd &opened) {
  const int nFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK;
  opened.Reset(OpenHost(path.c_str(), nFlags | O_CREAT | O_EXCL, 0644));
  if (opened.Valid()) {
    // Under a umask that takes the owner's write bit the next opener
    // could not lock it.
    fchmod(opened.Get(), 0644);
  } else if (errno == EEXIST) {
    opened.Reset(OpenHost(path.c_str(), nFlags));
  }
  if (!opened.Valid())
    return errno == ENOENT   ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND
           : errno == ELOOP  ? (uint32_t)PLATFORM_ERROR_ACCESS_DENIED
           : errno == EISDIR ? (uint32_t)PLATFORM_ERROR_ACCESS_DENIED
                             : Win32FromErrno(errno);
  struct stat st;
  if (fstat(opened.Get(), &st) != 0) {
    const int nErrno = errno;
    opened.Reset();
    return Win32FromErrno(nErrno);
  }
  if (!S_ISREG(st.st_mode)) {
    opened.Reset();
    return PLATFORM_ERROR_ACCESS_DENIED;
  }
  // A lock file an earlier version made writable for everyone: its owner
  // takes that away.
  if (st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)))
    fchmod(opened.Get(), st.st_mode & 0755);
  return PLATFORM_OK;
}

} // namespace

uint32_t CheckLockFolder(const std::string &path, const std::string &shown,
                         std::string &why) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
    return errno == ENOENT ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND
                           : Win32FromErrno(errno);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return Win32FromErrno(errno);
  if (S_ISLNK(st.st_mode))
    why = "the folder " + shown + " is a link";
  else if (!S_ISDIR(st.st_mode))
    why = shown + " is not a folder";
  else if (st.st_uid != geteuid() && st.st_uid != 0)
    why = "the folder " + shown + " is owned by another account, uid " +
          std::to_string(st.st_uid);
  else if (st.st_mode & (S_IWGRP | S_IWOTH))
    why = "the folder " + shown + " may be written by other accounts";
  return why.empty() ? (uint32_t)PLATFORM_OK : (uint32_t)PLATFORM_ERROR_ACCESS_DENIED;
}

uint32_t WaitForLockFile(const std::string &path, CUniqueFd &fd) {
  CUniqueFd opened;
  uint32_t nError = OpenLockFile(path, opened);
  if (!nError)
    nError = LockByteZero(opened.Get(), RecordLock::Write, true);
  if (nError)
    return nError;
  fd = std::move(opened);
  return PLATFORM_OK;
}

uint32_t WaitForLockFileUntil(const std::string &path, CUniqueFd &fd,
                              std::chrono::steady_clock::time_point deadline) {
  CUniqueFd opened;
  uint32_t nError = OpenLockFile(path, opened);
  if (nError)
    return nError;
  // A record lock has no wait with a bound: ask again every few
  // milliseconds until the deadline.
  for (;;) {
    nError = LockByteZero(opened.Get(), RecordLock::Write, false);
    if (nError != PLATFORM_ERROR_SHARING_VIOLATION)
      break;
    if (std::chrono::steady_clock::now() >= deadline)
      return PLATFORM_ERROR_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (nError)
    return nError;
  fd = std::move(opened);
  return PLATFORM_OK;
}

uint32_t LockPrefixFile(const std::string &prefix, const std::string &fileName,
                        CUniqueFd &fd) {
  std::string folder = prefix + "/.shelver-locks";
  // mkdir makes one level only, so ENOENT here means that the prefix itself is missing.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    return errno == ENOENT ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND
                           : Win32FromErrno(errno);
  std::string path = folder + "/" + fileName;
  CUniqueFd opened(OpenHost(path.c_str(), O_RDWR | O_CREAT, 0666));
  if (!opened.Valid())
    return Win32FromErrno(errno);
  int r;
  do {
    r = flock(opened.Get(), LOCK_EX);
  } while (r < 0 && errno == EINTR);
  if (r != 0)
    return Win32FromErrno(errno);
  fd = std::move(opened);
  return PLATFORM_OK;
}
