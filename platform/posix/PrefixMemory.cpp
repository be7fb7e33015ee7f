// PrefixMemory.cpp - pages mapped ahead of a large write.
#include "platform/posix/PrefixPlatform.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// Linux 5.14 and later; older headers lack the name, older kernels answer
// EINVAL, and then the pages fault in one by one as before.
#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

void CWinePrefixPlatform::PrefaultForWrite(void *p, size_t nSize) {
#if defined(__linux__)
  static const long s_nPage = sysconf(_SC_PAGESIZE);
  if (s_nPage <= 0)
    return;
  // Only the whole pages inside the range: the ones at its edges may be
  // shared with memory the caller does not own.
  const uintptr_t nPage = (uintptr_t)s_nPage;
  const uintptr_t nStart = ((uintptr_t)p + nPage - 1) & ~(nPage - 1);
  const uintptr_t nEnd = ((uintptr_t)p + nSize) & ~(nPage - 1);
  if (nEnd > nStart)
    (void)madvise(reinterpret_cast<void *>(nStart), nEnd - nStart, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)nSize;
#endif
}
