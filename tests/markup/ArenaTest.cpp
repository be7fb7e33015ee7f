// ArenaTest.cpp - a parsed tree lives in its parser's arena: nodes, shared
// names, one-run values and the children and attribute lists. Editing such a tree
// afterwards moves what changes to the heap; deleting and re-parsing must
// free exactly what the heap holds (a wrong free aborts, and the sanitizer
// build names it).
#include "markup/Arena.h"
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kDocument[] = "<XML>\r\n"
                         "   <Entry>\r\n"
                         "      <Name value=\"first\"/>\r\n"
                         "      <Count value=3/>\r\n"
                         "   </Entry>\r\n"
                         "   <Entry>\r\n"
                         "      <Name value=\"second\"/>\r\n"
                         "   </Entry>\r\n"
                         "</XML>\r\n";

// Every kind of change to a parsed tree, then the document written out.
TEST(Arena, ParsedTreeTakesEveryEdit) {
  CParser parser;
  ASSERT_EQ(1, parser.ParseBuffer(kDocument));
  CParserElement *pXml = parser.Root()->FindElement("XML");
  ASSERT_NE(pXml, nullptr);
  CParserElement *pFirst = static_cast<CParserElement *>(pXml->Object(0));
  CParserElement *pName = pFirst->FindElement("Name");
  ASSERT_NE(pName, nullptr);
  // A borrowed name and value replaced, grown and emptied.
  ASSERT_EQ(1, pFirst->SetText("First"));
  CParserAttribute *pValue = pName->FindAttribute("value");
  ASSERT_NE(pValue, nullptr);
  ASSERT_EQ(1, pValue->ValueString().Append(" and more"));
  pName->Attribute(0)->TextString().AppendChar('s');
  pFirst->FindElement("Count")->FindAttribute("value")->SetValue("three");
  // Lists made in the arena grown, reordered and shrunk.
  ASSERT_NE(pName->AddAttribute("extra", 7), nullptr);
  ASSERT_NE(pFirst->AddElement("Added"), nullptr);
  ASSERT_NE(pXml->InsertElement(0, "Front"), nullptr);
  ASSERT_NE(pXml->MoveObject(0, pXml->Object(2)), nullptr);
  ASSERT_EQ(1, pXml->DeleteObject(1));
  EXPECT_EQ("<XML>\r\n"
            "   <Entry>\r\n"
            "      <Name value=\"second\"/>\r\n"
            "   </Entry>\r\n"
            "   <First>\r\n"
            "      <Name values=\"first and more\" extra=7/>\r\n"
            "      <Count value=\"three\"/>\r\n"
            "      <Added/>\r\n"
            "   </First>\r\n"
            "</XML>\r\n",
            WriteToString(parser));
  // The edited tree goes with the next parse.
  ASSERT_EQ(1, parser.ParseBuffer(kDocument));
  EXPECT_EQ(kDocument, WriteToString(parser));
}

// Large, small, then large again: the kept blocks are reused or trimmed,
// and every tree reads back whole.
TEST(Arena, ParsesOfChangingSizeReuseTheBlocks) {
  std::string large = "<XML>\r\n";
  for (int i = 0; i < 20000; ++i)
    large += "   <Entry value=\"" + std::to_string(i) + " with a longer text\"/>\r\n";
  large += "</XML>\r\n";
  const std::string small = kDocument;
  CParser parser;
  const std::string *const apTexts[] = {&large, &small, &large};
  for (const std::string *pText : apTexts) {
    ASSERT_EQ(1, parser.ParseBuffer(pText->c_str()));
    EXPECT_EQ(*pText, WriteToString(parser));
  }
  EXPECT_EQ(20000, parser.Root()->FindElement("XML")->ObjectCount());
}

// A failed parse deletes the arena nodes it made and keeps what was done.
TEST(Arena, FailedParseKeepsTheCompletedNodes) {
  CParser parser;
  CDiagnosticLog log(parser);
  EXPECT_EQ(0, parser.ParseBuffer("<A value=\"1\"/>\r\n<B value=\"2\"><C value=3/>"));
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ("Missing end tag 'B'.", log.items[0].text);
  EXPECT_EQ("<A value=\"1\"/>\r\n", WriteToString(parser));
}

