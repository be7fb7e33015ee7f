// Tests of the reading layer: characters and positions, stepping back,
// white space, names, integers, quoted strings and the token table.
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A parser reading the given text from its start, as a parse would.
class ReaderFixture : public ::testing::Test {
protected:
  // SetBuffer comes first because BeginParse takes the reading position from the buffer. The text
  // must stay alive while it is read. The log is not cleared here, so diagnostics add up over
  // several calls in one test.
  void Start(const char *pszText) {
    parser.SetBuffer(pszText);
    parser.BeginParse();
    pszStart = pszText;
  }
  // Bytes consumed since Start. The subtraction is valid only because the parser reads the
  // caller's text in place; a CR LF pair counts as two bytes here though GetChar returns one
  // character.
  ptrdiff_t Offset() const {
    CParserPosition position;
    parser.SavePosition(position);
    return position.pBuf - pszStart;
  }
  CParser parser;
  // Declared after parser, so it is built on a live parser and detaches before that parser is
  // destroyed.
  CDiagnosticLog log{parser};
  const char *pszStart = nullptr;
};

// A line end sets the column to 0 and the b after it makes it 1, whichever of the three forms was
// read.
TEST_F(ReaderFixture, LineEndsFoldIntoOneLineFeed) {
  for (const char *pszText : {"a\r\nb", "a\rb", "a\nb"}) {
    Start(pszText);
    EXPECT_EQ('a', parser.GetChar());
    EXPECT_EQ('\n', parser.GetChar());
    EXPECT_EQ('b', parser.GetChar());
    EXPECT_EQ(2, parser.Line()) << pszText;
    EXPECT_EQ(1, parser.Column()) << pszText;
  }
  EXPECT_TRUE(log.items.empty());
}

// The first line starts at column 1 and later lines at 0, so two characters read here give column
// 3, where on a later line they would give 2.
TEST_F(ReaderFixture, ColumnsOfTheFirstLineStartAtOne) {
  Start("ab");
  EXPECT_EQ(1, parser.Line());
  EXPECT_EQ(1, parser.Column());
  // With a count, GetChar reads that many characters and returns the last.
  EXPECT_EQ('b', parser.GetChar(2));
  EXPECT_EQ(1, parser.Line());
  EXPECT_EQ(3, parser.Column());
}

TEST_F(ReaderFixture, TheEndIsReportedOnlyWhenAskedAndNeverMoves) {
  Start("x");
  // Asks for three characters where there is one: the x is consumed, then the end answers 0 and
  // the position stays at offset 1.
  EXPECT_EQ('\0', parser.GetChar(3, 0));
  EXPECT_EQ(1, Offset());
  EXPECT_EQ('\0', parser.GetChar(1, 0));
  EXPECT_TRUE(log.items.empty());
  // Without the second argument the end is reported, and the position still does not move.
  EXPECT_EQ('\0', parser.GetChar());
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ(102, log.items[0].nCode);
  EXPECT_EQ("Unexpected end of buffer.", log.items[0].text);
  EXPECT_EQ(1, log.items[0].nLine);
  EXPECT_EQ(2, log.items[0].nColumn);
  EXPECT_EQ(1, Offset());
}

// Start is not called, so the parser has no buffer at all; that is reported as 101, apart from the
// 102 of a buffer that has run out.
TEST_F(ReaderFixture, NoBufferReadsAsTheEnd) {
  EXPECT_EQ('\0', parser.GetChar(1, 0));
  EXPECT_TRUE(log.items.empty());
  EXPECT_EQ('\0', parser.GetChar());
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ(101, log.items[0].nCode);
  EXPECT_EQ("NULL buffer supplied.", log.items[0].text);
  EXPECT_FALSE(parser.SkipWhiteSpace());
}

