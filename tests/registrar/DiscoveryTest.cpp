// DiscoveryTest.cpp - finding hhcolreg.dat, the accessors, and the loaders.
#include "RegistrarFixture.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using DiscoveryTest = RegistrarFixture;

TEST_F(DiscoveryTest, CommonLocationFound) {
  CParserElement *pRoot = reg.DiscoverHelpEnvironment();
  // The caller gets the registrar's own root, not a copy, so it stays tied to the registrar's
  // document.
  ASSERT_EQ(pRoot, reg.DatDocument().Root());
  EXPECT_EQ(reg.m_bDiscovered, 1);
  EXPECT_EQ(std::string(reg.GetHelpDirectory()), Win(kHelpDirRel));
  EXPECT_EQ(std::string(reg.GetColRegFilePath()), Win(kDatRel));
  EXPECT_EQ(messages, std::vector<std::string>{DefaultSummary()});
  EXPECT_EQ(reg.GetCollectionCount(), 2);
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(DiscoveryTest, CommonLocationIsLoadedTwice) {
  machine.Faults().ResetCounts();
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  // One probe finds the file, then two reads follow. Below version 5 there is no probe and a
  // single read, as VersionBelowFiveNeverProbes shows.
  EXPECT_EQ(machine.Faults().CallCount(FAULT_PROBE_FILE), 1);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_READ_FILE), 2);
}

TEST_F(DiscoveryTest, CommonLocationWithoutMsdnFallsBackToWindowsHelp) {
  // The file is valid, but the base name "vstudio" lacks MSDN, so it yields no default collection.
  // That alone sends discovery on to the Windows help folder.
  WriteDat(DatXml(CollectionXml(5, Win("Help\\Other\\vstudio.col"))));
  WriteFile(kWinHelpDatRel, DefaultDat());
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  EXPECT_EQ(std::string(reg.GetHelpDirectory()), Win(kWinHelpDirRel));
  EXPECT_EQ(std::string(reg.GetColRegFilePath()), Win(kWinHelpDatRel));
  EXPECT_EQ(messages, std::vector<std::string>{Summary(Win(kWinHelpDirRel), 3, kCol3Title,
                                                       Win(kCol3FolderRel).c_str())});
}

TEST_F(DiscoveryTest, SummaryWithoutDefaultCollection) {
  // Neither file has an MSDN collection: the Windows help file is used.
  const std::string noMsdn = DatXml(CollectionXml(5, Win("Help\\Other\\vstudio.col")));
  WriteDat(noMsdn);
  WriteFile(kWinHelpDatRel, noMsdn);
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  EXPECT_EQ(messages,
            std::vector<std::string>{Summary(Win(kWinHelpDirRel), -1, nullptr, nullptr)});
  // The literal text pins down what Summary builds: the newline at each end belongs to the
  // message, and a missing path or name prints as (null).
  EXPECT_EQ(messages[0], "\nWindows Help directory : " + Win(kWinHelpDirRel) +
                             "\nCollection registry    : hhcolreg.dat"
                             "\nDef. Collection number : -1"
                             "\nDef. Collection path   : (null)"
                             "\nDef. Collection name   : (null)\n");
  // With no default, -1 has nothing to stand for, so the lookup answers null although the table
  // does hold a row.
  EXPECT_EQ(reg.GetDefaultCollection(), -1);
  EXPECT_EQ(reg.GetCollectionInfo(-1), nullptr);
}

TEST_F(DiscoveryTest, NoDefaultNeverStandsForARowWithoutNumber) {
  // A row whose ColNum is missing holds -1, the same as "no default".
  WriteDat(DatXml(CollectionXml(INT32_MIN, Win("Help\\A\\msdnA.col"))));
  WriteFile(kWinHelpDatRel, DatXml(CollectionXml(INT32_MIN, Win("Help\\A\\msdnA.col"))));
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  // The base name msdnA would qualify, so only the missing number keeps this row from becoming the
  // default.
  ASSERT_EQ(reg.GetCollectionCount(), 1);
  EXPECT_EQ(reg.GetCollectionNumber(0), -1);
  EXPECT_EQ(reg.GetDefaultCollection(), -1);
  // -1 asks for the default collection. Comparing it directly with the stored numbers would
  // wrongly match row 0, which also holds -1.
  EXPECT_EQ(reg.FindCollectionIndex(-1), -1);
  EXPECT_EQ(reg.GetCollectionInfo(-1), nullptr);
  EXPECT_EQ(reg.GetCollectionFolder(-1), nullptr);
  EXPECT_EQ(messages,
            std::vector<std::string>{Summary(Win(kWinHelpDirRel), -1, nullptr, nullptr)});
}

