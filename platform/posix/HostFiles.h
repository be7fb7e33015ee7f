// HostFiles.h - whole-file reads and replaces of host files, for the
// Wine-prefix backend.
//
// Files are kept under advisory locks between openers of this library, as
// Windows keeps them unshared: a reader or replacer holds an exclusive
// lock, a probe or a copy's source a shared one, and a second opener that
// cannot have the lock at once gets the Win32 sharing violation (32). Every
// failure answers a Win32 code (0 is success).
#pragma once

#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// The raw calls the file code makes, in one table (as SQLite's aSyscall):
// a test can put a recording or failing call in a slot and the default
// back (DefaultHostCalls). Nothing else may change it.
struct HostCalls {
  int (*pfnOpen)(const char *pszPath, int nFlags, mode_t nMode);
  ssize_t (*pfnWrite)(int fd, const void *p, size_t n);
  int (*pfnFsync)(int fd);
  int (*pfnClose)(int fd);
  int (*pfnRename)(const char *pszFrom, const char *pszTo);
  int (*pfnUnlink)(const char *pszPath);
};
HostCalls &HostCallTable();
const HostCalls &DefaultHostCalls();

// An owning file descriptor: closed when it goes.
class CUniqueFd {
public:
  CUniqueFd() = default;
  explicit CUniqueFd(int fd) : m_fd(fd) {}
  ~CUniqueFd() { Reset(); }
  CUniqueFd(CUniqueFd &&other) noexcept : m_fd(other.Release()) {}
  CUniqueFd &operator=(CUniqueFd &&other) noexcept {
    if (this != &other)
      Reset(other.Release());
    return *this;
  }
  CUniqueFd(const CUniqueFd &) = delete;
  CUniqueFd &operator=(const CUniqueFd &) = delete;

  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  int Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  void Reset(int fd = -1);
  // Closes now; close's own answer (0, or -1 with errno), which a writer
  // must look at.
  int Close();

private:
  int m_fd = -1;
};

// open(2) with O_CLOEXEC, tried again when a signal interrupts it.
int OpenHost(const char *pszPath, int nFlags, mode_t nMode = 0);

// How another opener may share a file that is held.
enum class HostShare {
  Exclusive, // readers and replacers: nobody else
  Shared     // probes and copy sources: other probes and sources
};

// What a file is opened for: a target to replace must also be writable.
enum class HostOpen { Read, Replace };

// Opens an existing host file for reading and takes its lock without
// waiting; on success fd holds it and st its status. A folder, and a
// read-only file opened to be replaced, are refused with 5, and so is
// anything but a regular file (a FIFO or device is opened without waiting
// for a peer and never read).
uint32_t OpenLockedHostFile(const std::string &path, HostOpen purpose, HostShare share,
                            CUniqueFd &fd, struct stat &st);

// The one kind of buffer a host file is read into: the bytes and a 0 byte
// after them, from malloc, so that the seam's FreeFileBuffer (free) gives
// them back once the caller takes them.
struct CFreeBytes {
  void operator()(const void *p) const { free(const_cast<void *>(p)); }
};
struct HostBuffer {
  std::unique_ptr<char, CFreeBytes> bytes;
  size_t n = 0;
};

// The one read loop of the backend: everything fd still holds, into a new
// buffer sized by st (the status of the open file), grown only when the
// file has grown since. A failing read answers its Win32 code (an I/O
// error the read fault 30), the buffer empty.
uint32_t ReadHostBuffer(int fd, const struct stat &st, HostBuffer &out);

// The identity of an open file from its status, seen by the clock the
// kernel stamps files by (its coarse clock, where there is one): a later
// change is stamped no earlier than that.
CFileIdentity HostIdentityOf(const struct stat &st);

// A host file's bytes where they can be read without copying them: a
// read-only mapping, kept while keeper lives; or, where the file cannot be
// mapped (or when bMap is false), a HostBuffer that keeper owns. st is the
// status of the file the bytes came from. It takes no lock: it reads the
// registry files, which Wine's server alone writes.
struct HostBytes {
  const char *p = nullptr;
  size_t n = 0;
  std::shared_ptr<const void> keeper;
  struct stat st {};
  bool bMapped = false;
};
uint32_t LoadHostFile(const std::string &path, HostBytes &out, bool bMap = true);

// Writes all n bytes.
uint32_t WriteAll(int fd, const char *p, size_t n);

// True when nobody may write the file (no write bit at all).
bool NoWriteBits(const struct stat &st);

// The bytes a replace writes.
class CHostSource {
public:
  virtual ~CHostSource() {}
  virtual uint32_t WriteTo(int fd) = 0;
};

class CMemorySource : public CHostSource {
public:
  CMemorySource(const void *pData, size_t nSize)
      : m_p(static_cast<const char *>(pData)), m_n(nSize) {}
  uint32_t WriteTo(int fd) override { return WriteAll(fd, m_p, m_n); }

private:
  const char *m_p;
  size_t m_n;
};

// Everything that can still be read from fd.
class CFileSource : public CHostSource {
public:
  explicit CFileSource(int fd) : m_fd(fd) {}
  uint32_t WriteTo(int fd) override;

private:
  int m_fd;
};

// What a replace does with a symbolic link at the target's name.
enum class HostLinkAtTarget {
  Follow, // the file it names is replaced and the link stays (a save)
  Replace // the link itself is replaced, its target never touched (a copy,
          // whose destination is a name nobody should have planted)
};

// Creates or replaces a host file whole and atomically (see HostFiles.cpp).
// pSourceStat: the status of a copied file's source, whose read-only state
// a new copy takes.
uint32_t ReplaceHostFile(std::string target, CHostSource &source,
                         const struct stat *pSourceStat,
                         HostLinkAtTarget link = HostLinkAtTarget::Follow);

// A replace split at its rename: StageHostFile checks the target and
// writes and syncs the locked temp file; CommitHostFile renames it over the
// target. With bHoldTarget the target stays held in between; without, it is
// let go (others may read it) and checked again before the rename. A staged replace that
// goes uncommitted, or whose commit fails, removes its temp file.
class CHostStaged {
public:
  CHostStaged() = default;
  ~CHostStaged() { Discard(); }
  CHostStaged(const CHostStaged &) = delete;
  CHostStaged &operator=(const CHostStaged &) = delete;
  void Discard();

private:
  friend uint32_t StageHostFile(std::string, CHostSource &, const struct stat *,
                                HostLinkAtTarget, bool, CHostStaged &);
  friend uint32_t CommitHostFile(CHostStaged &);

  std::string m_Target;
  std::string m_Folder;
  std::string m_Temp;
  bool m_bCheckTarget = false;
  CUniqueFd m_Held; // the target, when the stage keeps it held
  CUniqueFd m_Out;
};
uint32_t StageHostFile(std::string target, CHostSource &source,
                       const struct stat *pSourceStat, HostLinkAtTarget link,
                       bool bHoldTarget, CHostStaged &staged);
uint32_t CommitHostFile(CHostStaged &staged);

// Removes the stale temporary files of killed saves in folder (see
// HostFiles.cpp); a save in progress keeps its own.
void RemoveStaleTemps(const std::string &folder);
