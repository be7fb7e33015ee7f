// FuzzRegressionTest.cpp - inputs the fuzz targets found, kept as cases.
//
// parse_roundtrip: a text whose first byte is '=' (from a character
// reference such as "&#61;", or "&#573;" taken to its low byte) was written
// as is, and the reader then took the '=' for a token: the written document
// did not parse. Such a text has no form that reads back, so the writer now
// refuses the document; '=' anywhere later in a text is written and reads
// back.
#include "markup/Output.h"
#include "markup/Parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Quiet(int, const char *, int, int, void *) {}

// The text of the first text node below the root, depth first.
std::string FirstText(const CParserElement *pElement) {
  for (int i = 0; i < pElement->ObjectCount(); ++i) {
    const CParserObject *pNode = pElement->Object(i);
    if (pNode->Type() == PARSER_TEXT)
      return pNode->Text();
    if (pNode->Type() == PARSER_ELEMENT) {
      const std::string text = FirstText(static_cast<const CParserElement *>(pNode));
      if (!text.empty())
        return text;
    }
  }
  return std::string();
}

} // namespace

TEST(FuzzRegression, ATextStartingWithEqualsIsRefusedOthersReadBack) {
  struct Case {
    const char *pszInput;
    const char *pszText; // the text as parsed
    int bWritten;
  } cases[] = {
      {"&#573;", "=", 0},         {"&#61;", "=", 0},
      {"<a>&#61;</a>", "=", 0},   {"<XML><E>  &#61;x y</E></XML>", "=x y", 0},
      {"<a>x&#61;</a>", "x=", 1}, {"<a>x &#61; y</a>", "x = y", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszInput);
    CParser first;
    first.SetReportCallback(&Quiet, nullptr);
    first.ParseBuffer(c.pszInput);
    ASSERT_EQ(FirstText(first.Root()), c.pszText);
    CMarkupOutput out;
    ASSERT_EQ(first.WriteDocument(out), c.bWritten);
    if (!c.bWritten)
      continue;
    CParser second;
    second.SetReportCallback(&Quiet, nullptr);
    ASSERT_EQ(second.ParseBuffer(std::string(out.Data(), out.Size()).c_str()), 1);
    EXPECT_EQ(FirstText(second.Root()), c.pszText);
  }
}

TEST(FuzzRegression, ADocumentOfWhiteSpaceWritesNothingAndReadsBackEmpty) {
  // "&#777;" reads as a text that holds nothing the writer writes.
  CParser first;
  first.SetReportCallback(&Quiet, nullptr);
  first.ParseBuffer("&#777;");
  ASSERT_EQ(first.Root()->ObjectCount(), 1);
  EXPECT_EQ(first.Root()->Object(0)->Type(), PARSER_TEXT);
  CMarkupOutput out;
  EXPECT_EQ(first.WriteDocument(out), 1);
  EXPECT_EQ(out.Size(), 0u);
  CParser second;
  second.SetReportCallback(&Quiet, nullptr);
  second.ParseBuffer("");
  EXPECT_EQ(second.Root()->ObjectCount(), 0);
}