TEST_F(DiscoveryTest, VersionBelowFiveNeverProbes) {
  machine.SetMajorVersion(4);
  WriteFile(kWinHelpDatRel, DefaultDat());
  machine.Faults().ResetCounts();
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  // The common file is never looked for on version 4, so the only read is that of the Windows help
  // file.
  EXPECT_EQ(machine.Faults().CallCount(FAULT_PROBE_FILE), 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_READ_FILE), 1);
  EXPECT_EQ(std::string(reg.GetHelpDirectory()), Win(kWinHelpDirRel));
  EXPECT_EQ(messages, std::vector<std::string>{Summary(Win(kWinHelpDirRel), 3, kCol3Title,
                                                       Win(kCol3FolderRel).c_str())});
}

TEST_F(DiscoveryTest, MissingCommonFileUsesWindowsHelp) {
  // The common file itself is still in place; failing the probe is enough to make discovery treat
  // it as absent.
  machine.Faults().FailNth(FAULT_PROBE_FILE, 1, PLATFORM_ERROR_FILE_NOT_FOUND);
  WriteFile(kWinHelpDatRel, DefaultDat());
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  EXPECT_EQ(std::string(reg.GetHelpDirectory()), Win(kWinHelpDirRel));
}

TEST_F(DiscoveryTest, CommonFileThatDoesNotParseFailsOutright) {
  WriteDat("<XML>\r\n   <HTMLHelpDocInfo>\r\n   </Wrong>\r\n</XML>\r\n");
  // A good fallback file is laid out to show that it is not used. Only a missing common file or
  // one without an MSDN collection leads there, while a broken one ends discovery with the flag
  // still 0.
  WriteFile(kWinHelpDatRel, DefaultDat());
  EXPECT_EQ(reg.DiscoverHelpEnvironment(), nullptr);
  EXPECT_EQ(reg.m_bDiscovered, 0);
  EXPECT_EQ(messages, std::vector<std::string>{"Unable to parse DAT file"});
  EXPECT_FALSE(diagnostics.empty());
}

TEST_F(DiscoveryTest, UnreadableCommonFileFails) {
  // A file that cannot be read gives the same message as one that cannot be parsed, so the text
  // does not tell a host which of the two happened.
  machine.Faults().FailNth(FAULT_READ_FILE, 1, PLATFORM_ERROR_SHARING_VIOLATION);
  EXPECT_EQ(reg.DiscoverHelpEnvironment(), nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{"Unable to parse DAT file"});
}

TEST_F(DiscoveryTest, EmptyDatFileIsNotParsedCorrectly) {
  // Blank text loads without a parse error but leaves nothing to work with, hence a message
  // different from the one for broken markup.
  WriteDat("  \r\n");
  EXPECT_EQ(reg.DiscoverHelpEnvironment(), nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{"DAT file not parsed correctly"});
}

TEST_F(DiscoveryTest, MissingCollectionsSection) {
  WriteDat("<XML>\r\n   <HTMLHelpDocInfo/>\r\n</XML>\r\n");
  EXPECT_EQ(reg.DiscoverHelpEnvironment(), nullptr);
  // Two messages arrive for one failure: first the section that is missing, then what discovery
  // could not do because of it.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Unable to find MSDN Collections information",
                                      "Unable to query the main MSDN help collections"}));
  EXPECT_EQ(reg.m_bDiscovered, 0);
}

TEST_F(DiscoveryTest, FirstElementOtherThanXmlIsReportedAndLoadGoesOn) {
  WriteDat("<!-- registry -->\r\n" + DefaultDat());
  machine.Faults().ClearDebugLog();
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  const std::string &log = machine.DebugLog();
  // The leading comment becomes object 0, so the check for XML fails. It goes to the debug log as
  // the text of the condition and does not stop the load.
  EXPECT_NE(log.find("m_DatParser.Root()->Object(0)->IsText(\"XML\")"), std::string::npos)
      << log;
  EXPECT_NE(log.find("RUVURari"), std::string::npos) << log;
  // The host sees only the usual summary; the failed check stays in the debug log.
  EXPECT_EQ(messages, std::vector<std::string>{DefaultSummary()});
}

TEST_F(DiscoveryTest, LoadDatFileWithoutAPathIsReportedAndFails) {
  machine.Faults().ClearDebugLog();
  // Discovery normally fills in the path. Calling the loader before that leaves it empty, which
  // both logs the failed check and reports an ordinary parse failure.
  ASSERT_STREQ(reg.m_szColRegFilePath, "");
  EXPECT_EQ(reg.LoadDatFile(), nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{"Unable to parse DAT file"});
  const std::string &log = machine.DebugLog();
  EXPECT_NE(log.find("m_szColRegFilePath[0] != '\\0' (RUVURari)"), std::string::npos)
      << log;
}

