// FileViewTest.cpp - the read-only views of hhcolreg.dat and of a .col
// file: each answer is checked against what the file's own model finds on
// the same document, over documents built to catch the lookups' rules
// (first in document order, letters in any case, first child of a name,
// texts only from text values).
#include "RegistrarFixture.h"

#include "registrar/model/CollectionFileView.h"
#include "registrar/model/RegistryFileView.h"

#include <string>
#include <vector>

namespace {

const char *const kKeyA = "{0A1B2C3D-0000-4000-8000-00000000000A}";
const char *const kKeyB = "{0A1B2C3D-0000-4000-8000-00000000000B}";

class FileViews : public RegistrarFixture {
protected:
  CParserElement *ParseDat(const std::string &text) {
    EXPECT_TRUE(reg.DatDocument().ParseBuffer(text.c_str()));
    return reg.DatDocument().Root();
  }
  CParserElement *ParseCol(const std::string &text) {
    EXPECT_TRUE(reg.ColDocument().ParseBuffer(text.c_str()));
    return reg.ColDocument().Root();
  }
};

std::string Dat(const std::string &collections, const std::string &docComps,
                const std::string &locations) {
  return "<XML><HTMLHelpDocInfo><Collections>" + collections +
         "</Collections><DocCompilations>" + docComps + "</DocCompilations><Locations>" +
         locations + "</Locations></HTMLHelpDocInfo></XML>";
}

// Every DocCompilation, LocationHistory and Location lookup of the view
// gives the element the model gives.
TEST_F(FileViews, TheRegistryViewFindsWhatTheModelFinds) {
  const std::string lower = "{0a1b2c3d-0000-4000-8000-00000000000a}";
  CParserElement *pRoot = ParseDat(
      Dat("",
          // A title whose key comes again later and in other letters; one whose
          // first DocCompId holds a number; one with a second DocCompId; a
          // comment among the entries.
          "<DocCompilation><DocCompId value=\"" + lower +
              "\"/><LocationHistory><ColNum value=3/><LocationRef value=\"Used\"/>"
              "</LocationHistory><LocationHistory><ColNum value=\"1\"/></LocationHistory>"
              "<LocationHistory><ColNum value=1/><LocationRef value=\"Second\"/>"
              "</LocationHistory></DocCompilation><!-- note -->"
              "<DocCompilation><DocCompId value=\"" +
              kKeyA +
              "\"/></DocCompilation>"
              "<docCOMPILATION><DocCompId value=7/><DocCompId value=\"" +
              kKeyB + "\"/></docCOMPILATION>",
          "<Location><LocName value=\"Used\"/><LocColNum value=3/></Location>"
          "<Location><LocName value=\"used\"/></Location>"
          "<Location><LocName value=\"Second\"/></Location><Location/>"));
  CRegistryFileView view;
  view.Read(pRoot);
  ASSERT_EQ(view.Titles().size(), 3u);
  ASSERT_EQ(view.Locations().size(), 4u);

  for (const char *pszKey : {kKeyA, lower.c_str(), kKeyB, "7", "", "{missing}"}) {
    SCOPED_TRACE(pszKey);
    CDocCompilation doc(nullptr, nullptr, 1033, -1, 1, pszKey, nullptr);
    CParserElement *pModel = reg.m_ColRegFile.FindDocCompilation(pRoot, &doc);
    const CTitleView *pView = view.FindTitle(pszKey);
    EXPECT_EQ(pView ? pView->pElement : nullptr, pModel);
    if (!pModel)
      continue;
    for (int nColNum : {0, 1, 3, 9}) {
      CDocCompilation at(nullptr, nullptr, 1033, -1, nColNum, pszKey, nullptr);
      const CHistoryView *pHistory = view.FindHistory(*pView, nColNum);
      EXPECT_EQ(pHistory ? pHistory->pElement : nullptr,
                reg.m_ColRegFile.FindLocationHistory(pModel, &at))
          << nColNum;
    }
  }
  EXPECT_EQ(view.FindTitle(kKeyA), &view.Titles()[0]);
  // Only the first DocCompId counts, and it holds a number.
  EXPECT_EQ(view.FindTitle(kKeyB), nullptr);
  EXPECT_EQ(view.Titles()[2].pszKey, nullptr);
  EXPECT_EQ(view.FindHistory(view.Titles()[0], -1), nullptr);

  for (const char *pszName : {"Used", "USED", "used", "Second", "", "Nowhere"}) {
    SCOPED_TRACE(pszName);
    CLocation location(0, pszName, nullptr, nullptr, nullptr);
    const CLocationView *pView = view.FindLocation(pszName);
    EXPECT_EQ(pView ? pView->pElement : nullptr,
              reg.m_ColRegFile.FindLocation(pRoot, &location));
    EXPECT_EQ(view.IsLocationInUse(pszName),
              reg.m_ColRegFile.IsLocationRefInUse(pRoot, pszName) != 0);
  }
  // Only a title's first LocationHistory holds a Location in use.
  EXPECT_FALSE(view.IsLocationInUse("Second"));
  EXPECT_TRUE(view.IsLocationInUse("used"));
}

TEST_F(FileViews, TheRegistryViewReadsTheFacts) {
  CParserElement *pRoot = ParseDat(
      Dat("",
          "<DocCompilation><DocCompId value=\"K\"/><DocCompLanguage value=1031/>"
          "<LocationHistory><ColNum value=2/><TitleLocation value=\"C:\\t.chm\"/>"
          "<IndexLocation value=\"C:\\t.chi\"/><LocationRef value=\"R\"/>"
          "<Version value=5/></LocationHistory><LocationHistory/></DocCompilation>",
          "<Location><LocColNum value=2/><LocName value=\"R\"/><TitleString value=\"T\"/>"
          "<LocPath value=\"C:\\\"/><Volume value=\"V\"/></Location>"));
  CRegistryFileView view;
  view.Read(pRoot);
  ASSERT_EQ(view.Titles().size(), 1u);
  const CTitleView &title = view.Titles()[0];
  EXPECT_STREQ(title.pszKey, "K");
  EXPECT_TRUE(title.bHasLanguage);
  EXPECT_EQ(title.nLanguage, 1031);
  ASSERT_EQ(title.histories.size(), 2u);
  const CHistoryView &history = title.histories[0];
  EXPECT_EQ(history.nCollection, 2);
  EXPECT_STREQ(history.pszTitleLocation, "C:\\t.chm");
  EXPECT_STREQ(history.pszIndexLocation, "C:\\t.chi");
  EXPECT_STREQ(history.pszLocationRef, "R");
  EXPECT_TRUE(history.bHasVersion);
  EXPECT_EQ(history.nVersion, 5);
  EXPECT_FALSE(title.histories[1].bHasCollection);
  EXPECT_EQ(title.histories[1].pszLocationRef, nullptr);
  ASSERT_EQ(view.Locations().size(), 1u);
  const CLocationView &location = view.Locations()[0];
  EXPECT_EQ(location.nCollection, 2);
  EXPECT_STREQ(location.pszTitle, "T");
  EXPECT_STREQ(location.pszPath, "C:\\");
  EXPECT_STREQ(location.pszVolume, "V");
  EXPECT_EQ(view.CollectionsSection()->ObjectCount(), 0);

  view.Read(nullptr);
  EXPECT_EQ(view.DocCompilationsSection(), nullptr);
  EXPECT_TRUE(view.Titles().empty());
  EXPECT_EQ(view.DefaultCollection(), -1);
}

// The view's collections and default are the collections table's.
TEST_F(FileViews, TheRegistryViewListsTheTablesCollections) {
  const std::string collections = CollectionXml(1, "D:\\Help\\MSDN\\vs.col") +
                                  CollectionXml(4, "D:\\Help\\msdnvs.col") +
                                  CollectionXml(9, "D:\\Help\\Msdnvs.col") +
                                  CollectionXml(6, "plain.col") +
                                  CollectionXml(INT32_MIN, "D:\\Help\\MSDN.col") +
                                  CollectionXml(5, "D:\\a\\MSDN.x.col") +
                                  CollectionXml(4, "D:\\Help\\second-msdn.col");
  CParserElement *pRoot = ParseDat(Dat(collections, "", ""));
  ASSERT_EQ(reg.BuildCollectionTable(pRoot), 1);
  reg.m_bDiscovered = 1;
  CRegistryFileView view;
  view.Read(pRoot);
  EXPECT_EQ(view.DefaultCollection(), reg.GetDefaultCollection());
  EXPECT_EQ(view.DefaultCollection(), 5);
  size_t nListed = 0;
  for (const CCollectionView &collection : view.Collections())
    nListed += collection.bListed;
  EXPECT_EQ((int)nListed, reg.GetCollectionCount());
  for (int nColNum : {-1, 1, 4, 5, 6, 9, 2}) {
    SCOPED_TRACE(nColNum);
    const CCollectionView *pView = view.FindCollection(nColNum);
    const char *pszPath = reg.GetCollectionFilePath(nColNum);
    EXPECT_EQ(pView ? std::string(pView->pszFile) : "(none)",
              pszPath ? std::string(pszPath) : "(none)");
  }
}

std::string Folder(const std::string &title, const std::string &inside = std::string()) {
  return "<Folder><TitleString value=\"" + title + "\"/>" + inside + "</Folder>";
}

std::string Col(const std::string &folders) {
  return "<XML><HTMLHelpCollection><Folders>" + folders +
         "</Folders></HTMLHelpCollection></XML>";
}

// Every node the view calls reachable is the one a search of its contents
// path (and key) finds, and no search of its path finds one it does not.
TEST_F(FileViews, TheCollectionViewPlacesEntriesWhereTheSearchFindsThem) {
  const std::string a = kKeyA, b = kKeyB;
  CParserElement *pRoot = ParseCol(Col(
      // A title entry directly under Folders is one no path reaches; a
      // folder titled "=" with a folder inside is no entry, nor is a number
      // title.
      Folder("=" + b) + Folder("Top", "<!-- c -->" + Folder("=" + a) + Folder("=" + b)) +
      Folder("Other", Folder("=" + b + "x", Folder("Deep"))) +
      "<Folder><TitleString value=7/></Folder>" +
      Folder("Second", Folder("Inner", Folder("=" + std::string("{lower-key}")))) +
      // Out of reach: under a second folder of a title in other letters, under
      // a title with a backslash, the second entry of a key in one folder.
      Folder("TOP", Folder("=" + std::string("{under-second-top}"))) +
      Folder("A\\B", Folder("=" + std::string("{under-backslash}"))) +
      Folder("Twice", Folder("=" + std::string("{twice}")) +
                          Folder("=" + std::string("{TWICE}")))));
  CCollectionFileView view;
  ASSERT_TRUE(view.Read(pRoot));
  std::vector<std::string> placed, unreachable;
  for (const CColNodeView &node : view.Nodes()) {
    std::string path = view.ContentsPathOf(node);
    if (!node.bTitleEntry) {
      if (!node.pszTitle)
        continue;
      // The folder itself, as the innermost level of a path.
      path += (path.empty() ? "" : "\\") + std::string(node.pszTitle);
      const CContentsPath contents(path.c_str());
      const CColFind found = reg.m_ColFile.Search(pRoot, contents, nullptr, nullptr);
      EXPECT_EQ(found.pFolder == node.pElement && found.nFolders == contents.LevelCount(),
                node.bReachable)
          << path;
      continue;
    }
    (node.bReachable ? placed : unreachable).push_back(path + " " + node.pszKey);
    const CColFind found =
        reg.m_ColFile.Search(pRoot, CContentsPath(path.c_str()), node.pszKey, nullptr);
    EXPECT_EQ(found.bEntryFound && found.pEntry == node.pElement, node.bReachable)
        << path;
  }
  EXPECT_EQ(placed,
            (std::vector<std::string>{"Top " + a, "Top " + b, "Second\\Inner {lower-key}",
                                      "Twice {twice}"}));
  EXPECT_EQ(unreachable,
            (std::vector<std::string>{" " + b, "TOP {under-second-top}",
                                      "A\\B {under-backslash}", "Twice {TWICE}"}));
  // The first of a key in document order, and then every one.
  EXPECT_EQ(view.FindEntry(b.c_str())->nParent, -1);
  const std::vector<const CColNodeView *> entries = view.EntriesOf(b.c_str());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], view.FindEntry(b.c_str()));
  EXPECT_EQ(view.ContentsPathOf(*entries[1]), "Top");
  EXPECT_EQ(view.EntriesOf("{TWICE}").size(), 2u);
  EXPECT_TRUE(view.EntriesOf("{none}").empty());
  EXPECT_EQ(view.FindEntry("{LOWER-KEY}"), view.FindEntry("{lower-key}"));
  EXPECT_STREQ(view.FindEntry("{twice}")->pszKey, "{twice}");
  EXPECT_EQ(view.FindEntry((b + "x").c_str()), nullptr);
  EXPECT_EQ(view.FindEntry(""), nullptr);
  EXPECT_EQ(view.FindEntry(nullptr), nullptr);
  // The quick question an install asks agrees with the view: any entry of
  // the key (letters in any case) but the one given.
  for (const char *pszKey :
       {b.c_str(), a.c_str(), "{LOWER-KEY}", "{twice}", "{under-backslash}", "{none}"}) {
    const std::vector<const CColNodeView *> all = view.EntriesOf(pszKey);
    EXPECT_EQ(CCollectionFileView::HasEntryOf(pRoot, pszKey, nullptr), !all.empty())
        << pszKey;
    if (!all.empty()) {
      EXPECT_EQ(CCollectionFileView::HasEntryOf(pRoot, pszKey, all[0]->pElement),
                all.size() > 1)
          << pszKey;
    }
  }
  EXPECT_FALSE(CCollectionFileView::HasEntryOf(pRoot, (b + "x").c_str(), nullptr));
  // Folders in document order, each before what it holds.
  ASSERT_GE(view.Nodes().size(), 4u);
  EXPECT_EQ(view.Nodes()[1].nDepth, 0);
  EXPECT_STREQ(view.Nodes()[1].pszTitle, "Top");
  EXPECT_EQ(view.Nodes()[2].nParent, 1);
  EXPECT_EQ(view.Nodes()[2].nDepth, 1);
}

