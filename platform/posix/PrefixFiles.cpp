// PrefixFiles.cpp - the seam's file calls on a Wine prefix: each maps its
// Windows path and works on the host file (HostFiles.h).
#include "platform/posix/PrefixPlatform.h"

#include "platform/posix/HostFiles.h"
#include "platform/posix/PosixErrors.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using posixerr::Fail;
using posixerr::Win32FromErrno;

bool CWinePrefixPlatform::ReadWholeFile(const char *pszPath, char **ppData,
                                        size_t *pnSize) {
  return ReadHeldFile(pszPath, ppData, pnSize, nullptr);
}

bool CWinePrefixPlatform::ReadWholeFileAndIdentity(const char *pszPath, char **ppData,
                                                   size_t *pnSize,
                                                   CFileIdentity &identity) {
  identity = CFileIdentity();
  return ReadHeldFile(pszPath, ppData, pnSize, &identity);
}

bool CWinePrefixPlatform::QueryFileIdentity(const char *pszPath,
                                            CFileIdentity &identity) {
  identity = CFileIdentity();
  // Held as a read holds it, so that it fails wherever a read would.
  CUniqueFd fd;
  struct stat st;
  if (!OpenForRead(pszPath, fd, st))
    return false;
  identity = HostIdentityOf(st);
  return true;
}

bool CWinePrefixPlatform::OpenForRead(const char *pszPath, CUniqueFd &fd,
                                      struct stat &st) {
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (!nError)
    nError = OpenLockedHostFile(host, HostOpen::Read, HostShare::Exclusive, fd, st);
  return nError ? Fail(nError) : true;
}

bool CWinePrefixPlatform::ReadHeldFile(const char *pszPath, char **ppData, size_t *pnSize,
                                       CFileIdentity *pIdentity) {
  if (!ppData)
    return Fail(PLATFORM_ERROR_INVALID_PARAMETER);
  *ppData = nullptr;
  if (pnSize)
    *pnSize = 0;
  CUniqueFd fd;
  struct stat st;
  if (!OpenForRead(pszPath, fd, st))
    return false;
  HostBuffer buffer;
  uint32_t nError = ReadHostBuffer(fd.Get(), st, buffer);
  if (nError)
    return Fail(nError);
  // The status the open took under the lock is that of the bytes read; a
  // file that came out of another size than it was is not one a later look
  // could tell apart.
  if (pIdentity && buffer.n == (size_t)st.st_size)
    *pIdentity = HostIdentityOf(st);
  if (pnSize)
    *pnSize = buffer.n;
  *ppData = buffer.bytes.release();
  return true;
}

void CWinePrefixPlatform::FreeFileBuffer(char *pData) { free(pData); }

bool CWinePrefixPlatform::ReplaceWholeFile(const char *pszPath, const void *pData,
                                           size_t nSize) {
  if (!pData && nSize)
    return Fail(PLATFORM_ERROR_INVALID_PARAMETER);
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  CMemorySource source(pData, nSize);
  nError = ReplaceHostFile(host, source, nullptr);
  return nError ? Fail(nError) : true;
}

namespace {

// The producer's pieces, each written to the temporary file as it comes.
class CFdSink : public CFileSink {
public:
  explicit CFdSink(int fd) : m_fd(fd), m_nError(PLATFORM_OK) {}
  bool Write(const void *pData, size_t nSize) override {
    if (m_nError)
      return false;
    m_nError = WriteAll(m_fd, static_cast<const char *>(pData), nSize);
    return !m_nError;
  }
  uint32_t Error() const { return m_nError; }

private:
  int m_fd;
  uint32_t m_nError;
};

class CProducerSource : public CHostSource {
public:
  explicit CProducerSource(CFileProducer &producer)
      : m_Producer(producer), m_bOwnFailure(false) {}
  uint32_t WriteTo(int fd) override {
    CFdSink sink(fd);
    if (m_Producer.Produce(sink))
      return sink.Error();
    if (sink.Error())
      return sink.Error();
    // Any code serves to undo the replace; the producer's own stands.
    m_bOwnFailure = true;
    return PLATFORM_ERROR_WRITE_FAULT;
  }
  bool OwnFailure() const { return m_bOwnFailure; }

private:
  CFileProducer &m_Producer;
  bool m_bOwnFailure;
};

} // namespace