TEST_F(ReaderFixture, UngetCharsUndoesReadsExactly) {
  Start("a\r\nb");
  parser.GetChar(3);
  parser.GetChar(1, 0); // meets the end, moves nothing
  parser.UngetChars(1);
  EXPECT_EQ(4, Offset());
  parser.UngetChars(1); // over the b
  EXPECT_EQ(2, parser.Line());
  EXPECT_EQ(0, parser.Column());
  EXPECT_EQ(3, Offset());
  parser.UngetChars(1); // the CR LF pair is one character
  EXPECT_EQ(1, Offset());
  EXPECT_EQ(1, parser.Line());
  EXPECT_EQ(2, parser.Column());
  // Asks for more steps than were read; the position stops at offset 0 and column 1.
  parser.UngetChars(5); // never before the start
  EXPECT_EQ(0, Offset());
  EXPECT_EQ(1, parser.Column());
  EXPECT_EQ('a', parser.GetChar());
}

TEST_F(ReaderFixture, SkipWhiteSpaceStopsBeforeTheFirstOtherCharacter) {
  Start(" \t\r\n\v\f\rx");
  EXPECT_TRUE(parser.SkipWhiteSpace());
  EXPECT_EQ(3, parser.Line());
  EXPECT_EQ(0, parser.Column());
  EXPECT_EQ('x', parser.GetChar());
  Start("  \n ");
  // False means the text ran out before any other character was found.
  EXPECT_FALSE(parser.SkipWhiteSpace());
  // Byte 0xA0 is a no-break space in Latin-1 but is not skipped here, so the offset stays 0.
  Start("\xA0 ");
  EXPECT_TRUE(parser.SkipWhiteSpace());
  EXPECT_EQ(0, Offset());
  EXPECT_TRUE(log.items.empty());
}

// One row of the token table; nOffsetAfter counts the bytes consumed, including white space
// skipped before the token.
struct TokenCase {
  const char *pszInput;
  bool bAnswer;
  int nKind;
  int nOffsetAfter;
};

// A character read only to decide the kind is given back: "<!-x" ends at 2 because only "<!--"
// opens a comment, and "/x" ends at 0 as text. At the end of the buffer "/" and "<" fail with one
// byte consumed, while "-" is still text with none consumed.
TEST_F(ReaderFixture, TokenTable) {
  const TokenCase kCases[] = {
      {"<?x", true, TOKEN_PI, 2},         {"</a", true, TOKEN_END_TAG, 2},
      {"<!--x", true, TOKEN_COMMENT, 4},  {"<!-x", true, TOKEN_MARKUP, 2},
      {"<!-", true, TOKEN_MARKUP, 2},     {"<!x", true, TOKEN_MARKUP, 2},
      {"<!", true, TOKEN_MARKUP, 2},      {"<a", true, TOKEN_START_TAG, 1},
      {"< a", true, TOKEN_START_TAG, 1},  {"<", false, TOKEN_NONE, 1},
      {">", true, TOKEN_TAG_CLOSE, 1},    {"/>", true, TOKEN_EMPTY_TAG_CLOSE, 2},
      {"/x", true, TOKEN_TEXT, 0},        {"/", false, TOKEN_NONE, 1},
      {"=", true, TOKEN_EQUALS, 1},       {"\"", true, TOKEN_DOUBLE_QUOTE, 1},
      {"'", true, TOKEN_SINGLE_QUOTE, 1}, {"-->", true, TOKEN_COMMENT_CLOSE, 3},
      {"--x", true, TOKEN_TEXT, 0},       {"--", true, TOKEN_TEXT, 0},
      {"-x", true, TOKEN_TEXT, 0},        {"-", true, TOKEN_TEXT, 0},
      {"-\r\nx", true, TOKEN_TEXT, 0},    {"x", true, TOKEN_TEXT, 0},
      {"\xE9", true, TOKEN_TEXT, 0},      {" \r\n\t>", true, TOKEN_TAG_CLOSE, 5},
  };
  for (const TokenCase &c : kCases) {
    Start(c.pszInput);
    // A new token for each row, so that a failed read shows as TOKEN_NONE and not as the kind of
    // the row before.
    CParserToken token;
    EXPECT_EQ(c.bAnswer, parser.GetToken(token, 0)) << c.pszInput;
    EXPECT_EQ(c.nKind, token.Kind()) << c.pszInput;
    EXPECT_EQ(c.nOffsetAfter, Offset()) << c.pszInput;
  }
  EXPECT_TRUE(log.items.empty());
}

