// ActionRunnerTest.cpp - the custom actions run on a scratch help
// environment: what they log, what they answer and what they leave in the
// files.
#include "installers/msi/ActionRunner.h"
#include "installers/msi/TitleState.h"

#include "RegistrarFixture.h"
#include "support/LockHolder.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The default files do not register this key, in contrast to kToolsKey. Tests use it for a title
// that is new or was never there.
const char *const kKey = "{7C533CCA-A3E9-4811-9A74-9A4CFE3C7634}";

class CCollectedLog : public CActionLog {
public:
  // The text is copied into a string, so the pointer only has to be valid during the call.
  void Line(const char *pszText) override { lines.push_back(pszText); }
  Lines lines;
};

class ActionRunner : public RegistrarFixture {
protected:
  // Empties the log first, so that a test compares the lines of one action and not those of the
  // runs before it.
  bool Run(ECustomAction action, const std::string &data) {
    log.lines.clear();
    return RunCustomAction(action, data, log);
  }
  // Joins the lines for failure messages; the checks themselves work on log.lines.
  std::string Log() const {
    std::string text;
    for (const std::string &line : log.lines)
      text += line + "\n";
    return text;
  }
  // The three files of the environment.
  Lines Files() const { return {ReadDat(), ReadCol1(), ReadCol3()}; }
  void RestoreFiles() {
    WriteDat(DefaultDat());
    WriteCol1(DefaultCol1());
    WriteCol3(DefaultCol3());
  }
  // Gives no collection, so the library's own choice applies, and no recorded state, so a rollback
  // run with it has just these values to work from.
  std::string TitleData() const {
    return "Contents=Sprocket SDK\\Reference;Chm=" + Win("Help\\Titles\\s.chm") +
           ";Chi=" + Win("Help\\Titles\\s.chi") + ";Key=" + kKey + ";Version=1";
  }
  // An empty log gives false; the check comes first because back() must not be called on an empty
  // vector.
  bool Last(const std::string &line) const {
    return !log.lines.empty() && log.lines.back() == line;
  }

  CCollectedLog log;
};

TEST_F(ActionRunner, InstallTitleLogsWhatTheLibrarySays) {
  ASSERT_TRUE(Run(CA_INSTALL_TITLE, TitleData())) << Log();
  const Lines logged = log.lines;
  const Lines files = Files();
  // The direct call below has to start from the same files and an empty message list. Otherwise it
  // would update the title the action just installed, and its messages would follow older ones.
  RestoreFiles();
  ClearMessages();
  // The same install without the action around it: null for the location that was not given and -1
  // for the absent collection.
  ASSERT_EQ(reg.Install("Sprocket SDK\\Reference", Win("Help\\Titles\\s.chm").c_str(),
                        Win("Help\\Titles\\s.chi").c_str(), kKey, nullptr, 1, -1, 0, 0),
            1);
  // Equal lists mean that a successful install adds no line of its own to what the library
  // reports.
  EXPECT_EQ(logged, messages);
  EXPECT_EQ(files, Files());
  EXPECT_EQ(At("COL file update complete"), (std::ptrdiff_t)messages.size() - 1);
}

TEST_F(ActionRunner, RefusedDataChangesNothing) {
  const Lines before = Files();
  EXPECT_FALSE(Run(CA_INSTALL_TITLE, "Contents=A;Chm=x"));
  EXPECT_EQ(log.lines,
            (Lines{"ShelverCA: InstallTitle: CustomActionData: \"Key\" is missing",
                   "ShelverCA: InstallTitle: failed"}));
  EXPECT_EQ(Files(), before);
}

