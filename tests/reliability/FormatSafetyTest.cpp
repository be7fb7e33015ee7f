// FormatSafetyTest.cpp - host texts with markup characters, quotes, line
// breaks or high bytes in every field InstallLocation writes (LocationRef,
// title, title location, volume) never change the structure of
// hhcolreg.dat: after the save the file parses to the same tree with
// exactly those texts, later saves by other operations keep them, and
// removing the entry gives back the file byte for byte. (Install's fields
// are covered by the registrar suite's InstallTextSafetyTest.)
#include "RegistrarFixture.h"

#include <string>

namespace {

class FormatSafety : public RegistrarFixture {
protected:
  // The Location named name in hhcolreg.dat as it is on disk, checking
  // that the file still has its three sections, two collections, one title
  // and nLocations Locations.
  void ExpectLocation(const std::string &name, int nLocations, const std::string &title,
                      const std::string &folder, const std::string &volume) {
    CParser dat;
    ASSERT_EQ(dat.Load(Win(kDatRel).c_str()), 1);
    const CParserElement *pInfo = dat.Root()->FindElement("XML\\HTMLHelpDocInfo", 0);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(ElementChildren(pInfo), 3);
    EXPECT_EQ(ElementChildren(pInfo->FindElement("Collections", 0)), 2);
    EXPECT_GE(ElementChildren(pInfo->FindElement("DocCompilations", 0)), 1);
    const CParserElement *pLocations = pInfo->FindElement("Locations", 0);
    ASSERT_EQ(ElementChildren(pLocations), nLocations);
    CLocation record(3, name.c_str(), nullptr, nullptr, nullptr);
    const CParserElement *pEntry = reg.m_ColRegFile.FindLocation(dat.Root(), &record);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(ElementChildren(pEntry), 5);
    EXPECT_EQ(ChildText(pEntry, "LocName"), name);
    EXPECT_EQ(ChildText(pEntry, "TitleString"), title);
    EXPECT_EQ(ChildText(pEntry, "LocPath"), folder);
    EXPECT_EQ(ChildText(pEntry, "Volume"), volume);
  }
};

} // namespace

TEST_F(FormatSafety, LocationTextsKeepTheFilesShape) {
  // Refused: the texts no written form reads back (both quote kinds, a CR).
  const struct {
    const char *pszText;
    bool bRefused;
  } texts[] = {
      {"Quote \"q\"", false},
      {"Apostrophe 'a'", false},
      {"Angle <b> and </Location>", false},
      {"R&D &amp; &lt;", false},
      {"Feed\nOnly", false},
      {"Return\r\nand feed", true},
      {"High \xE9\xFC\x80\xFF", false},
      {"/> <Location>", false},
      {"Both \" and ' kinds", true},
  };
  for (const auto &entry : texts) {
    const char *pszText = entry.pszText;
    SCOPED_TRACE(pszText);
    WriteDat(DefaultDat());
    WriteCol3(DefaultCol3());
    ClearMessages();
    const std::string text = pszText;
    const std::string folder = Win("Help\\") + text + "\\";
    const std::string titleLocation = folder + "t.chm";
    const int nResult =
        reg.InstallLocation(pszText, pszText, titleLocation.c_str(), pszText, 3, 0, 0);
    ASSERT_EQ(nResult, entry.bRefused ? 0 : 1) << Transcript();
    if (!nResult) {
      // A text no form can hold is refused; the file keeps its bytes.
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages.back(), "Unable to write hhcolreg.dat") << Transcript();
      EXPECT_EQ(ReadDat(), DefaultDat());
      continue;
    }
    ExpectLocation(text, 2, text, folder, text);
    EXPECT_EQ(reg.CheckLocation(pszText), 1);

    // Another operation's save keeps the texts exactly.
    ASSERT_EQ(reg.Install("Other", Win("Help\\o.chm").c_str(), Win("Help\\o.chi").c_str(),
                          "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}", nullptr, 1, 3, 0, 0),
              1)
        << Transcript();
    ExpectLocation(text, 2, text, folder, text);
    ASSERT_EQ(reg.Remove(nullptr, "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}", 3, 0, 0), 1);

    // Removing the entry gives back the file as it was.
    EXPECT_EQ(reg.RemoveLocation(pszText), 1) << Transcript();
    EXPECT_EQ(ReadDat(), DefaultDat());
  }
}

TEST(FormatSafetyWriter, AValueHoldingACarriageReturnIsRefused) {
  // The reader turns CR LF and a lone CR into LF; a lone LF reads back.
  struct Case {
    const char *pszValue;
    int bWritten;
  } cases[] = {{"a\r\nb", 0}, {"a\rb", 0}, {"\r", 0}, {"a\nb", 1}, {"a\n\nb", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszValue);
    CParser parser;
    parser.Root()->AddElement("XML")->AddElement("E")->AddAttribute("value", c.pszValue);
    CMarkupOutput out;
    ASSERT_EQ(parser.WriteDocument(out), c.bWritten);
    if (!c.bWritten)
      continue;
    CParser back;
    ASSERT_EQ(back.ParseBuffer(std::string(out.Data(), out.Size()).c_str()), 1);
    const CParserElement *pE = back.Root()->FindElement("XML\\E", 0);
    ASSERT_NE(pE, nullptr);
    EXPECT_STREQ(pE->FindAttribute("value", 0)->Value(), c.pszValue);
  }
}
