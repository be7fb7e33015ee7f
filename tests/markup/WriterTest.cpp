// Tests of the writer: the fixed layout, attribute forms and text wrapping.
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Joins nCount five-letter words with the separator between them and none at the ends, so with a
// single-character separator the length is 6 * nCount - 1. Words(13) is 77 characters and
// Words(20) is 119, numbers the wrapping cases below depend on.
std::string Words(int nCount, const char *pszSeparator = " ") {
  std::string text;
  for (int i = 0; i < nCount; ++i) {
    if (i)
      text += pszSeparator;
    text += "abcde";
  }
  return text;
}

class WriterFixture : public ::testing::Test {
protected:
  // Each call writes into a fresh output, so results never run together. The answer of WriteNode
  // goes into nAnswer, which a test must check before its next Write or WriteText replaces it.
  std::string Write(CParserObject *pNode, int nLevel = 0) {
    CMarkupOutput out;
    nAnswer = parser.WriteNode(out, pNode, nLevel);
    // The null check makes an output without a buffer come back as an empty string, and the
    // explicit size keeps the result independent of a closing zero.
    return std::string(out.Data() ? out.Data() : "", out.Size());
  }
  // The text node has no parent and lives on the stack for the length of the call. It goes through
  // Write, so nAnswer is set here as well.
  std::string WriteText(const std::string &text, int nLevel = 0) {
    CParserObject node(nullptr, PARSER_TEXT, text.c_str());
    return Write(&node, nLevel);
  }
  CParser parser;
  // Starts at -1, which is neither of the answers the tests expect, so a check made before
  // anything was written cannot pass by chance.
  int nAnswer = -1;
};

TEST_F(WriterFixture, ElementWithAttributesAndChildren) {
  CParserElement a(nullptr, "a");
  a.AddAttribute("n", 5);
  a.AddAttribute("t", "x");
  a.AddElement("b");
  a.AddObject(new CParserObject(nullptr, PARSER_TEXT, "hi"));
  // Numbers stand bare and texts in quotes. A child, text included, gets a line of its own three
  // spaces deeper than its parent, and lines end in CR LF.
  EXPECT_EQ("<a n=5 t=\"x\">\r\n   <b/>\r\n   hi\r\n</a>\r\n", Write(&a));
  EXPECT_EQ(1, nAnswer);
  // The level shifts the whole block: level 2 puts six spaces before the tags of a and nine before
  // its children.
  EXPECT_EQ("      <a n=5 t=\"x\">\r\n         <b/>\r\n         hi\r\n      </a>\r\n",
            Write(&a, 2));
}

TEST_F(WriterFixture, AttributeValueForms) {
  CParserElement e(nullptr, "e");
  // SetText gives this attribute its name but it never gets a value, and it is written like an
  // empty text: none="".
  e.AddAttribute(new CParserAttribute())->SetText("none");
  e.AddAttribute("empty", "");
  e.AddAttribute("neg", -12);
  e.AddAttribute("amp", "a&b<c>");
  e.AddAttribute("dq", "say \"hi\"");
  // Values are not encoded: &, < and > come out as they went in. A double quote inside a value
  // switches the delimiter to single quotes.
  EXPECT_EQ("<e none=\"\" empty=\"\" neg=-12 amp=\"a&b<c>\" dq='say \"hi\"'/>\r\n",
            Write(&e));
  EXPECT_EQ(1, nAnswer);
}

TEST_F(WriterFixture, AValueWithBothQuoteKindsCannotBeWritten) {
  CParserElement e(nullptr, "e");
  // With both kinds of quote in the value, either delimiter would end it early, and values are not
  // encoded, so the writer has to answer 0. What it may have written up to that point is left open
  // here.
  e.AddAttribute("v", "it's \"x\"");
  Write(&e);
  EXPECT_EQ(0, nAnswer);
}

