// RemoveTest.cpp - taking a title out of one collection or all of them,
// end to end on the files of a scratch help environment.
#include "RegistrarFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A key in the normal format that no default file contains.
const char *const kUnknownKey = "{00000000-0000-0000-0000-000000000000}";

// The helpers return pieces of the expected message list. A test joins them in the order in which
// the work must happen and compares the complete list, so an extra, missing or misplaced message
// fails it.
class Remove : public RegistrarFixture {
protected:
  // A removal has no CHM file, CHI file, location or version, so these show as "<None>" and -1.
  // The collection number is expected as the caller passed it, also when it is -1 for all
  // collections.
  Lines Options(const char *pszContents, const char *pszKey, int nColNum, int bBackup = 0,
                int bRebuild = 0) const {
    return OptionsBlock("Remove", pszContents, nullptr, nullptr, pszKey, nullptr, -1,
                        nColNum, bBackup, bRebuild);
  }
  static void Append(Lines &lines, const Lines &more) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  // These two messages come once for each collection prepared, so a removal from both default
  // collections expects them twice.
  static Lines NoPreparation() {
    return {"No File deletion requested", "No backup requested"};
  }
  static std::string Found(const std::string &title) {
    return "  COL file search: Found Folder \"" + title + "\"";
  }
  // This is the case where the deleted history was the last one, so the entry goes with it.
  static Lines DatRemoval() {
    return {"DAT file entry for GUID found",
            "Deleting LocationHistory entry from DocCompilation",
            "No remaining LocationHistory entries: Deleting DocComplation entry"};
  }
  // The default hhcolreg.dat without its one title.
  std::string DatWithoutTitle() const {
    std::string dat = DefaultDat();
    const std::string begin = "      <DocCompilations>\r\n";
    const std::string end = "      </DocCompilations>\r\n";
    // The cut runs from the opening tag to the end of the closing tag's line and puts the empty
    // form in its place. The Locations section stays, so the tests also pin that a removal leaves
    // the title's Location alone.
    const size_t nBegin = dat.find(begin);
    const size_t nEnd = dat.find(end);
    EXPECT_NE(nEnd, std::string::npos);
    return dat.replace(nBegin, nEnd + end.size() - nBegin,
                       "      <DocCompilations/>\r\n");
  }
  // Collection 1's file without the title, and collection 3's holding it.
  void MoveTitleToCollection3() {
    // The folder stays in collection 1 without the title, so a search there still matches one
    // level. hhcolreg.dat is not touched and keeps the title's history under collection 1.
    WriteCol1(ColXml("         <Folder>\r\n"
                     "            <TitleString value=\"Visual Tools\"/>\r\n"
                     "            <FolderOrder value=1/>\r\n"
                     "         </Folder>\r\n"));
    WriteCol3(DefaultCol1());
  }
  int Calls(FaultOp op) { return machine.Faults().CallCount(op); }
};

// Collection 3 has a folder of the same name, and its file must stay byte for byte the same.
TEST_F(Remove, OneCollectionWithContents) {
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, 1, 0, 0), 1) << Transcript();
  Lines expected = Options("Visual Tools", kToolsKey, 1);
  Append(expected, {DefaultSummary()});
  Append(expected, NoPreparation());
  Append(expected, DatRemoval());
  Append(expected,
         {"Searching COL file for \"Visual Tools\"", Found("Visual Tools"),
          Found(kToolsKey), std::string("Deleting Folder \"=") + kToolsKey + "\"",
          "Deleting Folder \"Visual Tools\"", "COL file update complete."});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(ReadCol1(), ColXml(""));
  EXPECT_EQ(ReadCol3(), DefaultCol3());
  EXPECT_EQ(ReadDat(), DatWithoutTitle());
}

