// Files.h - the seam's files: whole reads, atomic replaces, probes, deletes
// and copies of the files of the Windows machine.
//
// Paths are 8-bit ANSI Windows paths; each backend maps them to what its
// system needs. A failing call answers false and leaves a Win32 error code
// for System().LastError().
#pragma once

#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// What tells one version of a file from another without reading it: where
// it lives, its size and its times, as the system keeps them for the open
// file. A file changed in place changes its times; one replaced by another
// (a save renames a new file over it) changes its file number too.
struct CFileTime {
  int64_t nSeconds = 0;
  uint32_t nNanoseconds = 0;
};

struct CFileIdentity {
  // False when the backend cannot tell: such an identity matches none.
  bool bKnown = false;
  uint64_t nVolume = 0; // POSIX st_dev, Win32 the volume serial number
  uint64_t nFile = 0;   // POSIX st_ino, Win32 the file index
  uint64_t nSize = 0;
  CFileTime written; // the last write (st_mtim, ftLastWriteTime)
  CFileTime changed; // POSIX st_ctim (no program can set it); Win32 the last write
  // A time no later change of the file can be stamped before: the clock
  // that stamps files, read while the file was open (less a tick where the
  // backend's clock may run ahead of that one).
  CFileTime seen;
};

// The same file with the same size and times (both known).
bool SameFileIdentity(const CFileIdentity &a, const CFileIdentity &b);
// True when a later change of the file must show in its identity: its
// times lie before the time seen by at least the grain a file system may
// cut them to. A file changed a moment before it was read could be changed
// again within the same tick of the clock, to the same size, and look the
// same. (A file system stamping by another machine's clock is trusted to
// keep to this one.)
bool FileIdentityIsSettled(const CFileIdentity &identity);

// Where a streamed replace puts the bytes as they are made: the backend
// writes each piece it is given with one write call into its temporary
// file. False when that write failed (the error code says why).
class CFileSink {
public:
  virtual ~CFileSink() {}
  virtual bool Write(const void *pData, size_t nSize) = 0;
};

// What makes a streamed replace's bytes: puts them all into the sink, in
// pieces of its own size, and answers whether it made them all. False with
// the sink's writes all true is the producer's own failure (a refusal, or
// memory); the producer then has the last word on the error code.
class CFileProducer {
public:
  virtual ~CFileProducer() {}
  virtual bool Produce(CFileSink &sink) = 0;
};

// A replace written but not yet put in place (CFiles::StageWholeFileFrom):
// the new bytes are in a temporary file beside the target, flushed and held
// locked as a save holds its own, and the target is as it was. Commit puts
// them in place; a staged file that goes uncommitted removes its temporary
// file. An operation that changes two files stages the second before it
// changes the first, so that a failure to write it changes nothing.
class CStagedFile {
public:
  virtual ~CStagedFile() {}
  // The last step of the atomic replace: the target must still be one that
  // can be replaced (not in use, not read-only), with the same errors as
  // ReplaceWholeFile. False leaves the target's old bytes; either way only
  // the destructor is left to call.
  virtual bool Commit() = 0;
};

class CFiles {
public:
  virtual ~CFiles() {}

  // Reads the whole file into a new buffer of size + 1 bytes ending in a 0
  // byte. No sharing: fails with error 32 while another opener holds it.
  // The buffer belongs to the caller until it gives it back with
  // FreeFileBuffer of the same CFiles: that is the one way a file's bytes
  // are owned.
  virtual bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) = 0;
  virtual void FreeFileBuffer(char *pData) = 0;
  // Gives the memory of a ReadWholeFile buffer that lies below pEnd (which
  // is within the buffer) back to the system, whole pages only and never
  // the page the buffer starts in: bytes there may read as 0 afterwards.
  // The buffer is still released with FreeFileBuffer. The base keeps it all.
  virtual void DropFileBufferBelow(char *pData, const char *pEnd);
  // ReadWholeFile that also tells the identity of the bytes it read, taken
  // from the same open file. A backend that cannot tell answers an identity
  // that is not known.
  virtual bool ReadWholeFileAndIdentity(const char *pszPath, char **ppData,
                                        size_t *pnSize, CFileIdentity &identity);
  // The identity of the file without reading it, opened as ReadWholeFile
  // opens it: it fails wherever ReadWholeFile would (error 32 while another
  // opener holds the file, 2 when it is missing, and so on).
  virtual bool QueryFileIdentity(const char *pszPath, CFileIdentity &identity);
  // Creates or replaces the file whole and atomically: afterwards the file
  // holds either its old bytes or all of the new ones, never anything in
  // between. Same no-sharing rule as ReadWholeFile.
  virtual bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) = 0;
  // ReplaceWholeFile with the bytes taken from a producer as it makes
  // them, so that a large file is never whole in memory: the same
  // atomicity, the same errors. When the producer or a write fails, the
  // temporary file goes and the old file stays exactly as it was. The base
  // gathers the bytes in memory and calls ReplaceWholeFile.
  virtual bool ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer);
  // ReplaceWholeFileFrom up to its rename: the staged file, or null (the
  // error code says why) when the target cannot be replaced or the producer
  // or a write failed, the target untouched and nothing left beside it. The
  // target is not held meanwhile: it can be read and copied until Commit.
  // The base gathers the bytes in memory and commits with ReplaceWholeFile.
  virtual std::unique_ptr<CStagedFile> StageWholeFileFrom(const char *pszPath,
                                                          CFileProducer &producer);
  // Open-for-read probe with read sharing allowed; true when the file could
  // be opened (it is closed again at once).
  virtual bool ProbeFile(const char *pszPath) = 0;
  virtual bool DeleteFile(const char *pszPath) = 0;
  // Copies over an existing destination (CopyFileA, fail-if-exists false).
  virtual bool CopyFile(const char *pszFrom, const char *pszTo) = 0;
  // Appends the bytes to the file, making it when missing: a log's lines,
  // which readers may watch meanwhile. nSize 0 only asks that it can be
  // opened so. The base cannot (false).
  virtual bool AppendToFile(const char *pszPath, const void *pData, size_t nSize);
};
