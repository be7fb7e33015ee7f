// CollectionPathTest.cpp - collection paths that may not be opened: the
// verdict on a path, the rows left out of the collections table, and
// operations on such a collection, which touch no file of it.
#include "RegistrarFixture.h"
#include "registrar/model/CollectionPathCheck.h"

#include <cstdint>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

using Fault = CollectionPathFault;

// Checks the refusal of collection paths at three levels. CheckCollectionPath is first asked
// alone, with tables of allowed and refused paths. Then whole hhcolreg.dat texts go through
// BuildCollectionTable, where the remaining rows and the exact messages are compared. Last,
// Install, Remove and CheckCOL run on environments holding an unusable collection; for Install and
// Remove a recording platform under the registrar shows which files were named. The messages
// gathered by the fixture are the shared evidence, so tests that count them clear them after
// setting up.
struct PathCase {
  std::string path;
  Fault fault;
  const char *pszReason;
};

class PathVerdictTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathVerdictTest, GivesTheVerdictWithItsReason) {
  const CCollectionPathVerdict verdict = CheckCollectionPath(GetParam().path.c_str());
  EXPECT_EQ(verdict.fault, GetParam().fault) << GetParam().path;
  // Compares the whole reason, so the wording is fixed here too; an allowed path must leave it
  // empty.
  EXPECT_STREQ(verdict.szReason, GetParam().pszReason) << GetParam().path;
  EXPECT_EQ(verdict.Allowed(), GetParam().fault == Fault::None);
}

const char *const kDotDot = "holds a \"..\" segment";
const char *const kDevice = "begins with \"\\\\.\\\", which names a device or pipe";
const char *const kStream = "holds a \":\" after the drive, which names a data stream";

// The last long path has 3 + 256 = 259 characters, the most that is allowed. In "C:MSDN.col" the
// colon follows a drive letter, so it is no stream, and a path without a folder or drive passes as
// well. The empty path also gets Fault::None.
INSTANTIATE_TEST_SUITE_P(
    Allowed, PathVerdictTest,
    ::testing::Values(
        PathCase{"C:\\ProgramData\\Microsoft\\HTML Help\\MSDN.col", Fault::None, ""},
        PathCase{"D:\\Help\\v1.2.col", Fault::None, ""},
        PathCase{"D:\\Help Files\\MSDN Library\\msdn vs.col", Fault::None, ""},
        // Windows-1252 letters: Ü, é, ß.
        PathCase{"D:\\Hilfe\\\xDC"
                 "bersicht\\caf\xE9\\Stra\xDF"
                 "e\\MSDN.col",
                 Fault::None, ""},
        PathCase{"MSDN.col", Fault::None, ""},
        PathCase{"\\Help\\MSDN.col", Fault::None, ""},
        PathCase{"C:MSDN.col", Fault::None, ""},
        // Names that only begin like devices or dot segments.
        PathCase{"C:\\Help\\CONSOLE\\COM10\\NULL\\LPT.col", Fault::None, ""},
        PathCase{"C:\\Help\\..x\\.hidden\\x..\\MSDN.col", Fault::None, ""},
        // The doubled backslash of a formed backup path.
        PathCase{"C:\\Help\\\\Copy of MSDN.col", Fault::None, ""},
        PathCase{"C:\\" + std::string(256, 'a'), Fault::None, ""},
        PathCase{"", Fault::None, ""}));