TEST_F(ActionRunner, AnotherSetUpsLockEndsTheActionAfterItsWait) {
  const Lines before = Files();
  const std::string location = "LocationRef=Disc;TitleLocation=" + Win("Disc\\d.chm");
  const struct {
    ECustomAction action;
    std::string data;
    const char *pszWaited;
  } cases[] = {
      {CA_INSTALL_TITLE, TitleData() + ";Wait=1", "1 second"},
      {CA_REMOVE_TITLE, TitleData() + ";Wait=0", "0 seconds"},
      {CA_INSTALL_TITLE_ROLLBACK, TitleData() + ";Wait=0", "0 seconds"},
      {CA_INSTALL_LOCATION, location + ";Wait=0", "0 seconds"},
      {CA_REMOVE_LOCATION, location + ";Wait=0", "0 seconds"},
  };
  CLockHolder holder(machine.Platform());
  ASSERT_TRUE(holder.Held());
  for (const auto &c : cases) {
    const std::string prefix = std::string("ShelverCA: ") + CustomActionName(c.action);
    EXPECT_FALSE(Run(c.action, c.data)) << prefix;
    ASSERT_GE(log.lines.size(), 2u) << prefix;
    // The bound given, not the default two minutes, is what was waited.
    EXPECT_EQ(Lines(log.lines.end() - 2, log.lines.end()),
              (Lines{prefix + ": Another set-up holds the lock of hhcolreg.dat (waited " +
                         c.pszWaited + "); nothing was changed.",
                     prefix + ": failed"}))
        << Log();
    EXPECT_EQ(Files(), before) << prefix;
  }
}

TEST_F(ActionRunner, InstallTitleRollbackLeavesTheFilesAsBefore) {
  const Lines before = Files();
  ASSERT_TRUE(Run(CA_INSTALL_TITLE, TitleData())) << Log();
  // Shows that the install really changed something. Without it the comparison after the rollback
  // would pass even if neither action did anything.
  ASSERT_NE(Files(), before);
  EXPECT_TRUE(Run(CA_INSTALL_TITLE_ROLLBACK, TitleData())) << Log();
  EXPECT_EQ(Files(), before) << Log();
}

