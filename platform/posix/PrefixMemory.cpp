// PrefixMemory.cpp - pages mapped ahead of a large write, and pages of a
// file buffer given back once read.
#include "platform/posix/PrefixPlatform.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// Linux 5.14 and later; older headers lack the name, older kernels answer
// EINVAL, and then the pages fault in one by one as before.
#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// The whole pages from p up to pEnd, as [nStart, nEnd); false when there
// are none. The pages at the edges may hold memory that is not the
// caller's, so only those inside count.
bool WholePagesWithin(const void *p, const void *pEnd, uintptr_t &nStart,
                      uintptr_t &nEnd) {
  static const long s_nPage = sysconf(_SC_PAGESIZE);
  if (s_nPage <= 0 || (s_nPage & (s_nPage - 1)) != 0)
    return false;
  const uintptr_t nPage = (uintptr_t)s_nPage;
  nStart = ((uintptr_t)p + nPage - 1) & ~(nPage - 1);
  nEnd = (uintptr_t)pEnd & ~(nPage - 1);
  return nEnd > nStart;
}

} // namespace

void CWinePrefixPlatform::PrefaultForWrite(void *p, size_t nSize) {
#if defined(__linux__)
  uintptr_t nStart, nEnd;
  if (WholePagesWithin(p, static_cast<char *>(p) + nSize, nStart, nEnd))
    (void)madvise(reinterpret_cast<void *>(nStart), nEnd - nStart, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)nSize;
#endif
}

void CWinePrefixPlatform::DropFileBufferBelow(char *pData, const char *pEnd) {
  // The page the buffer starts in holds the allocator's own header; the
  // pages after it up to pEnd hold nothing but bytes the caller is done with.
  uintptr_t nStart, nEnd;
  if (pData && pEnd && WholePagesWithin(pData + 1, pEnd, nStart, nEnd))
    (void)madvise(reinterpret_cast<void *>(nStart), nEnd - nStart, MADV_DONTNEED);
}