// Without contents the .col file is left alone. Finding nothing to remove is no error: both cases
// return 1.
TEST_F(Remove, KeyOnlyChangesOnlyHhcolreg) {
  struct Case {
    const char *pszKey;
    Lines datMessages;
  };
  const Case cases[] = {
      // The title has no history in collection 3: the entry stays.
      {kToolsKey, {"DAT file entry for GUID found"}},
      {kUnknownKey, {"No previous help entry found"}},
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.pszKey);
    // Both cases share one fixture. Only the messages need a reset, since neither case changes a
    // file.
    ClearMessages();
    EXPECT_EQ(reg.Remove(nullptr, tc.pszKey, 3, 0, 0), 1);
    Lines expected = Options(nullptr, tc.pszKey, 3);
    Append(expected, {DefaultSummary()});
    Append(expected, NoPreparation());
    Append(expected, tc.datMessages);
    Append(expected, {"No COL file update requested (must supply key and contents)"});
    EXPECT_EQ(messages, expected) << Transcript();
    EXPECT_EQ(ReadDat(), DefaultDat());
    EXPECT_EQ(ReadCol1(), DefaultCol1());
    EXPECT_EQ(ReadCol3(), DefaultCol3());
  }
}

// The result is 0 although the title was removed. Collection 3 is searched last and holds only the
// first level of the path. The next test has the partial match in collection 1 instead and gets 1,
// so an unsuccessful search counts only in the last collection.
TEST_F(Remove, AllCollectionsTitleOnlyInTheFirst) {
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, -1, 0, 0), 0) << Transcript();
  // The work goes in phases over all collections: first every preparation, then every cleaning of
  // hhcolreg.dat, then every .col file.
  Lines expected = Options("Visual Tools", kToolsKey, -1);
  Append(expected, {DefaultSummary(), "Removing from all collections"});
  Append(expected, NoPreparation());
  Append(expected, NoPreparation());
  Append(expected, {"Cleaning DAT file (Collection 1):"});
  Append(expected, DatRemoval());
  // Cleaning for collection 1 has already deleted the whole entry, so collection 3 reports no
  // entry at all. In the key-only test the entry still exists and is reported as found.
  Append(expected,
         {"Cleaning DAT file (Collection 3):", "No previous help entry found",
          "Cleaning COL file (Collection 1):", "Searching COL file for \"Visual Tools\"",
          Found("Visual Tools"), Found(kToolsKey),
          std::string("Deleting Folder \"=") + kToolsKey + "\"",
          "Deleting Folder \"Visual Tools\"", "COL file update complete.",
          "Cleaning COL file (Collection 3):", "Searching COL file for \"Visual Tools\"",
          Found("Visual Tools"), "Only Found entry up to level 1 - cannot delete"});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(ReadCol1(), ColXml(""));
  EXPECT_EQ(ReadCol3(), DefaultCol3());
  EXPECT_EQ(ReadDat(), DatWithoutTitle());
}

TEST_F(Remove, AllCollectionsTitleOnlyInTheLast) {
  MoveTitleToCollection3();
  const std::string col1 = ReadCol1();
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, -1, 0, 0), 1) << Transcript();
  // The six steps after the heading are the search, two found folders, two deleted folders and the
  // completion. At gives the first match, which belongs to collection 3 because collection 1's
  // partial match never reaches completion.
  EXPECT_EQ(At("Cleaning COL file (Collection 3):") + 6, At("COL file update complete."));
  EXPECT_EQ(ReadCol1(), col1);
  EXPECT_EQ(ReadCol3(), ColXml(""));
}

TEST_F(Remove, AllCollectionsBackUpEverythingBeforeTheFirstChange) {
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, -1, 1, 0), 0) << Transcript();
  // Two collections with two files each make 4 copies. hhcolreg.dat is copied once per collection,
  // and the second copy replaces the first.
  EXPECT_EQ(Calls(FAULT_COPY_FILE), 4);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "File backup complete"), 2);
  // The last "Copy of" file of hhcolreg.dat is the file before any cleaning.
  EXPECT_EQ(ReadFile(std::string(kHelpDirRel) + "Copy of hhcolreg.dat"), DefaultDat());
  EXPECT_EQ(ReadFile(std::string(kCol1FolderRel) + "Copy of MSDNVS98.col"),
            DefaultCol1());
  EXPECT_EQ(ReadFile(std::string(kCol3FolderRel) + "Copy of MSDNQTR.col"), DefaultCol3());
  // At finds only the first occurrence, so the last backup message is searched for by hand. Its
  // index must lie before the first cleaning.
  std::ptrdiff_t nLastBackup = 0;
  for (size_t i = 0; i < messages.size(); ++i) {
    if (messages[i] == "File backup complete")
      nLastBackup = (std::ptrdiff_t)i;
  }
  EXPECT_LT(nLastBackup, At("Cleaning DAT file (Collection 1):"));
}