TEST_F(ActionRunner, RollbackMakesNoBackup) {
  const std::string datBackup = std::string(kHelpDirRel) + "Copy of hhcolreg.dat";
  // The rollback gets the same data as the install, Backup=1 included, so it has to ignore that
  // argument on its own.
  const std::string data = TitleData() + ";Backup=1";
  ASSERT_TRUE(Run(CA_INSTALL_TITLE, data)) << Log();
  ASSERT_EQ(ReadFile(datBackup), DefaultDat());
  ASSERT_TRUE(Run(CA_INSTALL_TITLE_ROLLBACK, data)) << Log();
  // Still the state from before the install.
  EXPECT_EQ(ReadFile(datBackup), DefaultDat());
  // The backup and the live file now agree. Had the rollback made a backup, the copy would hold
  // the title that was being taken out again.
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(ActionRunner, RemoveTitleAndItsRollback) {
  // The removal gets along without Chm and Chi, as other tests show. They are here for the
  // rollback, which installs the title again and has no recorded state to take them from.
  const std::string data = std::string("Contents=Visual Tools;Key=") + kToolsKey +
                           ";Collection=1;Chm=" + Win("Help\\Titles\\tools.chm") +
                           ";Chi=" + Win("Help\\Titles\\tools.chi");
  ASSERT_TRUE(Run(CA_REMOVE_TITLE, data)) << Log();
  EXPECT_TRUE(Last("COL file update complete.")) << Log();
  EXPECT_FALSE(reg.CheckDocCompilation(kToolsKey, -1));
  ASSERT_TRUE(Run(CA_REMOVE_TITLE_ROLLBACK, data)) << Log();
  EXPECT_TRUE(reg.CheckDocCompilation(kToolsKey, -1));
  char szKey[64] = "";
  int nLevel = 0;
  EXPECT_TRUE(reg.CheckCOL("Visual Tools", kToolsKey, 1, &nLevel, szKey, 63));
  // A title directly under a one-part contents path is found at level 2; a path of two parts, as
  // in the last test, gives level 3.
  EXPECT_EQ(nLevel, 2);
}

TEST_F(ActionRunner, RemovingWhatIsNotThereSucceedsAndChangesNothing) {
  const Lines before = Files();
  // A title that is not registered is not a failure: the action answers true, logs this one line
  // and leaves the files alone.
  EXPECT_TRUE(Run(CA_REMOVE_TITLE, std::string("Contents=Visual Tools;Key=") + kKey));
  EXPECT_EQ(log.lines, (Lines{std::string("ShelverCA: RemoveTitle: the title ") + kKey +
                              " is not registered: nothing to remove"}));
  // A rollback can also run when the install never got as far as registering the title, and it has
  // to succeed then too.
  EXPECT_TRUE(Run(CA_INSTALL_TITLE_ROLLBACK, std::string("Key=") + kKey));
  EXPECT_TRUE(Run(CA_REMOVE_LOCATION, "LocationRef=NoSuchDisc"));
  EXPECT_EQ(log.lines, (Lines{"ShelverCA: RemoveLocation: the Location NoSuchDisc is not "
                              "registered: nothing to remove"}));
  EXPECT_EQ(Files(), before);
}

TEST_F(ActionRunner, RemovalWithoutHelpEnvironmentSaysWhyItFails) {
  // The elements are never closed, so the file cannot be parsed. That must not pass for a title
  // that is not registered, which would count as success.
  WriteDat("<XML><HTMLHelpDocInfo>");
  EXPECT_FALSE(Run(CA_REMOVE_TITLE, std::string("Key=") + kKey));
  // Just the end of the log is compared: the library's reason, then the action's explanation, then
  // the line that closes a failed action.
  const Lines end(log.lines.end() - 3, log.lines.end());
  EXPECT_EQ(end, (Lines{"Unable to parse DAT file",
                        "ShelverCA: RemoveTitle: the help environment cannot be read",
                        "ShelverCA: RemoveTitle: failed"}))
      << Log();
}

TEST_F(ActionRunner, RemovalFromAllCollectionsSucceedsWhereAFileHoldsNoEntry) {
  // The title is in collection 1 only: collection 3's file holds no entry
  // of it, which does not stop the removal. (The ordinal member answers
  // for the last row's file alone, and so fails.)
  const std::string data =
      std::string("Contents=Visual Tools;Key=") + kToolsKey + ";Collection=all";
  ASSERT_TRUE(Run(CA_REMOVE_TITLE, data)) << Log();
  EXPECT_FALSE(reg.CheckDocCompilation(kToolsKey, -1));
  EXPECT_EQ(ReadCol1().find(kToolsKey), std::string::npos) << ReadCol1();
  RestoreFiles();
  EXPECT_EQ(reg.Remove("Visual Tools", kToolsKey, -1, 0, 0), 0);
}

TEST_F(ActionRunner, RemovalRefusedWhereTheEntryStandsElsewhere) {
  // All or nothing: the .col entry stands under "Visual Tools", not under
  // the path given, so neither file changes and the action says where.
  const Lines before = Files();
  EXPECT_FALSE(Run(CA_REMOVE_TITLE, std::string("Contents=Visual Tools\\Typo;Key=") +
                                        kToolsKey + ";Collection=1"));
  ASSERT_GE(log.lines.size(), 2u);
  EXPECT_NE(log.lines[log.lines.size() - 2].find("stands under \"Visual Tools\""),
            std::string::npos)
      << Log();
  EXPECT_TRUE(Last("ShelverCA: RemoveTitle: failed"));
  EXPECT_EQ(Files(), before);
}

TEST_F(ActionRunner, RemovalFromAllCollectionsFailsWhenTheTitleStays) {
  // Collection 1's file cannot be written: its entry stays.
  machine.Faults().FailNth(FAULT_REPLACE_FILE, 2,
                           CFaultPlatform::FaultDefaultError(FAULT_REPLACE_FILE));
  EXPECT_FALSE(Run(CA_REMOVE_TITLE, std::string("Contents=Visual Tools;Key=") +
                                        kToolsKey + ";Collection=all"));
  EXPECT_TRUE(Last("ShelverCA: RemoveTitle: failed")) << Log();
}

// The quiet look before a removal (is there anything to remove?) is the one
// read that also finds the help environment: hhcolreg.dat is read for it
// and for the removal, and the .col file for the removal only.
TEST_F(ActionRunner, RemovalsReadHhcolregOnceToLookAndOnceToRemove) {
  CFaultPlatform &faults = machine.Faults();
  faults.ResetCounts();
  ASSERT_TRUE(Run(CA_REMOVE_TITLE, std::string("Contents=Visual Tools;Key=") + kToolsKey +
                                       ";Collection=1"))
      << Log();
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 3);
  ASSERT_TRUE(Run(CA_INSTALL_LOCATION,
                  "LocationRef=SprocketDisc;TitleLocation=" + Win("Help\\Titles\\s.chm")))
      << Log();
  faults.ResetCounts();
  ASSERT_TRUE(Run(CA_REMOVE_LOCATION, "LocationRef=SprocketDisc")) << Log();
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 2);
  faults.ResetCounts();
  EXPECT_TRUE(Run(CA_REMOVE_LOCATION, "LocationRef=SprocketDisc")) << Log();
  EXPECT_TRUE(Last("ShelverCA: RemoveLocation: the Location SprocketDisc is not "
                   "registered: nothing to remove"))
      << Log();
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 1);
}

