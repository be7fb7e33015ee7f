// Tests of the markup constructs, the tree they build and the diagnostics
// a parse raises.
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One parser and one log serve a whole test, so every parse in a loop must also fully replace the
// tree of the one before.
class GrammarFixture : public ::testing::Test {
protected:
  // Clearing the log first lets a test count the diagnostics of this parse alone.
  int Parse(const char *pszText) {
    log.items.clear();
    return parser.ParseBuffer(pszText);
  }
  CParserElement *Root() { return parser.Root(); }
  // EXPECT is used because ASSERT cannot be used in a function that returns a value. The cast
  // therefore happens even after a mismatch, and pNode must not be null, so callers check the
  // object count first where it matters.
  CParserElement *Element(CParserObject *pNode) {
    EXPECT_EQ(PARSER_ELEMENT, pNode->Type());
    return static_cast<CParserElement *>(pNode);
  }
  CParser parser;
  CDiagnosticLog log{parser};
};

TEST_F(GrammarFixture, EmptyAndWhiteSpaceBuffersGiveAnEmptyTree) {
  // A lone "<" at the very end counts as an empty document, while "< " fails with code 102 in the
  // diagnostics table.
  for (const char *pszText : {"", "  \r\n\t ", "<"}) {
    EXPECT_EQ(1, Parse(pszText));
    EXPECT_EQ(0, Root()->ObjectCount());
    EXPECT_STREQ("[Root]", Root()->Text());
    EXPECT_EQ(nullptr, Root()->Parent());
    EXPECT_TRUE(log.items.empty());
  }
  EXPECT_EQ(0, parser.ParseBuffer(nullptr));
}

// The element keeps the spelling of its start tag, and the end tag's "A" serves only for the
// match.
TEST_F(GrammarFixture, EndTagsMatchIgnoringCase) {
  ASSERT_EQ(1, Parse("<a><b/></A>"));
  ASSERT_EQ(1, Root()->ObjectCount());
  CParserElement *pA = Element(Root()->Object(0));
  EXPECT_STREQ("a", pA->Text());
  EXPECT_EQ(Root(), pA->Parent());
  ASSERT_EQ(1, pA->ObjectCount());
  EXPECT_STREQ("b", pA->Object(0)->Text());
  EXPECT_EQ(0, Element(pA->Object(0))->ObjectCount());
}

TEST_F(GrammarFixture, AttributesOfEveryForm) {
  // Quotes decide the type: b=1 is an integer but b="2" is text. The digits of f=12 end at the
  // 'g', so the next attribute may follow without a space. A repeated name is not merged, so b
  // appears at both index 0 and index 6.
  ASSERT_EQ(1, Parse("<a b=1 c='x' d=\"y\" e = -5 f=12g='z' b=\"2\"/>"));
  CParserElement *pA = Element(Root()->Object(0));
  struct Expected {
    const char *pszName;
    int nValueType;
    const char *pszValue;
  };
  const Expected kAttributes[] = {
      {"b", PARSER_VALUE_INT, "1"},  {"c", PARSER_VALUE_TEXT, "x"},
      {"d", PARSER_VALUE_TEXT, "y"}, {"e", PARSER_VALUE_INT, "-5"},
      {"f", PARSER_VALUE_INT, "12"}, {"g", PARSER_VALUE_TEXT, "z"},
      {"b", PARSER_VALUE_TEXT, "2"},
  };
  ASSERT_EQ(7, pA->AttributeCount());
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(kAttributes[i].pszName, pA->Attribute(i)->Text());
    EXPECT_EQ(kAttributes[i].nValueType, pA->Attribute(i)->ValueType());
    EXPECT_STREQ(kAttributes[i].pszValue, pA->Attribute(i)->Value());
    EXPECT_EQ(pA, pA->Attribute(i)->Parent());
  }
  EXPECT_EQ(-5, pA->Attribute(3)->IntValue());
}

