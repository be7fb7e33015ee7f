// A derived parser replaces single steps; the others reach its versions
// through the virtual operations.
#include "MarkupTestUtil.h"
#include "MemoryPlatform.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Drops elements named "drop", lets an open "p" be closed by the next "p"
// or by any end tag, skips the end tag "br", and writes texts in capitals
// on one line.
class CLenientParser : public CParser {
public:
  // The general mode is needed for the replaced steps to run: in the plain mode tags are read by a
  // loop that does not call them.
  CLenientParser() : CParser(PARSER_MODE_GENERAL) {}
  int nDropped = 0;
  // A nonzero answer closes the open parent before the tag is dealt with. For an open "p" any end
  // tag is enough, so "</r>" closes it, while a start tag must itself be "p". The end tag flag is
  // tested first, so pszTagName is read only for a start tag; pszParentName is always turned into
  // a string and must not be null.
  int EndsParent(const char *pszParentName, const char *pszTagName,
                 int bIsEndTag) override {
    const std::string parent = pszParentName;
    return parent == "p" && (bIsEndTag || std::string(pszTagName) == "p");
  }
  // Only an empty "drop" is dropped and counted; one with content stays in the tree. A nonzero
  // answer keeps the element from being added to its parent.
  int DropElement(CParserElement *pElement, int bIsEmpty) override {
    if (pElement->IsText("drop") && bIsEmpty) {
      ++nDropped;
      return 1;
    }
    return 0;
  }
  int IgnoreEndTag(const char *pszName) override { return std::string(pszName) == "br"; }
  // The text goes out as it stands in the tree, without EncodeText, so a decoded "&" or "<" would
  // be written raw. The replacement must also write its own indent and line end, and it answers 0
  // as soon as either write fails.
  int WriteText(CMarkupOutput &file, CParserObject *pNode, int nLevel) override {
    std::string text = pNode->Text();
    // The cast to unsigned char matters for bytes above 0x7F: where char is signed they would
    // reach toupper as negative values, which it does not accept.
    for (char &c : text)
      c = (char)toupper((unsigned char)c);
    return WriteIndent(file, nLevel) && file.Write(("TEXT:" + text + "\r\n").c_str());
  }
};

TEST(DerivedParser, DecisionHooksShapeTheTree) {
  CLenientParser parser;
  CDiagnosticLog log(parser);
  // Both "drop" elements vanish and "</br>" is skipped without a diagnostic. The second "<p>"
  // closes the first, so the two become siblings under "r" instead of nesting. At the end "</r>"
  // closes the second "p" and then "r" itself.
  ASSERT_EQ(1, parser.ParseBuffer("<r><p>one<drop/></br><p>two<drop/></r>"));
  EXPECT_TRUE(log.items.empty());
  EXPECT_EQ(2, parser.nDropped);
  CParserElement *pR = parser.Root()->FindElement("r");
  ASSERT_NE(nullptr, pR);
  ASSERT_EQ(2, pR->ObjectCount());
  for (int i = 0; i < 2; ++i) {
    // Object answers the base type and the cast is unchecked. It relies on "r" holding nothing but
    // elements, the texts having gone into the two "p".
    CParserElement *pP = static_cast<CParserElement *>(pR->Object(i));
    EXPECT_STREQ("p", pP->Text());
    ASSERT_EQ(1, pP->ObjectCount());
  }
  EXPECT_STREQ("two", static_cast<CParserElement *>(pR->Object(1))->Object(0)->Text());
  // The end of the buffer closes an open "p" too.
  ASSERT_EQ(1, parser.ParseBuffer("<p>x"));
  // The count is 1 because a new parse replaces the earlier tree; "r" from the first buffer is
  // gone.
  EXPECT_EQ(1, parser.Root()->ObjectCount());
}

// Drops every element named "skip", empty or not.
class CSkippingParser : public CParser {
public:
  CSkippingParser() : CParser(PARSER_MODE_GENERAL) {}
  // The answer does not depend on bIsEmpty, so a "skip" with content loses its start tag while its
  // content is still to be read.
  int DropElement(CParserElement *pElement, int /*bIsEmpty*/) override {
    return pElement->IsText("skip");
  }
};

