// CollectionTableTest.cpp - the collections table built from hhcolreg.dat.
#include "RegistrarFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Turns small hhcolreg.dat texts into the registrar's document and compares the table built from
// it. Build parses the text and hands the root to BuildCollectionTable; the tests then read
// m_nCollections and m_pCollections, and messages for what was reported. The result of a build
// tells whether the collections section was found, while the number of rows is a separate matter,
// so tests check both. Titles come from the machine's registry, which some tests fill or make fail
// before building. The parameterized fixtures derive from this one to reuse the two build helpers.
class CollectionTableTest : public RegistrarFixture {
protected:
  // Parses a hhcolreg.dat text into the registrar's document and builds the
  // table from it.
  int Build(const std::string &dat) {
    // EXPECT and not ASSERT, as gtest's ASSERT macros need a function that returns void. After a
    // failed parse the build still runs, and the test shows both failures.
    EXPECT_TRUE(reg.DatDocument().ParseBuffer(dat.c_str()));
    return reg.BuildCollectionTable(reg.DatDocument().Root());
  }
  int BuildFromCollections(const std::string &collections) {
    return Build(DatXml(collections));
  }
};

TEST_F(CollectionTableTest, RowsOfTheDefaultFile) {
  ASSERT_EQ(Build(DefaultDat()), 1);
  ASSERT_EQ(reg.m_nCollections, 2);
  const CCollectionInfo &row = reg.m_pCollections[0];
  EXPECT_EQ(row.nColNum, 1);
  EXPECT_STREQ(row.szTitle, kCol1Title);
  EXPECT_STREQ(row.szFileName, "MSDNVS98.col");
  EXPECT_STREQ(row.szBaseName, "MSDNVS98");
  EXPECT_EQ(std::string(row.szFolder), Win(kCol1FolderRel));
  EXPECT_EQ(std::string(row.szColFilePath), Win(kCol1Rel));
  // Rows are placed by their order in the file, not by number: collection 3 is at index 1.
  EXPECT_EQ(reg.m_pCollections[1].nColNum, 3);
  EXPECT_STREQ(reg.m_pCollections[1].szTitle, kCol3Title);
  EXPECT_TRUE(messages.empty());
}

struct NameRuleCase {
  const char *pszColName;
  // False means passed over: the build still succeeds, only without a row.
  bool bListed;
};

class MsdnNameRuleTest : public CollectionTableTest,
                         public ::testing::WithParamInterface<NameRuleCase> {};

TEST_P(MsdnNameRuleTest, ListsOnlyMsdnFileNames) {
  ASSERT_EQ(BuildFromCollections(CollectionXml(4, GetParam().pszColName)), 1);
  EXPECT_EQ(reg.m_nCollections, GetParam().bListed ? 1 : 0) << GetParam().pszColName;
}

// MSDN is looked for after the last backslash, as all capitals or all small letters, so
// "Msdnvs.col" is not listed. The extension counts: "vs.msdn" is listed. A folder does not:
// "D:\Help\MSDN\vs.col" is left out, and "D:\MSDN\" has nothing after its backslash. A name
// without a backslash, such as "vs.col", is listed even without MSDN.
INSTANTIATE_TEST_SUITE_P(Names, MsdnNameRuleTest,
                         ::testing::Values(NameRuleCase{"D:\\Help\\MSDN\\vs.col", false},
                                           NameRuleCase{"D:\\Help\\msdnvs.col", true},
                                           NameRuleCase{"D:\\Help\\MSDNVS.COL", true},
                                           NameRuleCase{"D:\\Help\\Msdnvs.col", false},
                                           NameRuleCase{"D:\\Help\\vsMSDN", true},
                                           NameRuleCase{"D:\\Help\\vs.msdn", true},
                                           NameRuleCase{"vs.col", true},
                                           NameRuleCase{"D:\\MSDN\\", false}));

struct SplitCase {
  const char *pszColName;
  const char *pszFolder;
  const char *pszFileName;
  const char *pszBaseName;
};

