// InstallTest.cpp - registering a title, end to end on the files of a
// scratch help environment.
#include "RegistrarFixture.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A key the caller supplies: tests that pass it expect no "Generated unique key" message, and
// count its occurrences in the files to tell an added entry from an updated one.
const char *const kNewKey = "{6B2F1D4E-3C58-4A9F-8E72-1D0C9B8A7F65}";

// Three blanks a level, so level 3, where the top-level folders stand, gives 9. nLevel must not be
// negative: the cast to size_t would turn it into a huge length.
std::string Indent(int nLevel) { return std::string(3 * (size_t)nLevel, ' '); }

// A folder as the writer lays it out at nLevel, with its sub-folders.
std::string FolderXml(const std::string &title, int nOrder, int nLevel,
                      const std::string &inner = "") {
  // The title and order lines stand one level deeper than the folder itself. The tests compare
  // whole files as strings, so the line order, the CRLF ends and the unquoted number are part of
  // what is checked.
  const std::string head = Indent(nLevel + 1) + "<TitleString value=\"" + title +
                           "\"/>\r\n" + Indent(nLevel + 1) +
                           "<FolderOrder value=" + std::to_string(nOrder) + "/>\r\n";
  // The inner text goes in as it is, after the order line, so the caller has to build it at nLevel
  // + 1 already.
  return Indent(nLevel) + "<Folder>\r\n" + head + inner + Indent(nLevel) +
         "</Folder>\r\n";
}

// A title entry at nLevel.
std::string EntryXml(const std::string &key, int nOrder, int nLevel) {
  // The "=" before the key is what sets a title entry apart from a folder with a plain name.
  // Install refuses a folder title that begins with it for that reason's sake, as the refused-path
  // test below shows.
  return Indent(nLevel) + "<Folder>\r\n" + Indent(nLevel + 1) +
         "<TitleString value=\"=" + key + "\"/>\r\n" + Indent(nLevel + 1) +
         "<FolderOrder value=" + std::to_string(nOrder) + "/>\r\n" + Indent(nLevel + 1) +
         "<LangId value=1033/>\r\n" + Indent(nLevel) + "</Folder>\r\n";
}

// Runs reg.Install on the scratch files and judges a run by three things: the exact list of
// messages, the bytes of hhcolreg.dat and the .col files, and the number of platform calls made.
// The helpers build the expected side of those comparisons.
class Install : public RegistrarFixture {
protected:
  // Takes the arguments in Install's own order and expects them as passed, not as resolved later:
  // a null key stays null here and a collection of -1 stays -1, even when the run goes on to
  // generate a key and use collection 3.
  Lines Options(const char *pszContents, const char *pszChm, const char *pszChi,
                const char *pszKey, const char *pszLocationRef, int nVersion, int nColNum,
                int bBackup = 0, int bRebuild = 0) const {
    return OptionsBlock("Install", pszContents, pszChm, pszChi, pszKey, pszLocationRef,
                        nVersion, nColNum, bBackup, bRebuild);
  }
  static void Append(Lines &lines, const Lines &more) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  // What the preparation step logs when both trailing flags of Install are 0. The deletion message
  // comes before the backup message, the same order in which the two steps run.
  static Lines NoPreparation() {
    return {"No File deletion requested", "No backup requested"};
  }
  // The search moves on by one character after a hit, so overlapping matches count too: "aa" is
  // found twice in "aaa". The keys and tags looked for here cannot overlap themselves.
  static int Occurrences(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + 1))
      ++n;
    return n;
  }
  int Calls(FaultOp op) { return machine.Faults().CallCount(op); }

  // Kept as members so that the pointers from c_str() stay valid for the whole test, including
  // those stored in tables of cases.
  std::string chm = Win("Help\\Titles\\new.chm");
  std::string chi = Win("Help\\Titles\\new.chi");
};