TEST_F(WriterFixture, NodesThatHoldOnlyText) {
  struct Case {
    int nType;
    const char *pszText;
    const char *pszOutput;
  };
  const Case kCases[] = {
      {PARSER_COMMENT, "", "<!---->\r\n"},
      {PARSER_COMMENT, " a\nb ", "<!-- a\nb -->\r\n"},
      {PARSER_CDATA, "x", "<![CDATA[x]]>\r\n"},
      {PARSER_CDATA, "a < b & c", "<![CDATA[a < b & c]]>\r\n"},
      {PARSER_MARKUP, "DOCTYPE r", "<!DOCTYPE r>\r\n"},
      {PARSER_PI, "xml version=\"1.0\"", "<?xml version=\"1.0\"?>\r\n"},
  };
  // At level 1 the three spaces go before the first line only. The comment " a\nb " keeps its
  // outer blanks and its line feed, and its second line is not indented, because these kinds are
  // neither trimmed nor wrapped.
  for (const Case &c : kCases) {
    CParserObject node(nullptr, c.nType, c.pszText);
    EXPECT_EQ(std::string("   ") + c.pszOutput, Write(&node, 1));
    EXPECT_EQ(1, nAnswer);
  }
}

TEST_F(WriterFixture, WriteNodeRefusesNodesOfNoWritableKind) {
  CParserAttribute attribute;
  EXPECT_EQ("", Write(&attribute));
  EXPECT_EQ(0, nAnswer);
  CParserObject unset;
  EXPECT_EQ("", Write(&unset));
  EXPECT_EQ(0, nAnswer);
  // The writers for one kind of node are called directly here, past the choice WriteNode makes,
  // and must themselves refuse a node of another kind without leaving anything in the output.
  CMarkupOutput out;
  CParserObject comment(nullptr, PARSER_COMMENT, "c");
  EXPECT_EQ(0, parser.WriteText(out, &comment, 0));
  EXPECT_EQ(0, parser.WriteElement(out, &comment, 0));
  EXPECT_EQ(0u, out.Size());
}

TEST_F(WriterFixture, ElementWhoseOnlyChildWritesNothing) {
  CParserElement a(nullptr, "a");
  a.AddObject(new CParserObject(nullptr, PARSER_TEXT, "   "));
  // Having a child decides the form, not what the child writes: a blank text still gives a start
  // and an end tag instead of <a/>.
  EXPECT_EQ("<a>\r\n</a>\r\n", Write(&a));
  CParserObject blank(nullptr, PARSER_TEXT, " \t\n");
  EXPECT_EQ("", Write(&blank));
  // Answer 0 for a blank text means that nothing was written. Inside a document it does not count
  // as a failure, as WriteDocumentWritesEveryTopLevelNode shows with an empty text.
  EXPECT_EQ(0, nAnswer);
}

TEST_F(WriterFixture, TextIsEncodedAndWrapped) {
  struct Case {
    std::string text;
    std::string output;
  };
  // One run of 100 letters has no place to break, so it stays on one line beyond the width of 80.
  const std::string kLetters(100, 'x');
  // Words(20) breaks after 13 words: they and their blanks take 78 characters, and 78 + 5 + 1 = 84
  // reaches 80. The blank at the break stays at the end of the line. A line feed in the text also
  // stays, with the CR LF of the layout after it.
  const Case kCases[] = {
      {"a < b & c", "a &lt; b &amp; c\r\n"},
      {"  padded\t", "padded\r\n"},
      {kLetters, kLetters + "\r\n"},
      {Words(20), Words(13) + " \r\n" + Words(7) + "\r\n"},
      {"ab\ncd", "ab\n\r\ncd\r\n"},
      {"a  b", "a  b\r\n"},
      // The test length of the last piece counts one more than it holds.
      {std::string(78, 'y') + " z", std::string(78, 'y') + " \r\nz\r\n"},
      {std::string(77, 'y') + " z", std::string(77, 'y') + " \r\nz\r\n"},
      {std::string(76, 'y') + " z", std::string(76, 'y') + " z\r\n"},
      {"short " + kLetters + " tail", "short \r\n" + kLetters + " \r\ntail\r\n"},
      // Encoding comes first: the entities count towards the width.
      {std::string(70, 'y') + " <<", std::string(70, 'y') + " \r\n&lt;&lt;\r\n"},
  };
  for (const Case &c : kCases) {
    EXPECT_EQ(c.output, WriteText(c.text)) << c.text;
    EXPECT_EQ(1, nAnswer);
  }
  // The indent does not count towards the width: one level deeper the text still breaks after the
  // 13th word.
  EXPECT_EQ("   " + Words(13) + " \r\n   " + Words(7) + "\r\n", WriteText(Words(20), 1));
}