TEST_F(DiscoveryTest, WindowsDirectoryFailure) {
  // Version 4 goes straight to the Windows help folder, so the failing directory query is met at
  // once.
  machine.SetMajorVersion(4);
  machine.Faults().OverrideWindowsDirectory(std::string(), true);
  EXPECT_EQ(reg.DiscoverHelpEnvironment(), nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Windows directory not found - unable to locate help files"});
}

TEST_F(DiscoveryTest, FailedFallbackKeepsDiscoveredFlagOfCommonPass) {
  WriteDat(DatXml(CollectionXml(5, Win("Help\\Other\\vstudio.col"))));
  machine.Faults().OverrideWindowsDirectory(std::string(), true);
  EXPECT_EQ(reg.DiscoverHelpEnvironment(), nullptr);
  // The common pass had already set the flag before the fallback failed, and it is not taken back.
  // A flag of 1 therefore does not prove that the last discovery returned a root.
  EXPECT_EQ(reg.m_bDiscovered, 1);
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Windows directory not found - unable to locate help files"});
}

TEST_F(DiscoveryTest, FailedDiscoveryWithoutCallbackIsSilentAndRetried) {
  reg.SetMessageCallback(nullptr, nullptr);
  WriteDat("");
  machine.Faults().ResetCounts();
  EXPECT_EQ(reg.GetCollectionCount(), 0);
  EXPECT_EQ(reg.GetDefaultCollection(), -1);
  EXPECT_EQ(reg.GetCollectionInfo(3), nullptr);
  // A failed discovery leaves the flag at 0, so each of the three accessors tries again, and each
  // attempt stops after one read.
  EXPECT_EQ(machine.Faults().CallCount(FAULT_READ_FILE), 3);
  // Once the file is good, the next accessor succeeds.
  WriteDat(DefaultDat());
  EXPECT_EQ(reg.GetCollectionCount(), 2);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DiscoveryTest, AccessorsDiscoverOnceOnDemand) {
  machine.Faults().ResetCounts();
  EXPECT_EQ(std::string(reg.GetHelpDirectory()), Win(kHelpDirRel));
  EXPECT_EQ(reg.GetCollectionCount(), 2);
  EXPECT_EQ(reg.GetDefaultCollection(), 3);
  // The first accessor runs discovery and the other two rely on its result, hence one probe and
  // one summary for three calls.
  EXPECT_EQ(machine.Faults().CallCount(FAULT_PROBE_FILE), 1);
  EXPECT_EQ(messages, std::vector<std::string>{DefaultSummary()});
}

TEST_F(DiscoveryTest, ColRegFileNameNeedsNoDiscovery) {
  machine.Faults().ResetCounts();
  // The constructor already sets this name, so unlike GetHelpDirectory it can be answered without
  // touching the disk.
  EXPECT_STREQ(reg.GetColRegFileName(), "hhcolreg.dat");
  EXPECT_EQ(reg.m_bDiscovered, 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_PROBE_FILE), 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_READ_FILE), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DiscoveryTest, AccessorsByNumberAndIndex) {
  // In lookups by number, -1 means the default collection, here 3. Both calls give the same
  // pointer into the table.
  const CCollectionInfo *pDefault = reg.GetCollectionInfo(-1);
  ASSERT_NE(pDefault, nullptr);
  EXPECT_EQ(pDefault, reg.GetCollectionInfo(3));
  EXPECT_EQ(pDefault->nColNum, 3);
  EXPECT_STREQ(pDefault->szTitle, kCol3Title);
  // Only -1 has the special meaning; other negative numbers are simply not found.
  EXPECT_EQ(reg.GetCollectionInfo(-2), nullptr);
  EXPECT_EQ(reg.GetCollectionInfo(2), nullptr);

  EXPECT_EQ(reg.GetCollectionNumber(0), 1);
  EXPECT_EQ(reg.GetCollectionNumber(1), 3);
  // This accessor takes a row index, not a collection number. With two rows, 0 and 1 are valid,
  // and -1 is out of range rather than the default.
  EXPECT_EQ(reg.GetCollectionNumber(2), -1);
  EXPECT_EQ(reg.GetCollectionNumber(-1), -1);

  EXPECT_EQ(std::string(reg.GetCollectionFolder(1)), Win(kCol1FolderRel));
  EXPECT_EQ(std::string(reg.GetCollectionFolder(-1)), Win(kCol3FolderRel));
  EXPECT_STREQ(reg.GetCollectionFileName(1), "MSDNVS98.col");
  EXPECT_STREQ(reg.GetCollectionFileName(-1), "MSDNQTR.col");
  EXPECT_STREQ(reg.GetCollectionBaseName(3), "MSDNQTR");
  EXPECT_EQ(std::string(reg.GetCollectionFilePath(1)), Win(kCol1Rel));
  EXPECT_EQ(reg.GetCollectionFolder(7), nullptr);
  EXPECT_EQ(reg.GetCollectionFileName(-5), nullptr);
  EXPECT_EQ(reg.GetCollectionBaseName(0), nullptr);
  EXPECT_EQ(reg.GetCollectionFilePath(2), nullptr);
  // The way back from number to index: collection 3 stands in row 1, and -1 is first resolved to
  // 3, giving the same row.
  EXPECT_EQ(reg.FindCollectionIndex(3), 1);
  EXPECT_EQ(reg.FindCollectionIndex(-1), 1);
  EXPECT_EQ(reg.FindCollectionIndex(4), -1);
}

