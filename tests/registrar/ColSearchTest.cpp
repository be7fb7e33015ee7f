// ColSearchTest.cpp - the folder path search of a .col document, on trees
// parsed from text.
#include "ColFileForms.h"
#include "TestRegistrar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The keys A, B and C are stored in the sample tree. kKeyLower and kKeyUpper are one key in two
// spellings, the lower one stored and the upper one searched for. kKeyOther is in no tree, so a
// search for it fails at the last step.
const char *const kKeyA = "{0A11C3E5-7B2D-4F60-9E81-3C5D7F9B1A01}";
const char *const kKeyB = "{0B22D4F6-8C3E-4A71-8F92-4D6E8A0C2B02}";
const char *const kKeyC = "{0C33E5A7-9D4F-4B82-9A03-5E7F9B1D3C03}";
const char *const kKeyLower = "{0d44f6b8-ae50-4c93-8b14-6f80ac2e4d04}";
const char *const kKeyUpper = "{0D44F6B8-AE50-4C93-8B14-6F80AC2E4D04}";
const char *const kKeyOther = "{0E55A7C9-BF61-4DA4-9C25-7A91BD3F5E05}";

// The quoted title parses as text and the bare order as an integer. Further folders or entries go
// into inner, behind both.
std::string Folder(const std::string &title, int nOrder, const std::string &inner = "") {
  return "<Folder><TitleString value=\"" + title +
         "\"/><FolderOrder value=" + std::to_string(nOrder) + "/>" + inner + "</Folder>";
}

// The "=" before the key marks this Folder as a title entry; without it the element would be an
// ordinary folder whose title is the key.
std::string Entry(const std::string &key, int nOrder) {
  return "<Folder><TitleString value=\"=" + key +
         "\"/><FolderOrder value=" + std::to_string(nOrder) +
         "/><LangId value=1033/></Folder>";
}

std::string Col(const std::string &folders) {
  return "<XML><HTMLHelpCollection><Folders>" + folders +
         "</Folders></HTMLHelpCollection></XML>";
}

// The text value of an element's TitleString ("" for null or none).
std::string TitleOf(const CParserElement *pElement) {
  // Null, a missing TitleString and a missing value all give the same empty answer. A test that
  // must tell null from an untitled element has to check the pointer as well.
  if (!pElement)
    return "";
  const CParserElement *pTitle = pElement->FindElement("TitleString", 0);
  const CParserAttribute *pValue = pTitle ? pTitle->FindAttribute("value", 0) : nullptr;
  return pValue ? pValue->Value() : "";
}

// The tests parse a tree, search it by path and key, and compare the element, the level count, the
// key in the result record and the messages. The fixture gathers the messages of the whole test,
// so a test that compares them for several searches clears them in between.
class ColSearchTest : public ::testing::Test {
protected:
  ColSearchTest() { reg.SetMessageCallback(&Collect, &messages); }

  CParserElement *Parse(const std::string &text) {
    EXPECT_TRUE(reg.ColDocument().ParseBuffer(text.c_str())) << text;
    return reg.ColDocument().Root();
  }

  static void Collect(const char *pszText, void *pUserData) {
    // The text is copied into the vector, so a comparison can wait until the search is over.
    static_cast<std::vector<std::string> *>(pUserData)->push_back(pszText);
  }

  // The title passed in has to be spelled as in the request, since the message repeats the request
  // and not the document: a search for "languages" reports "languages" although the folder is
  // called "Languages".
  static std::string Found(const std::string &title) {
    return "  COL file search: Found Folder \"" + title + "\"";
  }

  CTestRegistrar reg;
  std::vector<std::string> messages;
};