class RowSplitTest : public CollectionTableTest,
                     public ::testing::WithParamInterface<SplitCase> {};

TEST_P(RowSplitTest, SplitsThePath) {
  const SplitCase &c = GetParam();
  // INT32_MIN gives a row without a ColNum. Such a row gets the number -1 and does not ask the
  // registry, so its title below is the path itself.
  ASSERT_EQ(BuildFromCollections(CollectionXml(INT32_MIN, c.pszColName)), 1);
  ASSERT_EQ(reg.m_nCollections, 1);
  const CCollectionInfo &row = reg.m_pCollections[0];
  EXPECT_STREQ(row.szColFilePath, c.pszColName);
  EXPECT_STREQ(row.szTitle, c.pszColName);
  EXPECT_STREQ(row.szFolder, c.pszFolder);
  EXPECT_STREQ(row.szFileName, c.pszFileName);
  EXPECT_STREQ(row.szBaseName, c.pszBaseName);
  EXPECT_EQ(row.nColNum, -1);
}

// The path is split at the last backslash, which stays with the folder, and the file name at its
// last dot: "MSDN.2002.col" gives the base "MSDN.2002". The dot in "Help.d" lies in the folder and
// cuts nothing. Without a backslash the whole name becomes the folder, and file and base names are
// empty. A closing dot is dropped from the base only.
INSTANTIATE_TEST_SUITE_P(
    Paths, RowSplitTest,
    ::testing::Values(SplitCase{"D:\\Help\\MSDN.2002.col", "D:\\Help\\", "MSDN.2002.col",
                                "MSDN.2002"},
                      SplitCase{"D:\\Help\\MSDNX", "D:\\Help\\", "MSDNX", "MSDNX"},
                      SplitCase{"D:\\Help.d\\MSDNX", "D:\\Help.d\\", "MSDNX", "MSDNX"},
                      SplitCase{"msdn.col", "msdn.col", "", ""},
                      SplitCase{"D:\\msdn.", "D:\\", "msdn.", "msdn"}));

TEST_F(CollectionTableTest, PassesOverEntriesWithoutTextColName) {
  // Entry 1 has no ColName; entry 2 has an unquoted 5, which is an integer and not text; entry 3
  // holds its path in an attribute other than value; entry 4 is complete but is not a Collection
  // element. The good entry comes last to show that the ones before it do not end the walk.
  const std::string collections = "         <!-- a comment among the collections -->\r\n"
                                  "         <Collection>\r\n"
                                  "            <ColNum value=1/>\r\n"
                                  "         </Collection>\r\n"
                                  "         <Collection>\r\n"
                                  "            <ColNum value=2/>\r\n"
                                  "            <ColName value=5/>\r\n"
                                  "         </Collection>\r\n"
                                  "         <Collection>\r\n"
                                  "            <ColNum value=3/>\r\n"
                                  "            <ColName path=\"D:\\H\\MSDN.col\"/>\r\n"
                                  "         </Collection>\r\n"
                                  "         <NotACollection>\r\n"
                                  "            <ColNum value=4/>\r\n"
                                  "            <ColName value=\"D:\\H\\MSDN4.col\"/>\r\n"
                                  "         </NotACollection>\r\n" +
                                  CollectionXml(6, "D:\\H\\MSDN6.col");
  ASSERT_EQ(BuildFromCollections(collections), 1);
  ASSERT_EQ(reg.m_nCollections, 1);
  EXPECT_EQ(reg.m_pCollections[0].nColNum, 6);
}