// The copies run by collection, two for each, so the third is the first one for collection 3. That
// it is MSDNQTR.col shows that a .col file is copied before hhcolreg.dat.
TEST_F(Remove, AllCollectionsStopAtTheFirstFailedPreparation) {
  // The backup of collection 3's .col file fails: nothing is cleaned.
  machine.Faults().FailNth(FAULT_COPY_FILE, 3, PLATFORM_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, -1, 1, 0), 0);
  EXPECT_EQ(messages.back(), "Unable to backup MSDNQTR.col") << Transcript();
  // At returns the number of messages when a text was never sent, so this checks that cleaning did
  // not start.
  EXPECT_EQ(At("Cleaning DAT file (Collection 1):"), (std::ptrdiff_t)messages.size());
  EXPECT_EQ(ReadDat(), DefaultDat());
  EXPECT_EQ(ReadCol1(), DefaultCol1());
}

// The -5 shows that -1 is not the only number meaning all collections. hhcolreg.dat is still
// cleaned, and the missing contents only skip the .col files, with a result of 1.
TEST_F(Remove, AllCollectionsWithoutContents) {
  EXPECT_EQ(reg.Remove(nullptr, kToolsKey, -5, 0, 0), 1);
  EXPECT_EQ(messages.back(),
            "No COL file update requested (must supply key and contents)");
  EXPECT_EQ(At("Cleaning COL file (Collection 1):"), (std::ptrdiff_t)messages.size());
  EXPECT_EQ(ReadDat(), DatWithoutTitle());
  EXPECT_EQ(ReadCol1(), DefaultCol1());
}

// Both help folders get the empty table, so neither offers a collection. With no rows there is
// nothing to prepare or clean, even though backup and rebuild are requested, and the removal
// counts as successful.
TEST_F(Remove, AllCollectionsOfAnEmptyTable) {
  const std::string dat = DatXml("");
  WriteDat(dat);
  WriteFile(kWinHelpDatRel, dat);
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, -1, 1, 1), 1) << Transcript();
  EXPECT_EQ(messages.back(), "Removing from all collections");
  EXPECT_EQ(Calls(FAULT_REPLACE_FILE), 0);
}

// No collection has number 9. The removal must end after the summary and before any backup,
// deletion or save, although the backup and rebuild flags are set.
TEST_F(Remove, UnknownCollection) {
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, 9, 1, 1), 0);
  Lines expected = Options("Visual Tools", kToolsKey, 9, 1, 1);
  Append(expected, {DefaultSummary()});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(Calls(FAULT_REPLACE_FILE), 0);
  EXPECT_EQ(Calls(FAULT_COPY_FILE), 0);
  EXPECT_EQ(Calls(FAULT_DELETE_FILE), 0);
}

// A null key and an empty one are refused alike, before the options are reported and before any
// file is read.
TEST_F(Remove, NoKey) {
  for (const char *pszKey : {(const char *)nullptr, ""}) {
    ClearMessages();
    EXPECT_EQ(reg.Remove("Visual Tools", pszKey, 1, 0, 0), 0);
    EXPECT_EQ(messages, Lines{"No GUID specified"});
  }
  EXPECT_EQ(Calls(FAULT_READ_FILE), 0);
}

