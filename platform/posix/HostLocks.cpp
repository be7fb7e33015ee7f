// HostLocks.cpp - lock files and record locks of the Wine-prefix backend.
#include "platform/posix/HostLocks.h"

#include "platform/Platform.h"
#include "platform/posix/PosixErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

using posixerr::Win32FromErrno;

uint32_t LockByteZero(int fd, RecordLock kind, bool bWait) {
  struct flock fl = {};
  fl.l_type = kind == RecordLock::Write ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  int r;
  do {
    r = fcntl(fd, bWait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
  } while (r < 0 && errno == EINTR);
  if (r == 0)
    return PLATFORM_OK;
  return errno == EAGAIN || errno == EACCES ? (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION
                                            : Win32FromErrno(errno);
}

namespace {

// Opens the lock file, making it when missing.
uint32_t OpenLockFile(const std::string &path, CUniqueFd &opened) {
  opened.Reset(OpenHost(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666));
  if (opened.Valid()) {
    // Whoever comes first makes it; every later user of the prefix, under
    // whatever umask, must be able to open it for writing to lock it.
    fchmod(opened.Get(), 0666);
  } else if (errno == EEXIST) {
    opened.Reset(OpenHost(path.c_str(), O_RDWR));
  }
  if (!opened.Valid())
    return errno == ENOENT ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND
                           : Win32FromErrno(errno);
  return PLATFORM_OK;
}

} // namespace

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