// A collection with most of the shapes a search meets.
std::string SampleCol() {
  // Order matters under C++: the entry for kKeyB comes first, so a search without a key answers
  // with it, and kKeyC comes last, so it is the one left in the result record when no entry
  // matches.
  return Col(Folder("Visual Tools", 1, Entry(kKeyA, 1)) +
             Folder("Languages", 2,
                    Folder("C++", 1, Entry(kKeyB, 1) + Entry(kKeyC, 2)) +
                        Folder("Mixed Case Title", 2, Entry(kKeyLower, 1))) +
             // A folder that has sub-folders is never a title entry, even
             // when its TitleString looks like one.
             Folder("Trap", 3, Folder("=" + std::string(kKeyA), 1, Folder("Inner", 1))) +
             // A title entry whose value is "=" alone.
             Folder("Bare", 4, "<Folder><TitleString value=\"=\"/></Folder>") +
             // A TitleString stored as an integer never matches a level.
             "<Folder><TitleString value=5/><FolderOrder value=5/></Folder>" +
             // Only the first of two folders with the same title is searched.
             Folder("Twin", 6) + Folder("Twin", 7, Entry(kKeyA, 1)));
}

// One search and all that it answers. The count is the number of folders matched, plus one when
// the key's own entry was found: 2 for the folders of "Languages\C++" alone, 3 with the entry.
struct SearchCase {
  const char *pszContents;
  const char *pszKey;
  const char *pszReturned; // TitleString of the element returned; "" for null
  int nLevels;
  const char *pszFoundKey;        // the result record's key; null when none
  std::vector<std::string> found; // titles of the "Found Folder" messages
};

TEST_F(ColSearchTest, LevelCountsAndFoundKeys) {
  // The table below stores plain pointers, so these strings need names that outlive it. The
  // c_str() of a temporary would dangle as soon as its initializer was done.
  const std::string a = std::string("=") + kKeyA;
  const std::string b = std::string("=") + kKeyB;
  const std::string c = std::string("=") + kKeyC;
  const std::string lower = std::string("=") + kKeyLower;
  const SearchCase cases[] = {
      // Full path with the key: N + 1, the entry.
      {"Languages\\C++", kKeyC, c.c_str(), 3, kKeyC, {"Languages", "C++", kKeyC}},
      // Another key: N, the innermost folder, the last entry examined.
      {"Languages\\C++", kKeyOther, "C++", 2, kKeyC, {"Languages", "C++"}},
      // No key: the first title entry, count not raised.
      {"Languages\\C++", nullptr, b.c_str(), 2, kKeyB, {"Languages", "C++"}},
      {"Visual Tools", kKeyA, a.c_str(), 2, kKeyA, {"Visual Tools", kKeyA}},
      // Titles and keys compare without regard to case.
      {"languages\\MIXED case title",
       kKeyUpper,
       lower.c_str(),
       3,
       kKeyLower,
       {"languages", "MIXED case title", kKeyUpper}},
      // Partial paths.
      {"Languages\\Java", kKeyA, "Languages", 1, nullptr, {"Languages"}},
      {"Languages\\C++\\Samples", kKeyB, "C++", 2, nullptr, {"Languages", "C++"}},
      {"Nothing\\There", kKeyA, "", 0, nullptr, {}},
      // An empty level stops the walk, and no title entry is looked at.
      {"Languages\\\\C++", kKeyB, "Languages", 1, nullptr, {"Languages"}},
      {"Languages\\C++\\", kKeyB, "C++", 2, nullptr, {"Languages", "C++"}},
      {"\\Languages", kKeyB, "", 0, nullptr, {}},
      {"Trap", kKeyA, "Trap", 1, nullptr, {"Trap"}},
      {"Bare", nullptr, "=", 1, nullptr, {"Bare"}},
      {"5", nullptr, "", 0, nullptr, {}},
      {"Twin", kKeyA, "Twin", 1, nullptr, {"Twin"}},
  };
  // One parse serves all the cases because a search does not alter the tree.
  CParserElement *pRoot = Parse(SampleCol());
  for (const SearchCase &tc : cases) {
    SCOPED_TRACE(tc.pszContents);
    messages.clear();
    CColEntry request(tc.pszContents, tc.pszKey, 1033);
    CColEntry result;
    // A leftover key must not survive a search that looks at no entry; the cases with a null
    // pszFoundKey rely on this value being cleared.
    result.SetUniqueKey("stale");
    // No search can answer -7, so an expected 0 proves that the count was written and not merely
    // left alone.
    int nLevels = -7;
    CParserElement *pFound =
        FindColEntry(reg.m_ColFile, pRoot, &request, &result, &nLevels);
    EXPECT_EQ(TitleOf(pFound), tc.pszReturned);
    // "No element" and "an element with an empty title" look alike in the comparison above; this
    // line separates them.
    EXPECT_EQ(tc.pszReturned[0] == 0, pFound == nullptr);
    EXPECT_EQ(nLevels, tc.nLevels);
    if (tc.pszFoundKey) {
      ASSERT_NE(result.pszUniqueKey, nullptr);
      EXPECT_STREQ(result.pszUniqueKey, tc.pszFoundKey);
    } else {
      EXPECT_EQ(result.pszUniqueKey, nullptr);
    }
    // The list is compared whole, so the order of the messages and the absence of further ones are
    // checked too.
    std::vector<std::string> expected;
    for (const std::string &title : tc.found)
      expected.push_back(Found(title));
    EXPECT_EQ(messages, expected);
  }
}

