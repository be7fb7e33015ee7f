// HostFiles.cpp - whole-file reads and replaces of host files (see
// HostFiles.h).
#include "platform/posix/HostFiles.h"

#include "platform/Platform.h"
#include "platform/posix/PosixErrors.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using posixerr::Win32FromErrno;

namespace {

int FlockRetry(int fd, int nOp) {
  int r;
  do {
    r = flock(fd, nOp);
  } while (r < 0 && errno == EINTR);
  return r;
}

std::string FolderOf(const std::string &host) {
  size_t i = host.rfind('/');
  if (i == std::string::npos)
    return ".";
  return i == 0 ? "/" : host.substr(0, i);
}

std::atomic<unsigned> g_nTempCounter{0};

} // namespace

int OpenHost(const char *pszPath, int nFlags, mode_t nMode) {
  int fd;
  do {
    fd = open(pszPath, nFlags | O_CLOEXEC, nMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void CUniqueFd::Reset(int fd) {
  if (m_fd >= 0)
    close(m_fd);
  m_fd = fd;
}

int CUniqueFd::Close() {
  int fd = Release();
  return fd >= 0 ? close(fd) : 0;
}

bool NoWriteBits(const struct stat &st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

uint32_t OpenLockedHostFile(const std::string &path, HostOpen purpose, HostShare share,
                            CUniqueFd &fd, struct stat &st) {
  CUniqueFd opened(OpenHost(path.c_str(), O_RDONLY));
  if (!opened.Valid())
    return Win32FromErrno(errno);
  if (fstat(opened.Get(), &st) != 0)
    return Win32FromErrno(errno);
  if (S_ISDIR(st.st_mode) || (purpose == HostOpen::Replace && NoWriteBits(st)))
    return PLATFORM_ERROR_ACCESS_DENIED;
  int nOp = share == HostShare::Exclusive ? LOCK_EX : LOCK_SH;
  if (FlockRetry(opened.Get(), nOp | LOCK_NB) != 0)
    return Win32FromErrno(errno);
  fd = std::move(opened);
  return PLATFORM_OK;
}

uint32_t WriteAll(int fd, const char *p, size_t n) {
  while (n) {
    ssize_t w = write(fd, p, n > (1u << 30) ? (1u << 30) : n);
    if (w < 0) {
      if (errno == EINTR)
        continue;
      return Win32FromErrno(errno);
    }
    if (w == 0)
      return PLATFORM_ERROR_WRITE_FAULT;
    p += w;
    n -= (size_t)w;
  }
  return PLATFORM_OK;
}

uint32_t CFileSource::WriteTo(int fd) {
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t r = read(m_fd, buf.data(), buf.size());
    if (r < 0) {
      if (errno == EINTR)
        continue;
      return Win32FromErrno(errno);
    }
    if (r == 0)
      return PLATFORM_OK;
    uint32_t nError = WriteAll(fd, buf.data(), (size_t)r);
    if (nError)
      return nError;
  }
}

// A temp file in the same folder gets every byte and is synced, then
// renamed over the target. The target is held under the same exclusive
// advisory lock as a read for the whole time, so that another opener of
// this library sees 32 rather than a file in use. Any failure removes the
// temp file and leaves the target untouched.
uint32_t ReplaceHostFile(std::string target, CHostSource &source,
                         const struct stat *pSourceStat) {
  // Through a symbolic link the file it names is replaced; the link stays.
  struct stat lst;
  if (lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char *pszReal = realpath(target.c_str(), nullptr);
    if (pszReal) {
      target = pszReal;
      free(pszReal);
    }
  }
  CUniqueFd held;
  struct stat st;
  uint32_t nError =
      OpenLockedHostFile(target, HostOpen::Replace, HostShare::Exclusive, held, st);
  bool bExists = nError == PLATFORM_OK;
  if (nError && nError != PLATFORM_ERROR_FILE_NOT_FOUND)
    return nError;

  std::string folder = FolderOf(target);
  std::string base = target.substr(target.rfind('/') + 1);
  std::string temp;
  CUniqueFd out;
  for (int nTry = 0; nTry < 100 && !out.Valid(); ++nTry) {
    char suffix[64];
    snprintf(suffix, sizeof suffix, ".shelver-%ld-%u", (long)getpid(),
             g_nTempCounter.fetch_add(1));
    temp = folder + "/." + (base.size() > 150 ? base.substr(0, 150) : base) + suffix;
    out.Reset(OpenHost(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (!out.Valid() && errno != EEXIST)
      break;
  }
  if (!out.Valid())
    return errno == ENOENT ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND
                           : Win32FromErrno(errno);
  nError = PLATFORM_OK;
  if (bExists) {
    if (fchmod(out.Get(), st.st_mode & 07777) != 0)
      nError = Win32FromErrno(errno);
  } else if (pSourceStat && NoWriteBits(*pSourceStat)) {
    // A read-only source gives a read-only copy, as CopyFileA does.
    struct stat tst;
    if (fstat(out.Get(), &tst) == 0)
      fchmod(out.Get(), tst.st_mode & ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
  }
  if (!nError)
    nError = source.WriteTo(out.Get());
  if (!nError && fsync(out.Get()) != 0)
    nError = Win32FromErrno(errno);
  if (out.Close() != 0 && !nError)
    nError = Win32FromErrno(errno);
  if (!nError && rename(temp.c_str(), target.c_str()) != 0)
    nError = Win32FromErrno(errno);
  if (nError) {
    unlink(temp.c_str());
    return nError;
  }
  // The file has been replaced; a folder that cannot be synced does not
  // undo that, so its failure is not reported.
  CUniqueFd dir(OpenHost(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (dir.Valid())
    fsync(dir.Get());
  return PLATFORM_OK;
}

uint32_t ReadHostFile(const std::string &path, std::string &out) {
  CUniqueFd fd(OpenHost(path.c_str(), O_RDONLY));
  if (!fd.Valid())
    return Win32FromErrno(errno);
  struct stat st;
  if (fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode))
    return PLATFORM_ERROR_ACCESS_DENIED;
  out.resize((size_t)st.st_size);
  size_t nRead = 0;
  for (;;) {
    if (nRead == out.size())
      out.resize(out.size() + 4096 + out.size() / 2);
    ssize_t r = read(fd.Get(), &out[nRead], out.size() - nRead);
    if (r < 0) {
      if (errno == EINTR)
        continue;
      return Win32FromErrno(errno);
    }
    if (r == 0)
      break;
    nRead += (size_t)r;
  }
  out.resize(nRead);
  return PLATFORM_OK;
}