// Every element and attribute of one name borrows one copy of it; a change
// to one node's name, through any member that writes, leaves every other
// node's name as it was. Both modes build the tree alike.
TEST(Arena, SharedNamesChangeOneNodeAtATime) {
  const char kNames[] = "<XML>\r\n"
                        "   <Name value=\"a\"/>\r\n"
                        "   <Name value=\"b\"/>\r\n"
                        "   <Name value=\"c\"/>\r\n"
                        "</XML>\r\n";
  struct Case {
    const char *pszName;
    void (*change)(CQuickString &);
    const char *pszElement;
    const char *pszAttribute;
  };
  const Case cases[] = {
      {"AppendChar", [](CQuickString &s) { s.AppendChar('s'); }, "Names", "values"},
      {"Append", [](CQuickString &s) { s.Append("X"); }, "NameX", "valueX"},
      {"Assign", [](CQuickString &s) { s.Assign("Other"); }, "Other", "Other"},
      {"SetCapacity", [](CQuickString &s) { s.SetCapacity(64); }, "Name", "value"},
      {"Append then TrimRight",
       [](CQuickString &s) {
         s.Append("  ");
         s.TrimRight();
       },
       "Name", "value"},
      {"TrimLeft", [](CQuickString &s) { s.TrimLeft(); }, "Name", "value"},
      {"Empty", [](CQuickString &s) { s.Empty(); }, "", ""},
  };
  for (int nMode : {PARSER_MODE_PLAIN, PARSER_MODE_GENERAL}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.pszName);
      SCOPED_TRACE(nMode);
      CParser parser(nMode);
      ASSERT_EQ(1, parser.ParseBuffer(kNames));
      CParserElement *pXml = parser.Root()->FindElement("XML");
      ASSERT_NE(pXml, nullptr);
      ASSERT_EQ(3, pXml->ObjectCount());
      CParserElement *apNames[3];
      for (int i = 0; i < 3; ++i)
        apNames[i] = static_cast<CParserElement *>(pXml->Object(i));
      // Shared, not copied per node.
      EXPECT_EQ(apNames[0]->Text(), apNames[2]->Text());
      EXPECT_EQ(apNames[0]->Attribute(0)->Text(), apNames[2]->Attribute(0)->Text());
      c.change(apNames[1]->TextString());
      c.change(apNames[1]->Attribute(0)->TextString());
      EXPECT_STREQ(c.pszElement, apNames[1]->Text());
      EXPECT_STREQ(c.pszAttribute, apNames[1]->Attribute(0)->Text());
      for (int i : {0, 2}) {
        EXPECT_STREQ("Name", apNames[i]->Text());
        EXPECT_STREQ("value", apNames[i]->Attribute(0)->Text());
      }
    }
  }
}

TEST(Arena, NodesAreToldApartByAddress) {
  CMarkupArena arena;
  CParserElement *pArenaNode = new (arena) CParserElement(nullptr, "a");
  CParserElement *pHeapNode = new CParserElement(nullptr, "b");
  ASSERT_NE(pArenaNode, nullptr);
  EXPECT_TRUE(CMarkupArena::IsArenaNode(pArenaNode));
  EXPECT_FALSE(CMarkupArena::IsArenaNode(pHeapNode));
  // Small and large texts, and a node after each: all aligned as promised.
  for (size_t n : {0u, 1u, 7u, 100u, 70000u}) {
    const std::string text(n, 'x');
    const char *pCopy = arena.CopyText(text.c_str(), n);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(text, pCopy);
    void *pNode = arena.AllocateNode(sizeof(CParserAttribute));
    ASSERT_NE(pNode, nullptr);
    EXPECT_TRUE(CMarkupArena::IsArenaNode(pNode));
  }
  delete pArenaNode;
  delete pHeapNode;
}

} // namespace