TEST_F(ColSearchTest, WithoutResultRecordTheFoundKeyBufferIsLeftAlone) {
  CParserElement *pRoot = Parse(SampleCol());
  // The search below examines both entries under C++, and with a result record it would leave the
  // last key, kKeyC, in this buffer. The marker text shows that without a record nothing is
  // written there.
  std::strcpy(g_szFoundKey, "untouched");
  CColEntry request("Languages\\C++", kKeyOther, 1033);
  int nLevels = 0;
  EXPECT_NE(FindColEntry(reg.m_ColFile, pRoot, &request, nullptr, &nLevels), nullptr);
  EXPECT_EQ(nLevels, 2);
  EXPECT_STREQ(g_szFoundKey, "untouched");
}

TEST_F(ColSearchTest, FailuresLeaveTheCountAlone) {
  struct Case {
    const char *pszDocument;
    const char *pszContents;
    std::vector<std::string> messages;
  };
  // These cases fail before the walk starts, either for want of a folder name or because the
  // Folders element cannot be reached. The last three differ in where the path breaks off, yet
  // give the same message.
  const Case cases[] = {
      {"<XML><HTMLHelpCollection><Folders/></HTMLHelpCollection></XML>",
       nullptr,
       {"Must supply Folder name"}},
      {"<XML><HTMLHelpCollection><Folders/></HTMLHelpCollection></XML>",
       "",
       {"Must supply Folder name"}},
      {"<XML><HTMLHelpCollection/></XML>", "A", {"Unable to find Help Folders"}},
      {"<XML><Other><Folders/></Other></XML>", "A", {"Unable to find Help Folders"}},
      {"<XML/>", "A", {"Unable to find Help Folders"}},
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.pszDocument);
    messages.clear();
    CParserElement *pRoot = Parse(tc.pszDocument);
    CColEntry request(tc.pszContents, kKeyA, 1033);
    CColEntry result;
    // A search that was made clears an old key when it examines no entry; one that could not be
    // made leaves the record as it was. Callers cannot take a kept key for a result.
    result.SetUniqueKey("kept");
    // The form writes the count just when Searched() holds, so 42 has to come through unchanged.
    int nLevels = 42;
    EXPECT_EQ(FindColEntry(reg.m_ColFile, pRoot, &request, &result, &nLevels), nullptr);
    EXPECT_EQ(nLevels, 42);
    EXPECT_STREQ(result.pszUniqueKey, "kept");
    EXPECT_EQ(messages, tc.messages);
  }
}