TEST_F(GrammarFixture, QuotedValuesKeepQuotesOfTheOtherKindAndLineEnds) {
  // Attribute values are taken literally: "&amp;" is not decoded and '>' does not end the tag.
  // Only line ends change, CR LF becoming a single line feed.
  ASSERT_EQ(1, Parse("<a v='say \"hi\"' w=\"it's &amp; <x>\" z='l1\r\nl2'></a>"));
  CParserElement *pA = Element(Root()->Object(0));
  EXPECT_STREQ("say \"hi\"", pA->Attribute(0)->Value());
  EXPECT_STREQ("it's &amp; <x>", pA->Attribute(1)->Value());
  EXPECT_STREQ("l1\nl2", pA->Attribute(2)->Value());
}

TEST_F(GrammarFixture, WhiteSpaceInsideTags) {
  // White space is allowed after '<' and "</", around '=', and before "/>" and '>', line ends
  // included. What must stay together are the pairs "/>" and "</".
  ASSERT_EQ(1, Parse("< a\r\n  b = 'v'\t/>< c >\n</ c\n>"));
  ASSERT_EQ(2, Root()->ObjectCount());
  EXPECT_STREQ("a", Root()->Object(0)->Text());
  EXPECT_STREQ("c", Root()->Object(1)->Text());
}

TEST_F(GrammarFixture, TextIsTrimmedAndSplitByElements) {
  // Only the outer white space goes, so the two spaces inside "x  y" remain. A child element
  // splits the text around it into separate nodes. Inside a running text, quotes and '>' are plain
  // characters, whereas a text that starts with '>' is an error.
  ASSERT_EQ(1, Parse("<a>  x  y  </a><b>x<c/>y</b><d>'q' \"r\" > s</d>"));
  ASSERT_EQ(3, Root()->ObjectCount());
  CParserElement *pA = Element(Root()->Object(0));
  ASSERT_EQ(1, pA->ObjectCount());
  EXPECT_EQ(PARSER_TEXT, pA->Object(0)->Type());
  EXPECT_EQ(pA, pA->Object(0)->Parent());
  EXPECT_STREQ("x  y", pA->Object(0)->Text());
  CParserElement *pB = Element(Root()->Object(1));
  ASSERT_EQ(3, pB->ObjectCount());
  EXPECT_STREQ("x", pB->Object(0)->Text());
  EXPECT_EQ(PARSER_ELEMENT, pB->Object(1)->Type());
  EXPECT_STREQ("y", pB->Object(2)->Text());
  CParserElement *pD = Element(Root()->Object(2));
  ASSERT_EQ(1, pD->ObjectCount());
  EXPECT_STREQ("'q' \"r\" > s", pD->Object(0)->Text());
}

TEST_F(GrammarFixture, TextLineEndsBecomeLineFeeds) {
  // CR LF, a lone CR and a lone LF each count as one line end, so CR LF does not turn into two.
  // The last one is trimmed as trailing white space.
  ASSERT_EQ(1, Parse("<a>one\r\ntwo\rthree\nfour\r\n</a>"));
  EXPECT_STREQ("one\ntwo\nthree\nfour", Element(Root()->Object(0))->Object(0)->Text());
}

// One input that parses to exactly one top-level node, with the type and text expected of it.
struct NodeCase {
  const char *pszInput;
  int nType;
  const char *pszText;
};