TEST(DerivedParser, ADroppedElementsContentGoesToItsParent) {
  CSkippingParser parser;
  CDiagnosticLog log(parser);
  // Only the start tag goes: what follows it is read as the parent's
  // content, its end tag included.
  ASSERT_EQ(1, parser.ParseBuffer("<skip a=1>x<k/></skip><skip/>"));
  // "x" and "k" became children of the root, where "skip" itself would have stood. The last
  // "<skip/>" is empty and leaves nothing behind.
  ASSERT_EQ(2, parser.Root()->ObjectCount());
  EXPECT_STREQ("x", parser.Root()->Object(0)->Text());
  EXPECT_STREQ("k", parser.Root()->Object(1)->Text());
  // With "skip" never opened, its end tag meets the root, where no element is open. That is only a
  // warning, so the parse still answered 1.
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ("Unexpected end tag 'skip'.", log.items[0].text);
  // The same stray end tag inside an open "r" is a mismatch, and this one makes the parse fail.
  EXPECT_EQ(0, parser.ParseBuffer("<r><skip>y</skip></r>"));
  // The log is not cleared between parses, so the new diagnostic is the second item.
  ASSERT_EQ(2u, log.items.size());
  EXPECT_EQ("Expecting end tag 'r'. Found end tag 'skip' instead.", log.items[1].text);
}

TEST(DerivedParser, TheWriterCallsTheReplacedStep) {
  CLenientParser parser;
  ASSERT_EQ(1, parser.ParseBuffer("<a>hi<b>there</b></a>"));
  // Each level indents by three spaces: "HI" at level 1 gets three and "THERE" at level 2 gets
  // six. Elements keep the writer's own form, as only the text step is replaced.
  EXPECT_EQ("<a>\r\n   TEXT:HI\r\n   <b>\r\n      TEXT:THERE\r\n   </b>\r\n</a>\r\n",
            WriteToString(parser));
}

// Counts the steps a parse goes through.
class CCountingParser : public CParser {
public:
  explicit CCountingParser(int nMode = PARSER_MODE_GENERAL) : CParser(nMode) {}
  // The counters are never set back, so a test needs a fresh parser for each parse it counts.
  int nStartTags = 0, nAttributeLists = 0, nContents = 0, nEndTags = 0, nTexts = 0;
  // Like the overrides below, this counts on entry and then hands over to CParser, so a step that
  // fails is counted too and the result of the parse is unchanged.
  CParserElement *ParseStartTag(CParserElement *pParent, int &bIsEmpty) override {
    ++nStartTags;
    return CParser::ParseStartTag(pParent, bIsEmpty);
  }
  int ParseAttributes(CParserElement *pElement) override {
    ++nAttributeLists;
    return CParser::ParseAttributes(pElement);
  }
  int ParseContent(CParserElement *pParent, int nDepth) override {
    ++nContents;
    return CParser::ParseContent(pParent, nDepth);
  }
  int ParseEndTag(CParserElement *pParent, CQuickString &name) override {
    ++nEndTags;
    return CParser::ParseEndTag(pParent, name);
  }
  CParserObject *ParseText(CParserElement *pParent) override {
    ++nTexts;
    return CParser::ParseText(pParent);
  }
};

TEST(DerivedParser, EveryParseStepGoesThroughTheVirtualOperations) {
  CCountingParser parser;
  ASSERT_EQ(1, parser.ParseBuffer("<a x=1><b/>t<c>u</c></a>"));
  EXPECT_EQ(3, parser.nStartTags);
  // The attribute step runs once for each start tag, also for "b" and "c", which have no
  // attributes.
  EXPECT_EQ(3, parser.nAttributeLists);
  EXPECT_EQ(3, parser.nContents); // the root, a and c
  // "</c>" and "</a>"; the empty "b" has neither content nor an end tag to read.
  EXPECT_EQ(2, parser.nEndTags);
  EXPECT_EQ(2, parser.nTexts);
}

// The mode decides, not the class: a derived parser left in the plain mode
// has its start and end tags read by the plain loop, past its steps, which
// is why a parser that replaces a step gives the mode up.
TEST(DerivedParser, InThePlainModeThePlainLoopReadsTagsPastTheSteps) {
  CCountingParser parser(PARSER_MODE_PLAIN);
  ASSERT_EQ(1, parser.ParseBuffer("<a x=1><b/>t<c>u</c></a>"));
  EXPECT_EQ(0, parser.nStartTags);
  EXPECT_EQ(0, parser.nAttributeLists);
  EXPECT_EQ(1, parser.nContents); // the root only
  EXPECT_EQ(0, parser.nEndTags);
  EXPECT_EQ(2, parser.nTexts); // texts still go through their step
}