TEST_F(Install, FullRunWithANewKeyAndAPartialPath) {
  const char *pszContents = "Visual Tools\\Samples\\Advanced";
  // The null key asks for a generated one and the -1 for the default collection. "Visual Tools"
  // and "Samples" are in the default .col file already, so "Advanced" is the one folder to be
  // made.
  ASSERT_EQ(reg.Install(pszContents, chm.c_str(), chi.c_str(), nullptr, "ToolsDisc", 4,
                        -1, 0, 0),
            1)
      << Transcript();
  // The generated key cannot be known beforehand, so it is read back from the global after the run
  // and then used to build the expected messages and files.
  const std::string key = g_szUniqueKey;
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  ASSERT_EQ(key.size(), 38u);

  // The whole list is compared, so order and repeats count. The summary is expected twice: once
  // when the default collection is looked up, before the key is generated, and again after the
  // preparation, when the update starts.
  Lines expected =
      Options(pszContents, chm.c_str(), chi.c_str(), nullptr, "ToolsDisc", 4, -1);
  Append(expected, {DefaultSummary(), "Using default collection number (3)",
                    "Generated unique key: " + key});
  Append(expected, NoPreparation());
  Append(expected,
         {DefaultSummary(), "Adding DAT file entry (Key is " + key + ", Version 4)",
          "DAT file update complete.",
          "Searching COL file for \"Visual Tools\\Samples\\Advanced\"",
          "  COL file search: Found Folder \"Visual Tools\"",
          "  COL file search: Found Folder \"Samples\"", "Found entry up to level 2",
          "Adding Folder \"Advanced\"",
          "Adding the help contents entry to \"Visual Tools\\Samples\\Advanced\"",
          "COL file update complete"});
  EXPECT_EQ(messages, expected) << Transcript();

  // The path's three folders stand at levels 3, 4 and 5 and the title entry at 6. The new folder
  // and its entry get order 1, being the first child of their parents.
  EXPECT_EQ(
      ReadCol3(),
      ColXml(FolderXml(
          "Visual Tools", 1, 3,
          FolderXml("Samples", 1, 4, FolderXml("Advanced", 1, 5, EntryXml(key, 1, 6))))));
  EXPECT_EQ(ReadCol1(), DefaultCol1());
  const std::string dat = ReadDat();
  EXPECT_EQ(Occurrences(dat, "<DocCompId value=\"" + key + "\"/>"), 1);
  EXPECT_NE(dat.find("<TitleLocation value=\"" + chm + "\"/>"), std::string::npos);
  EXPECT_NE(dat.find("<ColNum value=3/>"), std::string::npos);
  // No backup and no index deletion were asked for.
  EXPECT_EQ(Calls(FAULT_COPY_FILE), 0);
  EXPECT_EQ(Calls(FAULT_DELETE_FILE), 0);
  EXPECT_FALSE(Exists(std::string(kCol3FolderRel) + "Copy of MSDNQTR.col"));
}

TEST_F(Install, OnlyContentsAndCollection) {
  // With the collection given there is no default to look up, so the key is generated before the
  // first summary is logged, the reverse of the order in the full run above.
  ASSERT_EQ(reg.Install("Visual Tools\\Samples", nullptr, nullptr, nullptr, nullptr, -1,
                        3, 0, 0),
            1)
      << Transcript();
  const std::string key = g_szUniqueKey;
  Lines expected =
      Options("Visual Tools\\Samples", nullptr, nullptr, nullptr, nullptr, -1, 3);
  // The preparation's accessors discover on demand.
  Append(expected, {"Generated unique key: " + key, DefaultSummary()});
  Append(expected, NoPreparation());
  // Both folders exist but hold no title with this key. That is the "different GUID" case, in
  // which the entry is added beneath the last folder and no folder is made.
  Append(expected,
         {DefaultSummary(), "No DocCompilation entry added (must supply help files)",
          "DAT file update complete.", "Searching COL file for \"Visual Tools\\Samples\"",
          "  COL file search: Found Folder \"Visual Tools\"",
          "  COL file search: Found Folder \"Samples\"",
          "Found complete folder entry with different GUID",
          "Adding the help contents entry to \"Visual Tools\\Samples\"",
          "COL file update complete"});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(ReadDat(), DefaultDat());
  // The one file replaced is the .col file. The "DAT file update complete." message is logged even
  // though hhcolreg.dat had nothing to add and was not written.
  EXPECT_EQ(Calls(FAULT_REPLACE_FILE), 1);
  EXPECT_EQ(ReadCol3(),
            ColXml(FolderXml("Visual Tools", 1, 3,
                             FolderXml("Samples", 1, 4, EntryXml(key, 1, 5)))));
}

