// PrefixMemoryTest.cpp - pages mapped ahead of a write, on the Wine-prefix
// backend and through the fault wrapper of the test machine.
#if !defined(_WIN32)

#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const size_t kPages = 64;

// A fresh anonymous mapping, no page of it touched yet.
struct CFreshPages {
  const size_t nPage = (size_t)sysconf(_SC_PAGESIZE);
  char *p = static_cast<char *>(mmap(nullptr, kPages *nPage, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ~CFreshPages() {
    if (p != MAP_FAILED)
      munmap(p, kPages * nPage);
  }
  // Which pages are in memory.
  std::vector<bool> Resident() const {
    std::vector<unsigned char> flags(kPages);
    EXPECT_EQ(0, mincore(p, kPages * nPage, flags.data()));
    std::vector<bool> resident(kPages);
    for (size_t i = 0; i < kPages; ++i)
      resident[i] = (flags[i] & 1) != 0;
    return resident;
  }
};

// Whether this kernel maps pages ahead on request (Linux 5.14 and later).
bool KernelPopulates() {
#if defined(__linux__)
  CFreshPages probe;
  return probe.p != MAP_FAILED &&
         madvise(probe.p, probe.nPage, 23 /* POPULATE_WRITE */) == 0;
#else
  return false;
#endif
}

} // namespace

// The whole pages inside the range are in memory afterwards, the ones at
// its edges as they were; what was written stays.
TEST(PrefixMemory, MapsTheWholePagesOfTheRange) {
  if (!KernelPopulates())
    GTEST_SKIP() << "this kernel does not map pages ahead";
  CTestMachine machine;
  CFreshPages pages;
  ASSERT_NE(pages.p, MAP_FAILED);
  const size_t nPage = pages.nPage;
  memcpy(pages.p + 20 * nPage + 5, "kept", 5);
  System().PrefaultForWrite(pages.p + 100, 40 * nPage);
  const std::vector<bool> resident = pages.Resident();
  EXPECT_FALSE(resident[0]) << "the first page is only partly in the range";
  for (size_t i = 1; i < 40; ++i)
    EXPECT_TRUE(resident[i]) << "page " << i;
  EXPECT_FALSE(resident[40]) << "the last page is only partly in the range";
  for (size_t i = 41; i < kPages; ++i)
    EXPECT_FALSE(resident[i]) << "page " << i;
  EXPECT_STREQ("kept", pages.p + 20 * nPage + 5);
}

// Ranges without a whole page, and no range at all, change nothing and
// fail nothing.
TEST(PrefixMemory, RangesWithoutAWholePageAreLeftAlone) {
  CTestMachine machine;
  CFreshPages pages;
  ASSERT_NE(pages.p, MAP_FAILED);
  const size_t nPage = pages.nPage;
  System().PrefaultForWrite(nullptr, 0);
  System().PrefaultForWrite(pages.p, 0);
  System().PrefaultForWrite(pages.p + 1, nPage);
  System().PrefaultForWrite(pages.p + 3 * nPage + 1, nPage - 2);
  for (bool bResident : pages.Resident())
    EXPECT_FALSE(bResident);
}

#endif