TEST_F(ColSearchTest, NullRequestIsSilent) {
  CParserElement *pRoot = Parse(SampleCol());
  int nLevels = 9;
  // The null request is caught in the FindColEntry form before the model is called, hence no
  // message and no change to the count.
  EXPECT_EQ(FindColEntry(reg.m_ColFile, pRoot, nullptr, nullptr, &nLevels), nullptr);
  EXPECT_EQ(nLevels, 9);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ColSearchTest, FoldersDirectlyUnderXmlAreFound) {
  // The path lookup passes over a segment that matches nothing.
  CParserElement *pRoot =
      Parse("<XML><Folders>" + Folder("Top", 1, Entry(kKeyA, 1)) + "</Folders></XML>");
  CColEntry request("Top", kKeyA, 1033);
  int nLevels = 0;
  CParserElement *pFound =
      FindColEntry(reg.m_ColFile, pRoot, &request, nullptr, &nLevels);
  EXPECT_EQ(TitleOf(pFound), std::string("=") + kKeyA);
  EXPECT_EQ(nLevels, 2);
  // GetColFolders has to return the very element that the shorter path leads to, so pointers are
  // compared here, not titles.
  EXPECT_EQ(reg.m_ColFile.GetColFolders(pRoot), pRoot->FindElement("XML\\Folders", 0));
}

TEST_F(ColSearchTest, GetColFoldersReportsAMissingFoldersElement) {
  CParserElement *pRoot = Parse("<XML><HTMLHelpCollection/></XML>");
  EXPECT_EQ(reg.m_ColFile.GetColFolders(pRoot), nullptr);
  // The same text appears when a path search meets this document, so both ways report the missing
  // element alike.
  EXPECT_EQ(messages, std::vector<std::string>{"Unable to find Help Folders"});
  messages.clear();
  pRoot = Parse(SampleCol());
  CParserElement *pFolders = reg.m_ColFile.GetColFolders(pRoot);
  ASSERT_NE(pFolders, nullptr);
  EXPECT_STREQ(pFolders->Text(), "Folders");
  EXPECT_TRUE(messages.empty());
}

TEST_F(ColSearchTest, ElementsAndAttributesCompareWithoutCase) {
  // Element names, the attribute name and the nesting levels mix upper and lower case. No element
  // has an order or a language, which shows that the search needs neither.
  CParserElement *pRoot = Parse(
      "<xml><htmlhelpcollection><FOLDERS><folder><titlestring VALUE=\"Top\"/>"
      "<folder><TITLESTRING value=\"=" +
      std::string(kKeyA) + "\"/></folder></folder></FOLDERS></htmlhelpcollection></xml>");
  CColEntry request("Top", kKeyA, 1033);
  int nLevels = 0;
  EXPECT_NE(FindColEntry(reg.m_ColFile, pRoot, &request, nullptr, &nLevels), nullptr);
  EXPECT_EQ(nLevels, 2);
}

TEST_F(ColSearchTest, TextBetweenFoldersIsPassedOver) {
  // The loose text "Top" equals the folder's title but is no Folder element, so it must not count
  // as a match. The words before the entry are skipped in the same way.
  CParserElement *pRoot =
      Parse(Col("Top<!-- note -->" + Folder("Top", 1, "words " + Entry(kKeyA, 1))));
  CColEntry request("Top", kKeyA, 1033);
  int nLevels = 0;
  EXPECT_NE(FindColEntry(reg.m_ColFile, pRoot, &request, nullptr, &nLevels), nullptr);
  EXPECT_EQ(nLevels, 2);
}

TEST_F(ColSearchTest, FoundKeyIsCutAt260Bytes) {
  const std::string longKey(300, 'K');
  CParserElement *pRoot = Parse(Col(Folder("Top", 1, Entry(longKey, 1))));
  CColEntry request("Top", nullptr, 1033);
  CColEntry result;
  int nLevels = 0;
  // Filling the whole buffer with 'x' makes the terminator visible: the string read back has
  // exactly 260 characters only if the search itself wrote the zero behind them.
  std::memset(g_szFoundKey, 'x', sizeof(g_szFoundKey));
  EXPECT_NE(FindColEntry(reg.m_ColFile, pRoot, &request, &result, &nLevels), nullptr);
  // The record points at the shared buffer and holds no copy. A key that is needed after another
  // search with a result record has to be copied first.
  ASSERT_EQ(result.pszUniqueKey, g_szFoundKey);
  EXPECT_EQ(std::string(g_szFoundKey), std::string(260, 'K'));
}

