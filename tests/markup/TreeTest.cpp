// Tests of the document tree: nodes, lookups, values, moves and deletes.
#include "markup/Tree.h"
#include "markup/Parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small trees by hand, changes them and reads them back through the public calls of the
// node classes. Elements hold children and attributes in two ordered lists; nodes handed to the
// add and insert calls get the element as parent and are not deleted by the tests. Lookups ignore
// case unless a last argument of 1 is passed, and they answer a miss or a null with null or 0.
// Most trees are made directly, and the last test repeats its checks on an element that a parser
// built.
TEST(Tree, ConstructorsSetKindsAndValueTypes) {
  CParserObject object;
  EXPECT_EQ(PARSER_NONE, object.Type());
  EXPECT_STREQ("", object.Text());
  EXPECT_EQ(nullptr, object.Parent());
  EXPECT_EQ(0, object.ValueType());

  CParserAttribute attribute;
  EXPECT_EQ(PARSER_ATTRIBUTE, attribute.Type());
  EXPECT_EQ(PARSER_VALUE_NONE, attribute.ValueType());
  EXPECT_EQ(0, attribute.IntValue());
  EXPECT_STREQ("", attribute.Value());

  CParserElement element;
  EXPECT_EQ(PARSER_ELEMENT, element.Type());
  EXPECT_EQ(0, element.ObjectCount());
  EXPECT_EQ(0, element.AttributeCount());

  CParserObject text(&element, PARSER_TEXT, "hi");
  EXPECT_EQ(&element, text.Parent());
  EXPECT_EQ(&element, text.ParentElement());
  EXPECT_STREQ("hi", text.Text());
  EXPECT_EQ(0, text.ValueType());
  // Parent may be any node, but ParentElement answers only for an element. Here the parent is a
  // text node, so the result is null.
  CParserObject orphan(&text, PARSER_TEXT, nullptr);
  EXPECT_EQ(nullptr, orphan.ParentElement());
}

// The whole name has to match, so the prefix `XM` fails. An empty name does not even equal an
// empty argument, which keeps unnamed nodes out of lookups. Setting a null text succeeds and
// clears the name.
TEST(Tree, IsTextComparesNamesAndEmptyMatchesNothing) {
  CParserElement xml(nullptr, "XML");
  EXPECT_EQ(1, xml.IsText("xml"));
  EXPECT_EQ(1, xml.IsText("XML", 1));
  EXPECT_EQ(0, xml.IsText("xml", 1));
  EXPECT_EQ(0, xml.IsText(nullptr));
  EXPECT_EQ(0, xml.IsText("XM"));
  CParserElement unnamed;
  EXPECT_EQ(0, unnamed.IsText(""));
  EXPECT_EQ(0, unnamed.IsText("", 1));
  EXPECT_EQ(1, xml.SetText(nullptr));
  EXPECT_STREQ("", xml.Text());
}

// XML with a text and a comment before HTMLHelpCollection, which holds
// Folders; A holds only B.
class TreePaths : public ::testing::Test {
protected:
  // The text and the comment carry the same string as the element after them, so a lookup that
  // forgot to check the node type would stop at the wrong child.
  void SetUp() override {
    xml = root.AddElement("XML");
    xml->AddObject(new CParserObject(nullptr, PARSER_TEXT, "HTMLHelpCollection"));
    xml->AddObject(new CParserObject(nullptr, PARSER_COMMENT, "HTMLHelpCollection"));
    collection = xml->AddElement("HTMLHelpCollection");
    folders = collection->AddElement("Folders");
    a = root.AddElement("A");
    b = a->AddElement("B");
  }

public:
  CParserElement root;
  // Borrowed pointers into the tree under root; they must not be deleted here.
  CParserElement *xml = nullptr, *collection = nullptr, *folders = nullptr;
  CParserElement *a = nullptr, *b = nullptr;
};

