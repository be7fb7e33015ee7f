// RecordsTest.cpp - the request records.
#include "registrar/model/Records.h"

#include <gtest/gtest.h>

namespace {

// Builds request records directly and compares their fields. A null or empty text becomes a null
// pointer, while another text is kept as the very pointer passed in, so the caller's string must
// outlive the record. Numbers go in unchanged, -1 and 0 included. For a contents path the record
// also derives a folder depth, which follows each later change of the path.
TEST(RecordsTest, DocCompilationTakesArgumentsByTheNullOrEmptyRule) {
  const char *pszChi = "C:\\t\\a.chi";
  const char *pszKey = "{K}";
  CDocCompilation doc(pszChi, "", 1033, 5, 3, pszKey, nullptr);
  EXPECT_EQ(doc.pszIndexLocation, pszChi);
  EXPECT_EQ(doc.pszTitleLocation, nullptr);
  EXPECT_EQ(doc.pszUniqueKey, pszKey);
  EXPECT_EQ(doc.pszLocationRef, nullptr);
  EXPECT_EQ(doc.nLanguageId, 1033);
  EXPECT_EQ(doc.nVersion, 5);
  EXPECT_EQ(doc.nColNum, 3);

  CDocCompilation empty(nullptr, "", 0, -1, -1, "", "");
  EXPECT_EQ(empty.pszIndexLocation, nullptr);
  EXPECT_EQ(empty.pszTitleLocation, nullptr);
  EXPECT_EQ(empty.pszUniqueKey, nullptr);
  EXPECT_EQ(empty.pszLocationRef, nullptr);
  EXPECT_EQ(empty.nVersion, -1);
}

TEST(RecordsTest, LocationKeepsTheWholeFilePath) {
  const char *pszPath = "D:\\Disc\\titles\\a.chm";
  CLocation location(-1, "Disc", pszPath, "", "VOL");
  EXPECT_EQ(location.nColNum, -1);
  EXPECT_STREQ(location.pszLocationRef, "Disc");
  // Compares the pointers themselves, where EXPECT_STREQ would also accept a copy or another
  // string of the same text.
  EXPECT_EQ(location.pszTitleLocation, pszPath);
  EXPECT_EQ(location.pszTitle, nullptr);
  EXPECT_STREQ(location.pszVolume, "VOL");
  CLocation none(2, "", nullptr, nullptr, "");
  EXPECT_EQ(none.nColNum, 2);
  EXPECT_EQ(none.pszLocationRef, nullptr);
  EXPECT_EQ(none.pszVolume, nullptr);
}

struct LevelCase {
  const char *pszContents;
  int nLevels;
};

class LevelCountTest : public ::testing::TestWithParam<LevelCase> {};

// The depth of a non-empty path is its backslashes plus one, whether or not the parts between them
// are empty: "Tools\\Linkers\\" has two and gives 3, and a lone backslash gives 2. Null and empty
// give 0.
TEST_P(LevelCountTest, CountsEveryBackslash) {
  CColEntry entry(GetParam().pszContents, "{K}", 1033);
  EXPECT_EQ(entry.nLevels, GetParam().nLevels);
  if (GetParam().nLevels == 0)
    EXPECT_EQ(entry.pszContents, nullptr);
  else
    EXPECT_EQ(entry.pszContents, GetParam().pszContents);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LevelCountTest,
    ::testing::Values(LevelCase{nullptr, 0}, LevelCase{"", 0}, LevelCase{"Tools", 1},
                      LevelCase{"Tools\\Linkers\\Options", 3},
                      LevelCase{"Tools\\Linkers\\", 3}, LevelCase{"\\Tools", 2},
                      LevelCase{"Tools\\\\Linkers", 3}, LevelCase{"\\", 2}));

TEST(RecordsTest, ColEntryMembers) {
  CColEntry found;
  EXPECT_EQ(found.pszContents, nullptr);
  EXPECT_EQ(found.pszUniqueKey, nullptr);
  EXPECT_EQ(found.nLanguageId, 0);
  EXPECT_EQ(found.nLevels, 0);

  CColEntry entry("A\\B", "", 1033);
  EXPECT_EQ(entry.pszUniqueKey, nullptr);
  EXPECT_EQ(entry.nLanguageId, 1033);
  entry.SetUniqueKey("{K}");
  EXPECT_STREQ(entry.pszUniqueKey, "{K}");
  // Clearing the path must reset the depth with it, here from 2 to 0, and the four-part path set
  // next must give 4.
  entry.SetContents("");
  EXPECT_EQ(entry.pszContents, nullptr);
  EXPECT_EQ(entry.nLevels, 0);
  entry.SetContents("A\\B\\C\\D");
  EXPECT_EQ(entry.nLevels, 4);
  entry.SetLanguageId(7);
  EXPECT_EQ(entry.nLanguageId, 7);
}

} // namespace
