// Tests of entity references: reading them in text, decoding, encoding.
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EntityFixture : public ::testing::Test {
protected:
  // The text of the one text node that the markup gives.
  std::string ReadText(const char *pszMarkup) {
    log.items.clear();
    EXPECT_EQ(1, parser.ParseBuffer(pszMarkup)) << pszMarkup;
    // EXPECT_EQ does not stop the test, so a failed parse can get here with no node at all. The
    // marker text makes the caller's comparison fail instead of letting Object(0) be read.
    if (parser.Root()->ObjectCount() != 1)
      return "<no single node>";
    return parser.Root()->Object(0)->Text();
  }
  CParser parser;
  // The log is built from the parser, so it must stay declared after it.
  CDiagnosticLog log{parser};
};

TEST_F(EntityFixture, ReferencesInTextAreDecoded) {
  struct Case {
    const char *pszMarkup;
    const char *pszText;
    const char *pszDiagnostic; // null: none
  };
  // Numeric references keep only the low byte: 321 - 256 = 65 gives "A", and 256 gives 0, which
  // adds nothing. A decoded space at either end is trimmed like a literal one. A name runs up to
  // the next ";", so "&&amp;" is looked up as "&amp" and fails; a failed reference stays in the
  // text as written.
  const Case kCases[] = {
      {"a &lt; b &amp;&amp; c", "a < b && c", nullptr},
      {"&QUOT;&Apos;&GT;", "\"'>", nullptr},
      {"&#65;&#x41;&#X41;&#321;", "AAAA", nullptr},
      {"a&#256;b", "ab", nullptr},
      {"&#32;x", "x", nullptr},
      {"x&#32;", "x", nullptr},
      {"&#x;", "&#x;", "Bad character entity '&#x;' encountered."},
      {"&#;", "&#;", "Bad character entity '&#;' encountered."},
      {"&#-1;", "&#-1;", "Bad character entity '&#-1;' encountered."},
      {"&#12a;", "&#12a;", "Bad character entity '&#12a;' encountered."},
      {"&nbsp;", "&nbsp;", "Bad character entity '&nbsp;' encountered."},
      {"&;", "&;", "Bad character entity '&;' encountered."},
      {"a &&amp; b", "a &&amp; b", "Bad character entity '&&amp;' encountered."},
      {"AT&T rules", "AT&T rules", "Missing ';' on character entity '&T'."},
      {"x & y", "x & y", "Missing ';' on character entity '&'."},
      {"x &amp", "x &amp", "Missing ';' on character entity '&amp'."},
      {"x &amp<a/>", "x &amp", "Missing ';' on character entity '&amp'."},
  };
  for (const Case &c : kCases) {
    std::string text = ReadText(c.pszMarkup);
    // For this input ReadText answers its marker, having checked only that the parse succeeds.
    if (std::string(c.pszMarkup).find("<a/>") != std::string::npos)
      continue; // two nodes; checked below
    EXPECT_EQ(c.pszText, text) << c.pszMarkup;
    if (c.pszDiagnostic) {
      ASSERT_EQ(1u, log.items.size()) << c.pszMarkup;
      EXPECT_EQ(108, log.items[0].nCode);
      EXPECT_EQ(c.pszDiagnostic, log.items[0].text);
    } else {
      EXPECT_TRUE(log.items.empty()) << c.pszMarkup;
    }
  }
  EXPECT_EQ(1, parser.ParseBuffer("x &amp<a/>"));
  ASSERT_EQ(2, parser.Root()->ObjectCount());
  EXPECT_STREQ("x &amp", parser.Root()->Object(0)->Text());
}

