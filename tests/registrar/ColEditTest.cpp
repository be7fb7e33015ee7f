// ColEditTest.cpp - adding, tidying, updating and deleting .col folder
// entries, on trees parsed from text.
#include "ColFileForms.h"
#include "TestRegistrar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// kKey and kKeyLower spell one key in different case, so a test can store one form and search with
// the other. kOtherKey differs from both and marks an entry that a search for kKey has to pass by.
const char *const kKey = "{1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F1}";
const char *const kKeyLower = "{1f2e3d4c-5b6a-4978-8695-a4b3c2d1e0f1}";
const char *const kOtherKey = "{2A3B4C5D-6E7F-4081-9273-B5C4D3E2F102}";

// The title is quoted and parses as text, while the order is bare and parses as an integer:
// Folder("a", 5) shows up in Shape as TitleString"a" FolderOrder:5. Nothing is escaped, so a title
// must not contain quotes or markup. The inner text comes last, behind the order.
std::string Folder(const std::string &title, int nOrder, const std::string &inner = "") {
  return "<Folder><TitleString value=\"" + title +
         "\"/><FolderOrder value=" + std::to_string(nOrder) + "/>" + inner + "</Folder>";
}

// A title entry is itself a Folder; what sets it apart is a TitleString that starts with "=" and
// goes on with the key. The language is fixed at 1033, the value most requests here carry too.
std::string Entry(const std::string &key, int nOrder) {
  return "<Folder><TitleString value=\"=" + key +
         "\"/><FolderOrder value=" + std::to_string(nOrder) +
         "/><LangId value=1033/></Folder>";
}

// Supplies the element path that the fixture's Folders() looks up, so the tests need to spell out
// just the folder list.
std::string Col(const std::string &folders) {
  return "<XML><HTMLHelpCollection><Folders>" + folders +
         "</Folders></HTMLHelpCollection></XML>";
}

// A compact picture of a subtree: the element name, each value attribute
// as "text" or :integer (other attributes with their names), and the
// children in braces; other nodes as #text.
std::string Shape(const CParserObject *pNode) {
  // The cast below is valid for elements alone, so other nodes have to leave here.
  if (pNode->Type() != PARSER_ELEMENT)
    return std::string("#") + pNode->Text();
  const CParserElement *pElement = static_cast<const CParserElement *>(pNode);
  std::string text = pElement->Text();
  for (int i = 0; i < pElement->AttributeCount(); ++i) {
    const CParserAttribute *pAttr = pElement->Attribute(i);
    // The name is dropped for "value" to keep the expected strings short; an attribute of another
    // name prints as name=, so a stray one still shows up in a comparison.
    if (!pAttr->IsText("value", 0))
      text += std::string(" ") + pAttr->Text() + "=";
    // The value type stays visible: integer 3 prints as :3 and text 3 as "3". An order or language
    // written with the wrong type therefore fails the comparison.
    if (pAttr->ValueType() == PARSER_VALUE_INT)
      text += ":" + std::to_string(pAttr->IntValue());
    else
      text += std::string("\"") + pAttr->Value() + "\"";
  }
  // An element without children prints no braces, which is why a fully emptied list reads as plain
  // "Folders".
  if (pElement->ObjectCount() > 0) {
    text += "{";
    for (int i = 0; i < pElement->ObjectCount(); ++i)
      text += (i ? " " : "") + Shape(pElement->Object(i));
    text += "}";
  }
  return text;
}

class ColEditTest : public ::testing::Test {
protected:
  // The constructor body runs after both members are built, so the address handed over is already
  // that of a live vector.
  ColEditTest() { reg.SetMessageCallback(&Collect, &messages); }

  CParserElement *Parse(const std::string &text) {
    // EXPECT is needed because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a pointer. A failed parse is reported with its text and the test goes
    // on.
    EXPECT_TRUE(reg.ColDocument().ParseBuffer(text.c_str())) << text;
    return reg.ColDocument().Root();
  }
  CParserElement *Folders() {
    // The path is looked up on each call, so the answer reflects the tree after a Parse or an
    // edit.
    return reg.ColDocument().Root()->FindElement("XML\\HTMLHelpCollection\\Folders", 0);
  }
  std::string FoldersShape() { return Shape(Folders()); }