// Neither the names nor the value may be cut or wrapped: the width of 80 applies to text nodes,
// not to tags.
TEST_F(WriterFixture, LongNamesAndValuesAreWrittenWhole) {
  const std::string name(10000, 'n');
  const std::string value(100000, 'v');
  CParserElement e(nullptr, name.c_str());
  e.AddAttribute(name.c_str(), value.c_str());
  e.AddElement("c");
  EXPECT_EQ("<" + name + " " + name + "=\"" + value + "\">\r\n   <c/>\r\n</" + name +
                ">\r\n",
            Write(&e));
}

TEST_F(WriterFixture, WriteDocumentWritesEveryTopLevelNode) {
  int bOk = -1;
  EXPECT_EQ("", WriteToString(parser, &bOk));
  // An empty tree answers 0 along with its empty text, so a caller can tell it from a document
  // that was written.
  EXPECT_EQ(0, bOk);
  parser.Root()->AddObject(new CParserObject(nullptr, PARSER_PI, "xml"));
  // Root only holds the top-level nodes and is not written itself, so its attribute must not show
  // up in the output.
  parser.Root()->AddAttribute("ignored", 1);
  parser.Root()->AddElement("XML")->AddElement("a");
  parser.Root()->AddObject(new CParserObject(nullptr, PARSER_TEXT, ""));
  EXPECT_EQ("<?xml?>\r\n<XML>\r\n   <a/>\r\n</XML>\r\n", WriteToString(parser, &bOk));
  EXPECT_EQ(1, bOk);
}

// The loop writes 20000 times 7 characters, 140000 in all, so the buffer has to grow many times
// without losing what it already holds.
TEST(MarkupOutput, GrowsAndFailsForGood) {
  CMarkupOutput out;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(1, out.Write("piece "));
    ASSERT_EQ(1, out.Put('.'));
    expected += "piece .";
  }
  EXPECT_EQ(expected, std::string(out.Data(), out.Size()));
  EXPECT_EQ(0, out.Failed());
  // A size no machine can hold fails before anything is read from the data.
  EXPECT_EQ(0, out.Write("x", SIZE_MAX / 2 + 1));
  EXPECT_EQ(1, out.Failed());
  // Once a write has failed, even a single character that would fit is refused. Otherwise the
  // output could have a gap in the middle that nobody notices.
  EXPECT_EQ(0, out.Put('x'));
  EXPECT_EQ(0, out.Write("x"));
  // The failure leaves the earlier content and its size alone. Clear is what ends the failed
  // state, and it drops that content too.
  EXPECT_EQ(expected.size(), out.Size());
  out.Clear();
  EXPECT_EQ(0, out.Failed());
  EXPECT_EQ(0u, out.Size());
  EXPECT_EQ(1, out.Write("again", 5));
}

// Keeps every chunk a bounded output hands on; refuses the nth when asked.
struct CChunkLog : CMarkupChunkSink {
  std::vector<std::string> chunks;
  // Counted from 1, while 0 means that no chunk is refused.
  size_t nRefuse = 0;
  int Take(const char *pData, size_t nSize) override {
    // A refused chunk is not stored, so the count stays where it is and a later chunk would be
    // refused as well. With nRefuse = 2 exactly one chunk is ever kept.
    if (nRefuse && chunks.size() + 1 == nRefuse)
      return 0;
    chunks.emplace_back(pData, nSize);
    return 1;
  }
  // Joins the chunks so that a test can compare the content without knowing where the output cut
  // it.
  std::string All() const {
    std::string all;
    for (const std::string &chunk : chunks)
      all += chunk;
    return all;
  }
};