// Several paths break more than one rule, which fixes the order of the checks: the first has both
// "/" and ".." and is reported for the slash, and "\\.\NUL" is reported for its prefix, not for
// its "." segment or device name. A device name is what stands before the first dot, without
// trailing spaces and in any letter case, so "NUL .col" gives NUL; the reason repeats the path's
// own letters. "1:" is no drive, so its colon counts as a stream. The shorter overlong path has 3
// + 257 = 260 characters.
INSTANTIATE_TEST_SUITE_P(
    Refused, PathVerdictTest,
    ::testing::Values(
        PathCase{"C:\\windows\\/MSDN/../../system32/evil.dll", Fault::ForwardSlash,
                 "holds a \"/\""},
        PathCase{"C:/Help/MSDN.col", Fault::ForwardSlash, "holds a \"/\""},
        PathCase{"C:\\Help\\..\\MSDN.col", Fault::DotDotSegment, kDotDot},
        PathCase{"..\\MSDN.col", Fault::DotDotSegment, kDotDot},
        PathCase{"C:..\\MSDN.col", Fault::DotDotSegment, kDotDot},
        PathCase{"C:\\Help\\..", Fault::DotDotSegment, kDotDot},
        PathCase{"C:\\Help\\.\\MSDN.col", Fault::DotSegment, "holds a \".\" segment"},
        PathCase{"C:\\Help\\...\\MSDN.col", Fault::DotsOnlySegment,
                 "holds a segment of only dots and spaces"},
        PathCase{"C:\\Help\\. .\\MSDN.col", Fault::DotsOnlySegment,
                 "holds a segment of only dots and spaces"},
        PathCase{"\\\\.\\pipe\\MSDN", Fault::DeviceNamespace, kDevice},
        PathCase{"\\\\.\\NUL", Fault::DeviceNamespace, kDevice},
        PathCase{"\\\\?\\C:\\Help\\MSDN.col", Fault::DeviceNamespace,
                 "begins with \"\\\\?\\\", which names a device or pipe"},
        PathCase{"\\??\\C:\\Help\\MSDN.col", Fault::DeviceNamespace,
                 "begins with \"\\??\\\", which names a device or pipe"},
        PathCase{"\\\\server\\share\\MSDN.col", Fault::NetworkShare,
                 "names a network share"},
        PathCase{"\\\\server", Fault::NetworkShare, "names a network share"},
        PathCase{"NUL", Fault::DeviceName, "names the device \"NUL\""},
        PathCase{"NUL.col", Fault::DeviceName, "names the device \"NUL\""},
        PathCase{"C:\\Help\\nul.col", Fault::DeviceName, "names the device \"nul\""},
        PathCase{"C:\\Help\\NUL .col", Fault::DeviceName, "names the device \"NUL\""},
        PathCase{"C:\\Help\\Con", Fault::DeviceName, "names the device \"Con\""},
        PathCase{"C:\\AUX\\MSDN.col", Fault::DeviceName, "names the device \"AUX\""},
        PathCase{"PRN.msdn", Fault::DeviceName, "names the device \"PRN\""},
        PathCase{"C:\\Help\\COM1.col", Fault::DeviceName, "names the device \"COM1\""},
        PathCase{"com9", Fault::DeviceName, "names the device \"com9\""},
        PathCase{"C:\\Help\\LPT1.x.col", Fault::DeviceName, "names the device \"LPT1\""},
        PathCase{"LPT9", Fault::DeviceName, "names the device \"LPT9\""},
        PathCase{"C:\\Help\\CONOUT$", Fault::DeviceName, "names the device \"CONOUT$\""},
        PathCase{"C:\\Help\\COM\xB9.col", Fault::DeviceName,
                 "names the device \"COM\xB9\""},
        PathCase{"C:\\Help\\MSDN.col:evil", Fault::Stream, kStream},
        PathCase{"C:\\Help\\MSDN.col::$DATA", Fault::Stream, kStream},
        PathCase{"C:\\Help:x\\MSDN.col", Fault::Stream, kStream},
        PathCase{"1:\\Help\\MSDN.col", Fault::Stream, kStream},
        PathCase{"C:\\Help\\MSDN\n.col", Fault::BadCharacter,
                 "holds the control character 0x0A"},
        PathCase{"C:\\Help\\MSDN*.col", Fault::BadCharacter, "holds the character \"*\""},
        PathCase{"C:\\Help\\MSDN?.col", Fault::BadCharacter, "holds the character \"?\""},
        PathCase{"C:\\Help\\<MSDN>.col", Fault::BadCharacter,
                 "holds the character \"<\""},
        PathCase{"C:\\Help\\MSDN|.col", Fault::BadCharacter, "holds the character \"|\""},
        PathCase{"C:\\Help\\\"MSDN\".col", Fault::BadCharacter,
                 "holds the character \"\"\""},
        PathCase{"C:\\" + std::string(257, 'a'), Fault::TooLong,
                 "is 260 characters long, over the limit of 259"},
        // Too long is said first, whatever else the path holds.
        PathCase{"\\\\.\\" + std::string(400, 'a'), Fault::TooLong,
                 "is 404 characters long, over the limit of 259"}));