// Telling "-" from "-->" means reading past the line end, so giving it back must restore the line
// and column as well as the offset.
TEST_F(ReaderFixture, TokenTextConsumesNothingEvenOverALineEnd) {
  Start("-\r\nx");
  CParserToken token;
  ASSERT_TRUE(parser.GetToken(token, 0));
  EXPECT_EQ(1, parser.Line());
  EXPECT_EQ(1, parser.Column());
  EXPECT_EQ('-', parser.GetChar());
}

TEST_F(ReaderFixture, TokenAtTheEndKeepsTheKindAndReportsNothing) {
  CParserToken token;
  // Set to a kind the input cannot produce, to show that a failed read leaves the token alone.
  token.SetKind(TOKEN_EQUALS);
  for (const char *pszInput : {"", "  \r\n"}) {
    Start(pszInput);
    // Reports are asked for, yet none comes: running out before a token has begun is an ordinary
    // end, unlike running out inside one.
    EXPECT_FALSE(parser.GetToken(token, 1));
    EXPECT_EQ(TOKEN_EQUALS, token.Kind());
  }
  EXPECT_TRUE(log.items.empty());
}

// Both inputs end during the look-ahead and both are reported, but only "/" fails; "-" still
// answers true as text. The two reports stand together in the log because Start does not clear it.
TEST_F(ReaderFixture, ALookAheadMeetingTheEndReportsWhenAsked) {
  CParserToken token;
  Start("/");
  EXPECT_FALSE(parser.GetToken(token, 1));
  Start("-");
  EXPECT_TRUE(parser.GetToken(token, 1));
  EXPECT_EQ(TOKEN_TEXT, token.Kind());
  ASSERT_EQ(2u, log.items.size());
  for (const Diagnostic &d : log.items) {
    EXPECT_EQ(102, d.nCode);
    EXPECT_EQ("Unexpected end of buffer.", d.text);
    EXPECT_EQ(2, d.nColumn);
  }
}

// An empty name is a success: "=" and "/x" answer true with "" and consume nothing, so a caller
// that needs a name must test for that itself.
TEST_F(ReaderFixture, ReadNameStopsBeforeItsTerminator) {
  struct Case {
    const char *pszInput;
    const char *pszName;
    int nOffsetAfter;
  };
  const Case kCases[] = {
      {"abc=", "abc", 3}, {"1-a>", "1-a", 3}, {"-x ", "-x", 2}, {"a:b_c/", "a:b_c", 5},
      {"/x", "", 0},      {"n\r\n", "n", 1},  {"=", "", 0},
  };
  for (const Case &c : kCases) {
    Start(c.pszInput);
    // The old content shows that the name is replaced, not appended to, even when the result is
    // empty.
    CQuickString name("old");
    EXPECT_TRUE(parser.ReadName(name)) << c.pszInput;
    EXPECT_STREQ(c.pszName, name.GetText());
    EXPECT_EQ(c.nOffsetAfter, Offset()) << c.pszInput;
  }
  EXPECT_TRUE(log.items.empty());
}

// An illegal character has been consumed when it is reported, so "ab.c" gives column 4, one past
// the dot. At the end there is nothing to consume, so "ab" gives 3. Either way the name comes back
// empty.
TEST_F(ReaderFixture, ReadNameFailures) {
  struct Case {
    const char *pszInput;
    int nCode;
    const char *pszText;
    int nColumn;
  };
  const Case kCases[] = {
      {"ab.c", 105, "Illegal character (.) encountered while parsing name.", 4},
      {"ab\xE9", 105, "Illegal character (\xE9) encountered while parsing name.", 4},
      {"x\"", 105, "Illegal character (\") encountered while parsing name.", 3},
      {"ab", 102, "Unexpected end of buffer while name.", 3},
  };
  for (const Case &c : kCases) {
    // Cleared for each row, since exactly one diagnostic is expected below.
    log.items.clear();
    Start(c.pszInput);
    CQuickString name;
    EXPECT_FALSE(parser.ReadName(name)) << c.pszInput;
    EXPECT_STREQ("", name.GetText());
    ASSERT_EQ(1u, log.items.size()) << c.pszInput;
    EXPECT_EQ(c.nCode, log.items[0].nCode);
    EXPECT_EQ(c.pszText, log.items[0].text);
    EXPECT_EQ(1, log.items[0].nLine);
    EXPECT_EQ(c.nColumn, log.items[0].nColumn) << c.pszInput;
  }
}