TEST_F(GrammarFixture, EveryKindOfNode) {
  const NodeCase kCases[] = {
      {"<?xml version='1.0'?>", PARSER_PI, "xml version='1.0'"},
      {"<?"
       "?>",
       PARSER_PI, ""},
      {"<?a?b>?>", PARSER_PI, "a?b>"},
      {"<?", PARSER_PI, ""},
      {"<!-- c -->", PARSER_COMMENT, " c "},
      {"<!---->", PARSER_COMMENT, ""},
      {"<!-- a -- b - -->", PARSER_COMMENT, " a -- b - "},
      {"<!--\r\nx\r-->", PARSER_COMMENT, "\nx\n"},
      {"<!--", PARSER_COMMENT, ""},
      {"<![CDATA[x<y]]>", PARSER_CDATA, "x<y"},
      {"<![CDATA[]]>", PARSER_CDATA, ""},
      {"<![CDATA[a]]]>", PARSER_CDATA, "a]"},
      {"<![CDATA[&amp;]]>", PARSER_CDATA, "&amp;"},
      {"<!DOCTYPE r [<!ENTITY e \"v\">]>", PARSER_MARKUP,
       "DOCTYPE r [<!ENTITY e \"v\">]"},
      {"<!DOCTYPE r>", PARSER_MARKUP, "DOCTYPE r"},
      {"<!DOCTYPE r [a\r\nb] x>", PARSER_MARKUP, "DOCTYPE r [a\nb] x"},
      {"<!DOCTYPE r [a] [b>", PARSER_MARKUP, "DOCTYPE r [a] [b"},
      {"<!ELEMENT r ANY>", PARSER_MARKUP, "ELEMENT r ANY"},
      {"<!doctype r [x>", PARSER_MARKUP, "doctype r [x"},
      {"<!-x>", PARSER_MARKUP, "-x"},
      {"<!>", PARSER_MARKUP, ""},
      {"top", PARSER_TEXT, "top"},
      {"'q'", PARSER_TEXT, "'q'"},
      {"\"q\"", PARSER_TEXT, "\"q\""},
      {"/x", PARSER_TEXT, "/x"},
      {"-x", PARSER_TEXT, "-x"},
      {"--x", PARSER_TEXT, "--x"},
  };
  for (const NodeCase &c : kCases) {
    EXPECT_EQ(1, Parse(c.pszInput)) << c.pszInput;
    // This check has to stop the test, because the lines after it read Object(0).
    ASSERT_EQ(1, Root()->ObjectCount()) << c.pszInput;
    EXPECT_EQ(c.nType, Root()->Object(0)->Type()) << c.pszInput;
    EXPECT_STREQ(c.pszText, Root()->Object(0)->Text()) << c.pszInput;
    EXPECT_EQ(Root(), Root()->Object(0)->Parent());
    EXPECT_TRUE(log.items.empty()) << c.pszInput;
  }
}

TEST_F(GrammarFixture, ADocumentWithDeclarationCommentsAndNesting) {
  ASSERT_EQ(1, Parse("<?xml version=\"1.0\"?>\r\n<!-- top -->\r\n<XML>\r\n"
                     "   <HTMLHelpDocInfo>\r\n      <Collections>\r\n"
                     "         <Collection>\r\n            <ColNum value=1/>\r\n"
                     "            <ColName value=\"MSDN\"/>\r\n         </Collection>\r\n"
                     "      </Collections>\r\n   </HTMLHelpDocInfo>\r\n</XML>\r\n"));
  // The three are the declaration, the comment and XML. The line ends and indents between tags
  // make no text nodes.
  ASSERT_EQ(3, Root()->ObjectCount());
  CParserElement *pCollection = Root()->FindElement("XML\\HTMLHelpDocInfo\\Collections");
  ASSERT_NE(nullptr, pCollection);
  // A path is searched from the element it is called on, so this one continues from Collections
  // and not from the root.
  CParserElement *pNum = pCollection->FindElement("Collection\\ColNum");
  ASSERT_NE(nullptr, pNum);
  // Attribute names are matched without regard to case, as end tags are.
  EXPECT_EQ(1, pNum->FindAttribute("VALUE")->IntValue());
  EXPECT_STREQ("MSDN",
               pCollection->FindElement("Collection\\ColName")->Attribute(0)->Value());
}

