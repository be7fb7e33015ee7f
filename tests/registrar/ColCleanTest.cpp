// ColCleanTest.cpp - CleanCOLfile on the .col files of a scratch help
// environment: only an exact match is deleted, and only then is the file
// written.
#include "ColFileForms.h"
#include "RegistrarFixture.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The default collection's entry uses kToolsKey, so this second key lets a test build an entry
// that matches or one that does not.
const char *const kKey = "{7C3A2B1D-4E5F-4A6B-9C8D-7E6F5A4B3C2D}";

std::string Indent(int nLevel) { return std::string(3 * (size_t)nLevel, ' '); }

// Tests compare whole files as text, so the three-space indentation, CRLF line ends and unquoted
// integers must be exactly what a save writes. nLevel is the depth of the Folder tag; inner must
// already be indented one level deeper.
std::string FolderXml(const std::string &title, int nOrder, int nLevel,
                      const std::string &inner = "") {
  return Indent(nLevel) + "<Folder>\r\n" + Indent(nLevel + 1) + "<TitleString value=\"" +
         title + "\"/>\r\n" + Indent(nLevel + 1) +
         "<FolderOrder value=" + std::to_string(nOrder) + "/>\r\n" + inner +
         Indent(nLevel) + "</Folder>\r\n";
}

// A title entry is a Folder whose TitleString is "=" followed by the key. The "=" is what sets it
// apart from a folder with a name.
std::string EntryXml(const std::string &key, int nOrder, int nLevel) {
  return Indent(nLevel) + "<Folder>\r\n" + Indent(nLevel + 1) +
         "<TitleString value=\"=" + key + "\"/>\r\n" + Indent(nLevel + 1) +
         "<FolderOrder value=" + std::to_string(nOrder) + "/>\r\n" + Indent(nLevel + 1) +
         "<LangId value=1033/>\r\n" + Indent(nLevel) + "</Folder>\r\n";
}

class ColClean : public RegistrarFixture {
protected:
  // Discovery as Remove runs it before cleaning.
  void Discover() {
    // ASSERT_NE leaves just this helper on failure, not the calling test. Messages and fault
    // counts are cleared afterwards, so tests see the work of CleanCOLfile without that of
    // discovery.
    ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr) << Transcript();
    ClearMessages();
    machine.Faults().ResetCounts();
  }
  static std::string Found(const std::string &title) {
    return "  COL file search: Found Folder \"" + title + "\"";
  }
  int Writes() { return machine.Faults().CallCount(FAULT_REPLACE_FILE); }
};

TEST_F(ColClean, DeletesTheEntryAndTheFoldersItEmptied) {
  const std::string keep = FolderXml("Keep", 1, 4);
  WriteCol3(ColXml(
      FolderXml("Top", 1, 3, keep + FolderXml("Mid", 2, 4, EntryXml(kKey, 1, 5)))));
  Discover();
  EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 3, "Top\\Mid", kKey), 1);
  EXPECT_EQ(messages,
            (Lines{"Searching COL file for \"Top\\Mid\"", Found("Top"), Found("Mid"),
                   Found(kKey), std::string("Deleting Folder \"=") + kKey + "\"",
                   "Deleting Folder \"Mid\"", "COL file update complete."}));
  EXPECT_EQ(ReadCol3(), ColXml(FolderXml("Top", 1, 3, keep)));
}

TEST_F(ColClean, OnlyTheKeyedEntryGoes) {
  const std::string other = EntryXml("{11111111-2222-4333-8444-555555555555}", 1, 4);
  WriteCol3(ColXml(FolderXml("Top", 1, 3, other + EntryXml(kKey, 2, 4))));
  Discover();
  EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 3, "Top", kKey), 1);
  EXPECT_EQ(ReadCol3(), ColXml(FolderXml("Top", 1, 3, other)));
}

TEST_F(ColClean, TheLastTitleEmptiesFoldersButKeepsIt) {
  WriteCol3(ColXml(FolderXml("A", 1, 3, FolderXml("B", 1, 4, EntryXml(kKey, 1, 5)))));
  Discover();
  EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 3, "A\\B", kKey), 1);
  EXPECT_EQ(ReadCol3(), ColXml(""));
}

