// CustomActionDataTest.cpp - splitting name=value;name=value texts.
#include "installers/msi/CustomActionData.h"
#include "installers/msi/ActionArguments.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks the name=value text in both directions: splitting it into pairs, appending pairs to it,
// and building it from a recipe whose [NAME] parts are filled in by a formatter. The split cases
// come from a table that holds either the expected pairs or the expected error. The later tests
// feed written or built text back through SplitCustomActionData, and one goes on to
// ParseActionArguments, so that writer and reader must agree on how ';' is doubled.
struct SplitCase {
  const char *pszText;
  CustomActionPairs pairs; // when the text is well formed
  const char *pszError;    // null when it is
};

// A run of ';' is read from the left, two at a time: in "Title=;;;Key=1" the first two are a ';'
// of the value and the third ends the pair. One separator at the very end adds no pair, but one at
// the start leaves an empty first argument, which is refused. Arguments are counted from 1 in the
// messages.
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
  // The error column decides which outcome is expected. For refused text only the result and
  // message are checked, not what is left in pairs.
  if (c.pszError) {
    EXPECT_FALSE(bOk) << c.pszText;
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
  // Each ';' of a value is doubled, so ";;" becomes four. No separator is written before the first
  // pair, where it would read as an empty argument, nor after the last.
  EXPECT_EQ(text, "Key={K};Chm=C:\\a;;b;;;;c.chm;Empty=;End=x;;");
  CustomActionPairs read;
  std::string error;
  ASSERT_TRUE(SplitCustomActionData(text, read, error)) << error;
  EXPECT_EQ(read, written);
}

// A formatter as the installer's: each [NAME] is the property's value,
// formatted once (a value's own brackets are not formatted again).
CustomActionFormatter Properties(const std::map<std::string, std::string> &properties) {
  // The map is captured by copy, so the returned function does not depend on the caller's
  // temporary.
  return
      [properties](const std::string &pattern, std::string &value, std::string &error) {
        value.clear();
        for (size_t i = 0; i < pattern.size();) {
          const size_t nOpen = pattern.find('[', i);
          const size_t nClose =
              nOpen == std::string::npos ? std::string::npos : pattern.find(']', nOpen);
          // Without a complete [NAME] ahead, the rest of the pattern is plain text and ends the
          // loop.
          if (nClose == std::string::npos) {
            value.append(pattern, i, std::string::npos);
            break;
          }
          // For "[HELPDIR]s.chm" nOpen is 0 and nClose 8: no text precedes the name, the name is
          // the 7 characters between, and i moves to 9, where "s.chm" follows as plain text.
          value.append(pattern, i, nOpen - i);
          const auto it = properties.find(pattern.substr(nOpen + 1, nClose - nOpen - 1));
          if (it == properties.end()) {
            error = "no property " + pattern.substr(nOpen, nClose - nOpen + 1);
            return false;
          }
          value += it->second;
          i = nClose + 1;
        }
        return true;
      };
}

const char *const kRecipe = "Contents=[HELP_CONTENTS];Chm=[HELPDIR]s.chm;Key=[HELP_KEY]";

// A user-settable property holding ';' and "Name=Value" stays one value: it
// cannot add a pair (Collection) nor end the one it is in.
TEST(CustomActionData, PropertyValuesCannotAddPairs) {
  // Inserted without doubling, the first three would add pairs. "A;" would join the separator
  // after it into ";;" and draw the Chm pair into Contents. "[HELP_KEY]" must come through with
  // its brackets, not as {K}.
  const char *const apszHostile[] = {
      "Sprocket SDK\\Reference;Collection=7",
      "A;;Collection=7;Backup=1",
      ";Key={00000000-0000-0000-0000-000000000000}",
      "A;",
      "[HELP_KEY]",
  };
  for (const char *pszContents : apszHostile) {
    std::string data, error;
    ASSERT_TRUE(BuildCustomActionData(kRecipe,
                                      Properties({{"HELP_CONTENTS", pszContents},
                                                  {"HELPDIR", "C:\\H;x\\"},
                                                  {"HELP_KEY", "{K}"}}),
                                      data, error))
        << error;
    CustomActionPairs pairs;
    ASSERT_TRUE(SplitCustomActionData(data, pairs, error)) << data;
    EXPECT_EQ(pairs,
              (CustomActionPairs{
                  {"Contents", pszContents}, {"Chm", "C:\\H;x\\s.chm"}, {"Key", "{K}"}}))
        << data;
    CActionArguments args;
    ASSERT_TRUE(ParseActionArguments(CA_INSTALL_TITLE, data, args, error)) << error;
    EXPECT_EQ(args.contents, pszContents);
    EXPECT_EQ(args.nCollection, -1);
    EXPECT_FALSE(args.bBackup);
  }
}

TEST(CustomActionData, RecipeThatCannotBeBuiltGivesNoData) {
  std::string data = "stale", error;
  // HELP_CONTENTS has no value here either, yet the missing '=' is what gets reported: the recipe
  // is split before any value is formatted.
  EXPECT_FALSE(
      BuildCustomActionData("Contents=[HELP_CONTENTS];Chm", Properties({}), data, error));
  EXPECT_EQ(error, "argument 2 (\"Chm\") has no '='");
  EXPECT_EQ(data, "");
  EXPECT_FALSE(BuildCustomActionData("Key=[HELP_KEY];Contents=[NOPE]",
                                     Properties({{"HELP_KEY", "{K}"}}), data, error));
  EXPECT_EQ(error, "the value of \"Contents\": no property [NOPE]");
  // Key had already been formatted when Contents failed; the part built so far must not be handed
  // out.
  EXPECT_EQ(data, "");
  // A ';' of the recipe's own is doubled in it, like any data.
  ASSERT_TRUE(BuildCustomActionData("Title=A;;B;Volume=", Properties({}), data, error));
  EXPECT_EQ(data, "Title=A;;B;Volume=");
}

} // namespace