TEST_F(FileViews, ACollectionFileWithoutFoldersReadsEmpty) {
  CCollectionFileView view;
  EXPECT_FALSE(view.Read(ParseCol("<XML><HTMLHelpCollection/></XML>")));
  EXPECT_TRUE(view.Nodes().empty());
  EXPECT_EQ(view.Folders(), nullptr);
  EXPECT_FALSE(view.Read(nullptr));
}

// A tree as deep as the reader accepts is read whole.
TEST_F(FileViews, ADeepTreeIsReadWhole) {
  // XML, HTMLHelpCollection, Folders, the folders, the entry and its
  // TitleString.
  const int nLevels = PARSER_MAX_DEPTH - 6;
  std::string folders = Folder("=" + std::string(kKeyA));
  for (int i = 0; i < nLevels; ++i)
    folders = Folder("L", folders);
  CParserElement *pRoot = ParseCol(Col(folders));
  CCollectionFileView view;
  ASSERT_TRUE(view.Read(pRoot));
  const CColNodeView *pEntry = view.FindEntry(kKeyA);
  ASSERT_NE(pEntry, nullptr);
  EXPECT_EQ(pEntry->nDepth, nLevels);
  std::string path = "L";
  for (int i = 1; i < nLevels; ++i)
    path += "\\L";
  EXPECT_EQ(view.ContentsPathOf(*pEntry), path);
}

} // namespace