TEST_F(ColClean, KeyMatchesWithoutCase) {
  std::string lower = kKey;
  for (char &c : lower)
    c = (char)std::tolower((unsigned char)c);
  WriteCol3(ColXml(FolderXml("A", 1, 3, EntryXml(lower, 1, 4))));
  Discover();
  EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 3, "a", kKey), 1) << Transcript();
  EXPECT_EQ(ReadCol3(), ColXml(""));
}

TEST_F(ColClean, RefusesAnythingButAnExactMatch) {
  const std::string col =
      ColXml(FolderXml("A", 1, 3, FolderXml("B", 1, 4, EntryXml(kToolsKey, 1, 5))));
  struct Case {
    const char *pszContents;
    Lines messages;
  };
  const Case cases[] = {
      {"A\\B",
       {"Searching COL file for \"A\\B\"", Found("A"), Found("B"),
        "Only Found entry up to level 2 - cannot delete"}},
      {"A\\C",
       {"Searching COL file for \"A\\C\"", Found("A"),
        "Only Found entry up to level 1 - cannot delete"}},
      {"A\\B\\",
       {"Searching COL file for \"A\\B\\\"", Found("A"), Found("B"),
        "Only Found entry up to level 2 - cannot delete"}},
      {"Z", {"Searching COL file for \"Z\"", "Entry not found"}},
  };
  WriteCol3(col);
  Discover();
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.pszContents);
    ClearMessages();
    EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 3, tc.pszContents, kKey), 0);
    EXPECT_EQ(messages, tc.messages);
  }
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(ReadCol3(), col);
}

TEST_F(ColClean, EmptyKeyOrContentsDoNothing) {
  Discover();
  struct Case {
    const char *pszContents;
    const char *pszKey;
  };
  const Case cases[] = {{"Visual Tools", ""},
                        {"Visual Tools", nullptr},
                        {"", kToolsKey},
                        {nullptr, kToolsKey}};
  for (const Case &tc : cases)
    EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 1, tc.pszContents, tc.pszKey), 0);
  EXPECT_TRUE(messages.empty()) << Transcript();
  EXPECT_EQ(machine.Faults().CallCount(FAULT_READ_FILE), 0);
  EXPECT_EQ(ReadCol1(), DefaultCol1());
}

TEST_F(ColClean, NegativeCollectionMeansTheDefault) {
  WriteCol3(DefaultCol1());
  Discover();
  EXPECT_EQ(CleanCOLfile(reg.m_ColFile, -1, "Visual Tools", kToolsKey), 1);
  EXPECT_EQ(messages.front(), "Using default collection number (3)");
  EXPECT_EQ(ReadCol3(), ColXml(""));
  EXPECT_EQ(ReadCol1(), DefaultCol1());
}

TEST_F(ColClean, UnloadableFile) {
  Discover();
  EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 9, "Visual Tools", kToolsKey), 0);
  EXPECT_EQ(messages, Lines{"Unable to parse COL file :CleanCOLfile"});
  ClearMessages();
  WriteCol1("<XML>");
  EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 1, "Visual Tools", kToolsKey), 0);
  EXPECT_EQ(messages, (Lines{"Unable to parse COL file - " + Win(kCol1Rel),
                             "Unable to parse COL file :CleanCOLfile"}));
  EXPECT_EQ(ReadCol1(), "<XML>");
}

TEST_F(ColClean, FailingSaveLeavesTheFileAsItWas) {
  Discover();
  machine.Faults().FailNth(FAULT_WRITE_PARTIAL, 1, PLATFORM_ERROR_DISK_FULL);
  EXPECT_EQ(CleanCOLfile(reg.m_ColFile, 1, "Visual Tools", kToolsKey), 0);
  EXPECT_EQ(messages.back(), "Unable to write MSDNVS98.col") << Transcript();
  EXPECT_EQ(ReadCol1(), DefaultCol1());
}

} // namespace
