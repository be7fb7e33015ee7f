// PlantedNamesTest.cpp - links, hard links and FIFOs another account plants
// where an operation writes, deletes or reads: a link is replaced or left,
// never followed, and a FIFO never holds the operation.
#if !defined(_WIN32)

#include "RegistrarFixture.h"
#include "registrar/session/Session.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PlantedNames : public RegistrarFixture {
protected:
  PlantedNames() : session(reg, SessionPolicy::AllOrNothing) {
    machine.WriteFile("victim.txt", "the victim's bytes");
  }

  CInstallRequest NewTitle(bool bBackup) const {
    CInstallRequest request;
    request.contents = "Visual Tools\\New";
    request.chmFile = Win("Help\\Titles\\new.chm");
    request.chiFile = Win("Help\\Titles\\new.chi");
    request.uniqueKey = "{2F8C61D0-7B3E-4A95-8C20-5E9D1A7B3C46}";
    request.nCollection = 3;
    request.bBackup = bBackup;
    return request;
  }
  fs::path Victim() const { return machine.HostPath("victim.txt"); }
  std::string VictimBytes() const { return machine.ReadFile("victim.txt"); }

  CSession session;
};

TEST_F(PlantedNames, ALinkAtABackupNameIsReplacedNotFollowed) {
  const std::string datCopy = std::string(kHelpDirRel) + "Copy of hhcolreg.dat";
  const std::string colCopy = std::string(kCol3FolderRel) + "Copy of MSDNQTR.col";
  const std::string dat = ReadDat(), col = ReadCol3();
  for (const std::string &rel : {datCopy, colCopy})
    fs::create_symlink(Victim(), machine.HostPath(rel));
  const CSessionOutcome outcome = session.Install(NewTitle(true));
  ASSERT_TRUE(outcome.Succeeded()) << outcome.sentence;
  EXPECT_EQ(VictimBytes(), "the victim's bytes");
  // The backups are files of their own now, holding what was there before.
  EXPECT_FALSE(fs::is_symlink(machine.HostPath(datCopy)));
  EXPECT_FALSE(fs::is_symlink(machine.HostPath(colCopy)));
  EXPECT_EQ(ReadFile(datCopy), dat);
  EXPECT_EQ(ReadFile(colCopy), col);
}

TEST_F(PlantedNames, AHardLinkAtABackupNameKeepsItsOtherName) {
  const std::string datCopy = std::string(kHelpDirRel) + "Copy of hhcolreg.dat";
  fs::create_hard_link(Victim(), machine.HostPath(datCopy));
  ASSERT_TRUE(session.Install(NewTitle(true)).Succeeded());
  EXPECT_EQ(VictimBytes(), "the victim's bytes");
  EXPECT_EQ(fs::hard_link_count(Victim()), 1u);
}

TEST_F(PlantedNames, LinksUnderTemporaryNamesAreLeftAndNotFollowed) {
  // Names a stale-temporary cleaner looks for, in both folders a save
  // writes to, in both backends' forms.
  const char *const names[] = {".hhcolreg.dat.shelver-1-1", "~shv1-1.tmp",
                               ".MSDNQTR.col.shelver-2-2"};
  for (const char *pszName : names) {
    fs::create_symlink(Victim(), machine.HostPath(std::string(kHelpDirRel) + pszName));
    fs::create_symlink(Victim(), machine.HostPath(std::string(kCol3FolderRel) + pszName));
  }
  ASSERT_TRUE(session.Install(NewTitle(false)).Succeeded());
  EXPECT_EQ(VictimBytes(), "the victim's bytes");
  EXPECT_TRUE(fs::exists(Victim()));
}

TEST_F(PlantedNames, AFifoNamedAsTheColFileDoesNotBlock) {
  const fs::path col = machine.HostPath(kCol3Rel);
  const std::string dat = ReadDat();
  fs::remove(col);
  ASSERT_EQ(0, mkfifo(col.c_str(), 0666));
  // Without a writer at the other end an open that waited would never
  // return: the test would hang rather than fail.
  const CSessionOutcome outcome = session.Install(NewTitle(true));
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(outcome.reason, SessionReason::FileUnreadable) << outcome.sentence;
  EXPECT_EQ(ReadDat(), dat);
  EXPECT_FALSE(Exists(std::string(kCol3FolderRel) + "Copy of MSDNQTR.col"));
}

} // namespace

#endif
