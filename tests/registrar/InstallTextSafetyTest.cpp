// InstallTextSafetyTest.cpp - host texts with markup characters, line
// breaks or high bytes never change the shape of the files Install writes.
#include "ColFileForms.h"
#include "RegistrarFixture.h"

#include <string>
#include <vector>

namespace {

class InstallTextSafety : public RegistrarFixture {};

TEST_F(InstallTextSafety, HostTextsKeepTheFilesShape) {
  // Refused: the texts no written form reads back (both quote kinds, a CR).
  const struct {
    const char *pszText;
    bool bRefused;
  } texts[] = {
      {"Quote \"q\"", false},
      {"Apostrophe 'a'", false},
      {"Angle <b> and </Folder>", false},
      {"R&D &amp; &lt;", false},
      {"Feed\nOnly", false},
      {"High \xE9\xFC\x80\xFF", false},
      {"Tab\tand  space", false},
      {"Both \" and ' kinds", true},
      {" padded ", false},
      {"Return\r\nand feed", true},
  };
  for (const auto &entry : texts) {
    const char *pszText = entry.pszText;
    SCOPED_TRACE(pszText);
    WriteDat(DefaultDat());
    WriteCol3(DefaultCol3());
    ClearMessages();
    diagnostics.clear();
    const std::string text = pszText;
    const std::string contents = "Safe\\" + text;
    const std::string key = "{" + text + "}";
    const std::string chm = Win("Help\\Titles\\") + text + ".chm";
    const std::string chi = Win("Help\\Titles\\") + text + ".chi";
    const int nResult = reg.Install(contents.c_str(), chm.c_str(), chi.c_str(),
                                    key.c_str(), pszText, 1, 3, 0, 0);
    ASSERT_EQ(nResult, entry.bRefused ? 0 : 1) << Transcript();
    if (!nResult) {
      // A text the format cannot hold is refused, and the file it would
      // have gone into keeps its bytes.
      ASSERT_FALSE(messages.empty());
      const std::string last = messages.back();
      if (last == "Unable to write hhcolreg.dat") {
        EXPECT_EQ(ReadDat(), DefaultDat());
      } else {
        EXPECT_EQ(last, "Unable to write MSDNQTR.col") << Transcript();
      }
      EXPECT_EQ(ReadCol3(), DefaultCol3());
      continue;
    }

    // hhcolreg.dat: still the two collections, now two titles, and the new
    // one holds exactly the host's texts.
    CParser dat;
    ASSERT_TRUE(dat.Load(Win(kDatRel).c_str()));
    const CParserElement *pInfo = dat.Root()->FindElement("XML\\HTMLHelpDocInfo", 0);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(ElementChildren(pInfo), 3);
    EXPECT_EQ(ElementChildren(pInfo->FindElement("Collections", 0)), 2);
    EXPECT_EQ(ElementChildren(pInfo->FindElement("DocCompilations", 0)), 2);
    CDocCompilation record(nullptr, nullptr, 1033, -1, 3, key.c_str(), nullptr);
    const CParserElement *pEntry =
        reg.m_ColRegFile.FindDocCompilation(dat.Root(), &record);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(ChildText(pEntry, "DocCompId"), key);
    const CParserElement *pHistory = pEntry->FindElement("LocationHistory", 0);
    EXPECT_EQ(ChildText(pHistory, "TitleLocation"), chm);
    EXPECT_EQ(ChildText(pHistory, "IndexLocation"), chi);
    EXPECT_EQ(ChildText(pHistory, "LocationRef"), text);

    // The .col file: the new folder and its entry, nothing else added.
    CParser col;
    ASSERT_TRUE(col.Load(Win(kCol3Rel).c_str()));
    const CParserElement *pFolders =
        col.Root()->FindElement("XML\\HTMLHelpCollection\\Folders", 0);
    EXPECT_EQ(ElementChildren(pFolders), 2);
    CColEntry request(contents.c_str(), key.c_str(), 1033);
    int nLevels = 0;
    const CParserElement *pTitle =
        FindColEntry(reg.m_ColFile, col.Root(), &request, nullptr, &nLevels);
    EXPECT_EQ(nLevels, 3) << Transcript();
    EXPECT_EQ(ChildText(pTitle, "TitleString"), "=" + key);
    EXPECT_EQ(ElementChildren(pTitle), 3);
    EXPECT_TRUE(diagnostics.empty());
  }
}

} // namespace
