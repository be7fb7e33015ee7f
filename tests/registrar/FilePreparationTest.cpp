// FilePreparationTest.cpp - index deletion, backups, system error texts and
// unique keys.
#include "RegistrarFixture.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives PrepareFiles, BackupFile, ReportSystemError and GenerateUniqueKey on the fixture's
// registrar, and checks each through its return value, the exact list of messages, the files on
// the test disk and the counts of platform calls. The constructor runs discovery and then clears
// messages and counts, so a test sees only what its own calls cause. Failures are staged by
// number: FailNth makes the nth delete, copy or GUID call fail with a chosen code. Tests that
// change the disk or hhcolreg.dat after construction work against collections already discovered,
// unless they discover again.
class FilePreparationTest : public RegistrarFixture {
protected:
  FilePreparationTest() {
    // Discover first, so that transcripts start with the preparation.
    reg.GetCollectionCount();
    messages.clear();
    machine.Faults().ResetCounts();
  }

  // The system's text for a code, as the registrar would deliver it.
  static std::string SystemText(uint32_t nCode) {
    // Asked of the platform rather than written out here, so the expected transcripts hold
    // whatever wording it has for the code.
    std::string text;
    EXPECT_TRUE(System().SystemErrorText(nCode, text)) << nCode;
    EXPECT_FALSE(text.empty());
    return text;
  }

  // The index lies beside its .col file and shares its base name. The folder constants end in a
  // separator, as names are appended directly.
  std::string Col3Chw() const { return std::string(kCol3FolderRel) + "MSDNQTR.chw"; }
  std::string Col3Copy() const {
    return std::string(kCol3FolderRel) + "Copy of MSDNQTR.col";
  }
  std::string DatCopy() const {
    return std::string(kHelpDirRel) + "Copy of hhcolreg.dat";
  }
};

TEST_F(FilePreparationTest, NothingRequested) {
  // The second argument asks for backups, the third for deletion of the index; each step that is
  // not wanted still leaves one message.
  EXPECT_EQ(reg.PrepareFiles(-1, 0, 0), 1);
  EXPECT_EQ(messages, (std::vector<std::string>{"No File deletion requested",
                                                "No backup requested"}));
  EXPECT_EQ(machine.Faults().CallCount(FAULT_DELETE_FILE), 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_COPY_FILE), 0);
}

TEST_F(FilePreparationTest, UnknownCollectionStopsSilently) {
  // The default file has collections 1 and 3 but no 2. Both steps are requested, yet the call
  // fails before either one reports anything.
  EXPECT_EQ(reg.PrepareFiles(2, 1, 1), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(machine.Faults().CallCount(FAULT_DELETE_FILE), 0);
}

TEST_F(FilePreparationTest, IndexIsDeleted) {
  WriteFile(Col3Chw(), "index");
  EXPECT_EQ(reg.PrepareFiles(3, 0, 1), 1);
  EXPECT_EQ(messages,
            (std::vector<std::string>{"File deletion complete", "No backup requested"}));
  EXPECT_FALSE(Exists(Col3Chw()));
}

TEST_F(FilePreparationTest, MissingIndexIsReportedAndBackupsStillRun) {
  // -1 stands for the default collection, here 3, as the MSDNQTR names in the transcript show.
  EXPECT_EQ(reg.PrepareFiles(-1, 1, 1), 1);
  // "File deletion complete" follows even a failed deletion: it marks the end of the step, not its
  // success.
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "Unable to delete MSDNQTR.chw", "File deletion complete",
                "Backup: path - " + Win(kCol3FolderRel),
                "\"MSDNQTR.col\" has been backed up to \"Copy of MSDNQTR.col\"",
                "Backup: path - " + Win(kHelpDirRel),
                "\"hhcolreg.dat\" has been backed up to \"Copy of hhcolreg.dat\"",
                "File backup complete"}));
  EXPECT_EQ(ReadFile(Col3Copy()), DefaultCol3());
  EXPECT_EQ(ReadFile(DatCopy()), DefaultDat());
}