  // Searches as Install does and answers where the search stopped.
  CParserElement *Search(CColEntry &request, int &nLevels) {
    // FindColEntry leaves the count untouched when no search was made; starting at zero keeps an
    // old value from passing for a result.
    nLevels = 0;
    CParserElement *pFound = FindColEntry(reg.m_ColFile, reg.ColDocument().Root(),
                                          &request, nullptr, &nLevels);
    // The search reports the folders it finds. Dropping those texts lets the test compare messages
    // with what the operation under test says by itself.
    messages.clear();
    return pFound;
  }

  // The callback is a plain function, so the vector travels through pUserData. push_back copies
  // the text into a string, and the pointer need not outlive the call.
  static void Collect(const char *pszText, void *pUserData) {
    static_cast<std::vector<std::string> *>(pUserData)->push_back(pszText);
  }

  CTestRegistrar reg;
  std::vector<std::string> messages;
};

// The printed form of what Entry builds, and equally of what an addition with language 1033 is
// expected to write: title, order, language, in that order.
std::string EntryShape(const std::string &key, int nOrder) {
  return "Folder{TitleString\"=" + key + "\" FolderOrder:" + std::to_string(nOrder) +
         " LangId:1033}";
}

// --- AddColEntry -------------------------------------------------------------

TEST_F(ColEditTest, EmptyFoldersGetEveryLevelAndTheEntry) {
  Parse(Col(""));
  CColEntry request("Books\\Novels", kKey, 1033);
  // Level count 0 says that no folder of the path exists yet, so both are created below Folders.
  // Each new element is the first Folder in its parent and gets order 1.
  ASSERT_EQ(AddColEntry(reg.m_ColFile, Folders(), &request, 0), 1);
  // The folders are announced from the outside in, each by its own title, and the entry comes last
  // with the whole path.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Adding Folder \"Books\"", "Adding Folder \"Novels\"",
                          "Adding the help contents entry to \"Books\\Novels\""}));
  EXPECT_EQ(FoldersShape(), "Folders{Folder{TitleString\"Books\" FolderOrder:1 "
                            "Folder{TitleString\"Novels\" FolderOrder:1 " +
                                EntryShape(kKey, 1) + "}}}");
}

TEST_F(ColEditTest, NewFoldersAreNumberedAfterTheirSiblings) {
  struct Case {
    const char *pszName;
    std::string folders;
    int nMax;
  };
  // nMax is the highest integer order among the direct Folder children, with 0 as the floor. The
  // new folder gets nMax + 1: orders 1, 5, 2 give 6, so gaps are not filled, and a lone -4 gives
  // 1, not -3.
  const Case cases[] = {
      {"empty", "", 0},
      {"1 5 2", Folder("a", 1) + Folder("b", 5) + Folder("c", 2), 5},
      {"text orders count 0",
       "<Folder><FolderOrder value=\"3\"/></Folder><Folder><FolderOrder value=\"9\"/>"
       "</Folder>",
       0},
      {"negative", Folder("a", -4), 0},
      {"no FolderOrder or no value",
       "<Folder><TitleString value=\"a\"/></Folder><Folder><FolderOrder/></Folder>" +
           Folder("b", 2),
       2},
      {"only Folder children count",
       "<Item><FolderOrder value=50/></Item>" + Folder("a", 3), 3},
      {"first FolderOrder of a folder counts",
       "<Folder><FolderOrder value=4/><FolderOrder value=40/></Folder>", 4},
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.pszName);
    Parse(Col(tc.folders));
    EXPECT_EQ(reg.m_ColFile.GetMaxFolderOrder(Folders()), tc.nMax);
    CColEntry request("New", kKey, 1033);
    ASSERT_EQ(AddColEntry(reg.m_ColFile, Folders(), &request, 0), 1);
    // A new folder is appended behind its siblings, so the last child is the one just added,
    // whatever nodes the case started with.
    CParserObject *pNew = Folders()->Object(Folders()->ObjectCount() - 1);
    ASSERT_EQ(pNew->Type(), PARSER_ELEMENT);
    // The order outside depends on the siblings, but the entry inside is 1 in each case because
    // the folder around it is new.
    EXPECT_EQ(Shape(pNew),
              "Folder{TitleString\"New\" FolderOrder:" + std::to_string(tc.nMax + 1) +
                  " " + EntryShape(kKey, 1) + "}");
  }
  EXPECT_EQ(reg.m_ColFile.GetMaxFolderOrder(nullptr), 0);
}