TEST_F(ReaderFixture, ReadInteger) {
  // nCode: the diagnostic the read ends with, 0 when it reads a number.
  struct Case {
    const char *pszInput;
    int nValue;
    int nOffsetAfter;
    int nCode;
  };
  // At most one sign is taken, so "-+5 " stops at the plus with value 0, and "x" gives 0 with
  // nothing consumed; both succeed. A number must be followed by another character, so "12" fails
  // at the end. An oversized number is read through its last digit before it is refused, and if
  // the buffer ends there too, the end is what gets reported: 102, not 109.
  const Case kCases[] = {
      {"-12>", -12, 3, 0},
      {"+7 ", 7, 2, 0},
      {"x", 0, 0, 0},
      {"007/", 7, 3, 0},
      {"-+5 ", 0, 1, 0},
      {"12", 0, 2, 102},
      {"-", 0, 1, 102},
      {"2147483647 ", 2147483647, 10, 0},
      {"-2147483648>", -2147483647 - 1, 11, 0},
      {"000000000000002147483647 ", 2147483647, 24, 0},
      // Beyond 32 bits the value would be read wrapped: it is refused.
      {"2147483648 ", 0, 10, 109},
      {"+2147483648 ", 0, 11, 109},
      {"-2147483649 ", 0, 11, 109},
      {"4294967297/", 0, 10, 109},
      {"99999999999999999999999 ", 0, 23, 109},
      {"99999999999", 0, 11, 102},
  };
  for (const Case &c : kCases) {
    log.items.clear();
    Start(c.pszInput);
    // Starts at 99 so that a row expecting 0 proves the value was written. It is compared only on
    // success; the 0 in the failing rows is just a filler.
    int nValue = 99;
    EXPECT_EQ(c.nCode == 0, parser.ReadInteger(nValue)) << c.pszInput;
    if (c.nCode == 0) {
      EXPECT_EQ(c.nValue, nValue) << c.pszInput;
      EXPECT_TRUE(log.items.empty());
    } else {
      ASSERT_EQ(1u, log.items.size()) << c.pszInput;
      EXPECT_EQ(c.nCode, log.items[0].nCode);
      EXPECT_EQ(c.nCode == 102 ? "Unexpected end of buffer while parsing integer."
                               : "Integer value out of range.",
                log.items[0].text);
    }
    EXPECT_EQ(c.nOffsetAfter, Offset()) << c.pszInput;
  }
}

TEST_F(ReaderFixture, ReadQuotedStringKeepsEverythingUpToTheQuote) {
  // The other kind of quote and the entity are stored as they stand. The closing quote is consumed
  // but not stored: nine characters of text end at offset 10.
  Start("a'b&amp;c\"rest");
  CQuickString text;
  EXPECT_TRUE(parser.ReadQuotedString(text, '"'));
  EXPECT_STREQ("a'b&amp;c", text.GetText());
  EXPECT_EQ(10, Offset());
  EXPECT_EQ(11, parser.Column());

  Start("x\r\ny\rz\n<>'");
  EXPECT_TRUE(parser.ReadQuotedString(text, '\''));
  EXPECT_STREQ("x\ny\nz\n<>", text.GetText());
  EXPECT_EQ(4, parser.Line());
  EXPECT_EQ(3, parser.Column());

  Start("''");
  EXPECT_TRUE(parser.ReadQuotedString(text, '\''));
  EXPECT_STREQ("", text.GetText());
  EXPECT_TRUE(log.items.empty());

  // The single quote does not close a double-quoted string, so the read runs to the end. The
  // characters already gathered are dropped, and column 5 lies just past the fourth.
  Start("abc'");
  EXPECT_FALSE(parser.ReadQuotedString(text, '"'));
  EXPECT_STREQ("", text.GetText());
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ(102, log.items[0].nCode);
  EXPECT_EQ("Unexpected end of buffer while parsing string.", log.items[0].text);
  EXPECT_EQ(5, log.items[0].nColumn);
}

} // namespace
