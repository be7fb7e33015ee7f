// CoreTest.cpp - the registrar object: fields, message sink, options block,
// reset.
#include "RegistrarFixture.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using CoreTest = RegistrarFixture;

// Fields stand in the order hosts and the file models rely on.
TEST(CoreLayout, FieldsInDeclaredOrder) {
  // Only the addresses of the fields matter here, so no discovery runs.
  CTestRegistrar reg;
  // Offsets are counted in bytes from the start of the object. The casts to char pointers are
  // needed because pointer subtraction counts in units of the pointed-to type.
  auto at = [&reg](const void *pField) {
    return (const char *)pField - (const char *)&reg;
  };
  const std::vector<ptrdiff_t> offsets = {
      at(&reg.m_ColRegFile),       at(&reg.m_ColFile),
      at(&reg.m_bDiscovered),      at(&reg.m_nLanguageId),
      at(&reg.m_szHelpDir),        at(&reg.m_szColRegFileName),
      at(&reg.m_szColRegFilePath), at(&reg.m_nCollections),
      at(&reg.m_pCollections),     at(&reg.m_pfnMessageCallback),
      at(&reg.m_pMessageUserData)};
  // Only a strict rise is asked for, so padding between fields is allowed. The index in the
  // failure text is the later of the pair: "field 1" means m_ColFile does not follow m_ColRegFile.
  for (size_t i = 1; i < offsets.size(); ++i)
    EXPECT_LT(offsets[i - 1], offsets[i]) << "field " << i;
  // Unlike the loop, these two distances are exact: each text buffer must begin 261 bytes after
  // the one before it, so resizing either of the first two fails here.
  EXPECT_EQ(at(&reg.m_szHelpDir) + 261, at(&reg.m_szColRegFileName));
  EXPECT_EQ(at(&reg.m_szColRegFileName) + 261, at(&reg.m_szColRegFilePath));
  // The limit applies to CHelpRegistrar itself, not to the CTestRegistrar used above. The object
  // may be smaller than the limit but not larger.
  EXPECT_LE(sizeof(CHelpRegistrar), (size_t)SHELVER_REGISTRAR_SIZE);
}

TEST_F(CoreTest, ConstructedStateTouchesNoFile) {
  // The counters are cleared before the object exists, and the inner scope ends its life before
  // they are read, so constructor, getters and destructor are all covered.
  machine.Faults().ResetCounts();
  {
    CTestRegistrar fresh;
    EXPECT_EQ(fresh.m_bDiscovered, 0);
    EXPECT_EQ(fresh.m_nLanguageId, 1033);
    EXPECT_STREQ(fresh.m_szHelpDir, "");
    EXPECT_STREQ(fresh.m_szColRegFileName, "hhcolreg.dat");
    EXPECT_STREQ(fresh.m_szColRegFilePath, "");
    EXPECT_EQ(fresh.m_nCollections, 0);
    EXPECT_EQ(fresh.m_pCollections, nullptr);
    EXPECT_EQ(fresh.m_pfnMessageCallback, nullptr);
    EXPECT_EQ(fresh.m_pMessageUserData, nullptr);
    // Both documents have a root before anything is loaded; it is merely empty.
    EXPECT_EQ(fresh.DatDocument().Root()->ObjectCount(), 0);
    EXPECT_EQ(fresh.ColDocument().Root()->ObjectCount(), 0);
  }
  for (FaultOp op :
       {FAULT_READ_FILE, FAULT_FILE_IDENTITY, FAULT_REPLACE_FILE, FAULT_PROBE_FILE,
        FAULT_DELETE_FILE, FAULT_COPY_FILE, FAULT_REGISTRY})
    EXPECT_EQ(machine.Faults().CallCount(op), 0) << "operation " << op;
}

TEST_F(CoreTest, MessageGoesToCallbackWithUserData) {
  std::vector<std::string> other;
  // The function stays CollectMessage and only the user data changes, so text arriving in "other"
  // shows that the new pointer is handed through.
  reg.SetMessageCallback(&CollectMessage, &other);
  reg.ReportMessage("Unable to backup %s (%d)", "MSDNQTR.col", -7);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(other, std::vector<std::string>{"Unable to backup MSDNQTR.col (-7)"});
}

TEST_F(CoreTest, NullCallbackDropsMessages) {
  // The user data is still a usable pointer, so the null function alone must stop both the
  // formatted and the plain route.
  reg.SetMessageCallback(nullptr, &messages);
  reg.ReportMessage("File backup complete");
  reg.ReportText("text\r\n");
  EXPECT_TRUE(messages.empty());
}

// This is the upper edge of the limit: 511 characters arrive uncut, and the next test shows the
// cut beyond that.
TEST_F(CoreTest, MessageOf511CharactersIsDeliveredWhole) {
  const std::string text(511, 'x');
  reg.ReportMessage("%s", text.c_str());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], text);
}

TEST_F(CoreTest, LongerMessagesAreCutAt511Characters) {
  // A host-supplied value in a %s field can be of any length.
  const std::string path(2000, 'p');
  // The fixed part takes 27 characters, so 484 of the 2000 path characters survive: the limit
  // applies to the finished message, not to the inserted value.
  reg.ReportMessage("Unable to parse COL file - %s", path.c_str());
  reg.ReportText(path.c_str());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], ("Unable to parse COL file - " + path).substr(0, 511));
  EXPECT_EQ(messages[1], path.substr(0, 511));
}