TEST_F(FilePreparationTest, FailingDeletionGoesOn) {
  WriteFile(Col3Chw(), "index");
  // The index exists this time, but deleting it fails. Unlike a failed backup, this adds no system
  // text and does not turn the result into 0.
  machine.Faults().FailNth(FAULT_DELETE_FILE, 1, PLATFORM_ERROR_SHARING_VIOLATION);
  EXPECT_EQ(reg.PrepareFiles(3, 1, 1), 1);
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0], "Unable to delete MSDNQTR.chw");
  EXPECT_EQ(messages[1], "File deletion complete");
  EXPECT_EQ(messages.back(), "File backup complete");
  EXPECT_TRUE(Exists(Col3Chw()));
}

TEST_F(FilePreparationTest, EarlierCopiesAreReplaced) {
  WriteFile(Col3Copy(), "old copy of the collection, longer than the new one ......");
  WriteFile(DatCopy(), "old");
  // Both targets exist beforehand, so each copy must overwrite; comparing whole contents also
  // catches leftover old bytes.
  EXPECT_EQ(reg.PrepareFiles(3, 1, 0), 1);
  EXPECT_EQ(ReadFile(Col3Copy()), DefaultCol3());
  EXPECT_EQ(ReadFile(DatCopy()), DefaultDat());
}

TEST_F(FilePreparationTest, MissingColFileStopsBeforeTheDatBackup) {
  WriteFile(Col3Chw(), "index");
  // Removed only after discovery, so collection 3 is still known and the run gets as far as
  // copying its file.
  std::filesystem::remove(machine.HostPath(kCol3Rel));
  EXPECT_EQ(reg.PrepareFiles(3, 1, 1), 0);
  // BackupFile reports "Unable to back up" and the system's text; the closing "Unable to backup"
  // line is added by PrepareFiles.
  EXPECT_EQ(messages, (std::vector<std::string>{"File deletion complete",
                                                "Backup: path - " + Win(kCol3FolderRel),
                                                "Unable to back up MSDNQTR.col",
                                                SystemText(PLATFORM_ERROR_FILE_NOT_FOUND),
                                                "Unable to backup MSDNQTR.col"}));
  // The index is gone already; hhcolreg.dat was not copied.
  EXPECT_FALSE(Exists(Col3Chw()));
  EXPECT_FALSE(Exists(DatCopy()));
  // The single attempt is the failed .col copy.
  EXPECT_EQ(machine.Faults().CallCount(FAULT_COPY_FILE), 1);
}

TEST_F(FilePreparationTest, FailingDatBackupKeepsTheColCopy) {
  // The .col file is copied first and hhcolreg.dat second, so failing copy 2 hits the latter. The
  // first copy is not rolled back.
  machine.Faults().FailNth(FAULT_COPY_FILE, 2, PLATFORM_ERROR_DISK_FULL);
  EXPECT_EQ(reg.PrepareFiles(1, 1, 0), 0);
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "No File deletion requested", "Backup: path - " + Win(kCol1FolderRel),
                "\"MSDNVS98.col\" has been backed up to \"Copy of MSDNVS98.col\"",
                "Backup: path - " + Win(kHelpDirRel), "Unable to back up hhcolreg.dat",
                SystemText(PLATFORM_ERROR_DISK_FULL), "Unable to backup hhcolreg.dat"}));
  EXPECT_EQ(ReadFile(std::string(kCol1FolderRel) + "Copy of MSDNVS98.col"),
            DefaultCol1());
  EXPECT_FALSE(Exists(DatCopy()));
}

TEST_F(FilePreparationTest, BackupFileCopiesBesideTheSource) {
  WriteFile("Help\\Any\\notes.txt", "some notes");
  EXPECT_EQ(reg.BackupFile(Win("Help\\Any\\").c_str(), "notes.txt"), 1);
  EXPECT_EQ(ReadFile("Help\\Any\\Copy of notes.txt"), "some notes");
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Backup: path - " + Win("Help\\Any\\"),
                          "\"notes.txt\" has been backed up to \"Copy of notes.txt\""}));
}

