// The Wine-prefix backend's one read loop: every byte the file holds, a 0
// after them, whatever size the status gave (a file may grow or shrink
// between the status and the read when its writer keeps no lock).
#if !defined(_WIN32)

#include "platform/posix/HostFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(HostBuffer, ReadsEveryByteWhateverSizeTheStatusGave) {
  const fs::path path =
      fs::temp_directory_path() / ("shelver-hostbuffer-" + std::to_string(getpid()));
  const std::string bytes = std::string(10000, 'x') + std::string("\0tail", 5);
  std::ofstream(path, std::ios::binary) << bytes;
  struct Case {
    off_t nSize;
    const char *pszWhy;
  } cases[] = {
      {(off_t)bytes.size(), "the size it has"},
      {3, "grown since its status"},
      {0, "empty by its status"},
      {(off_t)bytes.size() + 5000, "shrunk since its status"},
  };
  for (const Case &c : cases) {
    CUniqueFd fd(OpenHost(path.c_str(), O_RDONLY));
    ASSERT_TRUE(fd.Valid());
    struct stat st = {};
    st.st_size = c.nSize;
    HostBuffer buffer;
    ASSERT_EQ(0u, ReadHostBuffer(fd.Get(), st, buffer)) << c.pszWhy;
    ASSERT_EQ(bytes.size(), buffer.n) << c.pszWhy;
    EXPECT_EQ(bytes, std::string(buffer.bytes.get(), buffer.n)) << c.pszWhy;
    EXPECT_EQ(0, buffer.bytes.get()[buffer.n]) << c.pszWhy;
  }
  std::error_code ec;
  fs::remove(path, ec);
}

TEST(HostBuffer, AFailingReadLeavesNoBuffer) {
  // A folder opens for reading but cannot be read: EISDIR, not a buffer.
  CUniqueFd fd(OpenHost(fs::temp_directory_path().c_str(), O_RDONLY));
  ASSERT_TRUE(fd.Valid());
  struct stat st = {};
  HostBuffer buffer;
  EXPECT_NE(0u, ReadHostBuffer(fd.Get(), st, buffer));
  EXPECT_EQ(nullptr, buffer.bytes.get());
  EXPECT_EQ(0u, buffer.n);
}

#endif