// Each control character becomes one "?", so "\r\n" gives two and the text keeps its length. A
// path of 3 + 317 = 320 characters is shown whole; at 321 only the first 200 stay, followed by
// "...".
TEST(ShownCollectionPath, KeepsTheMessageOneShortLine) {
  EXPECT_EQ(ShownCollectionPath("C:\\Help\\MSDN.col"), "C:\\Help\\MSDN.col");
  EXPECT_EQ(ShownCollectionPath("C:\\a\r\nb\t.col"), "C:\\a??b?.col");
  const std::string longPath = "C:\\" + std::string(318, 'a');
  EXPECT_EQ(ShownCollectionPath(longPath), longPath.substr(0, 200) + "...");
  const std::string shownWhole = "C:\\" + std::string(317, 'a');
  EXPECT_EQ(ShownCollectionPath(shownWhole), shownWhole);
}

class RefusedCollectionTest : public RegistrarFixture {
protected:
  // Returns the result of BuildCollectionTable, which is 1 even when rows are refused. A failed
  // parse is recorded but does not stop the build, since gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  int Build(const std::string &collections) {
    EXPECT_TRUE(reg.DatDocument().ParseBuffer(DatXml(collections).c_str()));
    return reg.BuildCollectionTable(reg.DatDocument().Root());
  }
};

TEST_F(RefusedCollectionTest, RowsAreLeftOutWithAMessageNamingThem) {
  // 3 + 242 + 1 = 246 characters with the closing backslash, which leaves 13 for a file name
  // within the limit of 259.
  const std::string folder246 = "D:\\" + std::string(242, 'f') + "\\";
  // Row 10 has 246 + 10 = 256 characters and fits, but ".chw" makes it 260. Row 11 has 254, and
  // its index path also 254 since ".chw" takes the place of ".col"; the backup adds a backslash
  // and "Copy of MSDN.col" to the folder, 246 + 17 = 263. INT32_MIN makes CollectionXml give a row
  // without a number.
  const std::string collections =
      CollectionXml(2, "D:\\Help\\MSDN2.col") +
      CollectionXml(7, "C:\\windows\\Help\\..\\..\\system32\\MSDN.col") +
      CollectionXml(INT32_MIN, "\\\\server\\share\\MSDN.col") +
      CollectionXml(8, "\\\\.\\pipe\\MSDN") +
      CollectionXml(9, "D:\\Help\\" + std::string(400, 'x') + "MSDN.col") +
      // Fits, but its index file path, "D:\...\MSDN" + ".chw", does not.
      CollectionXml(10, folder246 + "MSDN" + std::string(6, 'n')) +
      // Fits, and so does its index file, but not its "Copy of" backup.
      CollectionXml(11, folder246 + "MSDN.col") +
      CollectionXml(12, "D:\\Help\\MSDN12.col");
  ASSERT_EQ(Build(collections), 1);
  // The two rows left in stand side by side at 0 and 1, the first and last of the file: refused
  // rows leave no gaps.
  ASSERT_EQ(reg.m_nCollections, 2);
  EXPECT_EQ(reg.m_pCollections[0].nColNum, 2);
  EXPECT_STREQ(reg.m_pCollections[0].szColFilePath, "D:\\Help\\MSDN2.col");
  EXPECT_EQ(reg.m_pCollections[1].nColNum, 12);
  EXPECT_STREQ(reg.m_pCollections[1].szColFilePath, "D:\\Help\\MSDN12.col");
  // The path is cut within the run of x, so the file name does not appear in the message.
  const std::string longShown = ("D:\\Help\\" + std::string(400, 'x')).substr(0, 200);
  // Comparing the whole list also checks that messages come in file order, one for each refused
  // row, and that the two good rows cause none. For rows 10 and 11 the message shows the derived
  // path that does not fit, not the path from the file.
  EXPECT_EQ(
      messages,
      (std::vector<std::string>{
          "Collection 7 refused: its path "
          "\"C:\\windows\\Help\\..\\..\\system32\\MSDN.col\" holds a \"..\" segment",
          "Collection without a number refused: its path "
          "\"\\\\server\\share\\MSDN.col\" names a network share",
          "Collection 8 refused: its path \"\\\\.\\pipe\\MSDN\" begins with "
          "\"\\\\.\\\", which names a device or pipe",
          "Collection 9 refused: its path \"" + longShown +
              "...\" is 416 characters long, over the limit of 259",
          "Collection 10 refused: its index file path \"" + folder246 + "MSDN" +
              std::string(6, 'n') +
              ".chw\" is 260 characters long, over the limit of 259",
          "Collection 11 refused: its backup path \"" + folder246 +
              "\\Copy of MSDN.col\" is 263 characters long, over the limit of 259"}));
}