// A top-level node joins the result only once it is complete. In the first input y is never
// closed, so it goes together with its finished child z. In the second, a itself is unfinished,
// and nothing remains, not even from the parse before.
TEST_F(GrammarFixture, AFailureKeepsOnlyCompletedTopLevelNodes) {
  EXPECT_EQ(0, Parse("<x/><!--c--><y><z/>"));
  ASSERT_EQ(2, Root()->ObjectCount());
  EXPECT_STREQ("x", Root()->Object(0)->Text());
  EXPECT_STREQ("c", Root()->Object(1)->Text());
  EXPECT_EQ(0, Parse("<a><b></a>"));
  EXPECT_EQ(0, Root()->ObjectCount());
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ("Expecting end tag 'b'. Found end tag 'a' instead.", log.items[0].text);
}

// With no element open there is nothing an end tag could close, so it raises only warning 201 and
// the parse still answers 1. Inside an open element a wrong end tag is error 107.
TEST_F(GrammarFixture, AStrayEndTagAtTheTopIsSkipped) {
  EXPECT_EQ(1, Parse("</a><b/></c>"));
  ASSERT_EQ(1, Root()->ObjectCount());
  EXPECT_STREQ("b", Root()->Object(0)->Text());
  ASSERT_EQ(2u, log.items.size());
  EXPECT_EQ(201, log.items[0].nCode);
  EXPECT_EQ("Unexpected end tag 'a'.", log.items[0].text);
  EXPECT_EQ("Unexpected end tag 'c'.", log.items[1].text);
}

// The return value alone shows this failure. Cut off one step earlier, as in "<ab", or after an
// attribute name, the tag does raise a diagnostic.
TEST_F(GrammarFixture, AStartTagCutOffAfterWhiteSpaceFailsSilently) {
  EXPECT_EQ(0, Parse("<ok/><a "));
  EXPECT_TRUE(log.items.empty());
  EXPECT_EQ(1, Root()->ObjectCount());
}

TEST_F(GrammarFixture, AZeroByteEndsTheDocument) {
  // ParseBuffer gets no length, so the zero marks the end. The unclosed b behind it would fail the
  // parse if it were reached.
  const char kBytes[] = "<a/>\0<b>";
  EXPECT_EQ(1, Parse(kBytes));
  EXPECT_EQ(1, Root()->ObjectCount());
}

// The limit is inclusive: exactly PARSER_MAX_DEPTH open elements are fine, and one more is refused
// in the next test.
TEST_F(GrammarFixture, NestingUpToTheLimitParses) {
  std::string text;
  for (int i = 0; i < PARSER_MAX_DEPTH; ++i)
    text += "<a>";
  for (int i = 0; i < PARSER_MAX_DEPTH; ++i)
    text += "</a>";
  EXPECT_EQ(1, Parse(text.c_str()));
  EXPECT_TRUE(log.items.empty());
  int nDepth = 0;
  // Follows the first child until an element has none. The root itself is not counted: with two
  // nested tags the loop runs for the root and the outer one and stops at the inner, giving 2.
  for (CParserElement *p = Root(); p->ObjectCount(); p = Element(p->Object(0)))
    ++nDepth;
  EXPECT_EQ(PARSER_MAX_DEPTH, nDepth);
}

// The parse has to stop at the first tag past the limit. Going on would cost work for each
// remaining level, and unwinding with a message per open element would break the count of one.
TEST_F(GrammarFixture, AMillionNestedTagsEndInOneDepthDiagnostic) {
  std::string text = "<keep/>";
  const int kLevels = 1000000;
  // Each "<a>" adds three characters, so one reservation covers the whole loop.
  text.reserve(text.size() + 3u * kLevels);
  for (int i = 0; i < kLevels; ++i)
    text += "<a>";
  EXPECT_EQ(0, Parse(text.c_str()));
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ(PARSER_ERR_UNEXPECTED_TOKEN, log.items[0].nCode);
  EXPECT_EQ("Element nesting too deep.", log.items[0].text);
  EXPECT_EQ(1, log.items[0].nLine);
  // Columns start at 1, "<keep/>" takes 7 characters and each "<a>" takes 3. The position is just
  // past the first tag over the limit. With a limit of 2, that would be 1 + 7 + 9 = 17.
  EXPECT_EQ(1 + 7 + 3 * (PARSER_MAX_DEPTH + 1), log.items[0].nColumn);
  ASSERT_EQ(1, Root()->ObjectCount());
  EXPECT_STREQ("keep", Root()->Object(0)->Text());
}

