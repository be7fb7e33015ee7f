// CheckDocCompilationTest.cpp - is a title registered, by its unique key.
#include "RegistrarFixture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Expected builds the log of one completed lookup: discovery summary, options block, verdict. The
// summary comes before the block, the reverse of CheckCOL's own log, and the block is the one
// built under the name "CheckCOL".
class CheckDocCompilation : public RegistrarFixture {
protected:
  Lines Expected(const char *pszKey, int nColNum, const char *pszLast) const {
    Lines lines{DefaultSummary()};
    Lines options = OptionsBlock("CheckCOL", nullptr, nullptr, nullptr, pszKey, nullptr,
                                 -1, nColNum, 0, 0);
    lines.insert(lines.end(), options.begin(), options.end());
    lines.push_back(pszLast);
    return lines;
  }
};

TEST_F(CheckDocCompilation, FindsARegisteredTitleWhateverTheCollection) {
  // The collection number changes nothing but its echo in the options block. The log accumulates
  // across calls, so it is cleared for each round.
  for (int nColNum : {1, 3, 5, -1}) {
    SCOPED_TRACE(nColNum);
    ClearMessages();
    EXPECT_EQ(reg.CheckDocCompilation(kToolsKey, nColNum), 1);
    EXPECT_EQ(messages, Expected(kToolsKey, nColNum,
                                 "DocCompilation entry found for supplied GUID"));
  }
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(CheckDocCompilation, TheKeyMatchesInAnyLetterCase) {
  std::string key = kToolsKey;
  // std::tolower is undefined for negative char values, hence the unsigned char parameter.
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return (char)std::tolower(c); });
  EXPECT_EQ(reg.CheckDocCompilation(key.c_str(), 1), 1);
}

TEST_F(CheckDocCompilation, UnknownOrAbsentKey) {
  // An empty and a null key are ordinary misses: same verdict, same log layout, no separate error
  // message.
  const char *const keys[] = {"{00000000-0000-0000-0000-000000000000}", "", nullptr};
  for (const char *pszKey : keys) {
    ClearMessages();
    EXPECT_EQ(reg.CheckDocCompilation(pszKey, 1), 0);
    EXPECT_EQ(messages,
              Expected(pszKey, 1, "No DocCompilation entry found for supplied GUID"));
  }
}

TEST_F(CheckDocCompilation, DiscoveryComesBeforeTheOptionsBlock) {
  machine.Faults().FailNth(FAULT_READ_FILE, 1, 0, true);
  EXPECT_EQ(reg.CheckDocCompilation(kToolsKey, 1), 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Unable to Install help contents");
  // A failed discovery ends the call before the options block is logged, so its heading must not
  // appear.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Current Options:"), 0);
}

TEST_F(CheckDocCompilation, WithoutADocCompilationsSection) {
  // The .dat file still lists collection 3, so discovery succeeds and the lookup itself reports
  // the absent section before the usual verdict.
  WriteDat("<XML>\r\n   <HTMLHelpDocInfo>\r\n      <Collections>\r\n" +
           CollectionXml(3, Win(kCol3Rel)) +
           "      </Collections>\r\n   </HTMLHelpDocInfo>\r\n</XML>\r\n");
  EXPECT_EQ(reg.CheckDocCompilation(kToolsKey, 3), 0);
  const Lines tail(messages.end() - 2, messages.end());
  EXPECT_EQ(tail, (Lines{"Unable to find MSDN DocCompilations information",
                         "No DocCompilation entry found for supplied GUID"}));
}

TEST_F(CheckDocCompilation, HoldsTheOperationLock) {
  // The counter is reset after set-up, so the 1 belongs to this call alone.
  machine.Faults().ResetCounts();
  reg.CheckDocCompilation(kToolsKey, 1);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 1);
}

} // namespace
