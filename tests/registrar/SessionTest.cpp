// SessionTest.cpp - the session's outcomes, and all or nothing, on the files
// of a scratch help environment.
#include "registrar/session/Session.h"
#include "RegistrarFixture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sends requests to a session over the two-collection scratch environment and compares the
// outcome's facts with the bytes of hhcolreg.dat and the .col files, and in places with the
// messages and the platform calls counted by the fault layer. The session works through the
// fixture's registrar, so what it reports also lands in `messages`. Under the all-or-nothing
// policy a refused request must leave the files byte for byte as they were, so most tests take a
// text of them before the call. Tests that loop over damaged or failing files write the default
// ones again at the start of each round.
const char *const kNewKey = "{7C2D9E14-3B5A-4F60-8E17-A94C0B3D2E51}";

// The base fixture is built first and destroyed last, so the registrar and the machine the session
// works on are there for its whole life. The session persists through a test: one that sends
// several requests also checks that nothing of an earlier outcome shows in a later one.
class Session : public RegistrarFixture {
protected:
  Session() : session(reg, SessionPolicy::AllOrNothing) {}

  // Builds the request and nothing more; session.Install runs it. The last part of the contents
  // path is a folder of its own for the title, so "Visual Tools\\New" puts a new folder under one
  // the default files already have.
  CInstallRequest Install(const std::string &contents, int nColNum = 3) const {
    CInstallRequest request;
    request.contents = contents;
    request.chmFile = Win("Help\\Titles\\new.chm");
    request.chiFile = Win("Help\\Titles\\new.chi");
    request.uniqueKey = kNewKey;
    request.nCollection = nColNum;
    return request;
  }
  // A number of -1 stands for every collection here, unless the test also sets bDefaultCollection,
  // which makes it the default one. An empty contents path starts no search for the entry by
  // itself; that takes bFindContents.
  static CRemoveRequest Remove(const std::string &contents, const char *pszKey,
                               int nColNum) {
    CRemoveRequest request;
    request.contents = contents;
    request.uniqueKey = pszKey;
    request.nCollection = nColNum;
    return request;
  }
  // Both files, as one text, to compare before and after.
  std::string Files(const char *pszColRel) const {
    // Reads both files at the moment of the call, so the text to compare with must be taken before
    // the request runs. A change in either file makes the two texts differ.
    return ReadDat() + ReadFile(pszColRel);
  }

  CSession session;
};

// A .col file the all-or-nothing install must refuse before it changes
// anything: the bytes written in place of the default file, then what is
// done to the file on the host (either may be null).
struct BadCol {
  const char *pszName;
  SessionReason reason;
  // Gets the default bytes, so that a case can derive its damage from a good file, as the
  // truncated and UTF-16 cases do.
  std::string (*bytes)(const std::string &defaultCol);
  void (*change)(const std::filesystem::path &col);
};