TEST_F(RefusedCollectionTest, PassedOverNamesStaySilent) {
  // Not an MSDN file: left out as before, with nothing to say.
  ASSERT_EQ(Build(CollectionXml(4, "C:\\Help\\..\\other.col")), 1);
  EXPECT_EQ(reg.m_nCollections, 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(RefusedCollectionTest, TheDefaultIsTheHighestCollectionLeftIn) {
  WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(3, Win(kCol3Rel)) +
                  CollectionXml(9, "C:\\Help\\MSDN.col:stream")));
  // Number 9 is the highest in the file, but the default is chosen among the rows of the table,
  // where 3 is the highest.
  EXPECT_EQ(reg.GetDefaultCollection(), 3);
  // A lookup can give null for a number that does stand in hhcolreg.dat, so callers cannot take
  // the file's numbers as listed.
  EXPECT_EQ(reg.GetCollectionInfo(9), nullptr);
}

// Passes every call on, noting each path a file operation names.
class PathRecorder : public CFaultPlatform {
public:
  // Built over the platform in place, so the calls still reach the fixture's files. A file
  // operation without an override here would run unnoticed, so a new one on the platform needs its
  // own.
  explicit PathRecorder(const CMachine &inner) : CFaultPlatform(inner) {}
  // Paths in the order of the calls, repeats included. Each is added before the call is passed on,
  // so an operation that fails is noted as well.
  std::vector<std::string> paths;

  bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) override {
    paths.push_back(pszPath);
    // Goes through the base class instead of straight to the inner machine, as CFaultPlatform
    // keeps the counts that CallCount returns.
    return CFaultPlatform::ReadWholeFile(pszPath, ppData, pnSize);
  }
  bool ReadWholeFileAndIdentity(const char *pszPath, char **ppData, size_t *pnSize,
                                CFileIdentity &identity) override {
    paths.push_back(pszPath);
    return CFaultPlatform::ReadWholeFileAndIdentity(pszPath, ppData, pnSize, identity);
  }
  // Asking for a file's identity counts as naming it, even though no contents are read.
  bool QueryFileIdentity(const char *pszPath, CFileIdentity &identity) override {
    paths.push_back(pszPath);
    return CFaultPlatform::QueryFileIdentity(pszPath, identity);
  }
  bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) override {
    paths.push_back(pszPath);
    return CFaultPlatform::ReplaceWholeFile(pszPath, pData, nSize);
  }
  bool ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) override {
    paths.push_back(pszPath);
    return CFaultPlatform::ReplaceWholeFileFrom(pszPath, producer);
  }
  // Notes the path when staging begins, so a staged file that is later dropped still shows up.
  std::unique_ptr<CStagedFile> StageWholeFileFrom(const char *pszPath,
                                                  CFileProducer &producer) override {
    paths.push_back(pszPath);
    return CFaultPlatform::StageWholeFileFrom(pszPath, producer);
  }
  bool ProbeFile(const char *pszPath) override {
    paths.push_back(pszPath);
    return CFaultPlatform::ProbeFile(pszPath);
  }
  bool DeleteFile(const char *pszPath) override {
    paths.push_back(pszPath);
    return CFaultPlatform::DeleteFile(pszPath);
  }
  // Notes both ends, since a backup could name the refused path as its source and a path derived
  // from it as its target.
  bool CopyFile(const char *pszFrom, const char *pszTo) override {
    paths.push_back(pszFrom);
    paths.push_back(pszTo);
    return CFaultPlatform::CopyFile(pszFrom, pszTo);
  }
  bool AppendToFile(const char *pszPath, const void *pData, size_t nSize) override {
    paths.push_back(pszPath);
    return CFaultPlatform::AppendToFile(pszPath, pData, nSize);
  }
};

