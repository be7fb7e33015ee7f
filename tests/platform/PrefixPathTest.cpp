// PrefixPathTest.cpp - Windows paths on a Wine prefix: drives through
// dosdevices, letter case, separators, "." and "..", drive-less paths.
#if !defined(_WIN32)

#include "platform/posix/PrefixPlatform.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The cast is unchecked, so it holds only while the machine's inner backend is a
// CWinePrefixPlatform. Tests use it to call MapPath and see the host path itself instead of the
// bytes behind it.
CWinePrefixPlatform &Prefix(CTestMachine &m) {
  return static_cast<CWinePrefixPlatform &>(m.Inner());
}

// Reads through the backend; "" and the error code when the read fails.
std::string Read(CFiles &p, const std::string &path, uint32_t *pnError = nullptr) {
  char *pData = nullptr;
  size_t nSize = 0;
  if (!p.ReadWholeFile(path.c_str(), &pData, &nSize)) {
    if (pnError)
      *pnError = System().LastError();
    return std::string();
  }
  if (pnError)
    *pnError = 0;
  // Copies by size, so zero bytes survive, and must come before FreeFileBuffer gives the buffer
  // up.
  std::string bytes(pData, nSize);
  p.FreeFileBuffer(pData);
  return bytes;
}

// Restores the working directory when a test changed it.
struct CCwdGuard {
  // Taken at construction, so the guard has to be declared before the test changes directory.
  // Declared after the machine, it is destroyed first and leaves the machine's folders before they
  // go.
  fs::path saved = fs::current_path();
  ~CCwdGuard() { fs::current_path(saved); }
};

} // namespace

TEST(PrefixPath, SpellingsOfOneFileReachIt) {
  CTestMachine m;
  m.WriteFile("Foo\\Bar.txt", "bar");
  // Z: stands for the host's root, so /tmp/x/Foo/Bar.txt is spelled Z:\tmp\x\Foo\Bar.txt once the
  // slashes are turned.
  std::string zPath = "Z:" + m.HostPath("Foo\\Bar.txt").string();
  for (char &c : zPath)
    if (c == '/')
      c = '\\';
  // Nowhere does not exist and Bar.txt is no folder, yet a following ".." must cancel either of
  // them. Surplus ".." at the drive's root stays at the root.
  const std::string spellings[] = {
      "C:\\Foo\\Bar.txt",
      "c:\\foo\\BAR.TXT",
      "C:/Foo/Bar.txt",
      "C:\\\\Foo\\\\\\Bar.txt",
      "C:\\Foo\\.\\Bar.txt",
      "C:\\Nowhere\\..\\Foo\\Bar.txt",
      "C:\\..\\..\\..\\Foo\\Bar.txt",
      "C:\\Foo\\Bar.txt\\..\\Bar.txt",
      "\\\\?\\C:\\Foo\\Bar.txt",
      zPath,
      m.HostPath("Foo\\Bar.txt").string(), // a Unix absolute path
  };
  for (const std::string &path : spellings) {
    uint32_t nError = 99;
    EXPECT_EQ("bar", Read(m.Platform(), path, &nError)) << path;
    EXPECT_EQ(0u, nError) << path;
  }
}

TEST(PrefixPath, FailuresGiveTheirCodes) {
  CTestMachine m;
  m.WriteFile("Foo\\Bar.txt", "bar");
  // A single name of 300 characters is over the usual limit of 255 for one component.
  std::string longName(300, 'n');
  std::string longPath = "C:\\";
  // Three characters plus 10000 times four gives 40003, beyond the 32767 that Windows allows even
  // for long paths.
  while (longPath.size() < 40000)
    longPath += "abc\\";
  std::string deepPath = "C:";
  // Grows to 5000 characters, more than Linux's PATH_MAX of 4096 but within the Windows limit. The
  // answer must therefore be 3 for the missing folder, not 206.
  while (deepPath.size() < 5000)
    deepPath += "\\d";
  // Windows error codes: 2 when only the last name is missing, 3 when something on the way to it
  // is, 5 for access denied, 53 for an unreachable network path, 206 for a name or path that is
  // too long.
  struct Case {
    std::string path;
    uint32_t nError;
  } cases[] = {
      {"C:\\Foo\\missing.txt", 2},
      {"C:\\Foo\\Missing\\x.txt", 3},
      {"C:\\Foo\\Bar.txt\\x.txt", 3}, // a file on the way
      {"Q:\\x.txt", 3},               // no such drive
      {"\\\\server\\share\\x.txt", 53},
      {"C:\\Foo", 5}, // a folder
      {"C:\\Foo\\" + longName, 206},
      {longPath, 206},
      {deepPath + "\\x.txt", 3},
      {"", 3},
  };
  for (const Case &c : cases) {
    uint32_t nError = 0;
    Read(m.Platform(), c.path, &nError);
    EXPECT_EQ(c.nError, nError) << c.path.substr(0, 80);
  }
}

