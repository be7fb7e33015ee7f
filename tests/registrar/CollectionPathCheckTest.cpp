// CollectionPathCheckTest.cpp - hostile ColNames: each form is left out of
// the collections table with a message naming the collection, and an
// operation on the environment never opens, copies or deletes through it.
#include "registrar/model/CollectionPathCheck.h"
#include "RegistrarFixture.h"
#include "registrar/session/Session.h"

#include <string>

namespace {

// Feeds hhcolreg.dat texts with malformed collection paths to the registrar and checks that none
// of them reaches the collections table. One test runs a table of such paths through ParseBuffer
// and BuildCollectionTable, another asks CollectionPathRefusal directly about paths that must
// pass. The last one writes a real environment to disk and runs a session install against the
// refused collection, then compares the files with what was there before.
struct HostileName {
  std::string colName;
  const char *pszWhy;
};

class CollectionPathCheck : public RegistrarFixture {};

// After its last backslash each path still contains MSDN. Without that the table would pass over
// the name silently, and no message would be there to check.
const HostileName kHostile[] = {
    {"C:\\windows\\/MSDN/../../system32/evil.col", "holds a forward slash"},
    {"C:\\windows\\MSDN\\..\\..\\system32\\MSDNevil.col", "\"..\" segment"},
    {"C:\\Help\\.\\MSDNQTR.col", "\"..\" segment"},
    {"\\\\.\\pipe\\MSDN", "names a device or pipe"},
    {"\\\\?\\C:\\Help\\MSDNQTR.col", "names a device or pipe"},
    {"\\\\attacker\\share\\MSDNQTR.col", "names a network share"},
    {"C:\\Help\\MSDNQTR.col:stream", "alternate data stream"},
    {"C:\\Help\\CON\\MSDN.col", "names a device"},
    {"C:\\Help\\nul.MSDN.col", "names a device"},
    {"C:\\Help\\COM1\\MSDN.col", "names a device"},
    {"C:\\Help\\lpt9 .MSDN", "names a device"},
    {"C:\\Help\\MSDN\tQTR.col", "control character"},
    {"C:\\" + std::string(250, 'd') + "\\MSDNQTR.col", "longer than 260 bytes"},
};

TEST_F(CollectionPathCheck, EachHostileFormIsLeftOutWithAMessageNamingIt) {
  for (const HostileName &c : kHostile) {
    // The fixture gathers messages across the loop, so the count of one below holds only if each
    // round starts empty.
    messages.clear();
    ASSERT_TRUE(
        reg.DatDocument().ParseBuffer(DatXml(CollectionXml(7, c.colName)).c_str()))
        << c.colName;
    // The result is 1 although no row is left: it tells that the section was read, not that it
    // gave rows.
    ASSERT_EQ(reg.BuildCollectionTable(reg.DatDocument().Root()), 1);
    EXPECT_EQ(reg.m_nCollections, 0) << c.colName;
    ASSERT_EQ(messages.size(), 1u) << c.colName;
    EXPECT_EQ(messages[0].rfind("Collection 7 refused: its path ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.pszWhy), std::string::npos) << messages[0];
  }
}

// Near misses: "col..MSDN" has dots inside a longer segment, "console" only begins with CON, and
// COM10 is not COM1. A null result means there is no reason to refuse.
TEST_F(CollectionPathCheck, OrdinaryPathsPass) {
  const char *const ok[] = {"C:\\Program Files\\Help\\MSDNQTR.col", "vs.col",
                            "D:\\Help\\MSDN.2001\\col..MSDN", "C:\\console\\MSDN.col",
                            "C:\\Help\\COM10\\MSDN.col"};
  for (const char *pszPath : ok)
    EXPECT_EQ(CollectionPathRefusal(pszPath), nullptr) << pszPath;
  EXPECT_EQ(
      CollectionPathRefusal(("C:\\" + std::string(245, 'd') + "\\MSDN.col").c_str()),
      nullptr)
      << "260 bytes is the most a path may have, and still allowed";
}

TEST_F(CollectionPathCheck, ARefusedRowIsNeverOpenedAndTheOthersStay) {
  // The default environment with a hostile default collection beside it:
  // the highest number, which would be the default were it listed.
  const std::string hostile = "C:\\windows\\MSDN\\..\\..\\victim\\MSDNX.col";
  WriteFile("victim\\MSDNX.col", "the victim's bytes");
  const std::string dat =
      DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(3, Win(kCol3Rel)) +
             CollectionXml(9, hostile));
  WriteDat(dat);
  // Discovery reads it quietly here; the table's message is shown above.
  ASSERT_NE(reg.Reinitialize(), nullptr);
  EXPECT_EQ(reg.m_nCollections, 2);
  CSession session(reg, SessionPolicy::AllOrNothing);
  CInstallRequest request;
  request.contents = "Visual Tools\\New";
  request.chmFile = Win("Help\\Titles\\new.chm");
  request.chiFile = Win("Help\\Titles\\new.chi");
  request.uniqueKey = "{9A4E2C71-5D3B-4E08-B6F1-2C7D9E0A4B35}";
  // Asks for the refused number outright, with a backup, so a row wrongly kept would leave a copy
  // behind.
  request.nCollection = 9;
  request.bBackup = true;
  const CSessionOutcome outcome = session.Install(request);
  EXPECT_FALSE(outcome.Succeeded());
  // A refused collection has no row, so the session reports its number as one that does not exist.
  EXPECT_EQ(outcome.reason, SessionReason::NoSuchCollection) << outcome.sentence;
  EXPECT_EQ(ReadFile("victim\\MSDNX.col"), "the victim's bytes");
  EXPECT_FALSE(Exists("victim\\Copy of MSDNX.col"));
  EXPECT_EQ(ReadDat(), dat);
}

} // namespace