TEST(MarkupOutput, BoundedHandsOnFullChunksAndStillMeetsALargeRequest) {
  CChunkLog sink;
  CMarkupOutput out(sink, 64);
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(1, out.Write("piece "));
    ASSERT_EQ(1, out.Put('.'));
    expected += "piece .";
  }
  // Larger than the chunk: room all the same, handed on whole.
  char *pRoom = out.Room(200);
  ASSERT_NE(nullptr, pRoom);
  memset(pRoom, 'r', 200);
  // Room only reserves space; Commit tells the output how much of it was filled.
  out.Commit(200);
  expected += std::string(200, 'r');
  ASSERT_EQ(1, out.Write("tail"));
  expected += "tail";
  // Finish hands on the rest that has not filled a chunk. Without it "tail" would be missing from
  // the sink.
  ASSERT_EQ(1, out.Finish());
  EXPECT_EQ(expected, sink.All());
  EXPECT_EQ(0u, out.Size());
  // The loop alone makes 700 characters, and chunks of at most 64 cannot carry that in fewer than
  // 11.
  ASSERT_GE(sink.chunks.size(), 10u);
  for (size_t i = 0; i < sink.chunks.size(); ++i) {
    // Only the block from Room may exceed the limit, and its size of exactly 200 is what
    // identifies it.
    if (sink.chunks[i].size() != 200) {
      EXPECT_LE(sink.chunks[i].size(), 64u) << "chunk " << i;
    }
  }
  // Full chunks, not one per piece.
  EXPECT_GE(sink.chunks[0].size(), 58u);
}

TEST(MarkupOutput, BoundedFailsForGoodWhenTheSinkRefusesAndTellsWhy) {
  CChunkLog sink;
  sink.nRefuse = 2;
  CMarkupOutput out(sink, 16);
  int nFailedAt = -1;
  for (int i = 0; i < 20 && nFailedAt < 0; ++i)
    if (!out.Write("0123456789"))
      nFailedAt = i;
  // More than 0 says two things: the first write went through, and a later one failed within the
  // 20 tries, since nFailedAt would otherwise still be -1.
  EXPECT_GT(nFailedAt, 0);
  EXPECT_EQ(1, out.Failed());
  EXPECT_EQ(1, out.SinkFailed());
  EXPECT_EQ(0, out.Put('x'));
  EXPECT_EQ(nullptr, out.Room(1));
  EXPECT_EQ(0, out.Finish());
  // The chunk accepted before the refusal is the only one kept; neither the later writes nor
  // Finish add to it.
  EXPECT_EQ(1u, sink.chunks.size());

  // Memory running out is not the sink's doing.
  CChunkLog other;
  CMarkupOutput huge(other, 16);
  EXPECT_EQ(0, huge.Write("x", SIZE_MAX / 2 + 1));
  EXPECT_EQ(1, huge.Failed());
  EXPECT_EQ(0, huge.SinkFailed());
  EXPECT_EQ(0, huge.Finish());
  EXPECT_TRUE(other.chunks.empty());
}

// The text layout written out piece by piece, one string per line, for the
// writer's own run-based version to be compared against.
std::string PieceByPieceText(CParser &parser, const std::string &text, int nLevel) {
  // Encoding precedes trimming and wrapping, so widths are measured on the encoded text. The trim
  // also guarantees that a non-empty body ends in a letter, which the loop needs to recognise its
  // last piece.
  CQuickString encoded = parser.EncodeText(text.c_str());
  encoded.Trim();
  const std::string body = encoded.GetText();
  const std::string indent(3 * (size_t)nLevel, ' ');
  // Compares the characters directly: a byte such as \xE9, negative where char is signed, matches
  // neither test and counts as part of a word.
  auto isSpace = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  std::string out, line;
  for (size_t i = 0; i < body.size();) {
    size_t nRun = 0;
    while (i + nRun < body.size() && !isSpace(body[i + nRun]))
      ++nRun;
    const bool bLast = i + nRun == body.size();
    // A piece is a run of letters plus the one blank after it. Two blanks in a row give a second
    // piece that is just a blank, with nRun 0, which is why "a  b" keeps both.
    const std::string piece = body.substr(i, bLast ? nRun : nRun + 1);
    // The blank after the run is counted even for the last piece, which has none. After 76 letters
    // and a blank, "z" gives 77 + 1 + 1 = 79 and stays; after 77 letters it gives 80 and moves to
    // the next line.
    if (!line.empty() && line.size() + nRun + 1 >= 80) {
      out += indent + line + "\r\n";
      line.clear();
    }
    line += piece;
    // A line also ends when an overlong run has filled it, at the end of the body, or after a line
    // feed. The end of the body has to flush here, since nothing after the loop would.
    if (line.size() >= 80 || bLast || piece.back() == '\n') {
      out += indent + line + "\r\n";
      line.clear();
    }
    // The step is at least 1: a piece with an empty run still holds its blank, so the loop always
    // comes to an end.
    i += piece.size();
  }
  return out;
}