TEST_F(ColEditTest, CountNAddsOnlyTheEntryUnderTheInnermostFolder) {
  Parse(Col(Folder("A", 1, Folder("B", 1, Entry(kOtherKey, 1) + "<Note value=\"n\"/>"))));
  CColEntry request("A\\B", kKey, 1033);
  int nLevels = 0;
  // The key is not under B, so the search stops at B with count 2. That equals the path's depth,
  // and ColFindAt then takes the element as the innermost folder: no folder is missing and the
  // entry alone is added.
  CParserElement *pStart = Search(request, nLevels);
  ASSERT_EQ(nLevels, 2);
  ASSERT_EQ(AddColEntry(reg.m_ColFile, pStart, &request, nLevels), 1);
  EXPECT_EQ(messages,
            std::vector<std::string>{"Adding the help contents entry to \"A\\B\""});
  // The entry lands behind the Note, at the end of B. Its order is 2, one more than the order of
  // the entry already there; the Note has no part in the numbering.
  EXPECT_EQ(FoldersShape(), "Folders{Folder{TitleString\"A\" FolderOrder:1 "
                            "Folder{TitleString\"B\" FolderOrder:1 " +
                                EntryShape(kOtherKey, 1) + " Note\"n\" " +
                                EntryShape(kKey, 2) + "}}}");
}

TEST_F(ColEditTest, PartialPathCreatesTheRest) {
  Parse(Col(Folder("A", 1, Folder("Z", 3))));
  CColEntry request("A\\B\\C", kKey, 1033);
  int nLevels = 0;
  CParserElement *pStart = Search(request, nLevels);
  ASSERT_EQ(nLevels, 1);
  // A is found and B is not, so creation starts with the second level. B is numbered after Z, 3 +
  // 1 = 4, while C starts at 1 inside the new B.
  ASSERT_EQ(AddColEntry(reg.m_ColFile, pStart, &request, nLevels), 1);
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Adding Folder \"B\"", "Adding Folder \"C\"",
                                      "Adding the help contents entry to \"A\\B\\C\""}));
  EXPECT_EQ(
      FoldersShape(),
      "Folders{Folder{TitleString\"A\" FolderOrder:1 Folder{TitleString\"Z\" "
      "FolderOrder:3} Folder{TitleString\"B\" FolderOrder:4 Folder{TitleString\"C\" "
      "FolderOrder:1 " +
          EntryShape(kKey, 1) + "}}}}");
}

TEST_F(ColEditTest, CountNPlusOneRefreshesTheEntryInPlace) {
  Parse(Col(Folder("A", 1,
                   Folder("Sibling", 3) +
                       "<Folder><Note value=\"n\"/><TitleString value=\"=" + kKeyLower +
                       "\"/><LangId value=\"old\"/><FolderOrder value=7/></Folder>")));
  CColEntry request("A", kKey, 1033);
  int nLevels = 0;
  CParserElement *pEntry = Search(request, nLevels);
  // Count 2 for a path of one level means that the element is the entry itself, found although its
  // key is stored in lower case. It must be refreshed where it is, not given a second entry inside
  // it.
  ASSERT_EQ(nLevels, 2);
  ASSERT_EQ(AddColEntry(reg.m_ColFile, pEntry, &request, nLevels), 1);
  EXPECT_EQ(messages,
            std::vector<std::string>{"Adding the help contents entry to \"A\""});
  // The title now has the request's spelling and the language is the integer 1033 in place of the
  // text "old". Both stand at the end, while the Note and the order 7 are kept.
  EXPECT_EQ(Shape(pEntry), std::string("Folder{Note\"n\" FolderOrder:7 TitleString\"=") +
                               kKey + "\" LangId:1033}");
  // The tidy-up that Install runs next puts the TitleString first.
  EXPECT_EQ(reg.m_ColFile.TidyFolderChain(pEntry), 1);
  // Title and order move to the front; the remaining children keep their order among themselves,
  // so the Note stays ahead of LangId.
  EXPECT_EQ(Shape(pEntry), std::string("Folder{TitleString\"=") + kKey +
                               "\" FolderOrder:7 Note\"n\" LangId:1033}");
}