TEST_F(Install, OnlyHelpFiles) {
  // Without contents there is no place in a .col file to put the title, so the run still succeeds
  // but replaces hhcolreg.dat alone. The version of -1 also leaves the ", Version" part out of the
  // message about the new entry.
  ASSERT_EQ(reg.Install(nullptr, chm.c_str(), chi.c_str(), kNewKey, nullptr, -1, 1, 0, 0),
            1)
      << Transcript();
  Lines expected = Options(nullptr, chm.c_str(), chi.c_str(), kNewKey, nullptr, -1, 1);
  Append(expected, {DefaultSummary()});
  Append(expected, NoPreparation());
  Append(expected,
         {DefaultSummary(), std::string("Adding DAT file entry (Key is ") + kNewKey + ")",
          "DAT file update complete.",
          "No COL file update requested (must supply key and contents)"});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(Occurrences(ReadDat(), kNewKey), 1);
  EXPECT_EQ(ReadCol1(), DefaultCol1());
  EXPECT_EQ(ReadCol3(), DefaultCol3());
  EXPECT_EQ(Calls(FAULT_REPLACE_FILE), 1);
}

TEST_F(Install, OneHelpFileIsLikeNone) {
  struct Case {
    const char *pszChm;
    const char *pszChi;
  };
  // An empty string counts as a missing file just as null does, and either file without the other
  // leaves hhcolreg.dat without an entry.
  const Case cases[] = {
      {chm.c_str(), nullptr}, {nullptr, chi.c_str()}, {chm.c_str(), ""}, {"", ""}};
  for (const Case &tc : cases) {
    ClearMessages();
    // The .col file does get the title in each round, so it is put back to start the rounds alike.
    // hhcolreg.dat needs no reset, since staying unchanged is what is tested.
    WriteCol3(DefaultCol3());
    EXPECT_EQ(
        reg.Install("Visual Tools", tc.pszChm, tc.pszChi, kNewKey, nullptr, -1, 3, 0, 0),
        1)
        << Transcript();
    EXPECT_EQ(Count("No DocCompilation entry added (must supply help files)"), 1)
        << Transcript();
    EXPECT_EQ(ReadDat(), DefaultDat());
  }
}

TEST_F(Install, TheSameKeyTwiceUpdatesInPlace) {
  const char *pszContents = "Visual Tools\\Samples";
  ASSERT_EQ(reg.Install(pszContents, chm.c_str(), chi.c_str(), kNewKey, "ToolsDisc", 1, 3,
                        0, 0),
            1);
  // Taken as the reference for the second run: the "Adding the help contents entry" message is
  // logged for a refresh as well, so the proof that nothing was added twice is that these bytes
  // stay the same.
  const std::string colAfterFirst = ReadCol3();
  ClearMessages();
  ASSERT_EQ(reg.Install(pszContents, chm.c_str(), chi.c_str(), kNewKey, "ToolsDisc", 2, 3,
                        0, 0),
            1)
      << Transcript();
  EXPECT_EQ(Count("Updating DAT DocComp entry"), 1) << Transcript();
  EXPECT_EQ(Count("Updating existing LocationHistory entry"), 1);
  // The title entry is found (N + 1) and refreshed, not added again.
  EXPECT_EQ(Count(std::string("  COL file search: Found Folder \"") + kNewKey + "\""), 1);
  // The level counts the title entry as well as the folders: two folders and the entry make 3.
  EXPECT_EQ(Count("Found entry up to level 3"), 1);
  EXPECT_EQ(Count("Adding the help contents entry to \"Visual Tools\\Samples\""), 1);
  EXPECT_EQ(ReadCol3(), colAfterFirst);
  const std::string dat = ReadDat();
  EXPECT_EQ(Occurrences(dat, kNewKey), 1);
  EXPECT_NE(dat.find("<Version value=2/>"), std::string::npos);
}