// Collection=all looks in each numbered collection's file; a row without a
// number is no collection a look-up can name (-1 is the default one, which
// would be read twice).
TEST_F(ActionRunner, RemovalFromAllCollectionsPassesOverARowWithoutNumber) {
  WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(3, Win(kCol3Rel)) +
                  CollectionXml(INT32_MIN, Win(kCol3Rel))));
  const Lines before = Files();
  CFaultPlatform &faults = machine.Faults();
  faults.ResetCounts();
  EXPECT_TRUE(Run(CA_REMOVE_TITLE,
                  std::string("Contents=Visual Tools;Key=") + kKey + ";Collection=all"))
      << Log();
  EXPECT_TRUE(Last(std::string("ShelverCA: RemoveTitle: the title ") + kKey +
                   " is not registered: nothing to remove"))
      << Log();
  // The title look-up, then hhcolreg.dat and the .col file of 1 and of 3.
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 5);
  EXPECT_EQ(Files(), before);
}

TEST_F(ActionRunner, LocationActions) {
  const std::string data = "LocationRef=SprocketDisc;Title=Sprocket Disc;TitleLocation=" +
                           Win("Help\\Titles\\s.chm") + ";Volume=SPROCKETS";
  const Lines before = Files();
  ASSERT_TRUE(Run(CA_INSTALL_LOCATION, data)) << Log();
  EXPECT_TRUE(reg.CheckLocation("SprocketDisc"));
  ASSERT_TRUE(Run(CA_INSTALL_LOCATION_ROLLBACK, data)) << Log();
  EXPECT_TRUE(Last("Location removed")) << Log();
  EXPECT_EQ(Files(), before);
  ASSERT_TRUE(Run(CA_REMOVE_LOCATION_ROLLBACK, data)) << Log();
  EXPECT_TRUE(reg.CheckLocation("SprocketDisc"));
  ASSERT_TRUE(Run(CA_REMOVE_LOCATION, "LocationRef=SprocketDisc")) << Log();
  EXPECT_EQ(Files(), before);
  // A Location a title still names stays, and the action fails.
  EXPECT_FALSE(Run(CA_REMOVE_LOCATION, std::string("LocationRef=") + kToolsLocation));
  const Lines end(log.lines.end() - 3, log.lines.end());
  EXPECT_EQ(end, (Lines{"LocationRef still in use - will not remove",
                        "ShelverCA: RemoveLocation: A registered title still refers to "
                        "this Location; remove the title first.",
                        "ShelverCA: RemoveLocation: failed"}))
      << Log();
}

// The state RecordTitleState adds to a rollback's data, read now.
std::string WithState(const std::string &data, CCollectedLog &log) {
  std::string amended;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a string.
  EXPECT_TRUE(AddTitleState("InstallTitleRollback", data, amended, log));
  return amended;
}

struct UpgradeCase {
  // Becomes part of the test name, so it has to be unique and made of letters, digits or
  // underscores.
  const char *pszName;
  const char *pszContents;
  bool bToolsKey; // the example's own title (registered in collection 1)
  bool bDropDat;  // its hhcolreg.dat entry removed first: only the .col entry stays
  // The value expected after "Before=": which of the two places, hhcolreg.dat and the .col file,
  // held the title beforehand.
  const char *pszBefore;
};