TEST_F(DiscoveryTest, DuplicateNumbersFindTheFirstRow) {
  WriteDat(DatXml(CollectionXml(3, Win("Help\\A\\MSDNA.col")) +
                  CollectionXml(3, Win("Help\\B\\MSDNB.col"))));
  // Nothing rejects a repeated number, so row order decides and the second row cannot be reached
  // by number.
  EXPECT_STREQ(reg.GetCollectionFileName(3), "MSDNA.col");
  EXPECT_EQ(reg.FindCollectionIndex(3), 0);
}

// One table of collections and the default number expected from it.
struct DefaultCase {
  // This also becomes the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char *pszName;
  std::vector<std::pair<int, std::string>> rows; // number, ColName
  // -1 means that no row qualifies.
  int nDefault;
};

class DefaultCollectionTest : public RegistrarFixture,
                              public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultCollectionTest, IsTheHighestMsdnNumber) {
  std::string collections;
  for (const auto &row : GetParam().rows)
    collections += CollectionXml(row.first, row.second);
  // The same file in both places, so that the answer does not depend on
  // the fallback.
  WriteDat(DatXml(collections));
  WriteFile(kWinHelpDatRel, DatXml(collections));
  // The accessor runs discovery itself, so no explicit call is needed.
  EXPECT_EQ(reg.GetDefaultCollection(), GetParam().nDefault);
}

// Seven stands both after and before three to show that the highest number wins whatever the row
// order. The -4 row has a fitting name, but its number is below -1, the value for no default.
INSTANTIATE_TEST_SUITE_P(
    Rows, DefaultCollectionTest,
    ::testing::Values(
        DefaultCase{
            "SevenAfterThree", {{3, "D:\\H\\MSDN3.col"}, {7, "D:\\H\\MSDN7.col"}}, 7},
        DefaultCase{
            "SevenBeforeThree", {{7, "D:\\H\\MSDN7.col"}, {3, "D:\\H\\MSDN3.col"}}, 7},
        DefaultCase{
            "SmallLetters", {{5, "D:\\H\\msdnlib.col"}, {2, "D:\\H\\MSDN2.col"}}, 5},
        // Without a folder part the name is listed, but its base name is
        // empty.
        DefaultCase{"NoFolderPart", {{9, "MSDN9.col"}}, -1},
        // Only the base name counts, not the extension.
        DefaultCase{"MsdnOnlyInExtension", {{4, "D:\\H\\help.msdn"}}, -1},
        DefaultCase{"NegativeNumberNeverWins", {{-4, "D:\\H\\MSDN.col"}}, -1},
        DefaultCase{"EmptyTable", {}, -1}),
    [](const ::testing::TestParamInfo<DefaultCase> &info) {
      return std::string(info.param.pszName);
    });