TEST_F(Remove, DiscoveryFailure) {
  // The first read is made to fail, so discovery cannot finish. The removal then returns 0 and
  // ends with the same text that speaks of installing.
  machine.Faults().FailNth(FAULT_READ_FILE, 1, 0, true);
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, 1, 0, 0), 0);
  EXPECT_EQ(messages.back(), "Unable to Install help contents");
}

// The save can fail while the new file is being written or when it replaces the old one. Either
// way the old .col file must survive in full.
TEST_F(Remove, FailingColSaveLeavesTheFile) {
  for (FaultOp op : {FAULT_REPLACE_FILE, FAULT_WRITE_PARTIAL}) {
    SCOPED_TRACE(op);
    ClearMessages();
    // The rule of the previous pass is dropped before a new one is set. hhcolreg.dat has to be
    // restored because its save succeeded in that pass, and without the title in it the .col save
    // would no longer be the second write.
    machine.Faults().DisarmAll();
    WriteDat(DefaultDat());
    // hhcolreg.dat is written first, the .col file second.
    machine.Faults().FailNth(op, 2, PLATFORM_ERROR_DISK_FULL);
    EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, 1, 0, 0), 0);
    EXPECT_EQ(messages.back(), "Unable to write MSDNVS98.col") << Transcript();
    EXPECT_EQ(ReadCol1(), DefaultCol1());
  }
}

TEST_F(Remove, AFailingWriteDoesNotStopTheOtherCleaningsButFailsTheOperation) {
  // The title in both .col files, its one history in collection 1. The
  // writes: hhcolreg.dat, then collection 1's .col file, then collection 3's
  // (all collections), or hhcolreg.dat and collection 1's (collection 1).
  struct Case {
    int nColNum;
    int nFailingWrite; // 0: none
    const char *pszFailure;
    bool bCol1Cleaned;
    bool bCol3Cleaned;
    int nResult;
  };
  // In the last row the second write fails, so collection 1 keeps its title while hhcolreg.dat and
  // collection 3 are cleaned. The result is still 0: unlike an unsuccessful search, a failed write
  // in an earlier collection is not made good by a later success.
  const Case cases[] = {
      {1, 1, "Unable to write hhcolreg.dat", true, false, 0},
      {-1, 0, nullptr, true, true, 1},
      {-1, 1, "Unable to write hhcolreg.dat", true, true, 0},
      {-1, 2, "Unable to write MSDNVS98.col", false, true, 0},
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(std::to_string(tc.nColNum) + " " + std::to_string(tc.nFailingWrite));
    ClearMessages();
    machine.Faults().DisarmAll();
    // All three files are put back, as the previous case may have changed each of them, and the
    // write numbers in the table hold only from this starting state.
    WriteDat(DefaultDat());
    WriteCol1(DefaultCol1());
    WriteCol3(DefaultCol1());
    if (tc.nFailingWrite)
      machine.Faults().FailNth(FAULT_REPLACE_FILE, tc.nFailingWrite,
                               PLATFORM_ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, tc.nColNum, 0, 0), tc.nResult)
        << Transcript();
    if (tc.pszFailure) {
      EXPECT_LT(At(tc.pszFailure), (std::ptrdiff_t)messages.size()) << Transcript();
    }
    // hhcolreg.dat is the first write in every case, so it keeps the title only when that write is
    // the failing one.
    EXPECT_EQ(ReadDat(), tc.nFailingWrite == 1 ? DefaultDat() : DatWithoutTitle());
    EXPECT_EQ(ReadCol1(), tc.bCol1Cleaned ? ColXml("") : DefaultCol1());
    EXPECT_EQ(ReadCol3(), tc.bCol3Cleaned ? ColXml("") : DefaultCol1());
  }
}

// Even a removal that finds nothing takes the lock, and exactly once. The counts are reset first
// so that only this call is measured.
TEST_F(Remove, HoldsTheOperationLock) {
  machine.Faults().ResetCounts();
  EXPECT_EQ(reg.Remove(nullptr, kUnknownKey, 1, 0, 0), 1);
  EXPECT_EQ(Calls(FAULT_ACQUIRE_LOCK), 1);
}

} // namespace
