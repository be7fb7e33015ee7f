// WinePrefixRegistryTest.cpp - the walk and the finder over a Wine prefix's
// system.reg, through the backend that serves Linux builds.
#if !defined(_WIN32)

#include "foundation/Registry.h"

#include "platform/posix/PrefixPlatform.h"
#include "tests/foundation/FakeRegistry.h"
#include "tests/foundation/RecordingWalk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The toolkit's Win32 type names, for this file alone.
using namespace registry;

namespace {

// Sections as Wine writes them: sorted, intermediate keys only as prefixes
// of longer section names, the default value as @.
const char kSystemReg[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Microsoft\\\\HTML Help Collections\\\\Developer Collections] "
    "1700000000\n"
    "#time=1da1a2b3c4d5e6f\n"
    "\"Language\"=dword:00000409\n"
    "\n"
    "[Software\\\\Microsoft\\\\HTML Help Collections\\\\Developer Collections\\\\0x0409] "
    "1700000000\n"
    "#time=1da1a2b3c4d5e6f\n"
    "@=\"MSDN Library - October 2001\"\n"
    "\"Filename\"=\"C:\\\\Program Files\\\\MSDN\\\\2001OCT\\\\1033\\\\msdnoct.col\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\HTML Help Collections\\\\Developer "
    "Collections\\\\0x0409\\\\"
    "0x0383a5ab0] 1700000000\n"
    "#time=1da1a2b3c4d5e6f\n"
    "@=\"Nested Title\"\n"
    "\"Filename\"=\"C:\\\\Help\\\\nested.col\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\HTML Help Collections\\\\Other] 1700000000\n"
    "#time=1da1a2b3c4d5e6f\n"
    "\"Filename\"=hex:43,3a,5c,78,2e,63,6f,6c,00\n";

// The path has single backslashes once compiled, while the section names in the file text double
// each one. No section is named for this key itself: it exists only as the prefix of longer names,
// so a walk from here depends on the backend supplying such parents.
const char kCollections[] = "Software\\Microsoft\\HTML Help Collections";

// Gives each test its own prefix directory holding just this system.reg, and a platform built on
// it that stays installed until TearDown.
class WinePrefixRegistry : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device random;
    m_Prefix =
        fs::temp_directory_path() /
        ("shelver-foundation-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(m_Prefix / "drive_c");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the next one builds the platform from the directory.
    std::ofstream(m_Prefix / "system.reg", std::ios::binary) << kSystemReg;
    m_pMachine.reset(CreateWinePrefixPlatform(m_Prefix.string().c_str()));
    // A null result ends SetUp here, before the dereference below; TearDown still runs and copes
    // with the empty pointers.
    ASSERT_NE(m_pMachine, nullptr);
    m_pScope.reset(new CScopedPlatform(m_pMachine->Machine()));
  }
  void TearDown() override {
    // The scope was made from the machine, so it goes first; the members are declared in an order
    // that destroys them the same way.
    m_pScope.reset();
    m_pMachine.reset();
    std::error_code ec;
    // With an error code passed, a failed removal doesn't throw out of TearDown.
    fs::remove_all(m_Prefix, ec);
  }

  fs::path m_Prefix;
  std::unique_ptr<CWinePrefixPlatform> m_pMachine;
  std::unique_ptr<CScopedPlatform> m_pScope;
};

} // namespace

TEST_F(WinePrefixRegistry, WalkSeesTheFileInWineOrder) {
  CRecordingWalk walk(PLATFORM_HKEY_LOCAL_MACHINE);
  EXPECT_EQ(walk.RegistryTreeWalk(kCollections, REGWALK_VALUES | REGWALK_KEYS), 1);
  const std::string dev = std::string(kCollections) + "\\Developer Collections";
  // The order is depth first, a key's values before its subkeys. The digit is the depth: K0 names
  // a child of the start key, and V1 is a value inside that child. A default value has an empty
  // name, hence the entries ending in a space.
  EXPECT_EQ(walk.m_Events, std::vector<std::string>({
                               "K0 Developer Collections",
                               "V1 " + dev + " Language",
                               "K1 0x0409",
                               "V2 " + dev + "\\0x0409 ",
                               "V2 " + dev + "\\0x0409 Filename",
                               "K2 0x0383a5ab0",
                               "V3 " + dev + "\\0x0409\\0x0383a5ab0 ",
                               "V3 " + dev + "\\0x0409\\0x0383a5ab0 Filename",
                               "K0 Other",
                               "V1 " + std::string(kCollections) + "\\Other Filename",
                           }));
}

TEST_F(WinePrefixRegistry, FinderReadsTheTitle) {
  struct Case {
    // The first path differs from the stored Filename in letter case only and must still match.
    const char *pszColPath;
    int bFound;
    const char *pszTitle;
  } cases[] = {
      {"c:\\program files\\msdn\\2001oct\\1033\\MSDNOCT.COL", 1,
       "MSDN Library - October 2001"},
      {"C:\\Help\\nested.col", 1, "Nested Title"},
      // Binary data that spells a path is not a text value.
      {"C:\\x.col", 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszColPath);
    // A new finder for each row keeps an earlier match's flag and title out of the row that
    // expects none.
    CCollectionKeyFinder finder(PLATFORM_HKEY_LOCAL_MACHINE);
    BOOL bResult =
        finder.FindKeyByValue(c.pszColPath, kCollections, REGWALK_VALUES | REGWALK_KEYS);
    // The result runs opposite to the flag: 0 for a match, 1 when nothing matched.
    EXPECT_EQ(bResult, c.bFound ? 0 : 1);
    EXPECT_EQ(finder.m_bFound, c.bFound);
    EXPECT_STREQ(finder.m_szDefaultValue, c.pszTitle);
  }
}

#endif