// The four rows cover the four combinations. A registered key under a new contents path is "dat",
// because the .col file has no entry at that path; with the hhcolreg.dat entry dropped and the old
// path kept it is "col".
const UpgradeCase kUpgrades[] = {
    {"UpdateOfBoth", "Visual Tools", true, false, "both"},
    {"NewColEntry", "Sprocket SDK\\Reference", true, false, "dat"},
    {"NewDatEntry", "Visual Tools", true, true, "col"},
    {"NewTitle", "Sprocket SDK\\Reference", false, false, "none"},
};

// ActionRunner is an ordinary fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class InstallRollback : public ActionRunner,
                        public ::testing::WithParamInterface<UpgradeCase> {};

// Whatever the install added or updated, its rollback leaves every file as
// it was before, the old values of an updated title included.
TEST_P(InstallRollback, PutsBackTheStateBefore) {
  const UpgradeCase &c = GetParam();
  const char *pszKey = c.bToolsKey ? kToolsKey : kKey;
  if (c.bDropDat) {
    // Null contents limit the removal to the hhcolreg.dat entry and leave the one in the .col
    // file.
    ASSERT_EQ(reg.Remove(nullptr, kToolsKey, 1, 0, 0), 1);
  }
  // Taken after the entry may have been dropped, since that is the state the rollback has to
  // return to, not the default files.
  const Lines before = Files();
  // The files, the Location and the version 7 all differ from the old values, so an update that is
  // not fully undone shows up in the comparison.
  const std::string data = std::string("Contents=") + c.pszContents +
                           ";Chm=" + Win("Help\\Titles\\new.chm") +
                           ";Chi=" + Win("Help\\Titles\\new.chi") + ";Key=" + pszKey +
                           ";LocationRef=NewDisc;Version=7;Collection=1";
  // The state is recorded before the install runs; afterwards it would describe the new values.
  const std::string rollback = WithState(data, log);
  EXPECT_NE(rollback.find(std::string(";Before=") + c.pszBefore), std::string::npos)
      << rollback;
  ASSERT_TRUE(Run(CA_INSTALL_TITLE, data)) << Log();
  ASSERT_NE(Files(), before);
  ASSERT_TRUE(Run(CA_INSTALL_TITLE_ROLLBACK, rollback)) << Log();
  EXPECT_EQ(Files(), before) << Log();
}

// The lambda names each test after its row, so a failure reads UpdateOfBoth or NewTitle instead of
// a number.
INSTANTIATE_TEST_SUITE_P(States, InstallRollback, ::testing::ValuesIn(kUpgrades),
                         [](const ::testing::TestParamInfo<UpgradeCase> &info) {
                           return std::string(info.param.pszName);
                         });

// Undoing an install that moved the title's entry (Before=dat with
// BeforeContents): whichever save of the rollback fails, hhcolreg.dat and
// the .col file agree on the title, never one holding it without the other.
TEST_F(ActionRunner, MovedEntryRollbackLeavesNoHalfTitle) {
  const std::string data = std::string("Contents=Sprocket SDK\\Reference;Chm=") +
                           Win("Help\\Titles\\new.chm") +
                           ";Chi=" + Win("Help\\Titles\\new.chi") + ";Key=" + kToolsKey +
                           ";Version=7;Collection=1";
  for (int nFailing = 1; nFailing <= 4; ++nFailing) {
    SCOPED_TRACE(nFailing);
    RestoreFiles();
    const std::string rollback = WithState(data, log);
    ASSERT_NE(rollback.find(";BeforeContents=Visual Tools"), std::string::npos)
        << rollback;
    ASSERT_TRUE(Run(CA_INSTALL_TITLE, data)) << Log();
    machine.Faults().FailNth(FAULT_REPLACE_FILE, nFailing,
                             CFaultPlatform::FaultDefaultError(FAULT_REPLACE_FILE));
    EXPECT_FALSE(Run(CA_INSTALL_TITLE_ROLLBACK, rollback)) << Log();
    machine.Faults().DisarmAll();
    EXPECT_EQ(reg.CheckDocCompilation(kToolsKey, 1) == 1,
              ReadCol1().find(kToolsKey) != std::string::npos)
        << Files()[0] << Files()[1];
  }
}

