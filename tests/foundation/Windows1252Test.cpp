// Windows1252Test.cpp - the code page's table, letter case and conversions.
#include "foundation/Windows1252.h"
#include "foundation/HexDigit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Windows1252, TableMapsEveryByteAndBack) {
  struct Case {
    unsigned char c;
    uint16_t cp;
  };
  const Case kCases[] = {{0x41, 0x41},  {0x7F, 0x7F}, {0x80, 0x20AC}, {0x81, 0x81},
                         {0x8A, 0x160}, {0x8D, 0x8D}, {0x9A, 0x161},  {0x9F, 0x178},
                         {0xA0, 0xA0},  {0xDF, 0xDF}, {0xE9, 0xE9},   {0xFF, 0xFF}};
  for (const Case &tc : kCases) {
    SCOPED_TRACE(static_cast<int>(tc.c));
    EXPECT_EQ(windows1252::ToUnicode(tc.c), tc.cp);
  }
  // Every byte comes back as itself from its code point.
  for (int c = 0; c < 256; ++c) {
    char back = 0;
    ASSERT_TRUE(windows1252::FromUnicode(windows1252::ToUnicode((unsigned char)c), back));
    EXPECT_EQ((unsigned char)back, c);
  }
  char ignored = 0;
  EXPECT_FALSE(windows1252::FromUnicode(0x3A9, ignored)); // Greek capital omega
  EXPECT_FALSE(windows1252::FromUnicode(0x1F600, ignored));
  EXPECT_EQ(windows1252::FromUnicodeOrQuestionMark(0x3A9), '?');
}

TEST(Windows1252, LetterCaseAtTheEdgesOfTheLetterRanges) {
  // small, capital: the first and last letters of each range, and the
  // characters between them that have no other case.
  struct Case {
    uint32_t small;
    uint32_t capital;
  };
  const Case kCases[] = {
      {'a', 'A'},     {'z', 'Z'}, {0xE0, 0xC0}, // à À
      {0xFE, 0xDE},                             // þ Þ
      {0xFF, 0x178},                            // ÿ Ÿ
      {0x161, 0x160},                           // š Š
      {0x153, 0x152},                           // œ Œ
      {0x17E, 0x17D},                           // ž Ž
      {0xD7, 0xD7},                             // × has no other case
      {0xF7, 0xF7},                             // ÷ neither
      {0xDF, 0xDF},                             // ß neither
      {'@', '@'},     {'[', '['}, {'`', '`'},   {'{', '{'}, {0xC0, 0xC0}, {0xDE, 0xDE},
  };
  for (const Case &tc : kCases) {
    SCOPED_TRACE(tc.small);
    EXPECT_EQ(windows1252::UpperCase(tc.small), tc.capital);
    EXPECT_EQ(windows1252::UpperCase(tc.capital), tc.capital);
  }
}

TEST(Windows1252, Utf8RoundTripAndRefusal) {
  const std::string k1252 = "R\xe9"
                            "f\xe9rence \x80 \x9f \xff";
  const std::string kUtf8 = "R\xc3\xa9"
                            "f\xc3\xa9rence \xe2\x82\xac \xc5\xb8 \xc3\xbf";
  EXPECT_EQ(windows1252::ToUtf8(k1252), kUtf8);
  std::string back;
  EXPECT_TRUE(windows1252::FromUtf8(kUtf8, back));
  EXPECT_EQ(back, k1252);

  struct Case {
    const char *utf8;
    uint32_t bad;
    const char *before;
  };
  const Case kRefused[] = {
      {"a\xce\xa9"
       "b",
       0x3A9, "a"},                                    // Ω: not in the code page
      {"\xf0\x9f\x98\x80", 0x1F600, ""},               // beyond the BMP
      {"x\xe9y", windows1252::kInvalidUtf8, "x"},      // a 1252 byte, not UTF-8
      {"\xc0\xaf", windows1252::kInvalidUtf8, ""},     // overlong
      {"\xed\xa0\x80", windows1252::kInvalidUtf8, ""}, // a surrogate
      {"\xe2\x82", windows1252::kInvalidUtf8, ""},     // cut short
  };
  for (const Case &tc : kRefused) {
    SCOPED_TRACE(tc.utf8);
    uint32_t bad = 0;
    std::string out;
    EXPECT_FALSE(windows1252::FromUtf8(tc.utf8, out, &bad));
    EXPECT_EQ(bad, tc.bad);
    EXPECT_EQ(out, tc.before);
  }
  EXPECT_EQ(windows1252::FromUtf8Lossy("a\xce\xa9"
                                       "b\xe9"),
            "a?b?");
}

TEST(Windows1252, Utf16BothForms) {
  const std::string k1252 = "A\x80\xe9";
  EXPECT_EQ(windows1252::ToUtf16(k1252), (std::u16string{u'A', 0x20AC, 0xE9}));
  EXPECT_EQ(windows1252::FromUtf16(std::u16string{u'A', 0x20AC, 0xE9, 0x3A9}),
            "A\x80\xe9?");
  std::string bytes;
  windows1252::AppendUtf16LE(k1252.data(), k1252.size(), bytes);
  EXPECT_EQ(bytes, std::string("A\0\xac\x20\xe9\0", 6));
  EXPECT_EQ(windows1252::FromUtf16LE(bytes + "x"), k1252); // the odd byte is dropped
}

TEST(HexDigit, EveryDigitAndTheBytesAroundThem) {
  struct Case {
    char c;
    int value;
  };
  const Case kCases[] = {{'0', 0},  {'9', 9},  {'a', 10},  {'f', 15},   {'A', 10},
                         {'F', 15}, {'/', -1}, {':', -1},  {'`', -1},   {'g', -1},
                         {'@', -1}, {'G', -1}, {'\0', -1}, {'\xe9', -1}};
  for (const Case &tc : kCases) {
    SCOPED_TRACE(tc.c);
    EXPECT_EQ(HexDigitValue(tc.c), tc.value);
  }
}

} // namespace