TEST_F(Install, NegativeCollectionsMeanTheHighestMsdnCollection) {
  const char *const pszCol7Rel = "Help\\MSDN7\\MSDN7.col";
  // Collection 7 is listed between 1 and 3, so that neither the first nor the last in the file is
  // the right answer and the choice has to go by number.
  WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(7, Win(pszCol7Rel)) +
                  CollectionXml(3, Win(kCol3Rel))));
  WriteFile(pszCol7Rel, ColXml(""));
  machine.AddCollectionTitle(Win(pszCol7Rel), "Seven");
  for (int nColNum : {-1, -5}) {
    SCOPED_TRACE(nColNum);
    ClearMessages();
    // Emptied again so that the second round adds the folder and entry anew. hhcolreg.dat keeps
    // the first round's title, which the second round meets again under the same key.
    WriteFile(pszCol7Rel, ColXml(""));
    ASSERT_EQ(reg.Install("Tools", chm.c_str(), chi.c_str(), kNewKey, nullptr, -1,
                          nColNum, 0, 0),
              1)
        << Transcript();
    EXPECT_EQ(Count("Using default collection number (7)"), 1) << Transcript();
    EXPECT_EQ(ReadFile(pszCol7Rel),
              ColXml(FolderXml("Tools", 1, 3, EntryXml(kNewKey, 1, 4))));
    EXPECT_NE(ReadDat().find("<ColNum value=7/>"), std::string::npos);
    EXPECT_EQ(ReadCol1(), DefaultCol1());
    EXPECT_EQ(ReadCol3(), DefaultCol3());
  }
}

TEST_F(Install, UnknownCollectionTouchesNothing) {
  // Both preparation flags are set on purpose: the collection has to be found before any index is
  // deleted or backup made, and the counts of 0 below show that neither step was reached.
  EXPECT_EQ(reg.Install("Tools", chm.c_str(), chi.c_str(), kNewKey, nullptr, -1, 9, 1, 1),
            0);
  Lines expected =
      Options("Tools", chm.c_str(), chi.c_str(), kNewKey, nullptr, -1, 9, 1, 1);
  Append(expected, {DefaultSummary()});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(Calls(FAULT_REPLACE_FILE), 0);
  EXPECT_EQ(Calls(FAULT_COPY_FILE), 0);
  EXPECT_EQ(Calls(FAULT_DELETE_FILE), 0);
  EXPECT_EQ(ReadDat(), DefaultDat());
  EXPECT_EQ(ReadCol3(), DefaultCol3());
}

TEST_F(Install, BackupAndIndexDeletionComeBeforeAnyChange) {
  WriteFile(std::string(kCol3FolderRel) + "MSDNQTR.chw", "index");
  ASSERT_EQ(reg.Install("Tools", chm.c_str(), chi.c_str(), kNewKey, nullptr, -1, 3, 1, 1),
            1)
      << Transcript();
  EXPECT_FALSE(Exists(std::string(kCol3FolderRel) + "MSDNQTR.chw"));
  EXPECT_EQ(ReadFile(std::string(kCol3FolderRel) + "Copy of MSDNQTR.col"), DefaultCol3());
  // Both copies hold the default bytes, which they could not if they had been taken after the
  // title was written.
  EXPECT_EQ(ReadFile(std::string(kHelpDirRel) + "Copy of hhcolreg.dat"), DefaultDat());
  // Gives a message's position in the log. A text that was not logged gives messages.size(), which
  // is greater than the position of any logged one.
  const auto at = [&](const std::string &text) {
    return std::find(messages.begin(), messages.end(), text) - messages.begin();
  };
  EXPECT_LT(at("File deletion complete"), at("File backup complete"));
  EXPECT_LT(at("File backup complete"), at("DAT file update complete."));
}