TEST_F(ActionRunner, RecordedStateCarriesTheOldValues) {
  // The data ends in a semicolon on purpose. Adding another one before "Before" would make a pair,
  // which the parser reads as a semicolon inside the value of Collection, so the result must have
  // just one there.
  const std::string data =
      std::string("Contents=Visual Tools;Key=") + kToolsKey + ";Collection=1;";
  const std::string titles = Win("Help\\Titles\\");
  EXPECT_EQ(WithState(data, log), std::string("Contents=Visual Tools;Key=") + kToolsKey +
                                      ";Collection=1;Before=both;BeforeChm=" + titles +
                                      "tools.chm;BeforeChi=" + titles +
                                      "tools.chi;BeforeLocationRef=" + kToolsLocation +
                                      ";BeforeVersion=2");
  EXPECT_EQ(log.lines.back(),
            std::string("ShelverCA: RecordTitleState: InstallTitleRollback: "
                        "the title ") +
                kToolsKey +
                " is registered in hhcolreg.dat and the .col file of "
                "collection 1: Before=both");
}

TEST_F(ActionRunner, NothingRecordedWhenTheStateCannotBeTold) {
  std::string amended;
  const std::string all = std::string("Key=") + kToolsKey + ";Collection=all";
  EXPECT_TRUE(AddTitleState("RemoveTitleRollback", all, amended, log));
  // With all collections there is no single .col entry to describe. The data is passed on
  // unchanged and the call still succeeds.
  EXPECT_EQ(amended, all);
  const std::string recorded = std::string("Key=") + kToolsKey + ";Before=none";
  EXPECT_TRUE(AddTitleState("RemoveTitleRollback", recorded, amended, log));
  // Data that already records a state is left as it is, even though "none" does not match the
  // files here: the first record wins over a later look.
  EXPECT_EQ(amended, recorded);
  // Without a key there is no title to look up, so this is a real failure and not a case of
  // nothing to record.
  EXPECT_FALSE(AddTitleState("RemoveTitleRollback", "Contents=A", amended, log));
  EXPECT_EQ(log.lines.back(), "ShelverCA: RecordTitleState: RemoveTitleRollback: failed");
}

// A state that cannot be read fails the immediate action, so that the
// install stops before any change: a rollback without a state would remove
// the title, registered here before it.
TEST_F(ActionRunner, RecordingFailsWhileAnotherSetUpHoldsTheLock) {
  const Lines before = Files();
  const std::string data =
      std::string("Contents=Visual Tools;Key=") + kToolsKey + ";Collection=1;Wait=0";
  std::string amended;
  {
    CLockHolder holder(machine.Platform());
    ASSERT_TRUE(holder.Held());
    EXPECT_FALSE(AddTitleState("InstallTitleRollback", data, amended, log));
  }
  const std::string prefix = "ShelverCA: RecordTitleState: InstallTitleRollback: ";
  EXPECT_EQ(log.lines,
            (Lines{prefix + "Another set-up holds the lock of hhcolreg.dat (waited 0 "
                            "seconds); nothing was changed.",
                   prefix + "failed"}));
  EXPECT_EQ(amended.find("Before="), std::string::npos) << amended;
  EXPECT_EQ(Files(), before);
  // Once the lock is free the state is recorded.
  EXPECT_NE(WithState(data, log).find(";Before=both"), std::string::npos);
}

// Without the .col file the entry's place is unknown: recording fails when
// the data has a contents path, and goes on from hhcolreg.dat without one.
TEST_F(ActionRunner, RecordingNeedsTheColFileForAContentsPath) {
  WriteCol1("");
  std::string amended;
  const std::string key = std::string("Key=") + kToolsKey + ";Collection=1";
  EXPECT_FALSE(AddTitleState("InstallTitleRollback", "Contents=Visual Tools;" + key,
                             amended, log));
  const std::string prefix = "ShelverCA: RecordTitleState: InstallTitleRollback: ";
  EXPECT_EQ(log.lines, (Lines{prefix + "the .col file " + Win(kCol1Rel) +
                                  " of collection 1 cannot be read: the title's state "
                                  "is unknown",
                              prefix + "failed"}));
  EXPECT_NE(WithState(key, log).find(";Before=dat;"), std::string::npos);
}