TEST_F(FilePreparationTest, TooLongPathsFailWithoutTouchingAnyFile) {
  // A .col path of 260 characters would fit its field, but not the 260
  // bytes of a path buffer: the row is refused, so there is nothing to
  // prepare.
  const std::string folder = "C:\\" + std::string(244, 'd') + "\\";
  // 3 for the drive, 244 letters, 1 backslash and 12 for the file name make 260, one over the
  // limit of 259.
  ASSERT_EQ((folder + "MSDNLONG.col").size(), 260u);
  WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) +
                  CollectionXml(4, folder + "MSDNLONG.col")));
  // The constructor discovered the default file, so the rewritten one must be read again.
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  // Discovery reads the common file twice, and each reading says so.
  EXPECT_EQ(Count("Collection 4 refused: its path \"" + folder +
                  "MSDNLONG.col\" is 260 characters long, over the limit of 259"),
            2);
  EXPECT_EQ(reg.GetCollectionFolder(4), nullptr);
  messages.clear();
  machine.Faults().ResetCounts();
  EXPECT_EQ(reg.PrepareFiles(4, 1, 1), 0);
  EXPECT_TRUE(messages.empty());

  // A backup whose formed path would not fit is refused, saying why.
  const std::string longFolder = "C:\\" + std::string(248, 'd') + "\\";
  // The folder has 252 characters including its final backslash; a further separator and the 16 of
  // "Copy of MSDN.col" give 269.
  EXPECT_EQ(reg.BackupFile(longFolder.c_str(), "MSDN.col"), 0);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Path refused: \"" + longFolder +
                              "\\Copy of MSDN.col\" is 269 characters long, over the "
                              "limit of 259",
                          "Backup: path - " + longFolder, "Unable to back up MSDN.col",
                          SystemText(PLATFORM_ERROR_FILENAME_TOO_LONG)}));
  // Counts were reset before PrepareFiles, so these zeros cover both refused calls.
  EXPECT_EQ(machine.Faults().CallCount(FAULT_DELETE_FILE), 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_COPY_FILE), 0);
}

// A backend whose error texts hold printf directives.
class PercentTextPlatform : public CFaultPlatform {
public:
  explicit PercentTextPlatform(const CMachine &inner) : CFaultPlatform(inner) {}
  bool SystemErrorText(uint32_t nCode, std::string &text) override {
    // Only code 5 has a text; for any other code the lookup fails.
    if (nCode == 5) {
      text = "Access %s denied %n.\r\n";
      return true;
    }
    return false;
  }
};

TEST_F(FilePreparationTest, SystemTextIsDeliveredUnchanged) {
  PercentTextPlatform platform(machine.Platform().Machine());
  const CMachine previous = InstallMachine(platform.Machine());
  reg.ReportSystemError(5);
  // A code without a text yields no message, so the transcript holds just the first one. Were that
  // text used as a format, %s and %n would consume arguments nobody passed.
  reg.ReportSystemError(12345);
  // The platform is local to this test, so the earlier machine must be back before it is
  // destroyed.
  InstallMachine(previous);
  EXPECT_EQ(messages, std::vector<std::string>{"Access %s denied %n.\r\n"});
}

TEST_F(FilePreparationTest, GeneratedKeysOverwriteTheSharedBuffer) {
  const char *pszFirst = reg.GenerateUniqueKey();
  ASSERT_EQ(pszFirst, g_szUniqueKey);
  // Copied because the returned pointer is the shared buffer itself, which the next generation
  // overwrites.
  const std::string first = pszFirst;
  // 32 hex digits, 4 dashes and 2 braces. With the brace at 0, groups of 8-4-4-4-12 put the dashes
  // at 9, 14, 19 and 24.
  ASSERT_EQ(first.size(), 38u);
  EXPECT_EQ(first.front(), '{');
  EXPECT_EQ(first.back(), '}');
  for (size_t i = 1; i < 37; ++i) {
    const char c = first[i];
    if (i == 9 || i == 14 || i == 19 || i == 24)
      EXPECT_EQ(c, '-') << first;
    else
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << first;
  }
  // A different registrar writes to the same buffer, so a key must be copied before any registrar
  // generates another. Its message does not reach this fixture's list.
  CTestRegistrar other;
  const char *pszSecond = other.GenerateUniqueKey();
  EXPECT_EQ(pszSecond, pszFirst);
  EXPECT_NE(std::string(pszFirst), first);
  EXPECT_EQ(messages, std::vector<std::string>{"Generated unique key: " + first});
}

TEST_F(FilePreparationTest, FailedKeyGenerationIsSilent) {
  machine.Faults().FailNth(FAULT_NEW_GUID, 1, 0);
  // Failure gives null, not the shared buffer.
  EXPECT_EQ(reg.GenerateUniqueKey(), nullptr);
  EXPECT_TRUE(messages.empty());
}

} // namespace
