// The flat interface's texts: both forms in, both forms out, and the
// caller-buffer rule.
#include "registrar/flat/FlatText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the conversion between a caller's text, UTF-16 or narrow, and the single-byte code page
// text used inside. FromWide and FromNarrow return success and fill the converted text, or a
// reason when they refuse; ToWide, ToNarrow and the Put functions lead back out, the latter into a
// caller's buffer. Two tests are built only off Windows, because they pass narrow text as UTF-8.
typedef std::basic_string<ShelverWChar> Wide;

// Copies unit by unit up to the terminator, so a surrogate pair stays two units: U+1F600 gives
// D83D DE00.
Wide W(const char16_t *p) {
  Wide out;
  while (*p)
    out += static_cast<ShelverWChar>(*p++);
  return out;
}

TEST(FlatText, NullAndEmptyAreAbsent) {
  // The old text shows that an absent input empties the output rather than leaving it alone.
  std::string ansi = "old", why;
  EXPECT_TRUE(flat::FromWide(nullptr, ansi, why));
  EXPECT_EQ(ansi, "");
  ansi = "old";
  EXPECT_TRUE(flat::FromNarrow(nullptr, ansi, why));
  EXPECT_EQ(ansi, "");
  EXPECT_TRUE(flat::FromNarrow("", ansi, why));
  EXPECT_EQ(ansi, "");
}

TEST(FlatText, WideInTakesWhatTheCodePageHolds) {
  // e acute, the euro sign (0x80 in 1252) and plain ASCII.
  std::string ansi, why;
  ASSERT_TRUE(flat::FromWide(W(u"Caf\u00e9 \u20ac\\Ref").c_str(), ansi, why)) << why;
  EXPECT_EQ(ansi, "Caf\xe9 \x80\\Ref");
  EXPECT_EQ(flat::ToWide(ansi), W(u"Caf\u00e9 \u20ac\\Ref"));
}

#ifndef _WIN32
TEST(FlatText, NarrowInIsUtf8OnLinux) {
  std::string ansi, why;
  ASSERT_TRUE(flat::FromNarrow("Caf\xc3\xa9 \xe2\x82\xac", ansi, why)) << why;
  EXPECT_EQ(ansi, "Caf\xe9 \x80");
  EXPECT_EQ(flat::ToNarrow(ansi), "Caf\xc3\xa9 \xe2\x82\xac");
}

TEST(FlatText, RefusesWhatTheCodePageCannotHold) {
  // Positions in the reasons count characters from 1, not bytes: in "a\xc3" the broken sequence is
  // character 2. The first narrow literal is split because \x80c would be read as a single hex
  // escape.
  struct Case {
    const char *name;
    Wide wide; // empty: only the narrow form
    const char *narrow;
    const char *why;
  } cases[] = {
      {"A with macron", W(u"ab\u0100c"),
       "ab\xc4\x80"
       "c",
       "U+0100 (character 3), which the ANSI code page 1252 cannot hold"},
      {"outside the BMP", W(u"x\U0001F600"), "x\xf0\x9f\x98\x80",
       "U+1F600 (character 2), which the ANSI code page 1252 cannot hold"},
      {"a lone surrogate", Wide(1, 0xD800), nullptr,
       "a broken character sequence (character 1)"},
      {"broken UTF-8", Wide(), "a\xc3", "a broken character sequence (character 2)"},
  };
  for (const Case &c : cases) {
    std::string ansi = "x", why;
    if (!c.wide.empty()) {
      EXPECT_FALSE(flat::FromWide(c.wide.c_str(), ansi, why)) << c.name;
      EXPECT_EQ(why, c.why) << c.name;
      // A refusal leaves no half-converted text: neither the earlier "x" nor the good characters
      // before the bad one.
      EXPECT_EQ(ansi, "") << c.name;
    }
    if (c.narrow) {
      // Cleared so that the reason from the wide call cannot satisfy the narrow check.
      why.clear();
      EXPECT_FALSE(flat::FromNarrow(c.narrow, ansi, why)) << c.name;
      EXPECT_EQ(why, c.why) << c.name;
      EXPECT_EQ(ansi, "") << c.name;
    }
  }
}
#endif

TEST(FlatText, BuffersTakeTheWholeValueOrNothing) {
  // "Caf\xe9": four characters; the narrow form is longer on Linux (UTF-8).
  const std::string value = "Caf\xe9";
  const int nWide = flat::WideSize(value);
  // Sizes include the terminator: four units and one more. In UTF-8 the last letter takes two
  // bytes, so 3 + 2 + 1 = 6.
  EXPECT_EQ(nWide, 5);
  const int nNarrow = flat::NarrowSize(value);
#ifdef _WIN32
  EXPECT_EQ(nNarrow, 5);
#else
  EXPECT_EQ(nNarrow, 6);
#endif

  ShelverWChar wide[8];
  int nNeeded = 0;
  // One unit short of enough, then room for the terminator only.
  for (int nSize : {nWide - 1, 1}) {
    // Set again on each pass, so the zero found below was written by this call.
    wide[0] = 'x';
    EXPECT_EQ(flat::PutWide(value, wide, nSize, &nNeeded), SHELVER_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(nNeeded, nWide);
    EXPECT_EQ(wide[0], 0) << "a buffer too small is left empty";
  }
  EXPECT_EQ(flat::PutWide(value, wide, nWide, &nNeeded), SHELVER_OK);
  EXPECT_EQ(Wide(wide), flat::ToWide(value));

  char narrow[8] = "xxxxxxx";
  EXPECT_EQ(flat::PutNarrow(value, narrow, nNarrow - 1, &nNeeded),
            SHELVER_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(narrow[0], 0);
  // A truncated copy would have put 'a' here.
  EXPECT_EQ(narrow[1], 'x') << "nothing written past the terminator";
  // The needed size is optional: null is accepted for it.
  EXPECT_EQ(flat::PutNarrow(value, narrow, nNarrow, nullptr), SHELVER_OK);
  EXPECT_EQ(std::string(narrow), flat::ToNarrow(value));

  // Only the size asked for; a buffer that is not there cannot take a size.
  EXPECT_EQ(flat::PutNarrow(value, nullptr, 0, &nNeeded), SHELVER_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(nNeeded, nNarrow);
  EXPECT_EQ(flat::PutNarrow(value, nullptr, 4, &nNeeded), SHELVER_E_INVALID_ARGUMENT);
  EXPECT_EQ(flat::PutNarrow(value, narrow, -1, &nNeeded), SHELVER_E_INVALID_ARGUMENT);
  // The empty value fits a buffer of one.
  EXPECT_EQ(flat::PutNarrow("", narrow, 1, &nNeeded), SHELVER_OK);
  EXPECT_EQ(nNeeded, 1);
}

} // namespace