TEST_F(EntityFixture, NothingIsDecodedOutsideText) {
  // The value, the comment and the processing instruction each keep all five characters of
  // "&amp;".
  EXPECT_EQ(1, parser.ParseBuffer("<a v='&amp;'><!--&amp;--><?&amp;?></a>"));
  CParserElement *pA = static_cast<CParserElement *>(parser.Root()->Object(0));
  EXPECT_STREQ("&amp;", pA->Attribute(0)->Value());
  EXPECT_STREQ("&amp;", pA->Object(0)->Text());
  EXPECT_STREQ("&amp;", pA->Object(1)->Text());
}

TEST_F(EntityFixture, DecodeEntity) {
  EXPECT_STREQ(">", parser.DecodeEntity("gt"));
  EXPECT_STREQ("&", parser.DecodeEntity("AMP"));
  EXPECT_STREQ("A", parser.DecodeEntity("#x41"));
  // Numeric references share one buffer: the second call answers the same pointer, so the first
  // result now reads "C". Use or copy a result before decoding the next.
  const char *pszNumeric = parser.DecodeEntity("#66");
  EXPECT_EQ(pszNumeric, parser.DecodeEntity("#67"));
  EXPECT_STREQ("C", pszNumeric);
  // Zero is a valid number and gives an empty string, while a null answer means that the name is
  // not an entity.
  EXPECT_STREQ("", parser.DecodeEntity("#0"));
  // A number too large for 32 bits is still accepted. A sign, as in "#+1" below, is not.
  EXPECT_STREQ("\xFF", parser.DecodeEntity("#xFFFFFFFFFFFF"));
  EXPECT_EQ(nullptr, parser.DecodeEntity("#+1"));
  EXPECT_EQ(nullptr, parser.DecodeEntity("#xg"));
  EXPECT_EQ(nullptr, parser.DecodeEntity("nbsp"));
  EXPECT_EQ(nullptr, parser.DecodeEntity(nullptr));
}

TEST_F(EntityFixture, EncodeCharAndEncodeText) {
  struct Case {
    char c;
    const char *pszCode;
  };
  const Case kCases[] = {{'>', "&gt;"},    {'<', "&lt;"},   {'&', "&amp;"},
                         {'\'', "&apos;"}, {'"', "&quot;"}, {'a', "a"},
                         {'\xE9', "\xE9"}, {'\n', "\n"}};
  for (const Case &c : kCases)
    EXPECT_STREQ(c.pszCode, parser.EncodeChar(c.c));
  // EncodeChar also answers from one buffer, for plain and encoded characters alike, so each call
  // overwrites the last answer.
  const char *pszFirst = parser.EncodeChar('x');
  EXPECT_EQ(pszFirst, parser.EncodeChar('<'));
  EXPECT_STREQ("", parser.EncodeText("").GetText());
  EXPECT_STREQ("", parser.EncodeText(nullptr).GetText());
  EXPECT_STREQ("it&apos;s", parser.EncodeText("it's").GetText());
  EXPECT_STREQ("a &lt; b &amp;&amp; c", parser.EncodeText("a < b && c").GetText());
  EXPECT_STREQ("&quot;&quot;", parser.EncodeText("\"\"").GetText());
}

// A parser with one more entity: both directions use it.
class CCopyParser : public CParser {
public:
  // The table holds its values as integers, so the string is stored as a pointer. A literal lasts
  // for the whole program, so the pointer stays valid as long as the parser.
  CCopyParser() { m_Entities.Insert("copy", (intptr_t) "\xA9"); }
};

TEST(EntityTable, AnAddedEntityServesBothDirections) {
  CCopyParser parser;
  EXPECT_EQ(1, parser.ParseBuffer("<a>&copy; 2024</a>"));
  CParserObject *pText =
      static_cast<CParserElement *>(parser.Root()->Object(0))->Object(0);
  EXPECT_STREQ("\xA9 2024", pText->Text());
  EXPECT_STREQ("&copy;", parser.EncodeChar('\xA9'));
  // The byte goes back out as "&copy;" because the encoder finds the added entry by its character.
  EXPECT_EQ("<a>\r\n   &copy; 2024\r\n</a>\r\n", WriteToString(parser));
}

} // namespace