struct HostileCase {
  const char *pszColName;
  // The text that follows the quoted path in the message; Refusal() puts the two together.
  const char *pszReason;
};

// Takes WithParamInterface rather than TestWithParam because RegistrarFixture already brings in
// ::testing::Test, and a second copy of that base would be ambiguous.
class HostileDefaultTest : public RegistrarFixture,
                           public ::testing::WithParamInterface<HostileCase> {
protected:
  // Collection 1 as usual, and collection 5, the highest MSDN number and so
  // the default but for its path.
  void SetUp() override {
    WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) +
                    CollectionXml(5, GetParam().pszColName)));
    // Drops what was said while setting up, so that Count sees the messages of the tested
    // operation alone.
    messages.clear();
  }
  // Passes the name through ShownCollectionPath as the table's message does, so the expected text
  // follows the same shortening and replacement.
  std::string Refusal() const {
    return std::string("Collection 5 refused: its path \"") +
           ShownCollectionPath(GetParam().pszColName) + "\" " + GetParam().pszReason;
  }
  // Whether every file the operation named is hhcolreg.dat.
  ::testing::AssertionResult OnlyTheRegistryFile(const std::vector<std::string> &paths) {
    // Compares the spelling exactly, and the first other path ends the search and is named in the
    // failure. An empty list succeeds, so this shows only that nothing else was named.
    for (const std::string &path : paths)
      if (path != Win(kDatRel))
        return ::testing::AssertionFailure() << "named " << path;
    return ::testing::AssertionSuccess();
  }
};

TEST_P(HostileDefaultTest, InstallWithBackupAndIndexTouchesNothing) {
  // Taken before the recorder goes in, to compare the registry file byte for byte at the end.
  const std::string dat = ReadDat();
  const std::string chm = Win("Help\\Titles\\new.chm");
  PathRecorder recorder(machine.Platform().Machine());
  // The recorder wraps the platform in place, and the old machine is kept to be put back. No
  // ASSERT may stand before that: it would leave the test with the registrar still calling a
  // recorder that no longer exists.
  const CMachine previous = InstallMachine(recorder.Machine());
  // Names collection 5 and turns on backup and index rebuild, the steps that would copy, delete or
  // write files beside the collection.
  const int nResult = reg.Install("Tools", chm.c_str(), nullptr, nullptr, nullptr, -1, 5,
                                  /*bBackup=*/1, /*bRebuildIndex=*/1);
  InstallMachine(previous);
  EXPECT_EQ(nResult, 0);
  // At least one, because the table may be built more than once during an operation, with the
  // message repeated each time.
  EXPECT_GE(Count(Refusal()), 1) << Transcript();
  EXPECT_TRUE(OnlyTheRegistryFile(recorder.paths));
  // The counts do not depend on paths: nothing at all was deleted, copied or replaced,
  // hhcolreg.dat included.
  EXPECT_EQ(recorder.CallCount(FAULT_DELETE_FILE), 0);
  EXPECT_EQ(recorder.CallCount(FAULT_COPY_FILE), 0);
  EXPECT_EQ(recorder.CallCount(FAULT_REPLACE_FILE), 0);
  EXPECT_EQ(ReadDat(), dat);
}