bool CWinePrefixPlatform::ReplaceWholeFileFrom(const char *pszPath,
                                               CFileProducer &producer) {
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  CProducerSource source(producer);
  nError = ReplaceHostFile(host, source, nullptr);
  if (!nError)
    return true;
  return source.OwnFailure() ? false : Fail(nError);
}

namespace {

class CPrefixStaged : public CStagedFile {
public:
  bool Commit() override {
    const uint32_t nError = CommitHostFile(m_Staged);
    return nError ? Fail(nError) : true;
  }
  CHostStaged m_Staged;
};

} // namespace

std::unique_ptr<CStagedFile>
CWinePrefixPlatform::StageWholeFileFrom(const char *pszPath, CFileProducer &producer) {
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError) {
    Fail(nError);
    return nullptr;
  }
  std::unique_ptr<CPrefixStaged> staged(new (std::nothrow) CPrefixStaged);
  if (!staged) {
    Fail(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  CProducerSource source(producer);
  // Let go of until the commit: the operation still copies it for a backup.
  nError = StageHostFile(host, source, nullptr, HostLinkAtTarget::Follow, false,
                         staged->m_Staged);
  if (nError) {
    if (!source.OwnFailure())
      Fail(nError);
    return nullptr;
  }
  return std::unique_ptr<CStagedFile>(staged.release());
}

bool CWinePrefixPlatform::ProbeFile(const char *pszPath) {
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  CUniqueFd fd;
  struct stat st;
  nError = OpenLockedHostFile(host, HostOpen::Read, HostShare::Shared, fd, st);
  return nError ? Fail(nError) : true;
}

bool CWinePrefixPlatform::DeleteFile(const char *pszPath) {
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0)
    return Fail(Win32FromErrno(errno));
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && NoWriteBits(st)))
    return Fail(PLATFORM_ERROR_ACCESS_DENIED);
  // A file another opener holds stays; one that cannot even be opened for
  // reading can still be unlinked, and unlink says whether it can.
  CUniqueFd held;
  if (S_ISREG(st.st_mode)) {
    struct stat held_st;
    nError =
        OpenLockedHostFile(host, HostOpen::Read, HostShare::Exclusive, held, held_st);
    if (nError == PLATFORM_ERROR_SHARING_VIOLATION)
      return Fail(nError);
  }
  if (unlink(host.c_str()) != 0)
    return Fail(Win32FromErrno(errno));
  return true;
}

bool CWinePrefixPlatform::AppendToFile(const char *pszPath, const void *pData,
                                       size_t nSize) {
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  CUniqueFd fd(OpenHost(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (!fd.Valid())
    return Fail(Win32FromErrno(errno));
  const char *p = static_cast<const char *>(pData);
  while (nSize > 0) {
    const ssize_t n = write(fd.Get(), p, nSize);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return Fail(n < 0 ? Win32FromErrno(errno) : (uint32_t)PLATFORM_ERROR_WRITE_FAULT);
    p += n;
    nSize -= static_cast<size_t>(n);
  }
  return fd.Close() == 0 ? true : Fail(Win32FromErrno(errno));
}

bool CWinePrefixPlatform::CopyFile(const char *pszFrom, const char *pszTo) {
  std::string from, to;
  uint32_t nError = MapPath(pszFrom, from);
  if (nError)
    return Fail(nError);
  nError = MapPath(pszTo, to);
  if (nError)
    return Fail(nError);
  CUniqueFd fd;
  struct stat st;
  nError = OpenLockedHostFile(from, HostOpen::Read, HostShare::Shared, fd, st);
  if (nError)
    return Fail(nError);
  CFileSource source(fd.Get());
  // A copy makes a backup beside the help files, where another account may
  // have planted a link under the backup's name: the link is replaced, its
  // target left alone.
  nError = ReplaceHostFile(to, source, &st, HostLinkAtTarget::Replace);
  return nError ? Fail(nError) : true;
}