TEST(PrefixPath, NewFileKeepsItsNameAndExistingFoldersTheirs) {
  CTestMachine m;
  m.MakeFolder("Foo");
  std::string host;
  // FOO comes back as the Foo on disk, while the last name, which matches nothing yet, keeps the
  // caller's letters.
  ASSERT_EQ(0u, Prefix(m).MapPath("C:\\FOO\\NewFile.TXT", host));
  EXPECT_EQ((m.Root() / "dosdevices" / "c:" / "Foo" / "NewFile.TXT").string(), host);
  ASSERT_TRUE(m.Platform().ReplaceWholeFile("c:\\foo\\NewFile.TXT", "n", 1));
  EXPECT_TRUE(fs::exists(m.HostPath("Foo\\NewFile.TXT")));
  // A later write in another case replaces the same file.
  ASSERT_TRUE(m.Platform().ReplaceWholeFile("C:\\Foo\\newfile.txt", "m", 1));
  EXPECT_EQ("m", m.ReadFile("Foo\\NewFile.TXT"));
  EXPECT_FALSE(fs::exists(m.HostPath("Foo\\newfile.txt")));
}

TEST(PrefixPath, ExactNameWinsOverAnotherCase) {
  CTestMachine m;
  // Needs a host file system that tells case apart, since both names must exist side by side.
  m.WriteFile("Foo\\bar.txt", "lower");
  m.WriteFile("Foo\\BAR.txt", "upper");
  EXPECT_EQ("upper", Read(m.Platform(), "C:\\Foo\\BAR.txt"));
  EXPECT_EQ("lower", Read(m.Platform(), "C:\\Foo\\bar.txt"));
}

TEST(PrefixPath, LettersOutsideAsciiMatchWithoutRegardToCase) {
  CTestMachine m;
  // The host holds UTF-8 names; Windows paths are Windows-1252.
  m.WriteFile("Caf\xC3\xA9\\Men\xC3\xBC.txt", "menu");
  // In Windows-1252 \xC9 is the capital of the \xE9 that the host stores as C3 A9, so the match
  // needs both a conversion and case folding beyond ASCII.
  EXPECT_EQ("menu", Read(m.Platform(), "C:\\CAF\xC9\\men\xFC.TXT"));
  // The folder is found by its converted name, and the new file's \xC4 must reach the disk as the
  // UTF-8 pair C3 84.
  ASSERT_TRUE(m.Platform().ReplaceWholeFile("C:\\Caf\xE9\\\xC4pfel.txt", "a", 1));
  EXPECT_TRUE(fs::exists(m.HostPath("Caf\xC3\xA9\\\xC3\x84pfel.txt")));
}

TEST(PrefixPath, DriveCWithoutItsLinkIsDriveC) {
  CTestMachine m;
  m.WriteFile("Foo\\Bar.txt", "bar");
  // Removes the link only, not the folder it leads to, so drive C: has to be found without
  // dosdevices.
  fs::remove(m.Root() / "dosdevices" / "c:");
  EXPECT_EQ("bar", Read(m.Platform(), "C:\\Foo\\Bar.txt"));
}

TEST(PrefixPath, OtherDrivesFollowTheirLinks) {
  CTestMachine m;
  fs::create_directories(m.Root() / "elsewhere" / "Data");
  {
    // The inner scope closes the stream, so the text is in the file before it is read.
    std::ofstream out(m.Root() / "elsewhere" / "Data" / "d.txt");
    out << "on d";
  }
  fs::create_directory_symlink(m.Root() / "elsewhere", m.Root() / "dosdevices" / "d:");
  EXPECT_EQ("on d", Read(m.Platform(), "D:\\data\\D.TXT"));
  uint32_t nError = 0;
  Read(m.Platform(), "E:\\data\\d.txt", &nError);
  EXPECT_EQ(3u, nError);
}

TEST(PrefixPath, PathsWithoutADriveStartAtTheCurrentDirectory) {
  CTestMachine m;
  m.WriteFile("Foo\\Bar.txt", "bar");
  m.WriteFile("Top.txt", "top");
  CCwdGuard guard;
  // The host directory has to be translated back to C:\Foo before a relative name can be resolved
  // against it.
  fs::current_path(m.HostPath("Foo"));
  EXPECT_EQ("bar", Read(m.Platform(), "Bar.txt"));
  EXPECT_EQ("bar", Read(m.Platform(), "bar.TXT"));
  EXPECT_EQ("top", Read(m.Platform(), "..\\Top.txt"));
  EXPECT_EQ("bar", Read(m.Platform(), "\\Foo\\Bar.txt"))
      << "the root of the current drive";
  // A drive letter without a backslash after it is relative to that drive's current directory,
  // here Foo, not to its root.
  EXPECT_EQ("bar", Read(m.Platform(), "C:Bar.txt"));

  // Outside drive_c the current directory is on Z:, which is the host's root.
  fs::current_path(m.Root());
  std::string host;
  ASSERT_EQ(0u, Prefix(m).MapPath("system.reg", host));
  // Both sides are made canonical because the mapped path may reach the file through a link.
  EXPECT_EQ(fs::canonical(m.SystemReg()), fs::canonical(host));
}

#endif