// Receives the diagnostics itself and replaces no parse or write step.
class CReportingParser : public CParser {
public:
  explicit CReportingParser(int nMode = PARSER_MODE_PLAIN) : CParser(nMode) {}
  std::string received;
  // CParser's version is not called, so the diagnostics end here. Each becomes one line of code,
  // line:column and text, which lets two parsers be compared by comparing strings.
  void OnReport(int nCode, const char *pszText, int nLine, int nColumn,
                void * /*pUserData*/) override {
    received += std::to_string(nCode) + " " + std::to_string(nLine) + ":" +
                std::to_string(nColumn) + " " + pszText + "\n";
  }
};

TEST(DerivedParser, AParserThatOnlyReceivesDiagnosticsKeepsThePlainMode) {
  EXPECT_EQ(PARSER_MODE_PLAIN, CParser().Mode());
  EXPECT_EQ(PARSER_MODE_GENERAL, CParser(PARSER_MODE_GENERAL).Mode());
  CReportingParser plain;
  EXPECT_EQ(PARSER_MODE_PLAIN, plain.Mode());
  // Its receiver gets what the general steps raise, at the same places.
  static const char *const kInputs[] = {
      "<a x=1>\r\n  <b y=\"v\"/></A>\n</x>",
      "<a>\n<b></a>",
      "<a v=4294967297/>",
      "<a>&bad; &amp</a>",
      "<a b='x/>",
  };
  // The plain parser is used again for every input while the general one is new each time, so the
  // comparison also shows that nothing from one input carries over into the next.
  for (const char *pszInput : kInputs) {
    CReportingParser general(PARSER_MODE_GENERAL);
    plain.received.clear();
    EXPECT_EQ(general.ParseBuffer(pszInput), plain.ParseBuffer(pszInput)) << pszInput;
    EXPECT_EQ(general.received, plain.received) << pszInput;
  }
  // What remains is the report for the last input, whose quote is never closed. That input has 9
  // characters, so column 10 is the place just past its end.
  EXPECT_EQ("102 1:10 Unexpected end of buffer while parsing string.\n", plain.received);
}

// Records every virtual step it passes through, then does what CParser
// does.
class CRecordingParser : public CParser {
public:
  CRecordingParser() : CParser(PARSER_MODE_GENERAL) {}
  // A set keeps which steps ran, not how often or in what order.
  std::set<std::string> steps;
  void Reset() override {
    steps.insert("Reset");
    CParser::Reset();
  }
  int BeginParse() override {
    steps.insert("BeginParse");
    return CParser::BeginParse();
  }
  int EndParse() override {
    steps.insert("EndParse");
    return CParser::EndParse();
  }
  CParserObject *ParseProcessingInstruction(CParserElement *pParent) override {
    steps.insert("ParseProcessingInstruction");
    return CParser::ParseProcessingInstruction(pParent);
  }
  CParserObject *ParseMarkup(CParserElement *pParent) override {
    steps.insert("ParseMarkup");
    return CParser::ParseMarkup(pParent);
  }
  CParserObject *ParseComment(CParserElement *pParent) override {
    steps.insert("ParseComment");
    return CParser::ParseComment(pParent);
  }
  CParserObject *ParseText(CParserElement *pParent) override {
    steps.insert("ParseText");
    return CParser::ParseText(pParent);
  }
  CParserElement *ParseStartTag(CParserElement *pParent, int &bIsEmpty) override {
    steps.insert("ParseStartTag");
    return CParser::ParseStartTag(pParent, bIsEmpty);
  }
  int EndsParent(const char *pszParentName, const char *pszTagName,
                 int bIsEndTag) override {
    steps.insert("EndsParent");
    return CParser::EndsParent(pszParentName, pszTagName, bIsEndTag);
  }
  int DropElement(CParserElement *pElement, int bIsEmpty) override {
    steps.insert("DropElement");
    return CParser::DropElement(pElement, bIsEmpty);
  }
  int IgnoreEndTag(const char *pszName) override {
    steps.insert("IgnoreEndTag");
    return CParser::IgnoreEndTag(pszName);
  }
  void AddChild(CParserElement *pParent, CParserObject *pNode) override {
    steps.insert("AddChild");
    CParser::AddChild(pParent, pNode);
  }
  int ParseAttributes(CParserElement *pElement) override {
    steps.insert("ParseAttributes");
    return CParser::ParseAttributes(pElement);
  }
  int ParseContent(CParserElement *pParent, int nDepth) override {
    steps.insert("ParseContent");
    return CParser::ParseContent(pParent, nDepth);
  }
  int ParseEndTag(CParserElement *pParent, CQuickString &name) override {
    steps.insert("ParseEndTag");
    return CParser::ParseEndTag(pParent, name);
  }
  const char *DecodeEntity(const char *pszName) override {
    steps.insert("DecodeEntity");
    return CParser::DecodeEntity(pszName);
  }
  const char *EncodeChar(char c) override {
    steps.insert("EncodeChar");
    return CParser::EncodeChar(c);
  }
  CQuickString EncodeText(const char *pszText) override {
    steps.insert("EncodeText");
    return CParser::EncodeText(pszText);
  }
  int WriteAttributes(CMarkupOutput &file, CParserElement *pElement) override {
    steps.insert("WriteAttributes");
    return CParser::WriteAttributes(file, pElement);
  }
  int WriteCData(CMarkupOutput &file, CParserObject *pNode, int nLevel) override {
    steps.insert("WriteCData");
    return CParser::WriteCData(file, pNode, nLevel);
  }
  int WriteComment(CMarkupOutput &file, CParserObject *pNode, int nLevel) override {
    steps.insert("WriteComment");
    return CParser::WriteComment(file, pNode, nLevel);
  }
  int WriteElement(CMarkupOutput &file, CParserObject *pNode, int nLevel) override {
    steps.insert("WriteElement");
    return CParser::WriteElement(file, pNode, nLevel);
  }
  int WriteMarkup(CMarkupOutput &file, CParserObject *pNode, int nLevel) override {
    steps.insert("WriteMarkup");
    return CParser::WriteMarkup(file, pNode, nLevel);
  }
  int WriteProcessingInstruction(CMarkupOutput &file, CParserObject *pNode,
                                 int nLevel) override {
    steps.insert("WriteProcessingInstruction");
    return CParser::WriteProcessingInstruction(file, pNode, nLevel);
  }
  int WriteText(CMarkupOutput &file, CParserObject *pNode, int nLevel) override {
    steps.insert("WriteText");
    return CParser::WriteText(file, pNode, nLevel);
  }
  int WriteNode(CMarkupOutput &file, CParserObject *pNode, int nLevel) override {
    steps.insert("WriteNode");
    return CParser::WriteNode(file, pNode, nLevel);
  }
  void OnReport(int nCode, const char *pszText, int nLine, int nColumn,
                void *pUserData) override {
    steps.insert("OnReport");
    CParser::OnReport(nCode, pszText, nLine, nColumn, pUserData);
  }
};

