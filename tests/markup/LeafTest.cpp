// LeafTest.cpp - a leaf whose only entry is one attribute holds it without a
// list array; every change that needs more turns it into one, parsed or
// built, and what the tree shows and writes stays the same.
#include "MarkupTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Three leaves with one attribute each: a text, an integer and a text without characters. The
// layout is exactly what the writer produces, so the string serves both as input and as expected
// output.
const char kLeaves[] = "<XML>\r\n"
                       "   <Title>\r\n"
                       "      <Name value=\"first\"/>\r\n"
                       "      <Count value=3/>\r\n"
                       "      <Empty value=\"\"/>\r\n"
                       "   </Title>\r\n"
                       "</XML>\r\n";

// Answers null when Title or the leaf is missing, so callers assert on it before use. The element
// remains part of the parser's tree.
CParserElement *Leaf(CParser &parser, const char *pszName) {
  CParserElement *pTitle = parser.Root()->FindElement("XML\\Title");
  return pTitle ? pTitle->FindElement(pszName) : nullptr;
}

// Puts the attributes in list order into one string, such as "value=first;more=7;". Integers
// appear as their digits, so the string does not show the value type. The written document does,
// by its quotes.
std::string Attributes(const CParserElement *pElement) {
  std::string out;
  for (int i = 0; i < pElement->AttributeCount(); ++i)
    out += std::string(pElement->Attribute(i)->Text()) + "=" +
           pElement->Attribute(i)->Value() + ";";
  return out;
}

// Lists children by Text alone, so an element and a text node of the same word would look alike.
std::string Children(const CParserElement *pElement) {
  std::string out;
  for (int i = 0; i < pElement->ObjectCount(); ++i)
    out += std::string(pElement->Object(i)->Text()) + ";";
  return out;
}

TEST(Leaf, ParsedLeavesReadAndWriteAsBefore) {
  CParser parser;
  ASSERT_EQ(1, parser.ParseBuffer(kLeaves));
  EXPECT_EQ(kLeaves, WriteToString(parser));
  CParserElement *pName = Leaf(parser, "Name");
  ASSERT_NE(pName, nullptr);
  EXPECT_EQ(1, pName->AttributeCount());
  EXPECT_EQ(0, pName->ObjectCount());
  // Access by index and by name must reach the same object, not an equal copy, even when no list
  // array stands behind them.
  EXPECT_EQ(pName->Attribute(0), pName->FindAttribute("VALUE"));
  EXPECT_EQ(pName->Attribute(0), pName->FindAttributeText("value", "first"));
  // The search by integer does not match a text value, whatever its name.
  EXPECT_EQ(nullptr, pName->FindAttributeInt("value", 3));
  EXPECT_EQ(pName, pName->Attribute(0)->Parent());
  CParserElement *pCount = Leaf(parser, "Count");
  ASSERT_NE(pCount, nullptr);
  EXPECT_EQ(pCount->Attribute(0), pCount->FindAttributeInt("value", 3));
  // The single entry is an attribute and must not pass for a child: it is not found as an element,
  // and DeleteObject has nothing to delete.
  EXPECT_EQ(nullptr, pCount->FindElement("value"));
  EXPECT_EQ(0, pCount->DeleteObject(0));
}

// Each change to a one-attribute leaf, parsed (arena) and built (heap): the
// lists it leaves, and the document written afterwards.
struct LeafChange {
  const char *pszName;
  // Runs twice for each case, on a parsed leaf and on one built by hand, so it may rely only on an
  // element with the attribute value="first".
  std::function<void(CParserElement *)> change;
  const char *pszAttributes;
  const char *pszChildren;
  // A fragment to look for in the written document. With a child present it is just the start tag,
  // because the child and the end tag follow it.
  const char *pszWritten;
};