TEST_F(ColEditTest, RefreshAddsWhatTheEntryLacks) {
  struct Case {
    const char *pszEntry;
    const char *pszShape;
  };
  const std::string key = kKey;
  const std::string title = "TitleString\"=" + key + "\"";
  const Case cases[] = {
      // Next order number among the entry's own siblings (itself included).
      {"<Folder><TitleString value=\"=%K\"/></Folder>", "FolderOrder:4 LangId:1033"},
      // A FolderOrder without a value gets one; one with a value keeps it.
      {"<Folder><TitleString value=\"=%K\"/><LangId/><FolderOrder/></Folder>",
       "FolderOrder:4 LangId:1033"},
      {"<Folder><TitleString value=\"=%K\"/><FolderOrder value=\"x\"/></Folder>",
       "FolderOrder\"x\" LangId:1033"},
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.pszEntry);
    std::string entry = tc.pszEntry;
    // %K stands for the key in the table's literals. One replacement is enough because each text
    // holds it once.
    entry.replace(entry.find("%K"), 2, kKey);
    // The sibling with order 3 is what makes 4 the next free number in the cases that need a new
    // order.
    Parse(Col(Folder("A", 1, Folder("Sibling", 3) + entry)));
    CColEntry request("A", kKey, 1033);
    int nLevels = 0;
    CParserElement *pEntry = Search(request, nLevels);
    ASSERT_EQ(nLevels, 2);
    ASSERT_EQ(AddColEntry(reg.m_ColFile, pEntry, &request, nLevels), 1);
    EXPECT_EQ(Shape(pEntry), "Folder{" + title + " " + tc.pszShape + "}");
  }
}

TEST_F(ColEditTest, NegativeLevelsActAsZero) {
  Parse(Col(Folder("X", 1)));
  CColEntry request("X\\Y", kKey, 1033);
  // ColFindAt turns -3 into 0, so the addition starts at Folders and takes no folder as found. It
  // does not look for X on its own: a second X with order 2 appears beside the first. The level
  // count has to come from a search if doubles are to be avoided.
  ASSERT_EQ(AddColEntry(reg.m_ColFile, Folders(), &request, -3), 1);
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Adding Folder \"X\"", "Adding Folder \"Y\"",
                                      "Adding the help contents entry to \"X\\Y\""}));
  EXPECT_EQ(FoldersShape(),
            "Folders{Folder{TitleString\"X\" FolderOrder:1} "
            "Folder{TitleString\"X\" FolderOrder:2 Folder{TitleString\"Y\" "
            "FolderOrder:1 " +
                EntryShape(kKey, 1) + "}}}");
}

TEST_F(ColEditTest, AnEmptyLevelStopsTheFolderCreation) {
  Parse(Col(Folder("A", 1)));
  // The doubled separator gives the levels A, an empty one, and B. The search stops after A, and
  // the addition makes no folder for the empty level or for B behind it; the entry goes straight
  // into A. The message still quotes the path as it was given.
  CColEntry request("A\\\\B", kKey, 1033);
  int nLevels = 0;
  CParserElement *pStart = Search(request, nLevels);
  ASSERT_EQ(nLevels, 1);
  ASSERT_EQ(AddColEntry(reg.m_ColFile, pStart, &request, nLevels), 1);
  EXPECT_EQ(messages,
            std::vector<std::string>{"Adding the help contents entry to \"A\\\\B\""});
  EXPECT_EQ(FoldersShape(), "Folders{Folder{TitleString\"A\" FolderOrder:1 " +
                                EntryShape(kKey, 1) + "}}");
}