TEST(DerivedParser, ParsingAndWritingReachEveryStepThroughTheVirtualOperations) {
  // Declared before the parser, so it is destroyed after it. Its debug log receives what CParser's
  // own OnReport writes.
  CMemoryPlatform machine;
  CRecordingParser parser;
  ASSERT_EQ(1, parser.ParseBuffer("<?pi?><!--c--><!DOCTYPE d><r a=1><e/><![CDATA[x]]>"
                                  "t &amp; u</r></stray>"));
  // The sets must be equal, so a step that is no longer reached fails the test just as an
  // unexpected one does. A new virtual step needs an override above and a place in one of the two
  // lists.
  EXPECT_EQ(std::set<std::string>(
                {"Reset", "BeginParse", "EndParse", "ParseProcessingInstruction",
                 "ParseComment", "ParseMarkup", "ParseStartTag", "ParseAttributes",
                 "DropElement", "EndsParent", "ParseContent", "ParseText", "DecodeEntity",
                 "ParseEndTag", "IgnoreEndTag", "AddChild", "OnReport"}),
            parser.steps);
  // The markup before "</stray>" takes 63 characters and the tag another 8, so column 72 is the
  // place just after its closing bracket.
  EXPECT_EQ("CParser: Warning (201) at line 1, col 72: Unexpected end tag 'stray'.\n",
            machine.debugLog);
  // Cleared so that the second list holds the steps of writing alone.
  parser.steps.clear();
  // The "&" decoded by the parse is encoded again here, and the stray end tag has left no trace in
  // the tree.
  EXPECT_EQ("<?pi?>\r\n<!--c-->\r\n<!DOCTYPE d>\r\n<r a=1>\r\n   <e/>\r\n"
            "   <![CDATA[x]]>\r\n   t &amp; u\r\n</r>\r\n",
            WriteToString(parser));
  EXPECT_EQ(
      std::set<std::string>({"WriteNode", "WriteProcessingInstruction", "WriteComment",
                             "WriteMarkup", "WriteElement", "WriteAttributes",
                             "WriteCData", "WriteText", "EncodeText", "EncodeChar"}),
      parser.steps);
}

} // namespace