// Among the insertions, index 3 lies beyond the end of a list without children, and the child is
// still accepted and becomes the first one.
const LeafChange kChanges[] = {
    {"second attribute",
     [](CParserElement *p) { ASSERT_NE(nullptr, p->AddAttribute("more", 7)); },
     "value=first;more=7;", "", "<Name value=\"first\" more=7/>"},
    {"third attribute",
     [](CParserElement *p) {
       ASSERT_NE(nullptr, p->AddAttribute("more", 7));
       ASSERT_NE(nullptr, p->AddAttribute("most", "x"));
     },
     "value=first;more=7;most=x;", "", "<Name value=\"first\" more=7 most=\"x\"/>"},
    {"added child", [](CParserElement *p) { ASSERT_NE(nullptr, p->AddElement("Kid")); },
     "value=first;", "Kid;", "<Name value=\"first\">"},
    {"inserted child",
     [](CParserElement *p) { ASSERT_NE(nullptr, p->InsertElement(3, "Kid")); },
     "value=first;", "Kid;", "<Name value=\"first\">"},
    {"moved in child",
     [](CParserElement *p) {
       // The node starts without a parent and passes to the leaf through MoveObject. The lambda
       // does not delete it.
       CParserElement *pKid = new CParserElement(nullptr, "Moved");
       ASSERT_NE(nullptr, p->MoveObject(0, pKid));
     },
     "value=first;", "Moved;", "<Name value=\"first\">"},
    {"children added then deleted",
     [](CParserElement *p) {
       ASSERT_NE(nullptr, p->AddElement("Kid"));
       ASSERT_NE(nullptr, p->AddElement("Other"));
       // Deletion is tried in both forms, by index and by pointer. Once "Kid" is gone, "Other"
       // moves up to index 0. With both gone the element must be written in its short form again,
       // its attribute intact.
       ASSERT_EQ(1, p->DeleteObject(0));
       ASSERT_EQ(1, p->DeleteObject(p->Object(0)));
     },
     "value=first;", "", "<Name value=\"first\"/>"},
    {"attributes deleted", [](CParserElement *p) { p->DeleteAttributes(); }, "", "",
     "<Name/>"},
    {"attribute deleted then another added",
     [](CParserElement *p) {
       p->DeleteAttributes();
       ASSERT_NE(nullptr, p->AddAttribute("other", "y"));
     },
     "other=y;", "", "<Name other=\"y\"/>"},
    {"everything deleted then a child",
     [](CParserElement *p) {
       // DeleteAll removes the attribute as well as any children, so the expected start tag is a
       // bare "<Name>".
       p->DeleteAll();
       ASSERT_NE(nullptr, p->AddElement("Kid"));
     },
     "", "Kid;", "<Name>"},
    {"own attribute after the parsed one deleted",
     [](CParserElement *p) {
       // The attribute comes from new and replaces the parsed one, so a parsed leaf now holds a
       // single entry of another origin. Adding the child then forces that entry into a list.
       CParserAttribute *pOwn = new CParserAttribute();
       ASSERT_EQ(1, pOwn->SetText("own"));
       pOwn->SetValue("z");
       p->DeleteAttributes();
       ASSERT_NE(nullptr, p->AddAttribute(pOwn));
       ASSERT_NE(nullptr, p->AddElement("Kid"));
     },
     "own=z;", "Kid;", "<Name own=\"z\">"},
};

TEST(Leaf, EveryChangeMakesTheListsItNeeds) {
  for (const LeafChange &c : kChanges) {
    SCOPED_TRACE(c.pszName);
    // Parsed: the leaf's attribute is the arena's.
    CParser parser;
    ASSERT_EQ(1, parser.ParseBuffer(kLeaves));
    CParserElement *pName = Leaf(parser, "Name");
    ASSERT_NE(pName, nullptr);
    // A failed ASSERT inside the lambda returns from the lambda only, so the checks below still
    // run and show the state it left.
    c.change(pName);
    EXPECT_EQ(c.pszAttributes, Attributes(pName));
    EXPECT_EQ(c.pszChildren, Children(pName));
    // Moving the entry into a list must keep each attribute pointing back to this element.
    for (int i = 0; i < pName->AttributeCount(); ++i)
      EXPECT_EQ(pName, pName->Attribute(i)->Parent());
    const std::string written = WriteToString(parser);
    EXPECT_NE(std::string::npos, written.find(c.pszWritten)) << written;
    // The neighbouring leaf must come through unchanged, since all of them were parsed into the
    // same tree.
    EXPECT_NE(std::string::npos, written.find("<Count value=3/>")) << written;

    // Built on the heap.
    CParserElement built(nullptr, "Name");
    // Gives the same starting state as the parsed leaf, so the same expectations apply. This
    // element belongs to no parser, so only its lists are checked and nothing is written.
    ASSERT_NE(nullptr, built.AddAttribute("value", "first"));
    c.change(&built);
    EXPECT_EQ(c.pszAttributes, Attributes(&built));
    EXPECT_EQ(c.pszChildren, Children(&built));
  }
}

// A tree whose leaves are all of the one-attribute kind, many of them, read
// and written back byte for byte, and re-parsed by the same parser.
TEST(Leaf, ManyLeavesWriteBackByteForByte) {
  std::string document = "<XML>\r\n";
  // Odd numbers give integers and even ones quoted texts of 0 to 22 characters: 1 makes <L1
  // value=1/>, and 24 makes <L3 value="v"/>, as 24 % 7 is 3 and 24 % 23 is 1.
  for (int i = 0; i < 2000; ++i)
    document += "   <L" + std::to_string(i % 7) + " value=" +
                (i % 2 ? std::to_string(i) : "\"" + std::string(i % 23, 'v') + "\"") +
                "/>\r\n";
  document += "</XML>\r\n";
  CParser parser;
  // The second pass parses over a full tree, so anything left from the first would show up in the
  // output.
  for (int nPass = 0; nPass < 2; ++nPass) {
    ASSERT_EQ(1, parser.ParseBuffer(document.c_str()));
    EXPECT_EQ(document, WriteToString(parser));
  }
  const CParserElement *pXml = parser.Root()->FindElement("XML");
  ASSERT_NE(pXml, nullptr);
  int nLeaves = 0;
  for (int i = 0; i < pXml->ObjectCount(); ++i) {
    const CParserObject *pNode = pXml->Object(i);
    if (pNode->Type() != PARSER_ELEMENT)
      continue;
    const CParserElement *pLeaf = static_cast<const CParserElement *>(pNode);
    EXPECT_EQ(1, pLeaf->AttributeCount());
    EXPECT_EQ(0, pLeaf->ObjectCount());
    ++nLeaves;
  }
  // The loop skips nodes that are not elements, so this count makes sure that all 2000 leaves were
  // really checked.
  EXPECT_EQ(2000, nLeaves);
}

} // namespace