TEST_F(DiscoveryTest, MsdnInBaseNameIgnoresLetterCase) {
  // Discovery has to happen first, because the test then edits the loaded rows in memory. With the
  // flag set, later accessors do not reload the file over these edits.
  ASSERT_EQ(reg.GetCollectionCount(), 2);
  // Rows 1 and 3; only a base name with the four letters in a row counts.
  std::strcpy(reg.m_pCollections[1].szBaseName, "MSD-N");
  // The hyphen breaks the run of letters, so row 1 with number 3 drops out and number 1 wins. The
  // answer is worked out from the table as it stands, not remembered from discovery.
  EXPECT_EQ(reg.GetDefaultCollection(), 1);
  std::strcpy(reg.m_pCollections[1].szBaseName, "xmSdNy");
  EXPECT_EQ(reg.GetDefaultCollection(), 3);
  std::strcpy(reg.m_pCollections[0].szBaseName, "library");
  // The byte D3 is the letter S (53) with its top bit set, so a comparison that drops that bit
  // would match by mistake. The literal is split because the D of "DN" would otherwise be read as
  // part of the hex escape.
  std::strcpy(reg.m_pCollections[1].szBaseName, "M\xd3"
                                                "DN");
  EXPECT_EQ(reg.GetDefaultCollection(), -1);
}

TEST_F(DiscoveryTest, ReinitializeSilencesMessagesAndReloads) {
  ASSERT_EQ(reg.GetCollectionCount(), 2);
  messages.clear();
  WriteDat(DatXml(CollectionXml(8, Win("Help\\X\\MSDNX.col"))));
  // Reinitialize drops the message callback before it loads again, so even the summary is not
  // sent.
  CParserElement *pRoot = reg.Reinitialize();
  EXPECT_EQ(pRoot, reg.DatDocument().Root());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(reg.m_pfnMessageCallback, nullptr);
  // The number 8 exists only in the rewritten file, which proves that the old table was replaced.
  EXPECT_EQ(reg.GetDefaultCollection(), 8);
  reg.ReportMessage("still silent");
  EXPECT_TRUE(messages.empty());
}

TEST_F(DiscoveryTest, ReinitializeFailureAnswersNullWithoutReason) {
  WriteDat("<XML>");
  // With the message callback gone, null is the only sign of failure the host gets from the
  // registrar; parser diagnostics still arrive.
  EXPECT_EQ(reg.Reinitialize(), nullptr);
  EXPECT_TRUE(messages.empty());
  // The parser callback stays in force.
  EXPECT_FALSE(diagnostics.empty());
}

TEST_F(DiscoveryTest, ReinitializeHoldsTheOperationLock) {
  machine.Faults().ResetCounts();
  ASSERT_NE(reg.Reinitialize(), nullptr);
  // The lock is taken once for the whole operation, not once per file read.
  EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 1);
  // Without a lock the work is done all the same.
  machine.Faults().FailNth(FAULT_ACQUIRE_LOCK, 1, 0);
  EXPECT_NE(reg.Reinitialize(), nullptr);
}

TEST_F(DiscoveryTest, LoadColFile) {
  // The argument is a collection number, not a row index. No discovery was run beforehand, so the
  // call does it on demand.
  CParserElement *pRoot = reg.LoadColFile(1);
  ASSERT_EQ(pRoot, reg.ColDocument().Root());
  EXPECT_NE(pRoot->FindElement("XML\\HTMLHelpCollection\\Folders", 0), nullptr);
  messages.clear();
  // An unknown number gives null without a message, unlike a listed file that fails to load.
  EXPECT_EQ(reg.LoadColFile(2), nullptr);
  EXPECT_TRUE(messages.empty());
}

TEST_F(DiscoveryTest, LoadColFileFailures) {
  // Discovering now clears the summary out of the way and keeps the DAT reads from using up the
  // read fault armed further down.
  ASSERT_EQ(reg.GetCollectionCount(), 2);
  messages.clear();
  WriteCol3("<XML><HTMLHelpCollection></XML>");
  // -1 is resolved to collection 3, so the message names that collection's file.
  EXPECT_EQ(reg.LoadColFile(-1), nullptr);
  WriteCol3("");
  // An empty file is reported by a separate message that carries no path.
  EXPECT_EQ(reg.LoadColFile(3), nullptr);
  machine.Faults().FailNth(FAULT_READ_FILE, 1, PLATFORM_ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg.LoadColFile(1), nullptr);
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Unable to parse COL file - " + Win(kCol3Rel),
                                      "COL file not parsed correctly",
                                      "Unable to parse COL file - " + Win(kCol1Rel)}));
}

TEST_F(DiscoveryTest, ColFileWithAnotherFirstElementIsReported) {
  // The XML declaration takes the place of object 0, so the check is logged, yet the collection
  // still loads.
  WriteCol1("<?xml version=\"1.0\"?>\r\n" + DefaultCol1());
  machine.Faults().ClearDebugLog();
  EXPECT_NE(reg.LoadColFile(1), nullptr);
  EXPECT_NE(machine.DebugLog().find("m_ColParser.Root()->Object(0)->IsText(\"XML\")"),
            std::string::npos)
      << machine.DebugLog();
}

} // namespace