// Each segment is looked up among the direct children of the current element, and the result of
// the last one is returned. For `A\X\B`, A is found, X misses and leaves A current, and B is then
// found under A. A leading backslash makes the first segment empty, so the walk ends with nothing
// found.
TEST_F(TreePaths, FindElementWalksTheLenientPath) {
  struct Case {
    const char *pszPath;
    int bCaseSensitive;
    // A pointer to member lets the table name a fixture field without an object. Null stands for
    // no match and has to be tested before use, since applying a null member pointer is undefined.
    CParserElement *TreePaths::*pExpected;
  };
  const Case kCases[] = {
      {"XML\\HTMLHelpCollection\\Folders", 0, &TreePaths::folders},
      {"xml\\htmlhelpcollection\\folders", 0, &TreePaths::folders},
      {"xml\\htmlhelpcollection\\folders", 1, nullptr},
      {"XML", 0, &TreePaths::xml},
      {"A\\X\\B", 0, &TreePaths::b}, // a miss keeps the current element
      {"A\\B\\X", 0, nullptr},       // the last segment decides
      {"A\\\\B", 0, &TreePaths::a},  // an empty segment ends the walk
      {"A\\", 0, &TreePaths::a},
      {"", 0, nullptr},
      {"\\A", 0, nullptr},
      {"HTMLHelpCollection", 0, nullptr}, // not a direct child of the root
  };
  for (const Case &c : kCases) {
    CParserElement *pExpected = c.pExpected ? this->*c.pExpected : nullptr;
    EXPECT_EQ(pExpected, root.FindElement(c.pszPath, c.bCaseSensitive)) << c.pszPath;
  }
  EXPECT_EQ(nullptr, root.FindElement(nullptr));
  // A path is relative to the element it is asked of, not to the root.
  EXPECT_EQ(folders, xml->FindElement("HTMLHelpCollection\\Folders"));
}

// Adding a name twice keeps both attributes in order, so the finders have to choose. The text
// finder needs name and value to match together: asked for `value` and `TWO`, it passes over the
// first attribute, which holds `one`.
TEST(Tree, AttributeFindersTakeTheFirstMatchOfTheRightType) {
  CParserElement element(nullptr, "e");
  CParserAttribute *pFirst = element.AddAttribute("value", "one");
  CParserAttribute *pSecond = element.AddAttribute("VALUE", "two");
  CParserAttribute *pInt = element.AddAttribute("n", 12);
  CParserAttribute *pText12 = element.AddAttribute("n", "12");
  EXPECT_EQ(&element, pFirst->Parent());
  EXPECT_EQ(pFirst, element.FindAttribute("value"));
  EXPECT_EQ(pSecond, element.FindAttribute("VALUE", 1));
  EXPECT_EQ(nullptr, element.FindAttribute(nullptr));
  EXPECT_EQ(nullptr, element.FindAttribute("missing"));
  EXPECT_EQ(pSecond, element.FindAttributeText("value", "TWO"));
  EXPECT_EQ(nullptr, element.FindAttributeText("value", "TWO", 1));
  EXPECT_EQ(nullptr, element.FindAttributeText("value", nullptr));
  EXPECT_EQ(nullptr, element.FindAttributeText(nullptr, "one"));
  // The integer 12 and the text `12` are different values. The integer stands first under the same
  // name, yet the text finder skips it.
  EXPECT_EQ(pText12, element.FindAttributeText("n", "12"));
  EXPECT_EQ(pInt, element.FindAttributeInt("N", 12));
  EXPECT_EQ(nullptr, element.FindAttributeInt("n", 13));
  EXPECT_EQ(nullptr, element.FindAttributeInt(nullptr, 12));
  // Giving the attribute a text value takes it out of reach of the integer finder.
  pInt->SetValue("x");
  EXPECT_EQ(nullptr, element.FindAttributeInt("n", 12));
}