TEST_F(ActionRunner, RemoveTitleRollbackPutsBackTheOldValues) {
  // The package knows neither the title's files nor its version: the
  // rollback takes them from the recorded state.
  const Lines before = Files();
  const std::string data =
      std::string("Contents=Visual Tools;Key=") + kToolsKey + ";Collection=1";
  const std::string rollback = WithState(data, log);
  ASSERT_TRUE(Run(CA_REMOVE_TITLE, data)) << Log();
  // Makes sure the title is really gone, so that the comparison at the end proves the rollback put
  // it back.
  ASSERT_FALSE(reg.CheckDocCompilation(kToolsKey, -1));
  ASSERT_TRUE(Run(CA_REMOVE_TITLE_ROLLBACK, rollback)) << Log();
  EXPECT_EQ(Files(), before) << Log();
}

TEST_F(ActionRunner, RemoveTitleRollbackPutsBackNothingThatWasNotThere) {
  const Lines before = Files();
  // Holds all that an install needs, so it is the recorded "none" that keeps the rollback from
  // registering a title that was not there before.
  const std::string data = std::string("Contents=Visual Tools;Chm=") +
                           Win("Help\\Titles\\s.chm") +
                           ";Chi=" + Win("Help\\Titles\\s.chi") + ";Key=" + kKey;
  const std::string rollback = WithState(data, log);
  ASSERT_TRUE(Run(CA_REMOVE_TITLE, data)) << Log();
  ASSERT_TRUE(Run(CA_REMOVE_TITLE_ROLLBACK, rollback)) << Log();
  // The single line shows that the rollback stopped at the recorded state, before any call to the
  // library that would have logged something.
  EXPECT_EQ(log.lines,
            (Lines{std::string("ShelverCA: RemoveTitleRollback: the title ") + kKey +
                   " was not registered before the removal: nothing to put back"}));
  EXPECT_EQ(Files(), before);
}

#ifdef _WIN32
// Windows Installer hands the data over as UTF-16: a character the ANSI
// code page (1252 here) cannot hold is refused before any file is read,
// one it can hold arrives as its byte.
TEST_F(ActionRunner, DataOutsideTheAnsiCodePageIsRefused) {
  const Lines before = Files();
  // Widens the key one character at a time, which is correct because it is plain ASCII.
  const std::wstring key(kKey, kKey + std::char_traits<char>::length(kKey));
  const std::wstring refused = L"Contents=Sprocket SDK\\R\u0100f;Key=" + key;
  EXPECT_FALSE(RunCustomAction(CA_INSTALL_TITLE, refused.c_str(), log));
  // The position counts from 1: "Contents=" takes 9 characters and "Sprocket SDK\R" another 14,
  // which makes U+0100 the 24th.
  EXPECT_EQ(
      log.lines,
      (Lines{"ShelverCA: InstallTitle: CustomActionData holds U+0100 (character 24), "
             "which the ANSI code page 1252 cannot hold; nothing was done",
             "ShelverCA: InstallTitle: failed"}));
  EXPECT_EQ(Files(), before);

  // The wide form is called directly and not through Run, so the log has to be emptied by hand.
  log.lines.clear();
  // U+00E9 exists in code page 1252 as the byte E9, so this data is converted and the title gets
  // installed.
  const std::wstring held = L"Contents=Sprocket SDK\\R\u00e9f;Key=" + key;
  ASSERT_TRUE(RunCustomAction(CA_INSTALL_TITLE, held.c_str(), log)) << Log();
  char szKey[64] = "";
  int nLevel = 0;
  EXPECT_TRUE(reg.CheckCOL("Sprocket SDK\\R\xe9"
                           "f",
                           kKey, 3, &nLevel, szKey, 63));
  EXPECT_EQ(nLevel, 3);
}
#endif

} // namespace