TEST_P(HostileDefaultTest, RemoveEverywhereLeavesItAlone) {
  PathRecorder recorder(machine.Platform().Machine());
  const CMachine previous = InstallMachine(recorder.Machine());
  // Gives no collection number, so the removal goes over the collections in the table. Number 5
  // has no row there and is passed over.
  reg.Remove(nullptr, kToolsKey, -1, /*bBackup=*/1, /*bRebuildIndex=*/1);
  InstallMachine(previous);
  EXPECT_GE(Count(Refusal()), 1) << Transcript();
  // Collection 1 is cleaned as ever; collection 5's path is never named.
  bool bNamedCol1 = false;
  for (const std::string &path : recorder.paths) {
    // Looks for the name anywhere in the path, so a longer path built by adding to it is caught
    // too.
    EXPECT_EQ(path.find(GetParam().pszColName), std::string::npos) << path;
    // Without this a Remove that did nothing would pass, since it would not name the refused path
    // either.
    bNamedCol1 = bNamedCol1 || path == Win(kCol1Rel);
  }
  EXPECT_TRUE(bNamedCol1) << Transcript();
}

// Each name has MSDN or msdn after its last backslash, so the refusal comes from the path check
// and not from the name rule. The long one has 13 + 250 + 9 = 272 characters: over the limit of
// 259, but below the 321 at which the message would shorten it.
INSTANTIATE_TEST_SUITE_P(
    Forms, HostileDefaultTest,
    ::testing::Values(
        HostileCase{"C:\\windows\\/MSDN/../../system32/evil.dll", "holds a \"/\""},
        HostileCase{"C:\\windows\\Help\\..\\..\\system32\\MSDN.col",
                    "holds a \"..\" segment"},
        HostileCase{"\\\\.\\pipe\\MSDN",
                    "begins with \"\\\\.\\\", which names a device or pipe"},
        HostileCase{"\\\\?\\C:\\Help\\MSDN.col",
                    "begins with \"\\\\?\\\", which names a device or pipe"},
        HostileCase{"\\\\server\\share\\MSDN.col", "names a network share"},
        HostileCase{"MSDN.col:stream",
                    "holds a \":\" after the drive, which names a data stream"},
        HostileCase{"NUL.msdn", "names the device \"NUL\""},
        HostileCase{"C:\\Help\\MSDN\\"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\MSDN.col",
                    "is 272 characters long, over the limit of 259"}));

#if !defined(_WIN32)

TEST_F(RefusedCollectionTest, AFifoUnderAnAllowedPathDoesNotBlock) {
  // The path passes the check; the file under it is another account's FIFO.
  const std::string rel = "Help\\Planted\\MSDN.col";
  machine.MakeFolder("Help\\Planted");
  // mkfifo needs the path on the host, not the Windows spelling that goes into hhcolreg.dat.
  // Stopping here on failure keeps the test from running against a file that is not there.
  ASSERT_EQ(0, mkfifo(machine.HostPath(rel).c_str(), 0666));
  WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(5, Win(rel))));
  const std::string dat = ReadDat();
  // Without a writer at the other end an open that waited would never
  // return: the test would hang rather than fail.
  EXPECT_EQ(reg.Install("Tools", Win("Help\\Titles\\new.chm").c_str(), nullptr, nullptr,
                        nullptr, -1, 5, 1, 1),
            0)
      << Transcript();
  int nLevel = 0;
  char szKey[64] = "";
  // CheckCOL takes its own way to the file, so it is tried separately; it too must return and find
  // nothing.
  EXPECT_EQ(reg.CheckCOL("Tools", kToolsKey, 5, &nLevel, szKey, sizeof szKey), 0);
  EXPECT_EQ(ReadDat(), dat);
  EXPECT_FALSE(Exists("Help\\Planted\\Copy of MSDN.col"));
}

#endif

} // namespace