TEST(Tree, ValueSharesOneBufferForIntegersAndEmptyValues) {
  CParserAttribute minusFive, seven, empty, text;
  minusFive.SetValue(-5);
  seven.SetValue(7);
  empty.SetValue("");
  text.SetValue("abc");
  const char *pszFirst = minusFive.Value();
  EXPECT_STREQ("-5", pszFirst);
  // This call overwrites what the first one returned: pszFirst now reads `7`, not `-5`. A caller
  // that needs two such values at once has to copy the first before asking for the second.
  // Non-empty text comes from other storage.
  const char *pszSecond = seven.Value();
  EXPECT_EQ(pszFirst, pszSecond);
  EXPECT_STREQ("7", pszFirst);
  EXPECT_STREQ("", empty.Value());
  EXPECT_EQ(pszFirst, empty.Value());
  EXPECT_STREQ("abc", text.Value());
  EXPECT_NE(pszFirst, text.Value());
}

// A new value replaces the old one together with its type: an integer clears the string, and a
// text resets the integer to 0. IsValue compares text only, so an attribute holding 7 does not
// match `7`.
TEST(Tree, ValueTypesChangeOnlyBetweenTextAndInteger) {
  CParserAttribute attribute;
  attribute.SetValue("text");
  EXPECT_EQ(PARSER_VALUE_TEXT, attribute.ValueType());
  EXPECT_EQ(0, attribute.IntValue());
  attribute.SetValue(7);
  EXPECT_EQ(PARSER_VALUE_INT, attribute.ValueType());
  EXPECT_EQ(7, attribute.IntValue());
  EXPECT_TRUE(attribute.ValueString().IsEmpty());
  EXPECT_EQ(0, attribute.IsValue("7"));
  attribute.SetValue("again");
  EXPECT_EQ(0, attribute.IntValue());
  EXPECT_EQ(1, attribute.IsValue("AGAIN"));
  EXPECT_EQ(0, attribute.IsValue("AGAIN", 1));
  EXPECT_EQ(0, attribute.IsValue(nullptr));
  // nullptr cannot convert to int, so this picks the text overload. The type stays text with an
  // empty value, and an empty value matches nothing.
  attribute.SetValue(nullptr);
  EXPECT_EQ(PARSER_VALUE_TEXT, attribute.ValueType());
  EXPECT_EQ(0, attribute.IsValue(""));
}

// Joins the names without a separator, so the order can be read back clearly only while each name
// is one letter.
std::string ChildNames(const CParserElement &element) {
  std::string names;
  for (int i = 0; i < element.ObjectCount(); ++i)
    names += element.Object(i)->Text();
  return names;
}

TEST(Tree, InsertAndMoveKeepTheOrderOfTheRest) {
  CParserElement element;
  for (const char *pszName : {"a", "b", "c", "d"})
    element.AddElement(pszName);
  element.MoveObject(1, element.Object(3));
  EXPECT_EQ("adbc", ChildNames(element));
  // The target index counts after the node has been taken out: `adbc` without `a` is `dbc`, and
  // inserting at 1 gives `dabc`. Counted before removal, the same call would change nothing.
  element.MoveObject(1, element.Object(0));
  EXPECT_EQ("dabc", ChildNames(element));
  EXPECT_EQ(nullptr, element.MoveObject(0, nullptr));
  EXPECT_EQ("dabc", ChildNames(element));
  CParserElement *pInserted = element.InsertElement(0, "x");
  EXPECT_EQ(&element, pInserted->Parent());
  CParserObject *pText = new CParserObject(nullptr, PARSER_TEXT, "t");
  // An index equal to the count appends. The node was made without a parent and receives one on
  // insertion.
  element.InsertObject(element.ObjectCount(), pText);
  EXPECT_EQ(&element, pText->Parent());
  EXPECT_EQ("xdabct", ChildNames(element));
}

