// CustomActionDataTest.cpp - splitting name=value;name=value texts.
#include "installers/msi/CustomActionData.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of texts to SplitCustomActionData and checks either the pairs or the exact error
// text, depending on whether the row carries an error. A second test goes the other way: it builds
// a text with AppendCustomActionPair, compares it literally and splits it again, so that writing
// and reading must agree on the escaping.
struct SplitCase {
  const char *pszText;
  CustomActionPairs pairs; // when the text is well formed
  const char *pszError;    // null when it is
};

// Runs of semicolons pair up from the left: in "Title=;;;Key=1" the first two make one literal ';'
// and the third separates. An even run is therefore all text, and an odd run ends the pair.
const SplitCase kCases[] = {
    {"", {}, nullptr},
    {"Key=1", {{"Key", "1"}}, nullptr},
    {"Key=1;Chm=C:\\a b\\x.chm", {{"Key", "1"}, {"Chm", "C:\\a b\\x.chm"}}, nullptr},
    {"Key=1;", {{"Key", "1"}}, nullptr},                  // a trailing separator
    {"Key=", {{"Key", ""}}, nullptr},                     // an empty value
    {"Key=;Chm=x", {{"Key", ""}, {"Chm", "x"}}, nullptr}, // an empty value in between
    {"Key=a=b", {{"Key", "a=b"}}, nullptr},               // later '=' are the value's
    {"Title=A;;B", {{"Title", "A;B"}}, nullptr},          // ';;' is one ';'
    {"Title=;;;Key=1", {{"Title", ";"}, {"Key", "1"}}, nullptr},
    {"Title=A;;;;B", {{"Title", "A;;B"}}, nullptr},
    {"Title=A;;", {{"Title", "A;"}}, nullptr}, // an escaped ';' at the very end
    {"Title=A;;;", {{"Title", "A;"}}, nullptr},
    {"Title= padded ", {{"Title", " padded "}}, nullptr}, // nothing trimmed
    {"Key", {}, "argument 1 (\"Key\") has no '='"},
    {"Key=1;Chm", {}, "argument 2 (\"Chm\") has no '='"},
    {"Key=1;Chm;Chi=2", {}, "argument 2 (\"Chm\") has no '='"},
    {";Key=1", {}, "argument 1 (\"\") has no '='"}, // an empty pair
    {"=1", {}, "argument 1 has no name"},
    {"Key=1;=2", {}, "argument 2 has no name"},
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, PairsOrReason) {
  const SplitCase &c = GetParam();
  CustomActionPairs pairs;
  std::string error;
  const bool bOk = SplitCustomActionData(c.pszText, pairs, error);
  if (c.pszError) {
    EXPECT_FALSE(bOk) << c.pszText;
    // The whole message is compared, so the argument number, which counts from 1, is checked as
    // well. The pairs are not looked at after a failure.
    EXPECT_EQ(error, c.pszError) << c.pszText;
  } else {
    EXPECT_TRUE(bOk) << c.pszText << ": " << error;
    EXPECT_EQ(pairs, c.pairs) << c.pszText;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, Split, ::testing::ValuesIn(kCases));

TEST(CustomActionData, AppendedPairsReadBackAsTheyWere) {
  const CustomActionPairs written = {
      {"Key", "{K}"}, {"Chm", "C:\\a;b;;c.chm"}, {"Empty", ""}, {"End", "x;"}};
  std::string text;
  for (const auto &pair : written)
    AppendCustomActionPair(text, pair.first, pair.second);
  // One and two semicolons become two and four. "x;" ends the text as "x;;", which must not be
  // taken for a trailing separator.
  EXPECT_EQ(text, "Key={K};Chm=C:\\a;;b;;;;c.chm;Empty=;End=x;;");
  CustomActionPairs read;
  std::string error;
  ASSERT_TRUE(SplitCustomActionData(text, read, error)) << error;
  EXPECT_EQ(read, written);
}

} // namespace