TEST_F(CoreTest, OutsideTextIsNeverAFormat) {
  // No arguments follow, so treating this text as a format would read values that were never
  // passed, and %n would even write through one. The line ending is kept as well.
  reg.ReportText("100% done %s %n %d\r\n");
  EXPECT_EQ(messages, std::vector<std::string>{"100% done %s %n %d\r\n"});
}

TEST_F(CoreTest, DumpOptionsWithEveryValue) {
  // The arguments do not follow the printed order: contents come second but print seventh, and the
  // CHM path precedes the CHI path. The last two are the backup and rebuild flags.
  reg.DumpOptions("Install", "Tools\\Linkers", "C:\\t\\a.chm", "C:\\t\\a.chi",
                  "{00000000-0000-0000-0000-000000000001}", "Disc1", 4, -1, 1, 0);
  // Each line is a message of its own, and an empty one closes the block. Collection -1 is printed
  // as given, not replaced by the default number.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Current Options:",
                          "Operation\t\t: Install",
                          "Backup MSDN files?\t: Yes",
                          "Rebuild MSDN index?\t: No",
                          "CHI file\t\t: C:\\t\\a.chi",
                          "CHM file\t\t: C:\\t\\a.chm",
                          "Location Ref\t\t: Disc1",
                          "Contents\t\t: Tools\\Linkers",
                          "Unique ID\t\t: {00000000-0000-0000-0000-000000000001}",
                          "Version ID\t\t: 4",
                          "Collection\t\t: -1",
                          "",
                      }));
}

TEST_F(CoreTest, DumpOptionsShowsNoneForAbsentStrings) {
  // Null and empty strings alternate, and both print as <None>. Negative numbers still print as
  // numbers, and the flag 7 prints Yes because any nonzero value will do.
  reg.DumpOptions(nullptr, "", nullptr, "", nullptr, "", -1, -3, 0, 7);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Current Options:",
                          "Operation\t\t: <None>",
                          "Backup MSDN files?\t: No",
                          "Rebuild MSDN index?\t: Yes",
                          "CHI file\t\t: <None>",
                          "CHM file\t\t: <None>",
                          "Location Ref\t\t: <None>",
                          "Contents\t\t: <None>",
                          "Unique ID\t\t: <None>",
                          "Version ID\t\t: -1",
                          "Collection\t\t: -3",
                          "",
                      }));
  // The same arguments tie the OptionsBlock helper to the literal list above.
  EXPECT_EQ(messages, OptionsBlock(nullptr, "", nullptr, "", nullptr, "", -1, -3, 0, 7));
}

TEST_F(CoreTest, ResetStateRestoresInitialValues) {
  // Asking for the default collection triggers discovery, so the reset has real state to undo.
  ASSERT_NE(reg.GetCollectionInfo(-1), nullptr);
  ASSERT_EQ(reg.m_bDiscovered, 1);
  const size_t nDatObjects = (size_t)reg.DatDocument().Root()->ObjectCount();
  reg.ResetState();
  EXPECT_EQ(reg.m_bDiscovered, 0);
  EXPECT_EQ(reg.m_nLanguageId, 1033);
  EXPECT_STREQ(reg.m_szHelpDir, "");
  EXPECT_STREQ(reg.m_szColRegFileName, "hhcolreg.dat");
  EXPECT_STREQ(reg.m_szColRegFilePath, "");
  EXPECT_EQ(reg.m_nCollections, 0);
  EXPECT_EQ(reg.m_pCollections, nullptr);
  EXPECT_EQ(reg.m_pfnMessageCallback, nullptr);
  EXPECT_EQ(reg.m_pMessageUserData, nullptr);
  // The documents are left as they are.
  EXPECT_EQ((size_t)reg.DatDocument().Root()->ObjectCount(), nDatObjects);

  // Discovery has left its summary here. It must go first, or it would hide whether the next
  // message was dropped.
  messages.clear();
  reg.ReportMessage("after reset");
  EXPECT_TRUE(messages.empty());
  // The reset also dropped the callback, so a host has to register it again to hear anything.
  reg.SetMessageCallback(&CollectMessage, &messages);
  reg.ReportMessage("after callback");
  EXPECT_EQ(messages, std::vector<std::string>{"after callback"});
}

TEST_F(CoreTest, ParserCallbackSurvivesResetState) {
  // A stray end tag after the document is a warning only; the file loads.
  WriteDat(DefaultDat() + "</Stray>\r\n");
  // The reset clears the message callback but not the parser's. Emptying diagnostics afterwards
  // makes sure the warning comes from the load that follows.
  reg.ResetState();
  diagnostics.clear();
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics[0].nCode, PARSER_WARN_UNEXPECTED_END_TAG);
}

TEST_F(CoreTest, DestructorOfUndiscoveredRegistrarOnlyDestroysDocuments) {
  alignas(CHelpRegistrar) unsigned char memory[sizeof(CHelpRegistrar)];
  // Placement new puts the object in the aligned local buffer, so the destructor must be called by
  // hand and no delete may follow.
  CHelpRegistrar *pReg = new (memory) CHelpRegistrar();
  pReg->SetMessageCallback(&CollectMessage, &messages);
  pReg->~CHelpRegistrar();
  EXPECT_TRUE(messages.empty());
}

} // namespace