TEST_F(Install, NoDefaultCollection) {
  // No MSDN collection anywhere: discovery falls back to the Windows help
  // folder, which has none either.
  const std::string dat = DatXml(CollectionXml(2, Win("Help\\Other\\other.col")));
  WriteDat(dat);
  // Both places get the same file without an MSDN collection, so the fallback is tried as well and
  // fails too.
  WriteFile(kWinHelpDatRel, dat);
  EXPECT_EQ(
      reg.Install("Tools", chm.c_str(), chi.c_str(), kNewKey, nullptr, -1, -1, 0, 0), 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Unable to find default collection number") << Transcript();
  EXPECT_EQ(Calls(FAULT_REPLACE_FILE), 0);
}

TEST_F(Install, KeyGenerationFailure) {
  // The collection is given, so the key is the first thing the run needs. Its failure ends the run
  // before any summary is logged, which is why the expected list is just the options block and the
  // reason.
  machine.Faults().FailNth(FAULT_NEW_GUID, 1, 0);
  EXPECT_EQ(reg.Install("Tools", chm.c_str(), chi.c_str(), nullptr, nullptr, -1, 3, 0, 0),
            0);
  Lines expected = Options("Tools", chm.c_str(), chi.c_str(), nullptr, nullptr, -1, 3);
  Append(expected, {"Unable to generate unique key"});
  EXPECT_EQ(messages, expected) << Transcript();
  EXPECT_EQ(Calls(FAULT_REPLACE_FILE), 0);
}

TEST_F(Install, FailingColSaveReportsAndLeavesTheFile) {
  // Two ways for a save to fail: the finished file cannot be put in place, or the data is written
  // in part. In both the old .col file has to survive whole.
  for (FaultOp op : {FAULT_REPLACE_FILE, FAULT_WRITE_PARTIAL}) {
    SCOPED_TRACE(op);
    ClearMessages();
    // The first round's fault and counts are dropped and hhcolreg.dat is put back, so that the
    // second round again has two writes to make and the fault meets the .col file.
    machine.Faults().DisarmAll();
    machine.Faults().ResetCounts();
    WriteDat(DefaultDat());
    // The first write is hhcolreg.dat, the second the .col file.
    machine.Faults().FailNth(op, 2, PLATFORM_ERROR_DISK_FULL);
    EXPECT_EQ(reg.Install("Visual Tools", chm.c_str(), chi.c_str(), kNewKey, nullptr, -1,
                          3, 0, 0),
              0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Unable to write MSDNQTR.col") << Transcript();
    EXPECT_EQ(Count("COL file update complete"), 0);
    EXPECT_EQ(ReadCol3(), DefaultCol3());
    // hhcolreg.dat was written before and stays written.
    EXPECT_EQ(Occurrences(ReadDat(), kNewKey), 1);
  }
}

TEST_F(Install, FailingDatSaveStopsBeforeTheColFile) {
  // hhcolreg.dat is saved first, so failing the first replacement stops the run while both files
  // still have their old bytes.
  machine.Faults().FailNth(FAULT_REPLACE_FILE, 1, PLATFORM_ERROR_ACCESS_DENIED);
  EXPECT_EQ(reg.Install("Visual Tools", chm.c_str(), chi.c_str(), kNewKey, nullptr, -1, 3,
                        0, 0),
            0);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Unable to write hhcolreg.dat") << Transcript();
  EXPECT_EQ(ReadDat(), DefaultDat());
  EXPECT_EQ(ReadCol3(), DefaultCol3());
}

TEST_F(Install, ColFileWithoutFolders) {
  // Well-formed, but with no Folders element for the search to start from or a new folder to go
  // under.
  const std::string col = "<XML>\r\n   <HTMLHelpCollection/>\r\n</XML>\r\n";
  WriteCol3(col);
  EXPECT_EQ(reg.Install("Tools", nullptr, nullptr, kNewKey, nullptr, -1, 3, 0, 0), 0);
  const Lines tail(messages.end() - 5, messages.end());
  // "Unable to find Help Folders" stands here twice because the search and then the attempt to add
  // the entry each look for the element. A failed search alone does not end the run, as a new path
  // is not found either.
  EXPECT_EQ(tail,
            (Lines{"Searching COL file for \"Tools\"", "Unable to find Help Folders",
                   "Entry not found", "Unable to find Help Folders",
                   "Unable to add new entry to MSDNQTR.col"}))
      << Transcript();
  EXPECT_EQ(ReadCol3(), col);
  EXPECT_EQ(Calls(FAULT_REPLACE_FILE), 0);
}

TEST_F(Install, UnreadableColFile) {
  // The elements are never closed, so parsing fails. The file has to keep these very bytes rather
  // than be replaced by an empty collection.
  WriteCol3("<XML><HTMLHelpCollection>");
  EXPECT_EQ(reg.Install("Tools", nullptr, nullptr, kNewKey, nullptr, -1, 3, 0, 0), 0);
  const Lines tail(messages.end() - 2, messages.end());
  EXPECT_EQ(tail, (Lines{"Unable to parse COL file - " + Win(kCol3Rel),
                         "Unable to parse COL file ::Install"}))
      << Transcript();
  EXPECT_EQ(ReadCol3(), "<XML><HTMLHelpCollection>");
}

TEST_F(Install, NewFoldersFollowTheirSiblingsAndOldFoldersAreTidied) {
  // Top-level orders 1, 5 and 2; the older "Visual Tools" lacks its
  // FolderOrder and has its TitleString last.
  WriteCol3(ColXml("         <Folder>\r\n"
                   "            <Folder>\r\n"
                   "               <TitleString value=\"Samples\"/>\r\n"
                   "               <FolderOrder value=1/>\r\n"
                   "            </Folder>\r\n"
                   "            <TitleString value=\"Visual Tools\"/>\r\n"
                   "         </Folder>\r\n" +
                   FolderXml("B", 5, 3) + FolderXml("C", 2, 3)));
  // "Visual Tools" has no order of its own and gets one more than its highest sibling: 5 + 1 = 6,
  // not a number based on how many siblings there are. "New" then gets 6 + 1 = 7.
  ASSERT_EQ(reg.Install("Visual Tools\\Samples", nullptr, nullptr, kNewKey, nullptr, -1,
                        3, 0, 0),
            1)
      << Transcript();
  ASSERT_EQ(reg.Install("New", nullptr, nullptr, kNewKey, nullptr, -1, 3, 0, 0), 1)
      << Transcript();
  // The siblings keep their places and numbers; "Visual Tools" now has its title and order ahead
  // of its sub-folder. The same key stands under both paths, because installing it under "New"
  // does not remove it from "Samples".
  EXPECT_EQ(ReadCol3(),
            ColXml(FolderXml("Visual Tools", 6, 3,
                             FolderXml("Samples", 1, 4, EntryXml(kNewKey, 1, 5))) +
                   FolderXml("B", 5, 3) + FolderXml("C", 2, 3) +
                   FolderXml("New", 7, 3, EntryXml(kNewKey, 1, 4))));
}

TEST_F(Install, APathTooDeepToReadBackIsRefused) {
  // XML, HTMLHelpCollection and Folders come first: 252 folder levels put
  // the title entry at the deepest nesting the reader accepts. A refused
  // path changes neither file, though the help files would have gone into
  // hhcolreg.dat first.
  struct Case {
    int nLevels;
    int nResult;
  };
  // 3 outer elements, 252 folders and the title's own element make a depth of 256; 253 folders
  // would make it 257. The last case is far beyond the limit, with a path of 199,999 characters.
  for (const Case &tc : {Case{252, 1}, Case{253, 0}, Case{100000, 0}}) {
    SCOPED_TRACE(tc.nLevels);
    ClearMessages();
    WriteDat(DefaultDat());
    WriteCol3(ColXml(""));
    std::string path = "L";
    for (int i = 1; i < tc.nLevels; ++i)
      path += "\\L";
    EXPECT_EQ(reg.Install(path.c_str(), Win("Help\\deep.chm").c_str(),
                          Win("Help\\deep.chi").c_str(), kNewKey, nullptr, -1, 3, 0, 0),
              tc.nResult);
    int nLevelFound = -1;
    // One byte more than the length passed as 39, which itself has room for the 38 characters of a
    // key and the ending null.
    char szKey[40];
    // CheckCOL has to agree with Install: a title that was accepted can be read back and found at
    // its full depth, and one that was refused is not there.
    EXPECT_EQ(reg.CheckCOL(path.c_str(), kNewKey, 3, &nLevelFound, szKey, 39), tc.nResult)
        << Transcript();
    if (tc.nResult) {
      // The title entry counts as a level of its own, so 252 folders give 253.
      EXPECT_EQ(nLevelFound, tc.nLevels + 1);
      EXPECT_TRUE(diagnostics.empty());
    } else {
      EXPECT_EQ(Count("Contents path too deep for a COL file (" +
                      std::to_string(tc.nLevels) + " levels)"),
                1)
          << Transcript();
      EXPECT_EQ(ReadDat(), DefaultDat());
      EXPECT_EQ(ReadCol3(), ColXml(""));
    }
  }
}

TEST_F(Install, APathWhoseFoldersCannotBeWalkedIsRefusedBeforeAnythingChanges) {
  // Such a path used to be answered with success while the title went under
  // another folder, and Remove of the same path then failed.
  struct Case {
    const char *pszContents;
    const char *pszReason;
  };
  // Folders are numbered from 1 and the first bad one is named. A leading or trailing backslash
  // leaves an empty title at that end: "Vendor\" is "Vendor" and an empty folder 2, while a lone
  // backslash is two empty titles, of which folder 1 is reported.
  const Case kRefused[] = {
      {"Vendor\\\\Product", "Contents path refused: folder 2 has an empty title"},
      {"\\Vendor", "Contents path refused: folder 1 has an empty title"},
      {"Vendor\\", "Contents path refused: folder 2 has an empty title"},
      {"\\", "Contents path refused: folder 1 has an empty title"},
      {"=X", "Contents path refused: folder 1 has a title beginning with \"=\""},
      {"Vendor\\=X\\Y",
       "Contents path refused: folder 2 has a title beginning with \"=\""},
  };
  for (const Case &tc : kRefused) {
    SCOPED_TRACE(tc.pszContents);
    ClearMessages();
    WriteDat(DefaultDat());
    WriteCol3(DefaultCol3());
    // The collection of -1 and both flags show how early the path is checked: no default
    // collection is looked up, so no summary is logged, and no preparation is begun.
    EXPECT_EQ(reg.Install(tc.pszContents, chm.c_str(), chi.c_str(), kNewKey, nullptr, -1,
                          -1, 1, 1),
              0);
    // The options block, then the reason and nothing else: no backup, no
    // index deleted, no file written.
    Lines expected =
        Options(tc.pszContents, chm.c_str(), chi.c_str(), kNewKey, nullptr, -1, -1, 1, 1);
    expected.push_back(tc.pszReason);
    EXPECT_EQ(messages, expected) << Transcript();
    EXPECT_EQ(ReadDat(), DefaultDat());
    EXPECT_EQ(ReadCol3(), DefaultCol3());
    EXPECT_FALSE(Exists(std::string(kCol3FolderRel) + "Copy of MSDNQTR.col"));
    EXPECT_FALSE(Exists(std::string(kHelpDirRel) + "Copy of hhcolreg.dat"));
  }
  // "=" or an empty title only counts at the start of a folder title.
  for (const char *pszContents : {"A=B", "A\\B=", "Vendor \\ Product"}) {
    SCOPED_TRACE(pszContents);
    WriteDat(DefaultDat());
    WriteCol3(DefaultCol3());
    EXPECT_EQ(reg.Install(pszContents, nullptr, nullptr, kNewKey, nullptr, -1, 3, 0, 0),
              1)
        << Transcript();
  }
}

TEST_F(Install, CheckAndRemoveKeepTheirAnswersForSuchPaths) {
  // They change nothing wrongly: the search stops at the empty folder title.
  WriteCol3(DefaultCol3());
  int nLevel = -1;
  char szKey[40];
  // Unlike Install these log no refusal that is checked here; they answer 0, and the .col file has
  // to stay as it was.
  EXPECT_EQ(reg.CheckCOL("Vendor\\\\Product", kNewKey, 3, &nLevel, szKey, 39), 0);
  EXPECT_EQ(reg.Remove("Vendor\\\\Product", kNewKey, 3, 0, 0), 0);
  EXPECT_EQ(ReadCol3(), DefaultCol3());
}

TEST_F(Install, HoldsTheOperationLock) {
  machine.Faults().ResetCounts();
  EXPECT_EQ(reg.Install("Tools", nullptr, nullptr, kNewKey, nullptr, -1, 3, 0, 0), 1);
  // One acquisition covers the whole operation, reading and saving included.
  EXPECT_EQ(Calls(FAULT_ACQUIRE_LOCK), 1);
  // A refused lock stops the operation before it reads or writes anything:
  // another set-up may be saving the same files.
  const std::string before = ReadCol3();
  // The lock was taken once above, yet the 1 stands for the next attempt, the one made by the
  // Install below.
  machine.Faults().FailNth(FAULT_ACQUIRE_LOCK, 1, 0);
  messages.clear();
  // A key not used before: had the run gone through, it would have added a second entry and the
  // .col file would differ from the copy taken before.
  EXPECT_EQ(reg.Install("Tools", nullptr, nullptr,
                        "{F00DF00D-0000-4000-8000-000000000001}", nullptr, -1, 3, 0, 0),
            0);
  EXPECT_EQ(ReadCol3(), before);
  // Even the options block is missing, so the lock is taken before Install logs its arguments, and
  // the refusal is the single message.
  ASSERT_EQ(messages.size(), 1u) << Transcript();
  EXPECT_NE(messages[0].find("The lock of hhcolreg.dat could not be taken"),
            std::string::npos)
      << messages[0];
  EXPECT_NE(messages[0].find("nothing was changed"), std::string::npos) << messages[0];
}

} // namespace
