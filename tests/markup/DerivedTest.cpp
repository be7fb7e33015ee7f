// A derived parser replaces single steps; the others reach its versions
// through the virtual operations.
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drops elements named "drop", lets an open "p" be closed by the next "p"
// or by any end tag, skips the end tag "br", and writes texts in capitals
// on one line.
class CLenientParser : public CParser {
public:
  int nDropped = 0;
  int EndsParent(const char *pszParentName, const char *pszTagName,
                 int bIsEndTag) override {
    const std::string parent = pszParentName;
    return parent == "p" && (bIsEndTag || std::string(pszTagName) == "p");
  }
  int DropElement(CParserElement *pElement, int bIsEmpty) override {
    if (pElement->IsText("drop") && bIsEmpty) {
      ++nDropped;
      return 1;
    }
    return 0;
  }
  int IgnoreEndTag(const char *pszName) override { return std::string(pszName) == "br"; }
  int WriteText(CMarkupOutput &file, CParserObject *pNode, int nLevel) override {
    std::string text = pNode->Text();
    for (char &c : text)
      c = (char)toupper((unsigned char)c);
    return WriteIndent(file, nLevel) && file.Write(("TEXT:" + text + "\r\n").c_str());
  }
};

TEST(DerivedParser, DecisionHooksShapeTheTree) {
  CLenientParser parser;
  CDiagnosticLog log(parser);
  ASSERT_EQ(1, parser.ParseBuffer("<r><p>one<drop/></br><p>two<drop/></r>"));
  EXPECT_TRUE(log.items.empty());
  EXPECT_EQ(2, parser.nDropped);
  CParserElement *pR = parser.Root()->FindElement("r");
  ASSERT_NE(nullptr, pR);
  ASSERT_EQ(2, pR->ObjectCount());
  for (int i = 0; i < 2; ++i) {
    CParserElement *pP = static_cast<CParserElement *>(pR->Object(i));
    EXPECT_STREQ("p", pP->Text());
    ASSERT_EQ(1, pP->ObjectCount());
  }
  EXPECT_STREQ("two", static_cast<CParserElement *>(pR->Object(1))->Object(0)->Text());
  // The end of the buffer closes an open "p" too.
  ASSERT_EQ(1, parser.ParseBuffer("<p>x"));
  EXPECT_EQ(1, parser.Root()->ObjectCount());
}

TEST(DerivedParser, TheWriterCallsTheReplacedStep) {
  CLenientParser parser;
  ASSERT_EQ(1, parser.ParseBuffer("<a>hi<b>there</b></a>"));
  EXPECT_EQ("<a>\r\n   TEXT:HI\r\n   <b>\r\n      TEXT:THERE\r\n   </b>\r\n</a>\r\n",
            WriteToString(parser));
}

// Counts the steps a parse goes through.
class CCountingParser : public CParser {
public:
  int nStartTags = 0, nAttributeLists = 0, nContents = 0, nEndTags = 0, nTexts = 0;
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
  EXPECT_EQ(3, parser.nAttributeLists);
  EXPECT_EQ(3, parser.nContents); // the root, a and c
  EXPECT_EQ(2, parser.nEndTags);
  EXPECT_EQ(2, parser.nTexts);
}

} // namespace