// Each round puts both files back, damages collection 3's file, records what is then on the disk
// and asks for an ordinary install. The recorded bytes are those of the damaged file, so the test
// shows that the install neither repairs nor overwrites it.
TEST_F(Session, InstallRefusesEveryBadColBeforeAnyChange) {
  static const BadCol cases[] = {
    {"missing", SessionReason::FileUnreadable, nullptr,
     [](const std::filesystem::path &col) { std::filesystem::remove(col); }},
    {"a folder", SessionReason::FileUnreadable, nullptr,
     [](const std::filesystem::path &col) {
       // The file has to go first, since a folder cannot be created under a name a file holds.
       std::filesystem::remove(col);
       std::filesystem::create_directory(col);
     }},
    {"empty", SessionReason::FileNotParsed,
     [](const std::string &) { return std::string(); }, nullptr},
    {"garbage", SessionReason::FileNotParsed,
     [](const std::string &) {
       return std::string("this is no collection file\r\n\x01\x02 at all\r\n");
     },
     nullptr},
    {"truncated", SessionReason::FileNotParsed,
     [](const std::string &col) { return col.substr(0, col.size() / 2); }, nullptr},
    {"UTF-16", SessionReason::FileNotParsed,
     [](const std::string &col) {
       // The byte order mark of little-endian UTF-16, followed by each byte of the file and a zero
       // byte. This is a correct encoding as long as the default file is plain ASCII. The zero is
       // appended as a character, because appending it as a string literal would add nothing.
       std::string wide = "\xFF\xFE";
       for (char c : col) {
         wide += c;
         wide += '\0';
       }
       return wide;
     },
     nullptr},
#if !defined(_WIN32)
    {"a link loop", SessionReason::FileUnreadable, nullptr,
     [](const std::filesystem::path &col) {
       // The link is made to point at itself, so resolving the name never reaches a file. The
       // regular file must be removed before the link can take its name.
       std::filesystem::remove(col);
       std::filesystem::create_symlink(col, col);
     }},
#endif
    // Refused before anything is saved, by both backends (Wine's own
    // rename would go over it).
    {"read-only", SessionReason::FileUnwritable, nullptr,
     [](const std::filesystem::path &col) {
       // Takes the write permission from owner, group and others and leaves reading as it was, so
       // the file still parses and its bytes can be compared afterwards.
       std::filesystem::permissions(col,
                                    std::filesystem::perms::owner_write |
                                        std::filesystem::perms::group_write |
                                        std::filesystem::perms::others_write,
                                    std::filesystem::perm_options::remove);
     }},
  };
  const std::filesystem::path col = machine.HostPath(kCol3Rel);
  for (const BadCol &bad : cases) {
    SCOPED_TRACE(bad.pszName);
    WriteDat(DefaultDat());
    std::error_code error;
    // Clears what the previous case left, which may be a folder or a link that leads nowhere,
    // either of which would defeat a plain write. remove_all deletes a link itself without
    // following it, and the error code overload keeps a failure from throwing.
    std::filesystem::remove_all(col, error);
    WriteCol3(bad.bytes ? bad.bytes(DefaultCol3()) : DefaultCol3());
    if (bad.change)
      bad.change(col);
    // Taken after the damage and just before the install, so that a difference later can only come
    // from the install.
    const std::string dat = ReadDat();
    std::error_code ignored;
    // False for the missing file, the folder and the link loop, which have no bytes to compare.
    // The overload with an error code is needed because asking about the loop is an error and
    // would throw otherwise.
    const bool bColIsFile = std::filesystem::is_regular_file(col, ignored);
    const std::string before = bColIsFile ? ReadCol3() : std::string();

    const CSessionOutcome outcome = session.Install(Install("Visual Tools\\New"));
    EXPECT_EQ(outcome.nResult, 0);
    EXPECT_EQ(outcome.reason, bad.reason) << SessionReasonName(outcome.reason);
    EXPECT_FALSE(outcome.sentence.empty());
    // The file named as a fact, for a door's own words.
    EXPECT_EQ(outcome.failedFile, Win(kCol3Rel));
    // Four of the cases are reported as FileNotParsed; this flag singles out the file with nothing
    // in it from garbage, truncated text and UTF-16.
    EXPECT_EQ(outcome.bNoDocument, std::string(bad.pszName) == "empty");
    EXPECT_EQ(ReadDat(), dat);
    if (bColIsFile) {
      EXPECT_EQ(ReadCol3(), before);
    }
    // hhcolreg.dat is healthy in each case and could have been saved, so its fate shows that the
    // bad .col file was noticed first.
    const CSessionFile *pDat = outcome.File(SessionFileKind::Registry);
    ASSERT_NE(pDat, nullptr);
    EXPECT_EQ(pDat->fate, SessionFileFate::LeftAlone);
    // Gives the write permission back after the read-only case, so that the file can be deleted
    // where a read-only one refuses it. In the cases that leave no file the call fails, and that
    // error is ignored.
    std::filesystem::permissions(col, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
  }
}

// The title holds an apostrophe and double quotes together. Folders are counted from 1 in the
// message, so "Visual Tools" is folder 1 and the refused title is folder 2.
TEST_F(Session, InstallRefusesAFolderTitleWithBothQuotes) {
  const std::string before = Files(kCol3Rel);
  const CSessionOutcome outcome = session.Install(Install("Visual Tools\\It's \"new\""));
  EXPECT_EQ(outcome.nResult, 0);
  EXPECT_EQ(outcome.reason, SessionReason::RefusedInput);
  EXPECT_EQ(Files(kCol3Rel), before);
  EXPECT_EQ(Count("Contents path refused: folder 2 holds both quote characters"), 1)
      << Transcript();
}

// The key is right but the path is not: the entry stands in "Visual Tools", one level above the
// path asked for. The outcome gives the real place twice, as a plain value in entryFoundAt and in
// quotes within the sentence.
TEST_F(Session, RemoveRefusesAnEntryUnderAnotherPath) {
  const std::string before = Files(kCol1Rel);
  const CSessionOutcome outcome =
      session.Remove(Remove("Visual Tools\\Typo", kToolsKey, 1));
  EXPECT_EQ(outcome.nResult, 0);
  EXPECT_EQ(outcome.reason, SessionReason::EntryElsewhere);
  EXPECT_EQ(outcome.entryFoundAt, "Visual Tools");
  EXPECT_NE(outcome.sentence.find("\"Visual Tools\""), std::string::npos)
      << outcome.sentence;
  EXPECT_EQ(Files(kCol1Rel), before);
}

TEST_F(Session, RemoveRefusesAColThatDoesNotParse) {
  // The text breaks off inside an attribute value. A file that cannot be read to its end may still
  // hold the entry, so the remove must not treat it like a file that was read and lacks it, which
  // the next test lets through.
  WriteCol1("<XML><HTMLHelpCollection><Folders><Folder><TitleString value=\"Vis");
  const std::string before = Files(kCol1Rel);
  const CSessionOutcome outcome = session.Remove(Remove("Visual Tools", kToolsKey, 1));
  EXPECT_EQ(outcome.nResult, 0);
  EXPECT_EQ(outcome.reason, SessionReason::FileNotParsed);
  EXPECT_EQ(Files(kCol1Rel), before);
}

TEST_F(Session, RemoveGoesAheadWhenTheColHasNoEntryOfTheKey) {
  // Collection 1 gets the default file of collection 3, which parses and has a "Visual Tools"
  // folder but no entry of the key. The remove then has nothing to take out there: it cleans
  // hhcolreg.dat, leaves the .col bytes alone and lists the collection in colHadNoEntry.
  WriteCol1(DefaultCol3());
  const std::string col = ReadCol1();
  const CSessionOutcome outcome = session.Remove(Remove("Visual Tools", kToolsKey, 1));
  EXPECT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(outcome.colHadNoEntry, std::vector<int32_t>{1});
  EXPECT_EQ(ReadCol1(), col);
  EXPECT_EQ(ReadDat().find(kToolsKey), std::string::npos);
  ASSERT_NE(outcome.File(SessionFileKind::Registry), nullptr);
  EXPECT_EQ(outcome.File(SessionFileKind::Registry)->fate, SessionFileFate::Changed);
}

TEST_F(Session, RemoveFromAllCollectionsFinishesWhereOneHasNoEntry) {
  // The title stands in collection 1 only; the ordinal order answers 0
  // because the last row's .col file lacks it.
  const std::string col3 = ReadCol3();
  // With -1 and no request for the default collection, the remove goes through both rows.
  // Collection 1 loses its entry while collection 3, which never had one, is reported in
  // colHadNoEntry and keeps its bytes; neither turns the result into a failure.
  const CSessionOutcome outcome = session.Remove(Remove("Visual Tools", kToolsKey, -1));
  EXPECT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(outcome.collections, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(outcome.colHadNoEntry, std::vector<int32_t>{3});
  EXPECT_EQ(ReadCol1().find(kToolsKey), std::string::npos);
  EXPECT_EQ(ReadCol3(), col3);
  EXPECT_EQ(ReadDat().find(kToolsKey), std::string::npos);
  EXPECT_EQ(outcome.File(SessionFileKind::Collection, 1)->fate, SessionFileFate::Changed);
  EXPECT_EQ(outcome.File(SessionFileKind::Collection, 3)->fate,
            SessionFileFate::LeftAlone);
}

// Without a contents path, asked to find the entry: the session removes it
// from where it stands, or refuses as a given path would.
TEST_F(Session, RemoveFindsWhereTheEntryStands) {
  CRemoveRequest request = Remove("", kToolsKey, 1);
  // The flag asks for the search. An empty path without it is taken as no path given, and no entry
  // is looked up.
  request.bFindContents = true;
  const CSessionOutcome outcome = session.Remove(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  ASSERT_EQ(outcome.entriesAt.size(), 1u);
  EXPECT_EQ(outcome.entriesAt[0].nCollection, 1);
  EXPECT_EQ(outcome.entriesAt[0].contents, "Visual Tools");
  EXPECT_EQ(ReadCol1().find(kToolsKey), std::string::npos);
  EXPECT_EQ(ReadDat().find(kToolsKey), std::string::npos);
  EXPECT_EQ(Count("Searching COL file for \"Visual Tools\""), 1) << Transcript();
  // The options block, sent before the search, names the path found.
  EXPECT_EQ(Count("Contents\t\t: Visual Tools"), 1) << Transcript();
}

// Found by the session or given, an entry the remove cannot take out of the
// .col file refuses the remove: hhcolreg.dat alone would orphan it.
TEST_F(Session, RemoveRefusesWhatItCannotFinish) {
  struct Case {
    const char *pszName;
    std::string col;      // collection 1's file
    const char *pszGiven; // the contents path; "": the session finds it
    SessionReason reason;
    // The file holds the entry, but following folder titles from the top does not lead to it.
    bool bUnreachable;
    // The narrower case of the above: the entry is a direct child of Folders, so there is no
    // folder title to name its place with.
    bool bUnderFolders;
  };
  // The search of "Visual Tools" stops at the first folder of that title.
  const std::string shadowed =
      ColXml(std::string("         <Folder>\r\n"
                         "            <TitleString value=\"Visual Tools\"/>\r\n"
                         "            <Folder>\r\n"
                         "               <TitleString value=\"Samples\"/>\r\n"
                         "               <Folder>\r\n"
                         "                  <TitleString value=\"Old\"/>\r\n"
                         "               </Folder>\r\n"
                         "            </Folder>\r\n"
                         "         </Folder>\r\n") +
             "         <Folder>\r\n"
             "            <TitleString value=\"Visual Tools\"/>\r\n"
             "            <Folder>\r\n"
             "               <TitleString value=\"=" +
             kToolsKey +
             "\"/>\r\n"
             "            </Folder>\r\n"
             "         </Folder>\r\n");
  // The entry stands in no folder; a folder of the path given follows.
  const std::string underFolders =
      ColXml(std::string("         <Folder>\r\n"
                         "            <TitleString value=\"=") +
             kToolsKey +
             "\"/>\r\n"
             "         </Folder>\r\n"
             "         <Folder>\r\n"
             "            <TitleString value=\"Visual "
             "Tools\"/>\r\n"
             "         </Folder>\r\n");
  // A title entry is a folder whose TitleString is "=" and the key. In the shadowed file it stands
  // in the second "Visual Tools", while a search by title enters the first, finds just "Samples"
  // there and never gets to it. Giving the path "Visual Tools" leads to the same first folder, so
  // both forms of the request must be refused for the same reason.
  const Case cases[] = {
      {"does not parse", "<XML><HTMLHelpCollection><Folders><Folder><TitleString v", "",
       SessionReason::FileNotParsed, false, false},
      {"entry no path reaches", shadowed, "", SessionReason::EntryElsewhere, true, false},
      {"entry no path reaches, its path given", shadowed, "Visual Tools",
       SessionReason::EntryElsewhere, true, false},
      {"entry directly under Folders", underFolders, "", SessionReason::EntryElsewhere,
       true, true},
      {"entry directly under Folders, a path given", underFolders, "Visual Tools",
       SessionReason::EntryElsewhere, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszName);
    // Every case starts from a registered title, so that the key found in hhcolreg.dat at the end
    // proves the refusal kept it.
    WriteDat(DefaultDat());
    WriteCol1(c.col);
    const std::string before = Files(kCol1Rel);
    CRemoveRequest request = Remove(c.pszGiven, kToolsKey, 1);
    // True for the empty string, so exactly the cases without a given path ask for the search.
    request.bFindContents = !*c.pszGiven;
    const CSessionOutcome outcome = session.Remove(request);
    EXPECT_EQ(outcome.nResult, 0);
    EXPECT_EQ(outcome.reason, c.reason) << SessionReasonName(outcome.reason);
    EXPECT_FALSE(outcome.sentence.empty());
    EXPECT_EQ(outcome.bEntryUnreachable, c.bUnreachable);
    EXPECT_EQ(outcome.bEntryUnderFolders, c.bUnderFolders);
    if (c.bUnderFolders) {
      // The place is an empty text here because no folder contains the entry. bEntryUnderFolders
      // is what tells this from having no place to report.
      EXPECT_EQ(outcome.entryFoundAt, "");
      EXPECT_NE(outcome.sentence.find("directly under the collection's Folders"),
                std::string::npos)
          << outcome.sentence;
    }
    // This list is for collections whose file was read and lacks the entry. A file that does not
    // parse, or one with an entry out of reach, must not be counted there, since that would let
    // hhcolreg.dat be cleaned.
    EXPECT_TRUE(outcome.colHadNoEntry.empty());
    EXPECT_EQ(Files(kCol1Rel), before);
    EXPECT_NE(ReadDat().find(kToolsKey), std::string::npos);
  }
}

// The search finds nothing in a file that parses, which counts as success just as it does with a
// path given. entriesAt stays empty and colHadNoEntry names the collection, so the caller can tell
// this from a remove that took an entry out.
TEST_F(Session, RemoveFindingNoEntryCleansTheRegistryOnly) {
  WriteCol1(DefaultCol3());
  const std::string col = ReadCol1();
  CRemoveRequest request = Remove("", kToolsKey, 1);
  request.bFindContents = true;
  const CSessionOutcome outcome = session.Remove(request);
  EXPECT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(outcome.colHadNoEntry, std::vector<int32_t>{1});
  EXPECT_TRUE(outcome.entriesAt.empty());
  EXPECT_EQ(ReadCol1(), col);
  EXPECT_EQ(ReadDat().find(kToolsKey), std::string::npos);
}

TEST_F(Session, TitleStateTellsBothFilesWithoutAWord) {
  const std::string before = Files(kCol1Rel);
  CTitleStateRequest request;
  request.uniqueKey = kToolsKey;
  request.nCollection = 1;
  request.contents = "Visual Tools";
  CSessionOutcome outcome = session.TitleState(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  // A reference into the outcome, not a copy. The later assignment to `outcome` changes what it
  // refers to, so the checks made through it have to come before that.
  const CSessionTitleState &state = outcome.titleState;
  EXPECT_EQ(state.nCollection, 1);
  EXPECT_TRUE(state.bInRegistry);
  EXPECT_FALSE(state.titleLocation.empty());
  EXPECT_EQ(state.locationRef, kToolsLocation);
  EXPECT_TRUE(state.bColRead);
  EXPECT_TRUE(state.bInCollection);
  EXPECT_EQ(state.entryContents, "Visual Tools");
  EXPECT_TRUE(state.bUnderContents);
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_EQ(Files(kCol1Rel), before);

  request.contents = "Visual Tools\\Samples";
  // The same entry asked about under a deeper path: it stands in "Visual Tools" itself and not in
  // "Samples" below it, so the answer turns to false.
  EXPECT_FALSE(session.TitleState(request).titleState.bUnderContents);
  // The default collection (3) has neither.
  request.nCollection = -1;
  outcome = session.TitleState(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  // The outcome gives the number that -1 was resolved to, not the -1 of the request.
  EXPECT_EQ(outcome.titleState.nCollection, 3);
  EXPECT_FALSE(outcome.titleState.bInRegistry);
  EXPECT_FALSE(outcome.titleState.bInCollection);
  request.nCollection = 99;
  EXPECT_EQ(session.TitleState(request).reason, SessionReason::NoSuchCollection);
}

// Every save of an install and of a remove that fails, in turn. Both write
// hhcolreg.dat's new bytes first (staged beside it, replace 1), save the
// .col file (replace 2), then rename the staged hhcolreg.dat in place
// (commit 1); putting the .col file back is replace 3.
struct SaveFault {
  const char *pszName;
  FaultOp op;
  int nNth;
  FaultOp alsoOp; // FAULT_OP_COUNT: none
  int nAlsoNth;
  SessionReason reason;
  SessionFileFate colFate;
  bool bPutBack;
  // The one ending where the files disagree: the .col file keeps its new bytes while hhcolreg.dat
  // still has the old ones.
  bool bHalf;
};

// Runs the five faults against an install and then against a remove, ten rounds in all.
// hhcolreg.dat must come out unchanged in each; what varies is whether the .col file was never
// changed, was changed and restored, or could not be restored.
TEST_F(Session, EachFailedSaveLeavesBothFilesOrPutsTheFirstBack) {
  // The last case, step by step: replace 1 stages hhcolreg.dat and replace 2 saves the .col file,
  // then commit 1 fails. Putting the .col file back is replace 3, which fails too and leaves the
  // half state. Without that second fault the same start ends as PutBack, as the case before it
  // shows.
  const SaveFault faults[] = {
      {"hhcolreg.dat's new bytes cannot be written", FAULT_WRITE_PARTIAL, 1,
       FAULT_OP_COUNT, 0, SessionReason::FileUnwritable, SessionFileFate::LeftAlone,
       false, false},
      {"hhcolreg.dat cannot be replaced", FAULT_REPLACE_FILE, 1, FAULT_OP_COUNT, 0,
       SessionReason::FileUnwritable, SessionFileFate::LeftAlone, false, false},
      {"the .col file's save fails", FAULT_WRITE_PARTIAL, 2, FAULT_OP_COUNT, 0,
       SessionReason::FileUnwritable, SessionFileFate::LeftAlone, false, false},
      {"hhcolreg.dat's rename fails", FAULT_COMMIT_FILE, 1, FAULT_OP_COUNT, 0,
       SessionReason::FileUnwritable, SessionFileFate::PutBack, true, false},
      {"the rename and the putting back fail", FAULT_COMMIT_FILE, 1, FAULT_REPLACE_FILE,
       3, SessionReason::HalfState, SessionFileFate::NotPutBack, false, true},
  };
  struct Step {
    const char *pszName;
    bool bInstall;
  };
  // Both steps work on collection 1, so the same pair of files serves for the comparison. The
  // remove needs the default title that stands there.
  for (const Step step : {Step{"install", true}, Step{"remove", false}}) {
    for (const SaveFault &fault : faults) {
      SCOPED_TRACE(std::string(step.pszName) + ": " + fault.pszName);
      WriteDat(DefaultDat());
      WriteCol1(DefaultCol1());
      const std::string dat = ReadDat(), col = ReadCol1();
      machine.Faults().FailNth(fault.op, fault.nNth, PLATFORM_ERROR_ACCESS_DENIED);
      if (fault.alsoOp != FAULT_OP_COUNT)
        machine.Faults().FailNth(fault.alsoOp, fault.nAlsoNth,
                                 PLATFORM_ERROR_ACCESS_DENIED);
      const CSessionOutcome outcome =
          step.bInstall ? session.Install(Install("Visual Tools\\New", 1))
                        : session.Remove(Remove("Visual Tools", kToolsKey, 1));
      // A fault that did not fire would otherwise stay armed and hit the writes that prepare the
      // next round.
      machine.Faults().DisarmAll();
      EXPECT_EQ(outcome.nResult, 0);
      EXPECT_EQ(outcome.reason, fault.reason) << outcome.sentence;
      EXPECT_EQ(outcome.bPutBack, fault.bPutBack);
      EXPECT_EQ(ReadDat(), dat);
      const CSessionFile *pCol = outcome.File(SessionFileKind::Collection, 1);
      ASSERT_NE(pCol, nullptr);
      EXPECT_EQ(pCol->fate, fault.colFate);
      const CSessionFile *pDat = outcome.File(SessionFileKind::Registry, -1);
      ASSERT_NE(pDat, nullptr);
      // Holds even where the new bytes were already staged: hhcolreg.dat counts as changed once
      // the rename has put them in place, not before.
      EXPECT_EQ(pDat->fate, SessionFileFate::LeftAlone);
      if (fault.bHalf) {
        // halfSaved names the file left with its new bytes and halfFailed the one whose save did
        // not go through. In the other cases halfSaved is empty.
        EXPECT_EQ(outcome.halfSaved, Win(kCol1Rel));
        EXPECT_EQ(outcome.halfFailed, Win(kDatRel));
        EXPECT_NE(ReadCol1(), col);
      } else {
        EXPECT_TRUE(outcome.halfSaved.empty());
        EXPECT_EQ(ReadCol1(), col);
      }
      // No save leaves its temporary file behind.
      for (const char *pszFolder : {kHelpDirRel, kCol1FolderRel})
        for (const auto &entry :
             std::filesystem::directory_iterator(machine.HostPath(pszFolder))) {
          // Covers both forms of temporary name: ".shelver-" anywhere in it, or "~shv" at its
          // start. Searching backwards from position 0 can match at the first character alone,
          // which makes it a test of the prefix.
          const std::string name = entry.path().filename().string();
          EXPECT_TRUE(name.find(".shelver-") == std::string::npos &&
                      name.rfind("~shv", 0) == std::string::npos)
              << name;
        }
    }
  }
}

// A key has one entry in a collection, so installing it again under another path takes the old
// entry out. The folder "Old" goes with it, and the quotes in the search keep the match to a whole
// title. The closing remove under the new path confirms that the entry arrived there.
TEST_F(Session, InstallUnderANewPathMovesTheEntry) {
  CSessionOutcome outcome = session.Install(Install("Old"));
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_FALSE(outcome.bMoved);
  outcome = session.Install(Install("New\\Place"));
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_TRUE(outcome.bMoved);
  EXPECT_EQ(outcome.movedFrom, "Old");
  EXPECT_EQ(outcome.movedTo, "New\\Place");
  const std::string col = ReadCol3();
  EXPECT_EQ(col.find("\"Old\""), std::string::npos) << col;
  // The first and the last hit are at the same position, so the key does not stand in the file
  // twice.
  EXPECT_EQ(col.find(kNewKey), col.rfind(kNewKey));

  outcome = session.Remove(Remove("New\\Place", kNewKey, 3));
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(ReadCol3().find(kNewKey), std::string::npos);
  EXPECT_EQ(ReadDat().find(kNewKey), std::string::npos);
}

TEST_F(Session, SucceedingInstallSaysWhatTheOrdinalMemberSaysAndWritesTheSameBytes) {
  const std::string dat = ReadDat(), col = ReadCol3();
  ASSERT_EQ(reg.Install("Visual Tools\\New", Win("Help\\Titles\\new.chm").c_str(),
                        Win("Help\\Titles\\new.chi").c_str(), kNewKey, nullptr, -1, 3, 0,
                        0),
            1);
  // A copy, since `messages` is cleared below and collects the second run as well.
  const std::vector<std::string> ordinal = messages;
  const std::string ordinalFiles = Files(kCol3Rel);
  // Both files go back to their first bytes, so the second install also meets an unregistered
  // title. Without this it would update the one just installed and could not say or write the
  // same.
  WriteDat(dat);
  WriteCol3(col);
  ClearMessages();

  // A fresh registrar, as the ordinal member had.
  CTestRegistrar fresh;
  // The new registrar reports into the same list as the fixture's own, emptied just before, so the
  // two runs compare message by message and in order.
  fresh.SetMessageCallback(&CollectMessage, &messages);
  CSession freshSession(fresh, SessionPolicy::AllOrNothing);
  const CSessionOutcome outcome = freshSession.Install(Install("Visual Tools\\New"));
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(messages, ordinal);
  EXPECT_EQ(outcome.messages, messages);
  EXPECT_EQ(Files(kCol3Rel), ordinalFiles);
  EXPECT_EQ(outcome.uniqueKey, kNewKey);
  EXPECT_FALSE(outcome.bKeyGenerated);
  EXPECT_EQ(outcome.collections, std::vector<int32_t>{3});
  // The path has two levels. "Visual Tools" already exists, which makes 1 the deepest level found,
  // and "New" is the one folder created.
  EXPECT_EQ(outcome.nLevelFound, 1);
  EXPECT_EQ(outcome.nFoldersCreated, 1);
  EXPECT_EQ(outcome.File(SessionFileKind::Registry)->fate, SessionFileFate::Changed);
  EXPECT_EQ(outcome.File(SessionFileKind::Collection, 3)->fate, SessionFileFate::Changed);
}

TEST_F(Session, TheOrdinalOrderKeepsTheFirstSaveWhenTheColFails) {
  // The ordinal members' order stays: hhcolreg.dat is saved, then the .col
  // file fails.
  WriteCol3("");
  // A second session on the same registrar; the policy is all that differs from the fixture's
  // session.
  CSession ordinal(reg, SessionPolicy::OrdinalOrder);
  const CSessionOutcome outcome = ordinal.Install(Install("Visual Tools\\New"));
  EXPECT_EQ(outcome.nResult, 0);
  EXPECT_EQ(outcome.reason, SessionReason::FileNotParsed);
  // The new title is already in hhcolreg.dat although the install failed. The all-or-nothing
  // session, given the same empty .col file, reports the same reason but leaves hhcolreg.dat
  // untouched.
  EXPECT_NE(ReadDat().find(kNewKey), std::string::npos);
  EXPECT_EQ(outcome.File(SessionFileKind::Registry)->fate, SessionFileFate::Changed);
}

TEST_F(Session, AGeneratedKeyIsInTheOutcome) {
  CInstallRequest request = Install("Visual Tools\\New");
  // An empty key asks for a generated one. The test then follows the key from the outcome to the
  // message and into the .col file, which must all show the same text.
  request.uniqueKey.clear();
  const CSessionOutcome outcome = session.Install(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_TRUE(outcome.bKeyGenerated);
  // 32 hexadecimal digits, four hyphens and two braces make 38 characters.
  ASSERT_EQ(outcome.uniqueKey.size(), 38u);
  EXPECT_EQ(Count("Generated unique key: " + outcome.uniqueKey), 1);
  EXPECT_NE(ReadCol3().find(outcome.uniqueKey), std::string::npos);
}

// hhcolreg.dat with n titles besides the default one.
std::string ManyTitles(const std::string &defaultDat, int n) {
  // The new titles go in just before this closing line, behind the default one. The given text
  // must contain it exactly, indentation and line end included: if it did not, the position passed
  // to insert would be out of range and insert would throw.
  const std::string end = "      </DocCompilations>\r\n";
  std::string titles;
  // Room for about 420 bytes a title, so that the text is not moved again and again while it
  // grows: 50000 titles ask for 21,000,000 bytes. The cast comes first, so the product is computed
  // as size_t.
  titles.reserve((size_t)n * 420);
  char szKey[40];
  for (int i = 0; i < n; ++i) {
    // The counter fills the first eight digits, so each title has a key of its own: 7 gives
    // {00000007-0000-4000-8000-000000000000}. A key is 38 characters, and with its terminating
    // zero it fits the buffer of 40.
    std::snprintf(szKey, sizeof szKey, "{%08X-0000-4000-8000-000000000000}", i);
    titles += "         <DocCompilation>\r\n            <DocCompId value=\"";
    titles += szKey;
    titles += "\"/>\r\n            <DocCompLanguage value=1033/>\r\n"
              "            <LocationHistory>\r\n"
              "               <ColNum value=3/>\r\n"
              "               <TitleLocation value=\"C:\\Titles\\t.chm\"/>\r\n"
              "               <IndexLocation value=\"C:\\Titles\\t.chi\"/>\r\n"
              "            </LocationHistory>\r\n"
              "         </DocCompilation>\r\n";
  }
  std::string dat = defaultDat;
  dat.insert(dat.find(end), titles);
  return dat;
}

TEST_F(Session, InstallAndRemoveReadHhcolregOnceEach) {
  WriteDat(ManyTitles(DefaultDat(), 50000));
  CFaultPlatform &faults = machine.Faults();
  faults.ResetCounts();
  CSessionOutcome outcome = session.Install(Install("Visual Tools\\New"));
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  // One read of each file; no second look at either.
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 2);
  // Within an operation, a file whose parse is kept is asked for its identity rather than read
  // again. A second load would therefore show in this count even though the read count stayed at
  // 2.
  EXPECT_EQ(faults.CallCount(FAULT_FILE_IDENTITY), 0);

  // The counts add up over calls, so without a reset the remove would be charged with the
  // install's two reads as well.
  faults.ResetCounts();
  outcome = session.Remove(Remove("Visual Tools\\New", kNewKey, 3));
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 2);
  EXPECT_EQ(faults.CallCount(FAULT_FILE_IDENTITY), 0);
  EXPECT_EQ(ReadDat().find(kNewKey), std::string::npos);
}

// The command's remove without --collection or --contents: the session
// finds the default collection and the title entry in the same one read.
TEST_F(Session, ARemoveFromTheDefaultCollectionReadsHhcolregOnce) {
  WriteDat(ManyTitles(DefaultDat(), 50000));
  ASSERT_EQ(session.Install(Install("Visual Tools\\New")).nResult, 1);
  CFaultPlatform &faults = machine.Faults();
  faults.ResetCounts();
  CRemoveRequest request = Remove("", kNewKey, -1);
  // Needed beside the -1, which alone would make this a remove from every collection.
  request.bDefaultCollection = true;
  request.bFindContents = true;
  const CSessionOutcome outcome = session.Remove(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(outcome.collections, std::vector<int32_t>{3});
  ASSERT_EQ(outcome.entriesAt.size(), 1u);
  EXPECT_EQ(outcome.entriesAt[0].contents, "Visual Tools\\New");
  // hhcolreg.dat and the .col file, once each.
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 2);
  EXPECT_EQ(faults.CallCount(FAULT_FILE_IDENTITY), 0);
  EXPECT_EQ(ReadDat().find(kNewKey), std::string::npos);
  EXPECT_EQ(ReadCol3().find(kNewKey), std::string::npos);
}

// The command's check --key --collection: the collections the title is in
// come from the check's own read.
TEST_F(Session, ACheckOfATitleReadsHhcolregOnceAndSaysItsCollections) {
  WriteDat(ManyTitles(DefaultDat(), 50000));
  CFaultPlatform &faults = machine.Faults();
  faults.ResetCounts();
  CCheckTitleRequest request;
  // The title ManyTitles made for counter 7, which it filed under collection 3.
  request.uniqueKey = "{00000007-0000-4000-8000-000000000000}";
  // The check names collection 1 although the title is in 3. It still succeeds and lists 3, so the
  // collections in the outcome are those hhcolreg.dat gives, not the one asked about.
  request.nCollection = 1;
  CSessionOutcome outcome = session.CheckTitle(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  ASSERT_EQ(outcome.titles.size(), 1u);
  EXPECT_EQ(outcome.titles[0].uniqueKey, request.uniqueKey);
  EXPECT_EQ(outcome.titles[0].collections, std::vector<int32_t>{3});
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 1);

  request.uniqueKey = kNewKey;
  outcome = session.CheckTitle(request);
  EXPECT_EQ(outcome.reason, SessionReason::NotFound);
  EXPECT_TRUE(outcome.titles.empty());
}

// The command's remove --all without --contents: one remove finds each
// collection's entry, reading hhcolreg.dat and each .col file once.
TEST_F(Session, ARemoveFromEveryCollectionFindingEntriesReadsEachFileOnce) {
  WriteDat(ManyTitles(DefaultDat(), 50000));
  ASSERT_EQ(session.Install(Install("Visual Tools\\New", 3)).nResult, 1);
  // The same key goes into a second collection under another path. That does not move the entry in
  // collection 3, so the remove has two entries to find, one for each .col file, and gives them in
  // the order of the collections.
  ASSERT_EQ(session.Install(Install("Visual Tools\\Other", 1)).nResult, 1);
  CFaultPlatform &faults = machine.Faults();
  faults.ResetCounts();
  CRemoveRequest request = Remove("", kNewKey, -1);
  request.bFindContents = true;
  const CSessionOutcome outcome = session.Remove(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(outcome.collections, (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(outcome.entriesAt.size(), 2u);
  EXPECT_EQ(outcome.entriesAt[0].contents, "Visual Tools\\Other");
  EXPECT_EQ(outcome.entriesAt[1].contents, "Visual Tools\\New");
  EXPECT_EQ(outcome.historyRemovedFrom, (std::vector<int32_t>{1, 3}));
  // hhcolreg.dat and the two .col files, once each.
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 3);
  EXPECT_EQ(faults.CallCount(FAULT_FILE_IDENTITY), 0);
  EXPECT_EQ(ReadDat().find(kNewKey), std::string::npos);
  EXPECT_EQ(ReadCol1().find(kNewKey), std::string::npos);
  EXPECT_EQ(ReadCol3().find(kNewKey), std::string::npos);
}

// Which collections hhcolreg.dat lost the title in: only those it was in,
// though the DocCompilation is found for every row.
TEST_F(Session, ARemoveFromEveryCollectionSaysWhereHhcolregHadTheTitle) {
  CRemoveRequest request = Remove("", kToolsKey, -1);
  request.bFindContents = true;
  const CSessionOutcome outcome = session.Remove(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  // Both rows are visited but the title has a history in collection 1 alone. historyRemovedFrom is
  // about hhcolreg.dat and colHadNoEntry about the .col files, so together they account for what
  // each row had.
  EXPECT_EQ(outcome.historyRemovedFrom, std::vector<int32_t>{1});
  EXPECT_EQ(outcome.colHadNoEntry, std::vector<int32_t>{3});

  // From a collection it is not in: hhcolreg.dat is not written again.
  WriteDat(DefaultDat());
  WriteCol1(DefaultCol1());
  const std::string dat = ReadDat();
  CFaultPlatform &faults = machine.Faults();
  faults.ResetCounts();
  // No path and no search asked for, in a collection the title is not in. The remove still answers
  // 1, since nothing there is left to take out.
  const CSessionOutcome other = session.Remove(Remove("", kToolsKey, 3));
  ASSERT_EQ(other.nResult, 1) << other.sentence;
  EXPECT_TRUE(other.historyRemovedFrom.empty());
  ASSERT_NE(other.File(SessionFileKind::Registry), nullptr);
  EXPECT_EQ(other.File(SessionFileKind::Registry)->fate, SessionFileFate::LeftAlone);
  // No file was replaced at all, which comparing bytes could not show: a save of unchanged content
  // would leave the same bytes.
  EXPECT_EQ(faults.CallCount(FAULT_REPLACE_FILE), 0);
  EXPECT_EQ(ReadDat(), dat);
}

// One collection whose .col file does not parse stops the remove from every
// collection before anything changes, and the outcome names it.
TEST_F(Session, ARemoveFromEveryCollectionRefusedByOneChangesNone) {
  // The title does not stand in collection 3, yet its file has to be read to know that. As it
  // cannot be, collection 1 must keep its entry too, though its own file is good.
  WriteCol3("this is no collection file\r\n");
  const std::string before = ReadDat() + ReadCol1() + ReadCol3();
  CRemoveRequest request = Remove("", kToolsKey, -1);
  request.bFindContents = true;
  const CSessionOutcome outcome = session.Remove(request);
  EXPECT_EQ(outcome.nResult, 0);
  EXPECT_EQ(outcome.reason, SessionReason::FileNotParsed);
  EXPECT_EQ(outcome.nFailedCollection, 3);
  EXPECT_EQ(outcome.failedFile, Win(kCol3Rel));
  EXPECT_TRUE(outcome.historyRemovedFrom.empty());
  EXPECT_EQ(ReadDat() + ReadCol1() + ReadCol3(), before);
}

// Finding the default collection itself, a remove says what a remove from
// that number says, word for word.
TEST_F(Session, ARemoveFromTheDefaultCollectionSaysWhatOneFromItsNumberSays) {
  const std::string before = Files(kCol3Rel);
  std::vector<std::string> logs[2];
  for (int i = 0; i < 2; ++i) {
    // Installed again in each round because the remove before it took the title out. Both rounds
    // thus start from the same files.
    ASSERT_EQ(session.Install(Install("Visual Tools\\New")).nResult, 1);
    // Round 0 asks for the default collection through -1 and the flag set below, round 1 for
    // collection 3 by its number.
    CRemoveRequest request = Remove("Visual Tools\\New", kNewKey, i ? 3 : -1);
    request.bDefaultCollection = i == 0;
    const CSessionOutcome outcome = session.Remove(request);
    ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
    // The outcome's own messages, since the fixture's list also holds those of the install.
    logs[i] = outcome.messages;
    // The remove undoes the install to the byte, including the folder "New" that the install
    // created.
    EXPECT_EQ(Files(kCol3Rel), before);
  }
  EXPECT_EQ(logs[0], logs[1]);
}

// An update of a Location that keeps the fields it is not given finds them
// in the operation's own read.
TEST_F(Session, ALocationUpdateKeepsWhatItIsNotGivenInOneRead) {
  CInstallLocationRequest request;
  request.locationRef = "WIDGET-DISC";
  request.title = "Widget Disc";
  request.volume = "WIDGET_1";
  request.titleLocation = Win("Help\\Titles\\new.chm");
  ASSERT_EQ(session.InstallLocation(request).nResult, 1);
  // A repeat with all fields given: nothing has to be taken from the old Location, so no kept
  // title is reported.
  EXPECT_FALSE(session.InstallLocation(request).keptTitle.size());

  request.title.clear();
  request.volume.clear();
  // The fields are now empty in the request, and these flags make the update fill them from the
  // registered Location. Without them an empty field replaces the old text.
  request.bKeepTitle = request.bKeepVolume = true;
  request.titleLocation = Win("Help\\Other\\new.chm");
  CFaultPlatform &faults = machine.Faults();
  faults.ResetCounts();
  const CSessionOutcome outcome = session.InstallLocation(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  // The old title and volume come from the same load the update then changes, so keeping them
  // costs no second read.
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 1);
  EXPECT_TRUE(outcome.bLocationUpdated);
  EXPECT_EQ(outcome.keptTitle, "Widget Disc");
  EXPECT_EQ(outcome.keptVolume, "WIDGET_1");
  const std::string dat = ReadDat();
  EXPECT_NE(dat.find("<TitleString value=\"Widget Disc\"/>"), std::string::npos);
  EXPECT_NE(dat.find("<Volume value=\"WIDGET_1\"/>"), std::string::npos);
  EXPECT_NE(dat.find("Help\\Other\\"), std::string::npos);

  // Not asked to keep, an absent field is written empty, as the ordinal
  // member writes it.
  request.bKeepTitle = false;
  EXPECT_TRUE(session.InstallLocation(request).keptTitle.empty());
  // The title is gone from the whole file. The reference "WIDGET-DISC" is still there but does not
  // match, because the search tells upper from lower case.
  EXPECT_EQ(ReadDat().find("Widget Disc"), std::string::npos);
}

// The facts behind a failure, which the doors word themselves.
TEST_F(Session, AFailureNamesItsFacts) {
  // A contents path or a text refused: the part, and why.
  CSessionOutcome outcome = session.Install(Install("Visual Tools\\\\New"));
  // The path has two backslashes in a row, which makes three parts with an empty second one: that
  // is the folder 2 the refusal speaks of.
  EXPECT_EQ(outcome.reason, SessionReason::RefusedInput);
  EXPECT_EQ(outcome.refusedPart, "contents path");
  EXPECT_EQ(outcome.refusal, "folder 2 has an empty title");
  CInstallRequest quoted = Install("Visual Tools\\New");
  // The rule on quotes also covers file paths. refusedPart says which text of the request was
  // refused, and refusal gives the reason without naming it again.
  quoted.chmFile = "C:\\It's \"new\".chm";
  outcome = session.Install(quoted);
  EXPECT_EQ(outcome.refusedPart, "CHM file");
  EXPECT_EQ(outcome.refusal, "holds both quote characters");

  // A backup that cannot be made: the file, and the system's error text.
  const std::filesystem::path blocker =
      machine.HostPath(kCol3Rel).parent_path() / "Copy of MSDNQTR.col";
  // A folder under the backup's name stands in the way of the copy, so the failure is a real one
  // of the file system and not an armed fault.
  std::filesystem::create_directory(blocker);
  CInstallRequest backedUp = Install("Visual Tools\\New");
  backedUp.bBackup = true;
  outcome = session.Install(backedUp);
  std::filesystem::remove(blocker);
  EXPECT_EQ(outcome.reason, SessionReason::BackupFailed);
  // The file named is the one to be backed up, not the copy that could not be made.
  EXPECT_EQ(outcome.failedFile, Win(kCol3Rel));
  EXPECT_FALSE(outcome.systemError.empty());

  // No help environment: why discovery failed.
  const struct {
    // Three ways to have no environment: a file with nothing in it, one that parses but has no
    // collections, and one whose HTMLHelpDocInfo element is never closed. The reason is the same
    // for all three, so the fault is what tells them apart.
    const char *pszDat;
    SessionDiscoveryFault fault;
  } registries[] = {
      {"", SessionDiscoveryFault::NoDocument},
      {"<XML>\r\n<HTMLHelpDocInfo>\r\n</HTMLHelpDocInfo>\r\n</XML>\r\n",
       SessionDiscoveryFault::NoCollections},
      {"<XML>\r\n<HTMLHelpDocInfo>\r\n</XML>\r\n", SessionDiscoveryFault::NotLoaded},
  };
  for (const auto &registry : registries) {
    SCOPED_TRACE(registry.pszDat);
    WriteDat(registry.pszDat);
    outcome = session.CheckTitle(CCheckTitleRequest{kNewKey, -1});
    EXPECT_EQ(outcome.reason, SessionReason::NoEnvironment);
    EXPECT_EQ(outcome.environment.fault, registry.fault);
  }
  WriteDat(DefaultDat());
  // The same request on a good file. The key is still unregistered, but the environment is found,
  // so the fault of the previous call must not linger.
  outcome = session.CheckTitle(CCheckTitleRequest{kNewKey, -1});
  EXPECT_EQ(outcome.environment.fault, SessionDiscoveryFault::None);
}

TEST_F(Session, TheOutcomeNamesTheEnvironment) {
  const CSessionOutcome outcome = session.Environment(CEnvironmentRequest());
  ASSERT_EQ(outcome.nResult, 1);
  EXPECT_EQ(outcome.environment.helpDirectory, Win(kHelpDirRel));
  EXPECT_EQ(outcome.environment.colRegFileName, "hhcolreg.dat");
  EXPECT_EQ(outcome.environment.nDefaultCollection, 3);
  ASSERT_EQ(outcome.environment.collections.size(), 2u);
  EXPECT_EQ(outcome.environment.collections[0].nNumber, 1);
  // The rows come in the order of the file, so index 1 is collection 3, not collection 1.
  EXPECT_EQ(outcome.environment.collections[1].colFilePath, Win(kCol3Rel));

  const CSessionOutcome titles = session.ListTitles(CListTitlesRequest());
  ASSERT_EQ(titles.titles.size(), 1u);
  EXPECT_EQ(titles.titles[0].uniqueKey, kToolsKey);
  EXPECT_EQ(titles.titles[0].collections, std::vector<int32_t>{1});
  EXPECT_EQ(titles.titles[0].nVersion, 2);
  CListTitlesRequest inThree;
  // Limits the list to titles of collection 3. The default title is in collection 1, so nothing
  // remains.
  inThree.nCollection = 3;
  EXPECT_TRUE(session.ListTitles(inThree).titles.empty());
}

// A title's files, LocationRef and version are those of its first
// LocationHistory, as the registrar's look-ups take it, even when that one
// names no files and a later one does.
TEST_F(Session, AListTakesATitleFromItsFirstHistory) {
  const std::string titles = Win("Help\\Titles\\");
  // One title with two histories: the first names collection 3 and nothing else, the second has
  // collection 1 with a file, a LocationRef and version 2.
  WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(3, Win(kCol3Rel)),
                  std::string("<DocCompilation><DocCompId value=\"") + kToolsKey +
                      "\"/><LocationHistory><ColNum value=3/></LocationHistory>"
                      "<LocationHistory><ColNum value=1/><TitleLocation value=\"" +
                      titles + "tools.chm\"/><LocationRef value=\"" + kToolsLocation +
                      "\"/><Version value=2/></LocationHistory></DocCompilation>",
                  ""));
  CListTitlesRequest request;
  request.bContents = false;
  const CSessionOutcome outcome = session.ListTitles(request);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  ASSERT_EQ(outcome.titles.size(), 1u);
  const CSessionTitle &title = outcome.titles[0];
  // Membership is gathered from both histories in file order, which puts 3 before 1, whereas the
  // single fields below stay empty and the version is -1. The details of the second history are
  // found in places.
  EXPECT_EQ(title.collections, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(title.titleLocation, "");
  EXPECT_EQ(title.locationRef, "");
  EXPECT_EQ(title.nVersion, -1);
  ASSERT_EQ(title.places.size(), 2u);
  EXPECT_EQ(title.places[1].titleLocation, titles + "tools.chm");
}

// A list for membership alone reads hhcolreg.dat and no .col file; a full
// list reads the .col of each collection listed as well.
TEST_F(Session, AListWithoutContentsReadsNoCollectionFile) {
  CFaultPlatform &faults = machine.Faults();
  CListTitlesRequest membership;
  membership.bContents = false;
  faults.ResetCounts();
  CSessionOutcome outcome = session.ListTitles(membership);
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 1);
  ASSERT_EQ(outcome.titles.size(), 1u);
  EXPECT_EQ(outcome.titles[0].collections, std::vector<int32_t>{1});

  faults.ResetCounts();
  outcome = session.ListTitles(CListTitlesRequest());
  ASSERT_EQ(outcome.nResult, 1) << outcome.sentence;
  // hhcolreg.dat and the .col file of collection 1. No title is listed in collection 3, so its
  // file is not opened.
  EXPECT_EQ(faults.CallCount(FAULT_READ_FILE), 2);
}

TEST_F(Session, ChecksAnswerInFacts) {
  CCheckContentsRequest check;
  check.contents = "Visual Tools";
  check.nCollection = 1;
  CSessionOutcome outcome = session.CheckContents(check);
  ASSERT_EQ(outcome.nResult, 1);
  // The one folder of the path exists, so the level found equals its depth, and the key comes from
  // the title entry inside that folder.
  EXPECT_EQ(outcome.nLevelFound, 1);
  EXPECT_EQ(outcome.foundKey, kToolsKey);

  CRemoveLocationRequest location;
  location.locationRef = kToolsLocation;
  outcome = session.RemoveLocation(location);
  // The default title's LocationRef names this Location, so removing it is refused as InUse, while
  // a reference that is not registered gives NotFound.
  EXPECT_EQ(outcome.reason, SessionReason::InUse);
  location.locationRef = "NoSuchPlace";
  outcome = session.RemoveLocation(location);
  EXPECT_EQ(outcome.reason, SessionReason::NotFound);
}

} // namespace
