// ContentsPathTest.cpp - a contents path split into its levels once.
#include "registrar/model/ContentsPath.h"
#include "registrar/model/Records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PathCase {
  const char *pszContents;
  std::vector<std::string> levels;
  // True when no level is empty and none begins with "=". An "=" further inside, as in "A=B", does
  // no harm.
  bool bKeepable;
  // The run ends at an empty level and nowhere else: "A\=B" has a run of 2 although it is not
  // keepable.
  int nTitledRun; // TitledRunFrom(0)
};

const PathCase kPaths[] = {
    {nullptr, {}, true, 0},
    {"", {}, true, 0},
    {"Tools", {"Tools"}, true, 1},
    {"Widget SDK\\Reference\\API", {"Widget SDK", "Reference", "API"}, true, 3},
    // Every backslash starts a level, an empty one too.
    {"A\\B\\", {"A", "B", ""}, false, 2},
    {"\\A", {"", "A"}, false, 0},
    {"A\\\\B", {"A", "", "B"}, false, 1},
    {"\\", {"", ""}, false, 0},
    // A level beginning with "=" would read back as a title entry.
    {"A\\=B", {"A", "=B"}, false, 2},
    {"=", {"="}, false, 1},
    {"A=B\\C", {"A=B", "C"}, true, 2},
};

TEST(ContentsPathTest, SplitsAtEveryBackslash) {
  for (const PathCase &tc : kPaths) {
    SCOPED_TRACE(tc.pszContents ? tc.pszContents : "(null)");
    const CContentsPath path(tc.pszContents);
    const bool bAbsent = !tc.pszContents || !*tc.pszContents;
    // This compares pointers, not text. The path borrows the caller's string, which must outlive
    // it, and gives null for an empty one as for a null one.
    EXPECT_EQ(path.Text(), bAbsent ? nullptr : tc.pszContents);
    ASSERT_EQ(path.LevelCount(), (int)tc.levels.size());
    for (int i = 0; i < path.LevelCount(); ++i)
      EXPECT_EQ(path.Level(i), tc.levels[(size_t)i]) << "level " << i;
    // Past either end there is only the empty title.
    EXPECT_STREQ(path.Level(path.LevelCount()), "");
    EXPECT_STREQ(path.Level(-1), "");
    EXPECT_EQ(path.IsKeepable(), tc.bKeepable);
    EXPECT_EQ(path.TitledRunFrom(0), tc.nTitledRun);
    // The static count has to agree with a full split, so "A\B\" is 3 for both.
    EXPECT_EQ(CContentsPath::CountLevels(tc.pszContents), path.LevelCount());
  }
}

TEST(ContentsPathTest, TitledRunStopsAtTheFirstEmptyLevel) {
  // The levels are "A", "B", "", "C" and "D". From 0 the run is 2 and ends at the empty level 2;
  // from 3 it is 2 again. A start past the end gives 0, and a negative one counts from level 0.
  const CContentsPath path("A\\B\\\\C\\D");
  EXPECT_EQ(path.TitledRunFrom(0), 2);
  EXPECT_EQ(path.TitledRunFrom(1), 1);
  EXPECT_EQ(path.TitledRunFrom(2), 0);
  EXPECT_EQ(path.TitledRunFrom(3), 2);
  EXPECT_EQ(path.TitledRunFrom(5), 0);
  EXPECT_EQ(path.TitledRunFrom(-2), 2);
}

TEST(ContentsPathTest, LongPathsKeepEveryLevel) {
  std::string text;
  for (int i = 0; i < 1000; ++i)
    text += (i ? "\\L" : "L") + std::to_string(i);
  const CContentsPath path(text.c_str());
  ASSERT_EQ(path.LevelCount(), 1000);
  EXPECT_STREQ(path.Level(0), "L0");
  EXPECT_STREQ(path.Level(999), "L999");
  EXPECT_EQ(path.TitledRunFrom(0), 1000);
}

// A record made from a split path borrows the same text and takes its count.
TEST(ContentsPathTest, RecordFromASplitPathMatchesOneFromItsText) {
  for (const PathCase &tc : kPaths) {
    SCOPED_TRACE(tc.pszContents ? tc.pszContents : "(null)");
    const CContentsPath path(tc.pszContents);
    const CColEntry fromPath(path, "", 1031);
    const CColEntry fromText(tc.pszContents, "", 1031);
    // Pointers again: both records must refer to the same text, or both to none. The empty key
    // passed to them is stored as null.
    EXPECT_EQ(fromPath.pszContents, fromText.pszContents);
    EXPECT_EQ(fromPath.nLevels, fromText.nLevels);
    EXPECT_EQ(fromPath.pszUniqueKey, nullptr);
    EXPECT_EQ(fromPath.nLanguageId, 1031);
  }
  // A key that is not empty is kept as given.
  const CContentsPath path("A\\B");
  EXPECT_STREQ(CColEntry(path, "{K}", 1033).pszUniqueKey, "{K}");
}

} // namespace