TEST_F(ColSearchTest, KeysLongerThanAnyFixedBufferCompareExactly) {
  // The two keys agree in 600 characters and differ in the last one. A comparison over a shortened
  // copy, such as the 260 bytes kept for the result record, would take them for equal.
  const std::string longKey = std::string(600, 'L') + "1";
  const std::string otherKey = std::string(600, 'L') + "2";
  CParserElement *pRoot = Parse(Col(Folder("Top", 1, Entry(longKey, 1))));

  CColEntry same("Top", longKey.c_str(), 1033);
  int nLevels = 0;
  EXPECT_NE(FindColEntry(reg.m_ColFile, pRoot, &same, nullptr, &nLevels), nullptr);
  EXPECT_EQ(nLevels, 2);

  CColEntry other("Top", otherKey.c_str(), 1033);
  nLevels = 0;
  EXPECT_EQ(TitleOf(FindColEntry(reg.m_ColFile, pRoot, &other, nullptr, &nLevels)),
            "Top");
  // The folder matched and the entry did not, so the count stays at 1 and the folder is what comes
  // back.
  EXPECT_EQ(nLevels, 1);
}

TEST_F(ColSearchTest, NullCountIsTolerated) {
  CParserElement *pRoot = Parse(SampleCol());
  CColEntry request("Languages\\C++", kKeyB, 1033);
  // The count is optional for the caller; the element has to be the same as when one is asked for.
  EXPECT_EQ(TitleOf(FindColEntry(reg.m_ColFile, pRoot, &request, nullptr, nullptr)),
            std::string("=") + kKeyB);
}

TEST_F(ColSearchTest, SearchChangesNothing) {
  CParserElement *pRoot = Parse(SampleCol());
  CMarkupOutput before;
  ASSERT_TRUE(reg.ColDocument().WriteDocument(before));
  // The paths cover different ends of a search: the key's entry found, a folder whose sub-folder
  // merely looks like an entry, no match at all, and an entry that is examined but does not match.
  for (const char *pszPath : {"Languages\\C++", "Trap", "Nothing", "Bare"}) {
    CColEntry request(pszPath, kKeyB, 1033);
    int nLevels = 0;
    FindColEntry(reg.m_ColFile, pRoot, &request, nullptr, &nLevels);
  }
  CMarkupOutput after;
  ASSERT_TRUE(reg.ColDocument().WriteDocument(after));
  // The strings are built from pointer and size, so the whole output is compared without depending
  // on a terminator.
  EXPECT_EQ(std::string(before.Data(), before.Size()),
            std::string(after.Data(), after.Size()));
}

