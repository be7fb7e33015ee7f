// MarkedParserTest.cpp - where lint says an element begins.
#include "host/survey/HelpDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds small texts to CHelpDocument through SetBytes and Parse, then checks what it reports about
// them: the line and column of an element, or the kind of the whole file. Find supplies the
// element to ask about by searching the parsed tree. The tables name each row in the trace, so a
// failure shows which text caused it.
struct PositionCase {
  const char *pszName;
  const char *pszText;
  const char *pszElement; // the first element of this name, depth first
  int nLine, nColumn;
};

const PositionCase kCases[] = {
    {"first element", "<XML/>", "XML", 1, 1},
    {"after an end tag", "</x><a/>", "a", 1, 5},
    {"indented, LF", "<XML>\n   <B/>\n</XML>", "B", 2, 4},
    {"indented, CR LF", "<XML>\r\n   <B/>\r\n</XML>", "B", 2, 4},
    {"a lone CR ends a line", "<XML>\r  <B/></XML>", "B", 2, 3},
    {"after a comment", "<!-- x\ny --><A/>", "A", 2, 6},
    {"after attributes", "<A v=1 t=\"x\"><B/></A>", "B", 1, 14},
};

const CParserElement *Find(const CParserElement *pParent, const char *pszName) {
  for (int i = 0; i < pParent->ObjectCount(); ++i) {
    const CParserObject *pChild = pParent->Object(i);
    if (pChild->Type() != PARSER_ELEMENT)
      continue;
    // The cast relies on the type check above it, which skips text and other non-element children.
    const CParserElement *pElement = static_cast<const CParserElement *>(pChild);
    if (pElement->IsText(pszName))
      return pElement;
    // A child's whole subtree is searched before its next sibling, so the result is the first
    // match in document order. pParent itself is not compared.
    if (const CParserElement *pFound = Find(pElement, pszName))
      return pFound;
  }
  return nullptr;
}

TEST(MarkedParser, Positions) {
  for (const PositionCase &c : kCases) {
    SCOPED_TRACE(c.pszName);
    CHelpDocument document;
    document.SetBytes(c.pszText);
    document.Parse(nullptr, nullptr);
    const CParserElement *pElement = Find(document.Root(), c.pszElement);
    // PositionOf needs a real element, so a failed search ends the test here, leaving later rows
    // unchecked.
    ASSERT_NE(pElement, nullptr);
    CSourcePosition position = document.PositionOf(pElement);
    EXPECT_EQ(position.nLine, c.nLine);
    EXPECT_EQ(position.nColumn, c.nColumn);
  }
}

// The outcome hangs on the first top-level element: it must be XML, in either case, and a leading
// <?xml x?> is passed over. Inside it an unknown element such as Other is skipped, but a Foo ahead
// of XML makes the file neither kind.
TEST(MarkedParser, KindsByTheFirstElement) {
  struct KindCase {
    const char *pszText;
    EHelpFileKind kind;
  } const kKinds[] = {
      {"<XML><HTMLHelpDocInfo/></XML>", HELP_FILE_REGISTRY},
      {"<?xml x?><xml><htmlhelpcollection/></xml>", HELP_FILE_COLLECTION},
      {"<XML><Folders/></XML>", HELP_FILE_COLLECTION},
      {"<XML><Other/><HTMLHelpDocInfo/></XML>", HELP_FILE_REGISTRY},
      {"<XML><Other/></XML>", HELP_FILE_NEITHER},
      {"<Foo value=1/>", HELP_FILE_NEITHER},
      {"<Foo/><XML><HTMLHelpDocInfo/></XML>", HELP_FILE_NEITHER},
      {"", HELP_FILE_NEITHER},
  };
  for (const KindCase &c : kKinds) {
    SCOPED_TRACE(c.pszText);
    CHelpDocument document;
    document.SetBytes(c.pszText);
    document.Parse(nullptr, nullptr);
    EXPECT_EQ(document.Kind(), c.kind);
  }
}

// Parsing again forgets the earlier document's positions.
TEST(MarkedParser, ReparseStartsAfresh) {
  CHelpDocument document;
  document.SetBytes("\n\n<A><B/></A>");
  document.Parse(nullptr, nullptr);
  document.SetBytes("<A>\n <B/></A>");
  document.Parse(nullptr, nullptr);
  const CParserElement *pB = Find(document.Root(), "B");
  ASSERT_NE(pB, nullptr);
  EXPECT_EQ(document.PositionOf(pB).nLine, 2);
  EXPECT_EQ(document.PositionOf(pB).nColumn, 2);
}

} // namespace