// An index outside 0 to count - 1, a null and a node of another element are refused with 0 and
// leave the list alone. nullptr selects the overload for nodes, while a literal 0 is an index.
TEST(Tree, DeleteObjectByIndexAndByNode) {
  CParserElement element;
  CParserElement *pA = element.AddElement("a");
  pA->AddElement("deep")->AddElement("deeper")->AddAttribute("v", 1);
  element.AddElement("b");
  CParserElement other;
  CParserElement *pStranger = other.AddElement("s");
  EXPECT_EQ(0, element.DeleteObject(-1));
  EXPECT_EQ(0, element.DeleteObject(2));
  EXPECT_EQ(0, element.DeleteObject(nullptr));
  EXPECT_EQ(0, element.DeleteObject(pStranger));
  EXPECT_EQ(2, element.ObjectCount());
  // The subtree goes with the node, so pA must not be used after this.
  EXPECT_EQ(1, element.DeleteObject(pA));
  EXPECT_EQ("b", ChildNames(element));
  EXPECT_EQ(1, element.DeleteObject(0));
  EXPECT_EQ(0, element.ObjectCount());
  element.AddElement("c");
  element.AddAttribute("k", "v");
  element.DeleteAll();
  EXPECT_EQ(0, element.ObjectCount());
  EXPECT_EQ(0, element.AttributeCount());
}

// The children and the attributes share one array: growing, inserting into
// and emptying either list leaves the other whole and in order, on the heap
// and in a parser's arena alike.
TEST(Tree, ChildrenAndAttributesGrowAndEmptyApart) {
  // The starting counts are read first because the parsed element already has content; nStart only
  // labels failures. An ASSERT in here returns from the lambda alone, so the second call still
  // runs after a failure in the first.
  const auto check = [](CParserElement &element, int nStart) {
    SCOPED_TRACE(nStart);
    const int nBefore = element.ObjectCount();
    const int nAttributesBefore = element.AttributeCount();
    // Children and attributes are added in turn, so both lists have to grow while the other one is
    // in use.
    for (int i = 0; i < 40; ++i) {
      ASSERT_NE(nullptr, element.AddElement(("c" + std::to_string(i)).c_str()));
      ASSERT_NE(nullptr, element.AddAttribute(("a" + std::to_string(i)).c_str(), i));
    }
    ASSERT_NE(nullptr, element.InsertElement(0, "first"));
    ASSERT_EQ(nBefore + 41, element.ObjectCount());
    ASSERT_EQ(nAttributesBefore + 40, element.AttributeCount());
    EXPECT_STREQ("first", element.Object(0)->Text());
    for (int i = 0; i < 40; ++i) {
      // Inserting `first` at 0 moved the children up by one. With one child beforehand, `c0` is at
      // 1 + 1 + 0 = 2, while the attributes keep their places.
      EXPECT_STREQ(("c" + std::to_string(i)).c_str(),
                   element.Object(nBefore + 1 + i)->Text());
      EXPECT_EQ(i, element.Attribute(nAttributesBefore + i)->IntValue());
      EXPECT_EQ(&element, element.Attribute(nAttributesBefore + i)->Parent());
    }
    element.DeleteObjects();
    EXPECT_EQ(0, element.ObjectCount());
    ASSERT_EQ(nAttributesBefore + 40, element.AttributeCount());
    EXPECT_EQ(39, element.Attribute(nAttributesBefore + 39)->IntValue());
    // Adding a child after the children were emptied, then emptying the attributes, tests the
    // separation in the other direction too.
    ASSERT_NE(nullptr, element.AddElement("again"));
    element.DeleteAttributes();
    EXPECT_EQ(0, element.AttributeCount());
    ASSERT_EQ(1, element.ObjectCount());
    EXPECT_STREQ("again", element.Object(0)->Text());
  };
  CParserElement heap;
  check(heap, 0);
  // A parsed element's lists in the arena, with a child and an attribute.
  CParser parser;
  ASSERT_EQ(1, parser.ParseBuffer("<XML k=\"v\">\r\n   <c/>\r\n</XML>\r\n"));
  // pXml belongs to the parser's tree, so the parser has to outlive the check.
  CParserElement *pXml = parser.Root()->FindElement("XML");
  ASSERT_NE(nullptr, pXml);
  ASSERT_EQ(1, pXml->AttributeCount());
  check(*pXml, 1);
}

} // namespace