// bParses tells faults that stop the parse from those that are reported while it goes on and
// answers 1, namely stray end tags at the top and bad entities.
struct DiagnosticCase {
  const char *pszInput;
  int bParses;
  int nCode;
  const char *pszText;
  int nLine;
  int nColumn;
};

TEST_F(GrammarFixture, DiagnosticsTable) {
  // Positions show how far the reader had got, often one past the culprit: the '.' of "<a.b/>" is
  // column 3 and reported as 4, and the eleven digits from column 6 give 17. CR LF counts as one
  // line. A line feed just consumed gives column 0 of the next line, as in "x &\ny". The attribute
  // named is the last name read, so "<a b=x/>" reports x and not b.
  const DiagnosticCase kCases[] = {
      {"<a>", 0, 107, "Missing end tag 'a'.", 1, 4},
      {"<a>\n<b></a>", 0, 107, "Expecting end tag 'b'. Found end tag 'a' instead.", 2, 7},
      {"<a>\r\n  <b>\r\n</a>", 0, 107,
       "Expecting end tag 'b'. Found end tag 'a' instead.", 3, 4},
      {"\n\n  </x>", 1, 201, "Unexpected end tag 'x'.", 3, 6},
      {"<a b>", 0, 106, "Unexpected token while parsing attribute (element a, name b).",
       1, 6},
      {"<a b=>", 0, 106, "Unexpected token while parsing attribute (element a, name b).",
       1, 7},
      {"<a b=x/>", 0, 106,
       "Unexpected token while parsing attribute (element a, name x).", 1, 9},
      {"<a b='x/>", 0, 102, "Unexpected end of buffer while parsing string.", 1, 10},
      {"<a>=1</a>", 0, 106, "Unexpected token.", 1, 5},
      {"<a>></a>", 0, 106, "Unexpected token.", 1, 5},
      {"<a>/></a>", 0, 106, "Unexpected token.", 1, 6},
      {"-->", 0, 106, "Unexpected token.", 1, 4},
      {"< ", 0, 102, "Unexpected end of buffer while searching for tag name.", 1, 3},
      {"<>", 0, 106, "Expecting tag name - none found.", 1, 3},
      {"<ab", 0, 102, "Unexpected end of buffer while name.", 1, 4},
      {"<a.b/>", 0, 105, "Illegal character (.) encountered while parsing name.", 1, 4},
      {"<a b=1", 0, 102, "Unexpected end of buffer while parsing integer.", 1, 7},
      {"<a b=99999999999/>", 0, 109, "Integer value out of range.", 1, 17},
      {"<a b ", 0, 104, "Error while parsing attribute (element a, name b).", 1, 6},
      {"<a b= ", 0, 104, "Error while parsing attribute (element a, name b).", 1, 7},
      {"<a <b>", 0, 110, "Closing bracket for start tag 'a' not found.", 1, 5},
      {"<a b=1 =>", 0, 110, "Closing bracket for start tag 'a' not found.", 1, 9},
      {"</", 0, 104, "Unexpected end of buffer while parsing endtag.", 1, 3},
      {"<a></>", 0, 106, "Missing end tag name.", 1, 7},
      {"<a></a x>", 0, 104, "Missing end bracket while parsing end tag 'a'.", 1, 8},
      {"<a></a", 0, 102, "Unexpected end of buffer while name.", 1, 7},
      {"<?x", 0, 102, "Unexpected end of buffer while parsing processing instruction.", 1,
       4},
      {"<!DOCTYPE x [>", 0, 102, "Unexpected end of buffer while parsing DOCTYPE entry.",
       1, 15},
      {"<![CDATA[", 0, 102, "Unexpected end of buffer while CDATA.", 1, 10},
      {"<![CDATA[x]]", 0, 102, "Unexpected end of buffer while CDATA.", 1, 13},
      {"<!x", 0, 102, "Unexpected end of buffer while parsing markup.", 1, 4},
      {"<!", 0, 102, "Unexpected end of buffer while parsing markup.", 1, 3},
      {"<!--x\r\n-", 0, 102, "Unexpected end of buffer while parsing comment.", 2, 1},
      {"<a>AT&T rules</a>", 1, 108, "Missing ';' on character entity '&T'.", 1, 9},
      {"<a>AT&T</a>", 1, 108, "Missing ';' on character entity '&T'.", 1, 9},
      {"<a>x &\ny</a>", 1, 108, "Missing ';' on character entity '&'.", 2, 0},
      {"<a>&nbsp;</a>", 1, 108, "Bad character entity '&nbsp;' encountered.", 1, 10},
      {"x &#12a;", 1, 108, "Bad character entity '&#12a;' encountered.", 1, 9},
  };
  for (const DiagnosticCase &c : kCases) {
    EXPECT_EQ(c.bParses, Parse(c.pszInput)) << c.pszInput;
    // Exactly one message is allowed per input. A follow-up message raised while the parse unwinds
    // would fail here.
    ASSERT_EQ(1u, log.items.size()) << c.pszInput;
    EXPECT_EQ(c.nCode, log.items[0].nCode) << c.pszInput;
    EXPECT_EQ(c.pszText, log.items[0].text) << c.pszInput;
    EXPECT_EQ(c.nLine, log.items[0].nLine) << c.pszInput;
    EXPECT_EQ(c.nColumn, log.items[0].nColumn) << c.pszInput;
  }
}