TEST_F(CollectionTableTest, NamesInOtherLetterCase) {
  const std::string collections = "         <collection>\r\n"
                                  "            <COLNUM VALUE=12/>\r\n"
                                  "            <COLNAME Value=\"D:\\H\\MSDN12.col\"/>\r\n"
                                  "         </collection>\r\n";
  // Written out by hand, because DatXml would supply the outer elements in its own letter case and
  // only the inner names would be tested.
  ASSERT_EQ(Build("<xml>\r\n   <htmlhelpdocinfo>\r\n      <COLLECTIONS>\r\n" +
                  collections +
                  "      </COLLECTIONS>\r\n   </htmlhelpdocinfo>\r\n</xml>\r\n"),
            1);
  ASSERT_EQ(reg.m_nCollections, 1);
  EXPECT_EQ(reg.m_pCollections[0].nColNum, 12);
  EXPECT_STREQ(reg.m_pCollections[0].szFileName, "MSDN12.col");
}

TEST_F(CollectionTableTest, ColNumMissingTextOrInteger) {
  // Registry titles for all three paths: only rows with a ColNum ask.
  const std::string noNum = Win("Help\\N\\MSDNN.col");
  const std::string textNum = Win("Help\\T\\MSDNT.col");
  const std::string intNum = Win("Help\\I\\MSDNI.col");
  ASSERT_TRUE(machine.AddCollectionTitle(noNum, "No number"));
  ASSERT_TRUE(machine.AddCollectionTitle(textNum, "Text number"));
  ASSERT_TRUE(machine.AddCollectionTitle(intNum, "Integer number"));
  // Three kinds of row: no ColNum, a quoted "9", which is text, and an unquoted 9, which is an
  // integer. The number depends on the type, but the title lookup only on ColNum being there.
  const std::string collections = CollectionXml(INT32_MIN, noNum) +
                                  "         <Collection>\r\n"
                                  "            <ColNum value=\"9\"/>\r\n"
                                  "            <ColName value=\"" +
                                  textNum +
                                  "\"/>\r\n"
                                  "         </Collection>\r\n" +
                                  CollectionXml(9, intNum);
  ASSERT_EQ(BuildFromCollections(collections), 1);
  ASSERT_EQ(reg.m_nCollections, 3);
  EXPECT_EQ(reg.m_pCollections[0].nColNum, -1);
  // A title for this path is in the registry, so finding the path here shows that it was not asked
  // for.
  EXPECT_EQ(std::string(reg.m_pCollections[0].szTitle), noNum);
  // Text is not converted: the row counts as unnumbered, yet it still gets its title from the
  // registry.
  EXPECT_EQ(reg.m_pCollections[1].nColNum, -1);
  EXPECT_STREQ(reg.m_pCollections[1].szTitle, "Text number");
  EXPECT_EQ(reg.m_pCollections[2].nColNum, 9);
  EXPECT_STREQ(reg.m_pCollections[2].szTitle, "Integer number");
}

TEST_F(CollectionTableTest, RegistryPathInAnotherLetterCase) {
  const std::string path = Win("Help\\Case\\MSDNCASE.col");
  std::string shouted = path;
  for (char &c : shouted)
    if (c >= 'a' && c <= 'z')
      c = (char)(c - 'a' + 'A');
  // If the path held no small letters, both spellings would be equal and the test would show
  // nothing.
  ASSERT_NE(shouted, path);
  // The registry has the title under the capital spelling only, while the file uses the other, so
  // the lookup must ignore letter case.
  ASSERT_TRUE(machine.AddCollectionTitle(shouted, "Shouted title"));
  ASSERT_EQ(BuildFromCollections(CollectionXml(5, path)), 1);
  ASSERT_EQ(reg.m_nCollections, 1);
  EXPECT_STREQ(reg.m_pCollections[0].szTitle, "Shouted title");
}

TEST_F(CollectionTableTest, UnreadableRegistryKeepsThePath) {
  // Armed before the build, as the titles are read while the rows are made.
  machine.Faults().FailNth(FAULT_REGISTRY, 1, PLATFORM_ERROR_ACCESS_DENIED, true);
  ASSERT_EQ(Build(DefaultDat()), 1);
  machine.Faults().DisarmAll();
  ASSERT_EQ(reg.m_nCollections, 2);
  // A title that cannot be read is no reason to drop the row: the path takes its place, and
  // nothing is reported.
  EXPECT_EQ(std::string(reg.m_pCollections[1].szTitle), Win(kCol3Rel));
  EXPECT_TRUE(messages.empty());
}

