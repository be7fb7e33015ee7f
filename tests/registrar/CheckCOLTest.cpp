// CheckCOLTest.cpp - how much of a contents path a collection holds, and
// the key buffer contract.
#include "RegistrarFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Runs CheckCOL on the fixture's help environment and compares the return value, the level count,
// the key buffer and the logged messages. Tests that compare the whole log build it in the order
// of the calls: options block, discovery summary, then the lines of the search.
class CheckCOL : public RegistrarFixture {
protected:
  // Filling with 'x' leaves no terminator in the buffer, so the string comparisons below pass only
  // if the call wrote one.
  CheckCOL() { std::memset(buffer, 'x', sizeof buffer); }

  Lines Options(const char *pszContents, const char *pszKey, int nColNum) const {
    return OptionsBlock("CheckCOL", pszContents, nullptr, nullptr, pszKey, nullptr, -1,
                        nColNum, 0, 0);
  }
  static void Append(Lines &lines, const Lines &more) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  static std::string Found(const std::string &title) {
    return "  COL file search: Found Folder \"" + title + "\"";
  }

  char buffer[64];
};

TEST_F(CheckCOL, ExactKeyCountsOneMoreThanThePath) {
  // The -9 is no level count, so the 2 below must come from the call: one folder of the path plus
  // one for the matching key.
  int nLevel = -9;
  EXPECT_EQ(reg.CheckCOL("Visual Tools", kToolsKey, 1, &nLevel, buffer, 50), 1);
  Lines expected = Options("Visual Tools", kToolsKey, 1);
  Append(expected,
         {DefaultSummary(), Found("Visual Tools"), Found(kToolsKey),
          "COL file entry found up to level 2", std::string("GUID found: ") + kToolsKey});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(nLevel, 2);
  EXPECT_STREQ(buffer, kToolsKey);
}

TEST_F(CheckCOL, WithoutKeyTheFirstTitleEntryAnswers) {
  int nLevel = 0;
  // Other tests find the same folder as "Visual Tools", so folder names match without regard to
  // case.
  EXPECT_EQ(reg.CheckCOL("visual tools", nullptr, 1, &nLevel, buffer, 50), 1);
  EXPECT_EQ(nLevel, 1);
  EXPECT_STREQ(buffer, kToolsKey);
  EXPECT_EQ(messages.back(), std::string("GUID found: ") + kToolsKey);
}

TEST_F(CheckCOL, AnotherKeyStillGivesTheKeyFoundThere) {
  int nLevel = 0;
  // Return value and buffer are the same as for an exact match; just the level, 1 instead of 2,
  // tells the caller that the requested key was not there.
  EXPECT_EQ(reg.CheckCOL("Visual Tools", "{00000000-0000-0000-0000-000000000000}", 1,
                         &nLevel, buffer, 50),
            1);
  EXPECT_EQ(nLevel, 1);
  EXPECT_STREQ(buffer, kToolsKey);
}

TEST_F(CheckCOL, KeyBufferLengths) {
  struct Case {
    int nLength;
    size_t nKept; // bytes of the key that arrive
  };
  const size_t nKey = std::strlen(kToolsKey);
  // The length leaves out the terminator, so a caller must provide nLength + 1 bytes: 5 gives five
  // key characters and a zero at index 5. Zero and negative lengths still write a zero at index 0.
  const Case cases[] = {{0, 0}, {-4, 0}, {5, 5}, {37, 37}, {38, 38}, {50, nKey}};
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.nLength);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(reg.CheckCOL("Visual Tools", nullptr, 1, nullptr, buffer, tc.nLength), 1);
    EXPECT_EQ(std::string(buffer), std::string(kToolsKey, tc.nKept));
    // Nothing is written past the length's terminator.
    const size_t nEnd = tc.nLength > 0 ? (size_t)tc.nLength : 0;
    // With length 5 the check starts at index 6, with 0 or -4 at index 1. For 50, bytes between
    // the key's end and index 50 are not compared.
    for (size_t i = nEnd + 1; i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], 'x') << "byte " << i;
  }
}

