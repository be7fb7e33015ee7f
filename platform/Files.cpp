// Files.cpp - file identities, and the calls a files backend may leave to
// the base.
#include "platform/Files.h"

#include <exception>
#include <string>

bool CFiles::ReadWholeFileAndIdentity(const char *pszPath, char **ppData, size_t *pnSize,
                                      CFileIdentity &identity) {
  identity = CFileIdentity();
  return ReadWholeFile(pszPath, ppData, pnSize);
}

void CFiles::DropFileBufferBelow(char * /*pData*/, const char * /*pEnd*/) {}

bool CFiles::AppendToFile(const char * /*pszPath*/, const void * /*pData*/,
                          size_t /*nSize*/) {
  return false;
}

bool CFiles::QueryFileIdentity(const char *pszPath, CFileIdentity &identity) {
  // Without a way to ask, a read is the one call that fails as a read does.
  identity = CFileIdentity();
  char *pData = nullptr;
  size_t nSize = 0;
  if (!ReadWholeFile(pszPath, &pData, &nSize))
    return false;
  FreeFileBuffer(pData);
  return true;
}
namespace {

bool SameTime(const CFileTime &a, const CFileTime &b) {
  return a.nSeconds == b.nSeconds && a.nNanoseconds == b.nNanoseconds;
}

// How long after its times a file must have been seen for a later change to
// show: the grain a file system may have cut the times to, told by the
// zeros they end in (a whole second may be FAT's two, 0.12 s exFAT's
// hundredths).
const int64_t kNanosecondsPerSecond = 1000000000;

int64_t SettlingTime(const CFileTime &time) {
  if (time.nNanoseconds == 0)
    return 2 * kNanosecondsPerSecond;
  int64_t nGrain = 1;
  for (uint32_t n = time.nNanoseconds; n % 10 == 0; n /= 10)
    nGrain *= 10;
  return nGrain;
}

// a + nAfter <= b, without overflow for any time a backend can give.
bool AtLeastBefore(const CFileTime &a, int64_t nAfter, const CFileTime &b) {
  const int64_t nSeconds = b.nSeconds - a.nSeconds;
  if (nSeconds > 1000)
    return true;
  if (nSeconds < -1000)
    return false;
  const int64_t nApart = nSeconds * kNanosecondsPerSecond +
                         ((int64_t)b.nNanoseconds - (int64_t)a.nNanoseconds);
  return nApart >= nAfter;
}

} // namespace

bool SameFileIdentity(const CFileIdentity &a, const CFileIdentity &b) {
  return a.bKnown && b.bKnown && a.nVolume == b.nVolume && a.nFile == b.nFile &&
         a.nSize == b.nSize && SameTime(a.written, b.written) &&
         SameTime(a.changed, b.changed);
}

bool FileIdentityIsSettled(const CFileIdentity &identity) {
  return identity.bKnown &&
         AtLeastBefore(identity.written, SettlingTime(identity.written), identity.seen) &&
         AtLeastBefore(identity.changed, SettlingTime(identity.changed), identity.seen);
}

// --- Streamed replace ---------------------------------------------------------

namespace {

// Every piece in one growing buffer, for a backend that replaces from
// memory only (the test machines).
class CGatherSink : public CFileSink {
public:
  bool Write(const void *pData, size_t nSize) override {
    if (!nSize)
      return true;
    if (!pData)
      return false;
    try {
      m_Bytes.append(static_cast<const char *>(pData), nSize);
    } catch (const std::exception &) {
      return false;
    }
    return true;
  }
  const std::string &Bytes() const { return m_Bytes; }

  std::string &Bytes() { return m_Bytes; }

private:
  std::string m_Bytes;
};

class CGatheredStage : public CStagedFile {
public:
  CGatheredStage(CFiles &files, const char *pszPath, std::string &bytes)
      : m_Files(files), m_Path(pszPath) {
    m_Bytes.swap(bytes);
  }
  bool Commit() override {
    return m_Files.ReplaceWholeFile(m_Path.c_str(), m_Bytes.data(), m_Bytes.size());
  }

private:
  CFiles &m_Files;
  std::string m_Path;
  std::string m_Bytes;
};

} // namespace

bool CFiles::ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) {
  CGatherSink sink;
  if (!producer.Produce(sink))
    return false;
  return ReplaceWholeFile(pszPath, sink.Bytes().data(), sink.Bytes().size());
}

std::unique_ptr<CStagedFile> CFiles::StageWholeFileFrom(const char *pszPath,
                                                        CFileProducer &producer) {
  CGatherSink sink;
  if (!pszPath || !producer.Produce(sink))
    return nullptr;
  try {
    return std::unique_ptr<CStagedFile>(new CGatheredStage(*this, pszPath, sink.Bytes()));
  } catch (const std::exception &) {
    return nullptr;
  }
}