// The value the operations read: the deepest folder, the folder count,
// whether the key's entry is there, and where additions start.
TEST_F(ColSearchTest, SearchAnswersOneValue) {
  struct Case {
    const char *pszContents;
    const char *pszKey;
    const char *pszFolder; // TitleString of the deepest folder found; "" for none
    const char *pszEntry;  // TitleString of the entry found; "" for none
    int nFolders;
    bool bEntryFound;
    const char *pszStart; // TitleString of Start(); "Folders" for the Folders element
  };
  const std::string b = std::string("=") + kKeyB;
  const std::string c = std::string("=") + kKeyC;
  // In the third case an entry is answered without being the key's, so bEntryFound stays false and
  // additions start at the folder C++. With kKeyC they start at the entry itself, which is then
  // refreshed in place.
  const Case cases[] = {
      {"Languages\\C++", kKeyC, "C++", c.c_str(), 2, true, c.c_str()},
      {"Languages\\C++", kKeyOther, "C++", "", 2, false, "C++"},
      // Without a key the first entry is answered, but not as the key's.
      {"Languages\\C++", nullptr, "C++", b.c_str(), 2, false, "C++"},
      {"Languages\\Java", kKeyA, "Languages", "", 1, false, "Languages"},
      {"Languages\\\\C++", kKeyB, "Languages", "", 1, false, "Languages"},
      {"Nothing", kKeyA, "", "", 0, false, "Folders"},
  };
  CParserElement *pRoot = Parse(SampleCol());
  CParserElement *pFolders = reg.m_ColFile.GetColFolders(pRoot);
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.pszContents);
    // This calls the model's Search directly, so the fields are those that the operations get and
    // not the pair that FindColEntry boils them down to.
    const CColFind found =
        reg.m_ColFile.Search(pRoot, CContentsPath(tc.pszContents), tc.pszKey, nullptr);
    EXPECT_EQ(found.pFolders, pFolders);
    EXPECT_TRUE(found.Searched());
    EXPECT_EQ(TitleOf(found.pFolder), tc.pszFolder);
    EXPECT_EQ(TitleOf(found.pEntry), tc.pszEntry);
    EXPECT_EQ(found.nFolders, tc.nFolders);
    EXPECT_EQ(found.bEntryFound, tc.bEntryFound);
    // With two folders matched, this gives 3 for kKeyC and 2 for the null key. An entry that is
    // merely the first one does not raise the count, even though pEntry is set.
    EXPECT_EQ(found.Levels(), tc.nFolders + (tc.bEntryFound ? 1 : 0));
    // Element() prefers the entry whether or not it is the key's, whereas Start() falls back to
    // the folder when it is not.
    EXPECT_EQ(found.Element(), found.pEntry ? found.pEntry : found.pFolder);
    // The Folders element has no TitleString to compare, so this case is checked by pointer.
    if (std::string(tc.pszStart) == "Folders")
      EXPECT_EQ(found.Start(), pFolders);
    else
      EXPECT_EQ(TitleOf(found.Start()), tc.pszStart);
  }

  messages.clear();
  const CColFind none = reg.m_ColFile.Search(pRoot, CContentsPath(""), kKeyA, nullptr);
  // A search that was not made has to be told from one that matched nothing. The latter still
  // answers Folders as its start; here Start() is null and leaves an addition no place to begin.
  EXPECT_FALSE(none.Searched());
  EXPECT_EQ(none.Element(), nullptr);
  EXPECT_EQ(none.Start(), nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{"Must supply Folder name"});
}

// An element and a level count from outside a search (AddColEntry's
// arguments): only more levels than the path has make it the entry itself.
TEST(ColFindAtTest, MoreLevelsThanThePathMeansTheEntryItself) {
  // The element serves merely as an address to recognise; ColFindAt stores the pointer and looks
  // at nothing inside.
  CParserElement element;
  struct Case {
    int nLevels;
    int nPathLevels;
    bool bEntryFound;
    int nFolders;
  };
  // Against a path of two levels, 3 and 9 both mean the entry, and the folder count is held at 2.
  // A count of -3 is raised to 0. With a path of no levels, 1 is already the entry and 0 is still
  // a folder.
  const Case cases[] = {
      {0, 2, false, 0}, {1, 2, false, 1},  {2, 2, false, 2}, {3, 2, true, 2},
      {9, 2, true, 2},  {-3, 2, false, 0}, {0, 0, false, 0}, {1, 0, true, 0},
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.nLevels);
    const CColFind found = ColFindAt(&element, tc.nLevels, tc.nPathLevels);
    EXPECT_EQ(found.bEntryFound, tc.bEntryFound);
    EXPECT_EQ(found.nFolders, tc.nFolders);
    EXPECT_EQ(found.Start(), &element);
    // Exactly one of the two pointers is set, and it is the one that Start() has to return in
    // either form.
    EXPECT_EQ(found.pEntry, tc.bEntryFound ? &element : nullptr);
    EXPECT_EQ(found.pFolder, tc.bEntryFound ? nullptr : &element);
  }
}

} // namespace