TEST_F(CheckCOL, NothingFound) {
  // On failure the two outputs differ: the level keeps the caller's 77, while the stale buffer
  // text is cleared.
  int nLevel = 77;
  std::strcpy(buffer, "stale");
  EXPECT_EQ(reg.CheckCOL("Nowhere\\Else", kToolsKey, 1, &nLevel, buffer, 50), 0);
  Lines expected = Options("Nowhere\\Else", kToolsKey, 1);
  Append(expected,
         {DefaultSummary(), "No COL file entry found for supplied contents string"});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(nLevel, 77);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(CheckCOL, PartialPathAndFolderWithoutEntry) {
  int nLevel = 0;
  // Matching one of two folders already returns 1. The buffer stays empty although "Visual Tools"
  // holds a key, since the path was not matched to its end.
  EXPECT_EQ(reg.CheckCOL("Visual Tools\\Missing", kToolsKey, 1, &nLevel, buffer, 50), 1);
  EXPECT_EQ(nLevel, 1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(messages.back(), "COL file entry found up to level 1");
}

TEST_F(CheckCOL, NoContents) {
  EXPECT_EQ(reg.CheckCOL(nullptr, kToolsKey, 1, nullptr, buffer, 50), 0);
  const Lines tail(messages.end() - 2, messages.end());
  EXPECT_EQ(tail, (Lines{"Must supply Folder name",
                         "No COL file entry found for supplied contents string"}));
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(CheckCOL, DefaultCollection) {
  int nLevel = 0;
  EXPECT_EQ(reg.CheckCOL("Visual Tools\\Samples", nullptr, -1, &nLevel, buffer, 50), 1);
  // The options block shows -1 as passed, because it is logged before the default resolves to 3.
  // Level 2 here means two folders and no key.
  Lines expected = Options("Visual Tools\\Samples", nullptr, -1);
  Append(expected,
         {DefaultSummary(), "Using default collection number (3)", DefaultSummary(),
          Found("Visual Tools"), Found("Samples"), "COL file entry found up to level 2"});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(nLevel, 2);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(CheckCOL, NoMsdnCollection) {
  // Both .dat locations get the same list, which names just collection 2 with other.col, so no
  // default is found and the number stays -1.
  const std::string dat = DatXml(CollectionXml(2, Win("Help\\Other\\other.col")));
  WriteDat(dat);
  WriteFile(kWinHelpDatRel, dat);
  std::strcpy(buffer, "stale");
  EXPECT_EQ(reg.CheckCOL("Visual Tools", nullptr, -1, nullptr, buffer, 50), 0);
  const std::string summary = Summary(Win(kWinHelpDirRel), -1, nullptr, nullptr);
  Lines expected = Options("Visual Tools", nullptr, -1);
  Append(expected, {summary, "Using default collection number (-1)", summary,
                    "Unable to parse COL file :CheckCOL"});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(CheckCOL, UnknownCollection) {
  EXPECT_EQ(reg.CheckCOL("Visual Tools", nullptr, 9, nullptr, buffer, 50), 0);
  EXPECT_EQ(messages.back(), "Unable to parse COL file :CheckCOL");
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(CheckCOL, DiscoveryFailure) {
  machine.Faults().FailNth(FAULT_READ_FILE, 1, 0, true);
  EXPECT_EQ(reg.CheckCOL("Visual Tools", nullptr, 1, nullptr, buffer, 50), 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Unable to Install help contents");
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(CheckCOL, WritesNothingAndHoldsTheLock) {
  // Counting restarts here so that set-up work is left out of the figures below.
  machine.Faults().ResetCounts();
  EXPECT_EQ(reg.CheckCOL("Visual Tools", kToolsKey, 1, nullptr, buffer, 50), 1);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_REPLACE_FILE), 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_COPY_FILE), 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_DELETE_FILE), 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 1);
  EXPECT_EQ(ReadCol1(), DefaultCol1());
}

} // namespace