TEST_F(ColEditTest, AddRefusesWithoutKeyOrElement) {
  const std::string document = Col(Folder("A", 1));
  Parse(document);
  const std::string before = FoldersShape();
  // At level 0 this request would create folders before its entry. The tree compared at the end
  // shows that the missing key is refused before the first of them is made.
  CColEntry noKey("A\\B", nullptr, 1033);
  EXPECT_EQ(AddColEntry(reg.m_ColFile, Folders(), &noKey, 0), 0);
  EXPECT_EQ(messages, std::vector<std::string>{"No GUID specified for Folder entry"});
  messages.clear();
  CColEntry request("A\\B", kKey, 1033);
  // A null element or request is turned away by the AddColEntry form itself, ahead of the model,
  // which is why no message is expected here.
  EXPECT_EQ(AddColEntry(reg.m_ColFile, nullptr, &request, 0), 0);
  EXPECT_EQ(AddColEntry(reg.m_ColFile, Folders(), nullptr, 0), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(FoldersShape(), before);
}

TEST_F(ColEditTest, LongKeysAreWrittenWhole) {
  const std::string longKey(700, 'Q');
  Parse(Col(""));
  CColEntry request("A", longKey.c_str(), 1033);
  ASSERT_EQ(AddColEntry(reg.m_ColFile, Folders(), &request, 0), 1);
  int nLevels = 0;
  CColEntry again("A", longKey.c_str(), 1033);
  // The proof is indirect: had the 700 characters been cut on writing, the full key would not
  // match and the count would stop at 1 for the folder. Count 2 means that the entry was
  // recognised.
  EXPECT_NE(
      FindColEntry(reg.m_ColFile, reg.ColDocument().Root(), &again, nullptr, &nLevels),
      nullptr);
  EXPECT_EQ(nLevels, 2);
}

// --- TidyFolderChain ---------------------------------------------------------

TEST_F(ColEditTest, TidyOrdersEveryFolderUpTheChain) {
  Parse(Col(
      Folder("Sibling", 3) +
      "<Folder><LangId value=9/><Folder><Custom value=\"c\"/><FolderOrder value=\"t\"/>"
      "<TitleString value=\"B\"/><Folder/></Folder></Folder>"));
  // The indexes follow the text above: the outer folder comes after Sibling, and the inner one
  // after the outer folder's LangId.
  CParserElement *pOuter = static_cast<CParserElement *>(Folders()->Object(1));
  CParserElement *pInner = static_cast<CParserElement *>(pOuter->Object(1));
  EXPECT_EQ(reg.m_ColFile.TidyFolderChain(pInner), 1);
  EXPECT_TRUE(messages.empty());
  // The walk starts at the inner folder and goes up to the outer one. A missing title becomes
  // "Folder" and a missing order the next number among the siblings, here 3 + 1 = 4. The inner
  // folder keeps its text order "t", and the bare Folder below the starting point is not touched.
  EXPECT_EQ(FoldersShape(),
            "Folders{Folder{TitleString\"Sibling\" FolderOrder:3} "
            "Folder{TitleString\"Folder\" FolderOrder:4 LangId:9 "
            "Folder{TitleString\"B\" FolderOrder\"t\" Custom\"c\" Folder}}}");
}

TEST_F(ColEditTest, TidyStopsAtTheFirstElementThatIsNoFolder) {
  Parse(Col("<Folder><Other><Folder/></Other></Folder>"));
  CParserElement *pOther =
      static_cast<CParserElement *>(Folders()->Object(0))->FindElement("Other", 0);
  CParserElement *pInner = pOther->FindElement("Folder", 0);
  EXPECT_EQ(reg.m_ColFile.TidyFolderChain(pInner), 1);
  // The inner folder is numbered among Other's Folder children, and the
  // walk ends at Other: the outer folder is left as it was.
  EXPECT_EQ(FoldersShape(), "Folders{Folder{Other{Folder{TitleString\"Folder\" "
                            "FolderOrder:1}}}}");
  const std::string before = FoldersShape();
  // Starting at an element that is no folder, or at null, counts as success with nothing to do;
  // the tree has to stay as it was.
  EXPECT_EQ(reg.m_ColFile.TidyFolderChain(Folders()), 1);
  EXPECT_EQ(reg.m_ColFile.TidyFolderChain(nullptr), 1);
  EXPECT_EQ(FoldersShape(), before);
}

// --- UpdateColEntry ----------------------------------------------------------

TEST_F(ColEditTest, UpdateRefreshesTitleAndLanguageOnly) {
  Parse(
      Col(Folder("A", 1,
                 "<Folder><LangId value=7/><FolderOrder value=9/><TitleString value=\"=" +
                     std::string(kOtherKey) + "\"/></Folder>")));
  CParserElement *pA = static_cast<CParserElement *>(Folders()->Object(0));
  CColEntry request("A", kKey, 1033);
  // Count N: the first Folder child of the folder.
  ASSERT_EQ(reg.m_ColFile.UpdateColEntry(pA, &request, 1), 1);
  EXPECT_EQ(messages,
            std::vector<std::string>{"Adding the help contents entry to \"A\""});
  // The three children keep their places and the order stays 9; the title and language values
  // alone change. This differs from a refresh through AddColEntry, after which title and language
  // stand at the end.
  EXPECT_EQ(Shape(pA->FindElement("Folder", 0)),
            std::string("Folder{LangId:1033 FolderOrder:9 TitleString\"=") + kKey +
                "\"}");
  // Count N + 1: the element itself.
  messages.clear();
  CParserElement *pEntry = pA->FindElement("Folder", 0);
  CColEntry other("A", kOtherKey, 2052);
  // With a path of one level, count 2 selects pEntry itself. Taking its first Folder child, as
  // count 1 does, would fail because an entry has none.
  ASSERT_EQ(reg.m_ColFile.UpdateColEntry(pEntry, &other, 2), 1);
  EXPECT_EQ(Shape(pEntry),
            std::string("Folder{LangId:2052 FolderOrder:9 TitleString\"=") + kOtherKey +
                "\"}");
}

TEST_F(ColEditTest, UpdateFailures) {
  Parse(Col(Folder("A", 1) + Folder("B", 2, Entry(kOtherKey, 1))));
  const std::string before = FoldersShape();
  CParserElement *pA = static_cast<CParserElement *>(Folders()->Object(0));
  CParserElement *pB = static_cast<CParserElement *>(Folders()->Object(1));
  struct Case {
    CParserElement *pElement;
    const char *pszContents;
    const char *pszKey;
    int nLevels;
    // This member and the fixture's vector share a name: inside the test, plain messages is what
    // was collected and tc.messages is what is expected.
    std::vector<std::string> messages;
  };
  // The second case fails on the count: for a path of two levels, 1 is neither N nor N + 1. The
  // third has a fitting count but no Folder child in A. The fourth finds an entry but has no key
  // to write. A null element fails without a message.
  const Case cases[] = {
      {nullptr, "A", kKey, 1, {}},
      {pB, "A\\B", kKey, 1, {"Inappropriate use of UpdateColEntry"}},
      {pA, "A", kKey, 1, {"Unable to find \"Folder\" entry in node"}},
      {pB, "B", nullptr, 1, {"No GUID specified for Folder entry"}},
  };
  for (const Case &tc : cases) {
    messages.clear();
    CColEntry request(tc.pszContents, tc.pszKey, 1033);
    EXPECT_EQ(reg.m_ColFile.UpdateColEntry(tc.pElement, &request, tc.nLevels), 0);
    EXPECT_EQ(messages, tc.messages);
  }
  messages.clear();
  // A null request is reported as misuse, unlike the null element in the table.
  EXPECT_EQ(reg.m_ColFile.UpdateColEntry(pB, nullptr, 2), 0);
  EXPECT_EQ(messages, std::vector<std::string>{"Inappropriate use of UpdateColEntry"});
  EXPECT_EQ(FoldersShape(), before);
}

// --- DeleteColEntry ----------------------------------------------------------

TEST_F(ColEditTest, DeleteClimbsThroughEmptiedFolders) {
  Parse(Col(
      Folder("Top", 1,
             Folder("Keep", 1) +
                 Folder("Mid", 2, "<!-- c --><Note value=\"n\"/>" + Entry(kKey, 1)))));
  CColEntry request("Top\\Mid", kKey, 1033);
  int nLevels = 0;
  CParserElement *pEntry = Search(request, nLevels);
  ASSERT_EQ(nLevels, 3);
  // After the entry is gone, Mid still holds a comment and a Note but no Folder, and that counts
  // as emptied, so Mid goes too. Top still has Keep, and the climb ends there.
  EXPECT_EQ(reg.m_ColFile.DeleteColEntry(pEntry), 1);
  EXPECT_EQ(messages,
            (std::vector<std::string>{std::string("Deleting Folder \"=") + kKey + "\"",
                                      "Deleting Folder \"Mid\""}));
  EXPECT_EQ(FoldersShape(), "Folders{Folder{TitleString\"Top\" FolderOrder:1 "
                            "Folder{TitleString\"Keep\" FolderOrder:1}}}");
}

TEST_F(ColEditTest, DeleteLeavesTheFoldersElement) {
  Parse(Col(
      Folder("A", 1, "<Folder><FolderOrder value=1/>" + Entry(kKey, 1) + "</Folder>")));
  // A path search cannot name the middle folder, which has no title, so the test reaches the entry
  // step by step.
  CParserElement *pUntitled =
      static_cast<CParserElement *>(Folders()->Object(0))->FindElement("Folder", 0);
  EXPECT_EQ(reg.m_ColFile.DeleteColEntry(pUntitled->FindElement("Folder", 0)), 1);
  // The folder without a TitleString goes without a message.
  EXPECT_EQ(messages,
            (std::vector<std::string>{std::string("Deleting Folder \"=") + kKey + "\"",
                                      "Deleting Folder \"A\""}));
  // The climb removes the entry, the untitled folder and A, then stops: Folders stays in the
  // document even without children.
  EXPECT_EQ(FoldersShape(), "Folders");
  EXPECT_NE(reg.ColDocument().Root()->FindElement("XML\\HTMLHelpCollection", 0), nullptr);
}

TEST_F(ColEditTest, DeleteKeepsAFolderWithAnotherEntry) {
  Parse(Col(Folder("A", 1, Entry(kOtherKey, 1) + Entry(kKey, 2))));
  CColEntry request("A", kKey, 1033);
  int nLevels = 0;
  CParserElement *pEntry = Search(request, nLevels);
  ASSERT_EQ(nLevels, 2);
  // The other entry is a Folder child as well, so A is not empty and the climb ends after one
  // deletion. The entry left behind keeps its order.
  EXPECT_EQ(reg.m_ColFile.DeleteColEntry(pEntry), 1);
  EXPECT_EQ(messages,
            std::vector<std::string>{std::string("Deleting Folder \"=") + kKey + "\""});
  EXPECT_EQ(FoldersShape(), "Folders{Folder{TitleString\"A\" FolderOrder:1 " +
                                EntryShape(kOtherKey, 1) + "}}");
}

TEST_F(ColEditTest, DeleteOfAnUnattachedNodeDoesNothing) {
  // The element is a local object that belongs to no tree. There is nothing to detach it from, and
  // the call has to return 1 without freeing it or sending a message.
  CParserElement loose(nullptr, "Folder");
  EXPECT_EQ(reg.m_ColFile.DeleteColEntry(&loose), 1);
  EXPECT_EQ(reg.m_ColFile.DeleteColEntry(nullptr), 1);
  EXPECT_TRUE(messages.empty());
}

} // namespace
