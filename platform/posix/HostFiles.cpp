// HostFiles.cpp - whole-file reads and replaces of host files (see
// HostFiles.h).
#include "platform/posix/HostFiles.h"

#include "platform/Platform.h"
#include "platform/common/OwnFiles.h"
#include "platform/posix/HostLocks.h"
#include "platform/posix/PosixErrors.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <time.h>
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

int RawOpen(const char *pszPath, int nFlags, mode_t nMode) {
  return open(pszPath, nFlags, nMode);
}

const HostCalls kDefaultCalls = {RawOpen, write, fsync, close, rename, unlink};
HostCalls g_Calls = kDefaultCalls;

} // namespace

HostCalls &HostCallTable() { return g_Calls; }
const HostCalls &DefaultHostCalls() { return kDefaultCalls; }

int OpenHost(const char *pszPath, int nFlags, mode_t nMode) {
  int fd;
  do {
    fd = g_Calls.pfnOpen(pszPath, nFlags | O_CLOEXEC, nMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void CUniqueFd::Reset(int fd) {
  if (m_fd >= 0)
    g_Calls.pfnClose(m_fd);
  m_fd = fd;
}

int CUniqueFd::Close() {
  int fd = Release();
  return fd >= 0 ? g_Calls.pfnClose(fd) : 0;
}

bool NoWriteBits(const struct stat &st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

uint32_t OpenLockedHostFile(const std::string &path, HostOpen purpose, HostShare share,
                            CUniqueFd &fd, struct stat &st) {
  // O_NONBLOCK: a FIFO planted under a file's name must not hold the
  // operation (and its lock) until some writer comes.
  CUniqueFd opened(OpenHost(path.c_str(), O_RDONLY | O_NONBLOCK));
  if (!opened.Valid())
    return Win32FromErrno(errno);
  if (fstat(opened.Get(), &st) != 0)
    return Win32FromErrno(errno);
  if (!S_ISREG(st.st_mode) || (purpose == HostOpen::Replace && NoWriteBits(st)))
    return PLATFORM_ERROR_ACCESS_DENIED;
  int nOp = share == HostShare::Exclusive ? LOCK_EX : LOCK_SH;
  if (FlockRetry(opened.Get(), nOp | LOCK_NB) != 0)
    return Win32FromErrno(errno);
  fd = std::move(opened);
  return PLATFORM_OK;
}

uint32_t WriteAll(int fd, const char *p, size_t n) {
  while (n) {
    ssize_t w = g_Calls.pfnWrite(fd, p, n > (1u << 30) ? (1u << 30) : n);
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

// Removes the temporary files that killed saves left in a target's folder:
// ours of either backend (OwnFiles.h) whose writer holds no lock on them any
// more. A writer locks its temp file from creation to rename (and a dead
// one's lock is gone with it), so a file this can lock for reading belongs
// to no save in progress. It is unlinked while locked, and only if the name
// still names the file that was locked; a writer that finds its file gone
// once it has its lock starts again with a new one.
void RemoveStaleTemps(const std::string &folder) {
  DIR *pDir = opendir(folder.c_str());
  if (!pDir)
    return;
  std::vector<std::string> stale;
  while (struct dirent *pEntry = readdir(pDir))
    if (IsOwnTempName(pEntry->d_name))
      stale.push_back(folder + "/" + pEntry->d_name);
  closedir(pDir);
  for (const std::string &path : stale) {
    CUniqueFd fd(OpenHost(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    struct stat held, named;
    if (!fd.Valid() || fstat(fd.Get(), &held) != 0 || !S_ISREG(held.st_mode))
      continue;
    if (LockByteZero(fd.Get(), RecordLock::Read, false) != PLATFORM_OK)
      continue; // a save in progress
    if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      g_Calls.pfnUnlink(path.c_str());
  }
}

namespace {

// Makes and locks a new temporary file beside the target; 0 and its name, or
// a Win32 code.
uint32_t MakeLockedTemp(const std::string &folder, const std::string &base,
                        std::string &temp, CUniqueFd &out) {
  std::string stem = folder + "/" + PosixTempStem(base) + ".shelver-";
  for (int nTry = 0; nTry < 100; ++nTry) {
    // 64 random bits after the process number: a name another account
    // cannot guess and plant beforehand (the counter keeps names apart
    // should the system give no random bytes).
    uint64_t nRandom = 0;
    if (getrandom(&nRandom, sizeof nRandom, 0) != (ssize_t)sizeof nRandom)
      nRandom = ((uint64_t)time(nullptr) << 20) ^ (uint64_t)(uintptr_t)&nRandom;
    nRandom ^= g_nTempCounter.fetch_add(1);
    char suffix[48];
    snprintf(suffix, sizeof suffix, "%ld-%llu", (long)getpid(),
             (unsigned long long)nRandom);
    temp = stem + suffix;
    CUniqueFd fd(OpenHost(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (!fd.Valid()) {
      if (errno == EEXIST)
        continue;
      return errno == ENOENT ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND
                             : Win32FromErrno(errno);
    }
    const uint32_t nError = LockByteZero(fd.Get(), RecordLock::Write, true);
    // A cleaner that came between the open and the lock has removed it.
    struct stat held, named;
    const bool bStillNamed = fstat(fd.Get(), &held) == 0 &&
                             lstat(temp.c_str(), &named) == 0 &&
                             held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    if (nError) {
      // No writer will come for it: nothing stays beside the target.
      if (bStillNamed)
        g_Calls.pfnUnlink(temp.c_str());
      return nError;
    }
    if (bStillNamed) {
      out = std::move(fd);
      return PLATFORM_OK;
    }
  }
  return PLATFORM_ERROR_FILE_EXISTS;
}

} // namespace

// A temp file in the same folder gets every byte and is synced, then
// renamed over the target, and the folder is synced. The target is held
// under the same exclusive advisory lock as a read from before the temp
// file is written (a staged replace: again from the check before the rename) until
// after the rename, so
// that another opener of this library sees 32 rather than a file in use.
// Any failure removes the temp file and leaves the target untouched.
uint32_t StageHostFile(std::string target, CHostSource &source,
                       const struct stat *pSourceStat, HostLinkAtTarget link,
                       bool bHoldTarget, CHostStaged &staged) {
  staged.Discard();
  // Through a symbolic link the file it names is replaced; the link stays.
  // Or the link is what goes, when the caller says so.
  struct stat lst;
  const bool bLink = lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
  if (bLink && link == HostLinkAtTarget::Follow) {
    char *pszReal = realpath(target.c_str(), nullptr);
    if (pszReal) {
      target = pszReal;
      free(pszReal);
    }
  }
  const bool bCheckTarget = !bLink || link == HostLinkAtTarget::Follow;
  CUniqueFd held;
  struct stat st;
  uint32_t nError = PLATFORM_ERROR_FILE_NOT_FOUND;
  if (bCheckTarget)
    nError =
        OpenLockedHostFile(target, HostOpen::Replace, HostShare::Exclusive, held, st);
  bool bExists = nError == PLATFORM_OK;
  if (nError && nError != PLATFORM_ERROR_FILE_NOT_FOUND)
    return nError;

  std::string folder = FolderOf(target);
  std::string base = target.substr(target.rfind('/') + 1);
  RemoveStaleTemps(folder);
  std::string temp;
  CUniqueFd out;
  nError = MakeLockedTemp(folder, base, temp, out);
  if (nError)
    return nError;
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
  if (!nError && g_Calls.pfnFsync(out.Get()) != 0)
    nError = Win32FromErrno(errno);
  if (nError) {
    out.Close();
    g_Calls.pfnUnlink(temp.c_str());
    return nError;
  }
  staged.m_Target = target;
  staged.m_Folder = folder;
  staged.m_Temp = temp;
  staged.m_bCheckTarget = bCheckTarget;
  staged.m_Out = std::move(out);
  if (bHoldTarget)
    staged.m_Held = std::move(held);
  return PLATFORM_OK;
}

uint32_t CommitHostFile(CHostStaged &staged) {
  if (!staged.m_Out.Valid())
    return PLATFORM_ERROR_INVALID_PARAMETER;
  // The target again as a replace finds it: not in use, not made read-only
  // or a folder since the bytes were staged.
  CUniqueFd held(staged.m_Held.Release());
  struct stat st;
  uint32_t nError = PLATFORM_OK;
  if (staged.m_bCheckTarget && !held.Valid()) {
    nError = OpenLockedHostFile(staged.m_Target, HostOpen::Replace, HostShare::Exclusive,
                                held, st);
    if (nError == PLATFORM_ERROR_FILE_NOT_FOUND)
      nError = PLATFORM_OK;
  }
  // Renamed while still open and locked: a cleaner never sees it unlocked.
  if (!nError && g_Calls.pfnRename(staged.m_Temp.c_str(), staged.m_Target.c_str()) != 0)
    nError = Win32FromErrno(errno);
  if (nError) {
    staged.Discard();
    return nError;
  }
  // Everything has been flushed by now: close has nothing left to report.
  staged.m_Out.Close();
  staged.m_Temp.clear();
  // The file has been replaced; a folder that cannot be synced does not
  // undo that, so its failure is not reported.
  CUniqueFd dir(OpenHost(staged.m_Folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (dir.Valid())
    g_Calls.pfnFsync(dir.Get());
  return PLATFORM_OK;
}

void CHostStaged::Discard() {
  m_Held.Reset();
  if (!m_Out.Valid())
    return;
  m_Out.Close();
  g_Calls.pfnUnlink(m_Temp.c_str());
  m_Temp.clear();
}

uint32_t ReplaceHostFile(std::string target, CHostSource &source,
                         const struct stat *pSourceStat, HostLinkAtTarget link) {
  CHostStaged staged;
  const uint32_t nError =
      StageHostFile(std::move(target), source, pSourceStat, link, true, staged);
  return nError ? nError : CommitHostFile(staged);
}

namespace {

// A read-only mapping, unmapped when the last user lets it go.
struct CMapping {
  void *p;
  size_t n;
  CMapping(void *pAt, size_t nSize) : p(pAt), n(nSize) {}
  ~CMapping() { munmap(p, n); }
  CMapping(const CMapping &) = delete;
  CMapping &operator=(const CMapping &) = delete;
};

} // namespace

uint32_t ReadHostBuffer(int fd, const struct stat &st, HostBuffer &out) {
  out = HostBuffer();
  if ((unsigned long long)st.st_size >= (unsigned long long)SIZE_MAX / 2)
    return PLATFORM_ERROR_NOT_ENOUGH_MEMORY;
  // Room for one byte beyond the size, so that the read which finds the end
  // has room and a file of the size it had costs no growth, and for the 0.
  size_t nCapacity = (size_t)st.st_size + 2;
  std::unique_ptr<char, CFreeBytes> bytes((char *)malloc(nCapacity));
  if (!bytes)
    return PLATFORM_ERROR_NOT_ENOUGH_MEMORY;
  size_t nRead = 0;
  for (;;) {
    if (nRead == nCapacity - 1) {
      const size_t nMore = nCapacity + 4096 + nCapacity / 2;
      char *pMore = nMore > nCapacity ? (char *)realloc(bytes.get(), nMore) : nullptr;
      if (!pMore)
        return PLATFORM_ERROR_NOT_ENOUGH_MEMORY;
      bytes.release();
      bytes.reset(pMore);
      nCapacity = nMore;
    }
    ssize_t r = read(fd, bytes.get() + nRead, nCapacity - 1 - nRead);
    if (r < 0) {
      if (errno == EINTR)
        continue;
      return errno == EIO ? (uint32_t)PLATFORM_ERROR_READ_FAULT : Win32FromErrno(errno);
    }
    if (r == 0)
      break;
    nRead += (size_t)r;
  }
  bytes.get()[nRead] = 0;
  out.bytes = std::move(bytes);
  out.n = nRead;
  return PLATFORM_OK;
}

namespace {

CFileTime TimeOf(const struct timespec &time) {
  CFileTime result;
  result.nSeconds = (int64_t)time.tv_sec;
  result.nNanoseconds = (uint32_t)time.tv_nsec;
  return result;
}

} // namespace

CFileIdentity HostIdentityOf(const struct stat &st) {
  CFileIdentity identity;
  identity.bKnown = true;
  identity.nVolume = (uint64_t)st.st_dev;
  identity.nFile = (uint64_t)st.st_ino;
  identity.nSize = (uint64_t)st.st_size;
  identity.written = TimeOf(st.st_mtim);
  identity.changed = TimeOf(st.st_ctim);
  struct timespec now = {};
#if defined(CLOCK_REALTIME_COARSE)
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
#endif
    clock_gettime(CLOCK_REALTIME, &now);
  identity.seen = TimeOf(now);
  return identity;
}

uint32_t LoadHostFile(const std::string &path, HostBytes &out, bool bMap) {
  out = HostBytes();
  CUniqueFd fd(OpenHost(path.c_str(), O_RDONLY | O_NONBLOCK));
  if (!fd.Valid())
    return Win32FromErrno(errno);
  if (fstat(fd.Get(), &out.st) != 0 || !S_ISREG(out.st.st_mode))
    return PLATFORM_ERROR_ACCESS_DENIED;
  // A mapping spares the copy and the fresh pages of a read: most of a
  // registry file is never looked at. Only a plain file of one name, named
  // without a symbolic link, is mapped: Wine's server and this library
  // replace such a file whole, renaming a new one over it, which leaves the
  // mapped bytes as they were; Wine writes any other in place.
  struct stat named;
  if (bMap && S_ISREG(out.st.st_mode) && out.st.st_nlink == 1 && out.st.st_size > 0 &&
      (unsigned long long)out.st.st_size <= (size_t)-1 &&
      lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
      named.st_ino == out.st.st_ino && named.st_dev == out.st.st_dev) {
    size_t n = (size_t)out.st.st_size;
    void *p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    if (p != MAP_FAILED) {
      out.p = static_cast<const char *>(p);
      out.n = n;
      out.keeper = std::make_shared<CMapping>(p, n);
      out.bMapped = true;
      return PLATFORM_OK;
    }
  }
  HostBuffer buffer;
  uint32_t nError = ReadHostBuffer(fd.Get(), out.st, buffer);
  if (nError)
    return nError;
  out.p = buffer.bytes.get();
  out.n = buffer.n;
  out.keeper = std::shared_ptr<const void>(buffer.bytes.release(), CFreeBytes());
  return PLATFORM_OK;
}