// Here the end is met while looking past '-' or '<', which raises the general message, and then
// the reader that needed the character adds its own. A plain "</" raises only the second, as the
// table shows.
TEST_F(GrammarFixture, AnEndMetByAReportingLookAheadIsFollowedByTheReadersMessage) {
  EXPECT_EQ(0, Parse("<a -"));
  ASSERT_EQ(2u, log.items.size());
  EXPECT_EQ("Unexpected end of buffer.", log.items[0].text);
  EXPECT_EQ("Unexpected end of buffer while name.", log.items[1].text);
  EXPECT_EQ(0, Parse("</<"));
  ASSERT_EQ(2u, log.items.size());
  EXPECT_EQ("Unexpected end of buffer.", log.items[0].text);
  EXPECT_EQ("Unexpected end of buffer while parsing endtag.", log.items[1].text);
}

TEST_F(GrammarFixture, LongNamesAndValuesStayWholeAndDiagnosticsStayBounded) {
  const std::string name(10000, 'n');
  const std::string value(100000, 'v');
  const std::string text = "<" + name + " a='" + value + "'>";
  EXPECT_EQ(0, Parse(text.c_str()));
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ(107, log.items[0].nCode);
  // The message is cut at 511 characters. Its fixed start "Missing end tag '" has 17, which leaves
  // 494 for the name and none for the closing quote and full stop.
  EXPECT_EQ(511u, log.items[0].text.size());
  EXPECT_EQ("Missing end tag '" + name.substr(0, 511 - 17), log.items[0].text);
  // The same text with its end tag parses, which shows that the limit applies to the message only
  // and not to the name or value.
  EXPECT_EQ(1, Parse((text + "</" + name + ">").c_str()));
  CParserElement *pElement = Element(Root()->Object(0));
  EXPECT_EQ(name, pElement->Text());
  EXPECT_EQ(value, pElement->Attribute(0)->Value());
}

} // namespace