TEST_F(WriterFixture, WrappingAgreesWithTakingOnePieceAtATime) {
  // The mix contains blanks alone and doubled, characters that grow when encoded, a byte above
  // 0x7F, and runs of 26 and 40 characters that bring a line to the width of 80 after a few
  // pieces.
  static const char *const kPieces[] = {
      " ",
      "  ",
      "\t",
      "\n",
      "\n\n",
      "a",
      "word",
      "&",
      "<",
      "\"",
      "\xE9",
      "abcdefghijklmnopqrstuvwxyz",
      "0123456789012345678901234567890123456789",
  };
  // The fixed seed gives the same sequence of random numbers on each run, so a failing case can be
  // repeated.
  std::mt19937 random(80u);
  for (int nCase = 0; nCase < 5000; ++nCase) {
    const std::string text = RandomPieces(random, kPieces, 60);
    const int nLevel = (int)(random() % 3);
    const std::string expected = PieceByPieceText(parser, text, nLevel);
    ASSERT_EQ(expected, WriteText(text, nLevel)) << "text: " << text;
    // A text that trims down to nothing has an empty expected layout, and then the writer has to
    // answer 0.
    ASSERT_EQ(expected.empty() ? 0 : 1, nAnswer) << "text: " << text;
  }
}

// What the parser reads back from what the writer wrote: the same tree,
// but for the changes that the layout itself makes.
TEST(WriterReadBack, TheTreeComesBackWithinTheLimitsOfTheLayout) {
  struct Case {
    const char *pszWhat;
    std::vector<const char *> texts; // the text children of <XML><a>
    const char *pszValue;            // the text attribute of a
    std::string expected;            // <a> as read back
  };
  const std::string kLong = Words(20);
  // The text of a stands at level 2, so a wrapped line comes back with a line feed and six spaces
  // in it, without the CR. Two neighbouring texts come back as one, because only layout whitespace
  // stood between them.
  const Case kCases[] = {
      {"short text", {"x &lt; y"}, "v", "(3:a v=0:v(5:x &lt; y))"},
      {"wrapped text",
       {kLong.c_str()},
       "v",
       "(3:a v=0:v(5:" + Words(13) + " \n      " + Words(7) + "))"},
      {"held line feed", {"ab\ncd"}, "v", "(3:a v=0:v(5:ab\n\n      cd))"},
      {"text that writes nothing", {" \t "}, "v", "(3:a v=0:v)"},
      {"two neighbouring texts", {"x", "y"}, "v", "(3:a v=0:v(5:x\n      y))"},
      {"double quote in a value", {"t"}, "say \"hi\"", "(3:a v=0:say \"hi\"(5:t))"},
  };
  for (const Case &c : kCases) {
    CParser writer;
    CParserElement *pA = writer.Root()->AddElement("XML")->AddElement("a");
    pA->AddAttribute("v", c.pszValue);
    for (const char *pszText : c.texts)
      pA->AddObject(new CParserObject(nullptr, PARSER_TEXT, pszText));
    int bOk = 0;
    const std::string written = WriteToString(writer, &bOk);
    ASSERT_EQ(1, bOk) << c.pszWhat;
    // A second parser does the reading, so nothing but the written string can carry the tree
    // across.
    CParser reader;
    ASSERT_EQ(1, reader.ParseBuffer(written.c_str())) << c.pszWhat;
    std::string readBack;
    DescribeTree(reader.Root()->FindElement("XML\\a"), readBack);
    EXPECT_EQ(c.expected, readBack) << c.pszWhat;
  }
}

} // namespace