TEST_F(CollectionTableTest, LongPathsAreRefusedNotCut) {
  // Cut, a path would name another file.
  const std::string longPath = "D:\\" + std::string(400, 'f') + "\\MSDN.col";
  ASSERT_EQ(BuildFromCollections(CollectionXml(2, longPath) +
                                 CollectionXml(3, "D:\\Help\\MSDN3.col")),
            1);
  ASSERT_EQ(reg.m_nCollections, 1);
  // The row after the refused one is still read and takes the first place.
  EXPECT_EQ(reg.m_pCollections[0].nColNum, 3);
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Collection 2 refused: its path \"" + longPath.substr(0, 200) +
                          "...\" is 412 characters long, over the limit of 259"});
}

TEST_F(CollectionTableTest, EmptySectionGivesEmptyTable) {
  // A section without entries is a success with no rows and a null array, so callers must go by
  // the count before reading a row.
  ASSERT_EQ(BuildFromCollections(""), 1);
  EXPECT_EQ(reg.m_nCollections, 0);
  EXPECT_EQ(reg.m_pCollections, nullptr);
}

TEST_F(CollectionTableTest, MissingSectionFailsWithMessage) {
  // Fills the table first, so the checks below show that a failed build empties it and does not
  // leave the old rows standing.
  ASSERT_EQ(Build(DefaultDat()), 1);
  EXPECT_EQ(Build("<XML>\r\n   <HTMLHelpDocInfo/>\r\n</XML>\r\n"), 0);
  EXPECT_EQ(reg.m_nCollections, 0);
  EXPECT_EQ(reg.m_pCollections, nullptr);
  EXPECT_EQ(messages,
            std::vector<std::string>{"Unable to find MSDN Collections information"});
  // A document without a root counts as a failure too. It comes after the check of messages, so
  // whatever it may report does not disturb that.
  EXPECT_EQ(reg.BuildCollectionTable(nullptr), 0);
}

TEST_F(CollectionTableTest, RebuildingGivesTheSameRows) {
  ASSERT_EQ(Build(DefaultDat()), 1);
  // Copies the rows out, since the array they stand in belongs to the registrar and the next build
  // makes the table anew.
  std::vector<CCollectionInfo> first(reg.m_pCollections,
                                     reg.m_pCollections + reg.m_nCollections);
  ASSERT_EQ(reg.BuildCollectionTable(reg.DatDocument().Root()), 1);
  // Still two and not four: a build replaces the rows instead of adding to them.
  ASSERT_EQ(reg.m_nCollections, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_STREQ(reg.m_pCollections[i].szTitle, first[(size_t)i].szTitle);
    EXPECT_STREQ(reg.m_pCollections[i].szColFilePath, first[(size_t)i].szColFilePath);
    EXPECT_EQ(reg.m_pCollections[i].nColNum, first[(size_t)i].nColNum);
  }
}

TEST_F(CollectionTableTest, ManyCollectionsKeepTheirOrder) {
  std::string collections;
  const int nCount = 1000;
  // Starts at 0, which is a number like the others and must not be confused with the -1 of a row
  // without one.
  for (int i = 0; i < nCount; ++i)
    collections += CollectionXml(i, "D:\\H\\MSDN" + std::to_string(i) + ".col");
  ASSERT_EQ(BuildFromCollections(collections), 1);
  ASSERT_EQ(reg.m_nCollections, nCount);
  for (int i = 0; i < nCount; ++i) {
    // ASSERT ends the test at the first wrong row, where EXPECT could print up to a thousand
    // failures for one shift in the order.
    ASSERT_EQ(reg.m_pCollections[i].nColNum, i);
    ASSERT_EQ(std::string(reg.m_pCollections[i].szBaseName), "MSDN" + std::to_string(i));
  }
}

} // namespace
