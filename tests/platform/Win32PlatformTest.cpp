// The Win32 backend on a real (or Wine's) Windows: files in a scratch
// folder, registry keys under a test-only key, the named-mutex lock.
#if defined(_WIN32)

#include "platform/win32/Win32Platform.h"
#include "platform/Platform.h"
#include "platform/common/OwnFiles.h"
#include "platform/win32/Win32.h"
#include "support/FaultPlatform.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wine's ntdll exports wine_get_version and that of Windows does not. The library is already
// loaded in every process, and GetModuleHandle takes no reference, so there is nothing to free.
bool RunningUnderWine() {
  HMODULE hNtdll = ::GetModuleHandleA("ntdll.dll");
  return hNtdll && ::GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

// Every part of the Win32 backend in one object, as the tests call them.
class CWin32Whole : public CWin32Files,
                    public CWin32Locks,
                    public CWin32Registry,
                    public CWin32System {
public:
  // Gives the same object four times, each time as another of its interfaces. The pointers do not
  // keep it alive, so it must outlive whatever is built on the result.
  CMachine Machine() { return CMachine{this, this, this, this}; }
};

// Buffer and terminator fit: the text has 38 characters and the buffer 40 bytes, zeroed first so
// that a failed call gives an empty string and not rubbish.
std::string NewGuid() {
  char szGuid[40] = {};
  EXPECT_TRUE(CWin32System().NewGuidText(szGuid));
  return szGuid;
}

// A scratch folder of the test's own, removed afterwards.
class Win32FilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The GUID gives each test a new folder, so runs at the same time do not meet, and Names can
    // be compared with a complete list.
    dir = fs::temp_directory_path() / ("shelver-win32-" + NewGuid());
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    // This overload reports an error through ec and does not throw, so a file that is still held
    // open does not turn the clean-up into a failure.
    fs::remove_all(dir, ec);
  }
  std::string Path(const std::string &name) const { return (dir / name).string(); }
  // The stream is a temporary, so the file is flushed and closed when the statement ends. That
  // matters, because several backend calls refuse a file that is open elsewhere. Binary mode keeps
  // \r\n as it stands.
  void Write(const std::string &name, const std::string &bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so tests use Names where it matters whether the file
  // exists.
  std::string Read(const std::string &name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lists all entries, folders and temporary files included, which is how the tests notice
  // leftovers. A directory is read in no fixed order, hence the sort; it goes by byte values, so
  // '.' comes before letters and '~' after them.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Holds a file open the way another program would, with the given sharing.
  HANDLE Hold(const std::string &name, DWORD nShare) const {
    HANDLE h = ::CreateFileA(Path(name).c_str(), GENERIC_READ, nShare, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return h;
  }

  CWin32Whole os;
  fs::path dir;
};

TEST_F(Win32FilesTest, ReadsWholeFileWithATerminatingZero) {
  // The length of 12 takes in the 0 byte and the "tail" behind it, so a reader that measured the
  // data as a C string would come back with 7 bytes.
  const std::string bytes("<XML>\r\n\0tail", 12);
  for (const std::string &content : {bytes, std::string()}) {
    Write("a.dat", content);
    char *pData = nullptr;
    // Starts at 1, so that the empty file in the second round must really set it to 0.
    size_t nSize = 1;
    ASSERT_TRUE(os.ReadWholeFile(Path("a.dat").c_str(), &pData, &nSize));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(std::string(pData, nSize), content);
    EXPECT_EQ(pData[nSize], 0);
    os.FreeFileBuffer(pData);
  }
  // Freeing null must do nothing, so callers can free without a check after a failed read.
  os.FreeFileBuffer(nullptr);
}

// The Win32 calls must tell a missing file from a missing folder, as the shared tests ask of every
// backend. The last check shows that no failed call, the copy included, left a file in the folder.
TEST_F(Win32FilesTest, MissingFilesAndFoldersGiveTheirErrors) {
  char *pData = nullptr;
  size_t nSize = 0;
  EXPECT_FALSE(os.ReadWholeFile(Path("none.dat").c_str(), &pData, &nSize));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(pData, nullptr);
  EXPECT_FALSE(os.ReadWholeFile(Path("none\\a.dat").c_str(), &pData, &nSize));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(os.ReplaceWholeFile(Path("none\\a.dat").c_str(), "x", 1));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(os.ProbeFile(Path("none.dat").c_str()));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(os.DeleteFile(Path("none.dat").c_str()));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(os.CopyFile(Path("none.dat").c_str(), Path("b.dat").c_str()));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(Names().empty());
}

// Replaces one file again and again: new, shorter, empty, then large. Any part of a longer version
// that stayed behind would show in the next comparison.
TEST_F(Win32FilesTest, ReplaceCreatesAndReplacesWholeLeavingNothingBeside) {
  ASSERT_TRUE(os.ReplaceWholeFile(Path("a.dat").c_str(), "first version", 13));
  EXPECT_EQ(Read("a.dat"), "first version");
  ASSERT_TRUE(os.ReplaceWholeFile(Path("a.dat").c_str(), "short", 5));
  EXPECT_EQ(Read("a.dat"), "short");
  ASSERT_TRUE(os.ReplaceWholeFile(Path("a.dat").c_str(), "", 0));
  EXPECT_EQ(Read("a.dat"), "");
  // The size is 7 bytes past 3 MiB, so a writer that works in blocks has to deal with a short last
  // one.
  std::string big(3 * 1024 * 1024 + 7, 'x');
  // Marks every 4093rd byte with the low byte of its position: 0 at 0, 0xFD at 4093, 0xFA at 8186.
  // Blocks that changed places or were written twice would then differ.
  for (size_t i = 0; i < big.size(); i += 4093)
    big[i] = static_cast<char>(i);
  ASSERT_TRUE(os.ReplaceWholeFile(Path("a.dat").c_str(), big.data(), big.size()));
  EXPECT_EQ(Read("a.dat"), big);
  // The replace works through a temporary file in the same folder; none may be left after a
  // success.
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});
}

// Hands out its bytes in pieces; fails on its own after nFailAfter of them
// (0: never), with an error code of its own.
struct CPiecesProducer : CFileProducer {
  std::vector<std::string> pieces;
  size_t nFailAfter = 0;
  // Starts again from the first piece on each call, so one producer can serve several replaces.
  // When the sink refuses a piece it stops at once and sets no code of its own, which leaves the
  // sink's error for the caller.
  bool Produce(CFileSink &sink) override {
    for (size_t i = 0; i < pieces.size(); ++i) {
      // The test comes before the write: with three pieces and nFailAfter 2, pieces 0 and 1 go out
      // and the third does not. A number as large as the count of pieces is never reached, so
      // nothing fails.
      if (nFailAfter && i == nFailAfter) {
        ::SetLastError(1234);
        return false;
      }
      if (!sink.Write(pieces[i].data(), pieces[i].size()))
        return false;
    }
    return true;
  }
};

TEST_F(Win32FilesTest, AStreamedReplaceWritesEveryPieceOrLeavesTheOldFile) {
  Write("a.dat", "old bytes");
  CPiecesProducer producer;
  // The failure comes after 2 MiB have been written, so there is a real temporary file to remove.
  // Code 1234 must survive that removal, or the caller would report the wrong cause.
  producer.pieces = {std::string(1 << 20, 'a'), std::string(1 << 20, 'b'), "end"};
  producer.nFailAfter = 2;
  EXPECT_FALSE(os.ReplaceWholeFileFrom(Path("a.dat").c_str(), producer));
  EXPECT_EQ(os.LastError(), 1234u);
  EXPECT_EQ(Read("a.dat"), "old bytes");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});

  producer.nFailAfter = 0;
  ASSERT_TRUE(os.ReplaceWholeFileFrom(Path("a.dat").c_str(), producer));
  EXPECT_EQ(Read("a.dat"), producer.pieces[0] + producer.pieces[1] + "end");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});

  // Holding the target unshared makes the replace fail although the producer works. The old file
  // stays and the new bytes are thrown away.
  HANDLE h = Hold("a.dat", 0);
  EXPECT_FALSE(os.ReplaceWholeFileFrom(Path("a.dat").c_str(), producer));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  ::CloseHandle(h);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});
}

// Takes a staged replace through its outcomes: committed, dropped, refused at the commit, and
// refused before anything is staged. The same three names at each stop show that no temporary file
// outlives its staged object.
TEST_F(Win32FilesTest, AStagedReplaceChangesNothingUntilItsCommit) {
  Write("a.dat", "old bytes");
  CPiecesProducer producer;
  producer.pieces = {"new ", "bytes"};
  // A null pointer means that nothing was staged, with the reason in LastError. Otherwise the
  // object owns the temporary file until it is committed or destroyed.
  std::unique_ptr<CStagedFile> staged =
      os.StageWholeFileFrom(Path("a.dat").c_str(), producer);
  ASSERT_TRUE(staged);
  // The target reads and copies as before; the temporary file beside it is
  // locked by its writer, so that the next save's cleaner leaves it.
  EXPECT_EQ(Read("a.dat"), "old bytes");
  EXPECT_TRUE(os.CopyFile(Path("a.dat").c_str(), Path("b.dat").c_str()));
  // This save runs the cleaner in the same folder, which is the moment when the staged file could
  // be lost.
  ASSERT_TRUE(os.ReplaceWholeFile(Path("c.dat").c_str(), "c", 1));
  // The four are a.dat, b.dat, c.dat and the temporary file still waiting for its commit.
  EXPECT_EQ(Names().size(), 4u);
  ASSERT_TRUE(staged->Commit());
  EXPECT_EQ(Read("a.dat"), "new bytes");
  EXPECT_EQ(Read("b.dat"), "old bytes");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));

  // Never committed, or its target held unshared at the commit: the
  // temporary file goes and the target keeps its bytes.
  producer.pieces = {"newer"};
  staged = os.StageWholeFileFrom(Path("a.dat").c_str(), producer);
  ASSERT_TRUE(staged);
  // Destroying the object without a commit is how a caller gives up the new bytes.
  staged.reset();
  staged = os.StageWholeFileFrom(Path("a.dat").c_str(), producer);
  ASSERT_TRUE(staged);
  HANDLE h = Hold("a.dat", 0);
  EXPECT_FALSE(staged->Commit());
  // The code is read before the handle is closed, since a later Win32 call may replace it.
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  ::CloseHandle(h);
  staged.reset();
  EXPECT_EQ(Read("a.dat"), "new bytes");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));

  // Made read-only between the two steps: the commit is refused as a
  // replace is, and leaves nothing beside it.
  const std::string target = Path("a.dat");
  staged = os.StageWholeFileFrom(target.c_str(), producer);
  ASSERT_TRUE(staged);
  // The attribute is set after staging, so the check at the staging step has already passed and
  // the commit has to notice by itself.
  ASSERT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(staged->Commit());
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_ACCESS_DENIED);
  staged.reset();
  EXPECT_EQ(Read("a.dat"), "new bytes");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));

  // Read-only, held unshared or a folder already: nothing is staged.
  EXPECT_FALSE(os.StageWholeFileFrom(target.c_str(), producer));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_ACCESS_DENIED);
  // Back to normal, or the steps below would meet the read-only refusal instead of the one each of
  // them is about.
  ASSERT_TRUE(::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL));
  h = Hold("a.dat", 0);
  EXPECT_FALSE(os.StageWholeFileFrom(target.c_str(), producer));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  ::CloseHandle(h);
  fs::create_directory(dir / "sub");
  EXPECT_FALSE(os.StageWholeFileFrom(Path("sub").c_str(), producer));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_ACCESS_DENIED);
  // The folder goes before the list is compared, since Names counts folders too.
  fs::remove(dir / "sub");
  EXPECT_EQ(Read("a.dat"), "new bytes");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));

  // A producer's own failure stages nothing and keeps its error code.
  producer.pieces = {"x", "y"};
  // "x" is written before the producer fails, so there is a started temporary file to clean up
  // here as well.
  producer.nFailAfter = 1;
  EXPECT_FALSE(os.StageWholeFileFrom(Path("a.dat").c_str(), producer));
  EXPECT_EQ(os.LastError(), 1234u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));
}

// An opener that shares nothing stops every way in: both reads, the identity query, the replace
// and the probe. Each refusal is a sharing violation and leaves the old bytes in place.
TEST_F(Win32FilesTest, UnsharedOpenerBlocksReadAndReplace) {
  Write("a.dat", "old bytes");
  HANDLE h = Hold("a.dat", 0);
  char *pData = nullptr;
  size_t nSize = 0;
  EXPECT_FALSE(os.ReadWholeFile(Path("a.dat").c_str(), &pData, &nSize));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  CFileIdentity identity;
  EXPECT_FALSE(
      os.ReadWholeFileAndIdentity(Path("a.dat").c_str(), &pData, &nSize, identity));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(os.QueryFileIdentity(Path("a.dat").c_str(), identity));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(os.ReplaceWholeFile(Path("a.dat").c_str(), "new", 3));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(os.ProbeFile(Path("a.dat").c_str()));
  ::CloseHandle(h);
  EXPECT_EQ(Read("a.dat"), "old bytes");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});
}

// Sharing has to be agreed from both sides. The holder lets others read, but an opener must also
// accept the reading that the holder already does. ProbeFile accepts it and succeeds;
// ReadWholeFile and QueryFileIdentity do not, so they are refused even though they only want to
// read.
TEST_F(Win32FilesTest, ProbeAllowsOtherReadersButReadDoesNot) {
  Write("a.dat", "bytes");
  HANDLE h = Hold("a.dat", FILE_SHARE_READ);
  EXPECT_TRUE(os.ProbeFile(Path("a.dat").c_str()));
  char *pData = nullptr;
  size_t nSize = 0;
  EXPECT_FALSE(os.ReadWholeFile(Path("a.dat").c_str(), &pData, &nSize));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  CFileIdentity identity;
  EXPECT_FALSE(os.QueryFileIdentity(Path("a.dat").c_str(), identity));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  ::CloseHandle(h);
  EXPECT_TRUE(os.ProbeFile(Path("a.dat").c_str()));
}

// Puts a file inside the folder, so that a replace which removed or emptied the folder on its way
// to failing would be noticed.
TEST_F(Win32FilesTest, ReplaceOfAFolderFailsAndLeavesIt) {
  fs::create_directories(dir / "sub");
  Write("sub\\keep.txt", "k");
  EXPECT_FALSE(os.ReplaceWholeFile(Path("sub").c_str(), "x", 1));
  EXPECT_NE(os.LastError(), 0u);
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  EXPECT_EQ(Read("sub\\keep.txt"), "k");
  EXPECT_EQ(Names(), std::vector<std::string>{"sub"});
}

TEST_F(Win32FilesTest, CopyOverwritesAndDeleteRemoves) {
  Write("a.dat", "source");
  // The old contents are longer than the new ones, so a copy that did not cut the file would leave
  // the end of them.
  Write("b.dat", "older and longer");
  ASSERT_TRUE(os.CopyFile(Path("a.dat").c_str(), Path("b.dat").c_str()));
  EXPECT_EQ(Read("b.dat"), "source");
  ASSERT_TRUE(os.CopyFile(Path("a.dat").c_str(), Path("Copy of a.dat").c_str()));
  EXPECT_EQ(Read("Copy of a.dat"), "source");
  // The file was written as "a.dat"; Windows paths ignore letter case, so this name reaches the
  // same file.
  ASSERT_TRUE(os.DeleteFile(Path("A.DAT").c_str()));
  EXPECT_FALSE(fs::exists(dir / "a.dat"));
}

TEST_F(Win32FilesTest, PartialWriteFaultLeavesTheRealFileWhole) {
  Write("a.dat", "old bytes");
  // Puts the fault layer on top of the real backend, so the injected failure meets real files in
  // the scratch folder.
  CFaultPlatform fault(os.Machine());
  // The fault fires on the first write and is then used up: the same replace fails once with a
  // full disk and succeeds when it is repeated.
  fault.FailNth(FAULT_WRITE_PARTIAL, 1, 0);
  EXPECT_FALSE(fault.ReplaceWholeFile(Path("a.dat").c_str(), "new bytes", 9));
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_DISK_FULL);
  EXPECT_EQ(Read("a.dat"), "old bytes");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.dat"});
  EXPECT_TRUE(fault.ReplaceWholeFile(Path("a.dat").c_str(), "new bytes", 9));
  EXPECT_EQ(Read("a.dat"), "new bytes");
}

TEST_F(Win32FilesTest, DebugOutputKeepsTheErrorAndWritesNoFileTheEnvironmentNames) {
  // The log file that tests collect the texts in is test-only code
  // (support/DebugLog.h); the backend itself never opens a file for them.
  const std::string log = Path("debug.log");
  // The variable belongs to the whole process, so it is cleared again below and does not reach the
  // tests that follow.
  ASSERT_TRUE(::SetEnvironmentVariableA("SHELVER_DEBUG_LOG", log.c_str()));
  // A code set beforehand must still be there after DebugOutput. Callers can then log a failure
  // first and report its code afterwards.
  os.SetLastError(PLATFORM_ERROR_BADKEY);
  os.DebugOutput("RegOpenKeyEx failed\n");
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_BADKEY);
  ::SetEnvironmentVariableA("SHELVER_DEBUG_LOG", nullptr);
  EXPECT_TRUE(Names().empty());
}

// --- Errors and system answers -----------------------------------------------

TEST(Win32System, ErrorCodesRoundTrip) {
  CWin32Whole os;
  os.SetLastError(PLATFORM_ERROR_DISK_FULL);
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_DISK_FULL);
  EXPECT_EQ(::GetLastError(), (DWORD)PLATFORM_ERROR_DISK_FULL);
  ::SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_ACCESS_DENIED);
}

TEST(Win32System, SystemErrorTexts) {
  struct {
    uint32_t nCode;
    const char *pszWine;
  } const cases[] = {
      {2, "File not found.\r\n"},
      {3, "Path not found.\r\n"},
      {5, "Access denied.\r\n"},
      {32, "Sharing violation.\r\n"},
      {80, "File exists.\r\n"},
      {87, "Invalid parameter.\r\n"},
      {112, "Disk full.\r\n"},
      {183, "File already exists.\r\n"},
      {206, "File name is too long.\r\n"},
  };
  // The exact words are compared under Wine only, because the texts of Windows depend on its
  // version and language. There it is enough that some text stands before a closing \r\n.
  const bool bWine = RunningUnderWine();
  for (const auto &c : cases) {
    std::string text;
    ASSERT_TRUE(CWin32System().SystemErrorText(c.nCode, text)) << c.nCode;
    if (bWine)
      EXPECT_EQ(text, c.pszWine) << c.nCode;
    else
      EXPECT_TRUE(text.size() > 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
          << c.nCode << ": " << text;
  }
  // A code without a text must also empty the string, so that an older message is not shown for
  // it.
  std::string text = "stale";
  EXPECT_FALSE(CWin32System().SystemErrorText(0x2000FFFFu, text));
  EXPECT_EQ(text, "");
}

TEST(Win32System, VersionAndFolders) {
  CWin32Whole os;
  // GetVersion packs the major version into the lowest byte of its lowest word.
  EXPECT_EQ(os.MajorVersion(), (int)LOBYTE(LOWORD(::GetVersion())));
  EXPECT_GE(os.MajorVersion(), 4);

  // 261 is MAX_PATH and one more. CommonAppDataFolder cannot be told the size, so the room has to
  // be there.
  char szAppData[261], szWindows[261];
  ASSERT_TRUE(os.CommonAppDataFolder(szAppData));
  ASSERT_TRUE(os.WindowsDirectory(szWindows, sizeof szWindows));
  EXPECT_TRUE(fs::is_directory(szAppData)) << szAppData;
  EXPECT_TRUE(fs::is_directory(szWindows)) << szWindows;
  if (RunningUnderWine()) {
    EXPECT_STREQ(szAppData, "C:\\ProgramData");
    EXPECT_STREQ(szWindows, "C:\\windows");
  }
  // Four bytes cannot hold any Windows folder: "C:\windows" takes 11 with its terminator. The call
  // must fail with a code and not hand back a shortened path.
  char szSmall[4] = {'a', 'b', 'c', 'd'};
  EXPECT_FALSE(os.WindowsDirectory(szSmall, sizeof szSmall));
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_INSUFFICIENT_BUFFER);
}

TEST(Win32System, GuidTexts) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; i++) {
    std::string guid = NewGuid();
    ASSERT_EQ(guid.size(), 38u) << guid;
    EXPECT_EQ(guid.front(), '{');
    EXPECT_EQ(guid.back(), '}');
    for (size_t j = 1; j < 37; j++) {
      if (j == 9 || j == 14 || j == 19 || j == 24)
        EXPECT_EQ(guid[j], '-') << guid;
      else
        EXPECT_TRUE(strchr("0123456789ABCDEF", guid[j]) && guid[j]) << guid;
    }
    seen.insert(guid);
  }
  // A set drops duplicates, so 50 entries mean that all 50 texts were different.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(Win32System, PrivateHeaps) {
  CWin32Whole os;
  PlatformHeap hHeap = os.HeapCreate();
  ASSERT_NE(hHeap, nullptr);
  char *p = static_cast<char *>(os.HeapAlloc(hHeap, 100));
  ASSERT_NE(p, nullptr);
  // Writes the whole block, so that the heap really has to provide the 100 bytes asked for.
  memset(p, 'x', 100);
  void *q = os.HeapAlloc(hHeap, 1 << 20);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(os.HeapFree(hHeap, p));
  EXPECT_TRUE(os.HeapFree(hHeap, q));
  EXPECT_TRUE(os.HeapDestroy(hHeap));
}

// --- Registry ------------------------------------------------------------------

// A key of its own under HKLM\Software\shelver-tests, removed afterwards.
class Win32RegistryTest : public ::testing::Test {
protected:
  // Creates the key, and the shared parent above it when that is missing. Where the account may
  // not write to HKEY_LOCAL_MACHINE the test is skipped; hKey is then still null, which tells
  // TearDown that there is nothing to remove.
  void SetUp() override {
    name = "Software\\shelver-tests\\" + NewGuid();
    bool bCreated = false;
    long n = os.RegCreateKey(PLATFORM_HKEY_LOCAL_MACHINE, name.c_str(), &hKey, &bCreated);
    if (n == PLATFORM_ERROR_ACCESS_DENIED)
      GTEST_SKIP() << "no write access to HKEY_LOCAL_MACHINE";
    ASSERT_EQ(n, 0);
    EXPECT_TRUE(bCreated);
  }
  void TearDown() override {
    if (!hKey)
      return;
    // A key with sub-keys cannot be deleted, so "Beta\Inner" comes before "beta". The results are
    // ignored, since each test makes only some of these keys. A test that makes a sub-key of
    // another name has to delete it or add it here, or the check below fails.
    for (const char *pszSub : {"Beta\\Inner", "Alpha", "beta", "Gamma"})
      os.RegDeleteKey(hKey, pszSub);
    os.RegCloseKey(hKey);
    EXPECT_EQ(os.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, name.c_str()), 0);
    // The parent is shared with other tests. The delete is refused while one of them still has a
    // key under it, so the result is not checked.
    os.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, "Software\\shelver-tests");
  }
  // The size counts the terminator: "1" is stored as 2 bytes. The readers below expect to get that
  // 0 byte back.
  long SetText(PlatformKey h, const char *pszName, const char *pszText) {
    return os.RegSetValue(h, pszName, PLATFORM_REG_SZ,
                          reinterpret_cast<const uint8_t *>(pszText),
                          static_cast<uint32_t>(strlen(pszText) + 1));
  }

  CWin32Whole os;
  std::string name;
  PlatformKey hKey = nullptr;
};

TEST_F(Win32RegistryTest, ValuesRoundTripByType) {
  const uint32_t nDword = 7;
  const uint8_t binary[] = {1, 2, 0xff};
  ASSERT_EQ(SetText(hKey, "Text", "C:\\Help\\msdn.col"), 0);
  ASSERT_EQ(os.RegSetValue(hKey, "Number", PLATFORM_REG_DWORD,
                           reinterpret_cast<const uint8_t *>(&nDword), 4),
            0);
  ASSERT_EQ(os.RegSetValue(hKey, "Bytes", PLATFORM_REG_BINARY, binary, 3), 0);

  uint8_t data[64];
  uint32_t nType = 0, nSize = sizeof data;
  // Asked for in small letters although it was stored as "Text". The size of 17 is the 16
  // characters of the path and the terminator.
  ASSERT_EQ(os.RegQueryValue(hKey, "text", &nType, data, &nSize), 0);
  EXPECT_EQ(nType, (uint32_t)PLATFORM_REG_SZ);
  EXPECT_EQ(nSize, 17u);
  EXPECT_STREQ(reinterpret_cast<char *>(data), "C:\\Help\\msdn.col");
  // The size is set again before each query, because the last one left the length of its value
  // there and not the room in the buffer.
  nSize = sizeof data;
  ASSERT_EQ(os.RegQueryValue(hKey, "Number", &nType, data, &nSize), 0);
  EXPECT_EQ(nType, (uint32_t)PLATFORM_REG_DWORD);
  EXPECT_EQ(nSize, 4u);
  EXPECT_EQ(memcmp(data, &nDword, 4), 0);
  // A size query without a buffer, then too small a buffer.
  nSize = 0;
  // Without a buffer the call succeeds and just gives the size and the type, although the size
  // passed in is 0. With a buffer that is too small, as below, it is an error.
  ASSERT_EQ(os.RegQueryValue(hKey, "Bytes", &nType, nullptr, &nSize), 0);
  EXPECT_EQ(nSize, 3u);
  EXPECT_EQ(nType, (uint32_t)PLATFORM_REG_BINARY);
  nSize = 2;
  EXPECT_EQ(os.RegQueryValue(hKey, "Bytes", &nType, data, &nSize),
            (long)PLATFORM_ERROR_MORE_DATA);
  EXPECT_EQ(os.RegQueryValue(hKey, "Missing", &nType, data, &nSize),
            (long)PLATFORM_ERROR_FILE_NOT_FOUND);
  // The code is returned and also left as the thread's last error, so a caller can take it from
  // either place.
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(os.RegDeleteValue(hKey, "Number"), 0);
  nSize = sizeof data;
  EXPECT_EQ(os.RegQueryValue(hKey, "Number", &nType, data, &nSize),
            (long)PLATFORM_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(os.RegDeleteValue(hKey, "Number"), (long)PLATFORM_ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32RegistryTest, EnumeratesValuesAndSubKeysWithCountsAndMaxima) {
  PlatformKey hSub = nullptr;
  bool bCreated = false;
  for (const char *pszSub : {"Gamma", "Alpha", "beta"}) {
    ASSERT_EQ(os.RegCreateKey(hKey, pszSub, &hSub, &bCreated), 0);
    EXPECT_TRUE(bCreated);
    os.RegCloseKey(hSub);
  }
  // The name differs from "beta" in case alone, so this opens the existing key. bCreated turns
  // false and the count of sub-keys stays 3.
  ASSERT_EQ(os.RegCreateKey(hKey, "BETA", &hSub, &bCreated), 0);
  EXPECT_FALSE(bCreated);
  os.RegCloseKey(hSub);
  ASSERT_EQ(SetText(hKey, "One", "1"), 0);
  ASSERT_EQ(SetText(hKey, "LongerName", "ten chars"), 0);

  uint32_t nSubKeys = 0, nMaxSubKey = 0, nValues = 0, nMaxName = 0, nMaxValue = 0;
  ASSERT_EQ(
      os.RegQueryInfoKey(hKey, &nSubKeys, &nMaxSubKey, &nValues, &nMaxName, &nMaxValue),
      0);
  // The three counted are Gamma, Alpha and beta. The longest name has 5 characters and the longest
  // value name, "LongerName", has 10; neither length counts a terminator.
  EXPECT_EQ(nSubKeys, 3u);
  EXPECT_EQ(nMaxSubKey, 5u);
  EXPECT_EQ(nValues, 2u);
  EXPECT_EQ(nMaxName, 10u);
  // Text values are held as UTF-16: the ANSI maximum may count those bytes.
  EXPECT_GE(nMaxValue, 10u);
  // Each output may be left out, so a caller asks just for what it needs.
  EXPECT_EQ(os.RegQueryInfoKey(hKey, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

  std::set<std::string> keys;
  char szName[64];
  // Declared outside the loop, because its end value is the number of keys found. The same index
  // is asked again below to show that the loop stopped at the end of the list and not at some
  // other error.
  uint32_t i = 0;
  for (; os.RegEnumKey(hKey, i, szName, sizeof szName) == 0; i++)
    keys.insert(szName);
  EXPECT_EQ(i, 3u);
  EXPECT_EQ(os.RegEnumKey(hKey, i, szName, sizeof szName),
            (long)PLATFORM_ERROR_NO_MORE_ITEMS);
  // The keys are compared as a set, so their order does not matter. "beta" keeps the spelling it
  // was created with.
  EXPECT_EQ(keys, (std::set<std::string>{"Alpha", "beta", "Gamma"}));

  std::set<std::string> values;
  for (i = 0;; i++) {
    uint8_t data[64];
    uint32_t nNameSize = sizeof szName, nType = 0, nDataSize = sizeof data;
    long n = os.RegEnumValue(hKey, i, szName, &nNameSize, &nType, data, &nDataSize);
    if (n == PLATFORM_ERROR_NO_MORE_ITEMS)
      break;
    ASSERT_EQ(n, 0);
    // The length of the name leaves out the terminator and the size of the data includes it: "One"
    // gives 3, its value "1" gives 2.
    EXPECT_EQ(nNameSize, strlen(szName));
    EXPECT_EQ(nType, (uint32_t)PLATFORM_REG_SZ);
    EXPECT_EQ(nDataSize, strlen(reinterpret_cast<char *>(data)) + 1);
    values.insert(std::string(szName) + "=" + reinterpret_cast<char *>(data));
  }
  EXPECT_EQ(values, (std::set<std::string>{"One=1", "LongerName=ten chars"}));
}

TEST_F(Win32RegistryTest, DefaultValuesOpenAndDeleteKeys) {
  PlatformKey hSub = nullptr;
  // The last argument may be null when the caller does not care whether the key is new.
  ASSERT_EQ(os.RegCreateKey(hKey, "Alpha", &hSub, nullptr), 0);
  ASSERT_EQ(SetText(hSub, nullptr, "MSDN Library"), 0);
  ASSERT_EQ(SetText(hSub, "Filename", "C:\\x.col"), 0);
  os.RegCloseKey(hSub);

  char szTitle[64];
  long nSize = sizeof szTitle;
  // Reads the default value of a sub-key straight from its parent, without opening it. The size of
  // 13 is the 12 characters of the title and the terminator.
  ASSERT_EQ(os.RegQueryDefaultValue(hKey, "alpha", szTitle, &nSize), 0);
  EXPECT_STREQ(szTitle, "MSDN Library");
  EXPECT_EQ(nSize, 13);

  ASSERT_EQ(os.RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE, (name + "\\Alpha").c_str(), false,
                          &hSub),
            0);
  nSize = sizeof szTitle;
  ASSERT_EQ(os.RegQueryDefaultValue(hSub, nullptr, szTitle, &nSize), 0);
  EXPECT_STREQ(szTitle, "MSDN Library");
  os.RegCloseKey(hSub);

  // A key with sub-keys is not deleted; an empty one is.
  ASSERT_EQ(os.RegCreateKey(hKey, "Beta\\Inner", &hSub, nullptr), 0);
  os.RegCloseKey(hSub);
  EXPECT_EQ(os.RegDeleteKey(hKey, "Alpha"), 0);
  EXPECT_EQ(os.RegOpenKey(hKey, "Alpha", false, &hSub),
            (long)PLATFORM_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_FILE_NOT_FOUND);
  // A failed open clears the handle. hSub still held the key closed above, and a caller that
  // closed it again would close something that is no longer its own.
  EXPECT_EQ(hSub, nullptr);
  EXPECT_EQ(os.RegDeleteKey(hKey, "Beta\\Inner"), 0);
  EXPECT_EQ(os.RegDeleteKey(hKey, "Beta"), 0);
}

TEST_F(Win32RegistryTest, ConnectsToTheLocalMachine) {
  PlatformKey hRemote = nullptr;
  ASSERT_EQ(os.RegConnectRegistry(nullptr, PLATFORM_HKEY_LOCAL_MACHINE, &hRemote), 0);
  ASSERT_NE(hRemote, nullptr);
  PlatformKey hSub = nullptr;
  ASSERT_EQ(os.RegOpenKey(hRemote, name.c_str(), true, &hSub), 0);
  // Written through the connected key and read back through the fixture's own handle, which shows
  // that both reach the same registry.
  EXPECT_EQ(SetText(hSub, "Via", "connect"), 0);
  os.RegCloseKey(hSub);
  EXPECT_EQ(os.RegCloseKey(hRemote), 0);
  uint8_t data[16];
  uint32_t nType = 0, nSize = sizeof data;
  EXPECT_EQ(os.RegQueryValue(hKey, "Via", &nType, data, &nSize), 0);
}

// A killed save leaves its temporary file; the next save of a file in the
// folder removes it, and the POSIX backend's for the same target, but not
// one whose writer still holds it.
TEST_F(Win32FilesTest, ASaveRemovesStaleTemporaryFilesAndKeepsOnesInProgress) {
  // Sets up one file for each case the cleaner meets. The first two temporary files have no writer
  // and must go; the next is held open and locked; the last starts like one of the backend's own,
  // but its name does not have their form.
  Write("hhcolreg.dat", "old");
  Write("~shv1a2b-3.tmp", "killed");
  Write(".hhcolreg.dat.shelver-12-0", "killed on Linux");
  Write("~shvbeef-1.tmp", "in progress");
  Write("~shv-notours.tmp", "someone else's");
  HANDLE hWriter = ::CreateFileA(Path("~shvbeef-1.tmp").c_str(), GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hWriter, INVALID_HANDLE_VALUE);
  // A zeroed OVERLAPPED means offset 0, and the call below asks for a length of 1, so together
  // they lock byte 0.
  OVERLAPPED ov = {};
  ASSERT_TRUE(::LockFileEx(hWriter, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov));
  // A Linux writer's file as Wine shows it: open to everyone, and only the
  // lock of byte 0 says that it is in progress.
  Write(".hhcolreg.dat.shelver-7-1", "in progress on Linux");
  HANDLE hLinux = ::CreateFileA(Path(".hhcolreg.dat.shelver-7-1").c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hLinux, INVALID_HANDLE_VALUE);
  OVERLAPPED ovLinux = {};
  ASSERT_TRUE(::LockFileEx(hLinux, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ovLinux));
  ASSERT_TRUE(os.ReplaceWholeFile(Path("hhcolreg.dat").c_str(), "new", 3));
  EXPECT_EQ(Read("hhcolreg.dat"), "new");
  // Both unheld files are gone and both locked ones stay, as does the file that is not the
  // backend's. The handles are closed after this check, since closing them gives up the locks.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{".hhcolreg.dat.shelver-7-1", "hhcolreg.dat",
                                      "~shv-notours.tmp", "~shvbeef-1.tmp"}));
  ::CloseHandle(hLinux);
  ::CloseHandle(hWriter);
}

// The DACL of a file as SDDL text, with whether it is protected; empty when
// it cannot be read.
std::string DaclText(const std::string &path) {
  PSECURITY_DESCRIPTOR pSd = nullptr;
  // Points into pSd and is not an allocation of its own, so freeing the descriptor is enough.
  PACL pDacl = nullptr;
  if (::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &pDacl, nullptr, &pSd) != ERROR_SUCCESS)
    return std::string();
  char *pszText = nullptr;
  std::string text;
  // This call allocates the text, which has to be freed separately from the descriptor. When it
  // fails, the function returns the empty string.
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(
          pSd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &pszText, nullptr)) {
    text = pszText;
    ::LocalFree(pszText);
  }
  ::LocalFree(pSd);
  return text;
}

// An explicit, protected DACL an administrator set on hhcolreg.dat stays
// through a save, which renames a new file over the old one.
TEST_F(Win32FilesTest, AReplaceKeepsTheOldFilesDacl) {
  Write("hhcolreg.dat", "old");
  PSECURITY_DESCRIPTOR pSd = nullptr;
  // D:P is a DACL that takes nothing from the folder above. Its three entries give full access to
  // the system and to administrators, and reading to users, which differs from what a new file
  // would normally inherit.
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(
      "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)", SDDL_REVISION_1, &pSd, nullptr));
  BOOL bPresent = FALSE, bDefaulted = FALSE;
  PACL pDacl = nullptr;
  // pDacl points into pSd, so the descriptor is freed only after the list has been put on the
  // file.
  ASSERT_TRUE(::GetSecurityDescriptorDacl(pSd, &bPresent, &pDacl, &bDefaulted));
  const DWORD nSet = ::SetNamedSecurityInfoA(
      const_cast<char *>(Path("hhcolreg.dat").c_str()), SE_FILE_OBJECT,
      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
      pDacl, nullptr);
  ::LocalFree(pSd);
  // The DACL is read back from the file and not taken from the text above, because the system may
  // write the same rights in another way. A result that does not begin with "D:P" means there is
  // nothing here to keep, so the test is skipped.
  const std::string before = DaclText(Path("hhcolreg.dat"));
  if (nSet != ERROR_SUCCESS || before.find("D:P") != 0)
    GTEST_SKIP() << "this file system keeps no DACL (" << nSet << ", " << before << ")";
  ASSERT_TRUE(os.ReplaceWholeFile(Path("hhcolreg.dat").c_str(), "new", 3));
  EXPECT_EQ(Read("hhcolreg.dat"), "new");
  EXPECT_EQ(DaclText(Path("hhcolreg.dat")), before);
}

// --- Lock ---------------------------------------------------------------------

// What another program can plant under the lock's names makes the lock
// fail, with a reason, instead of leaving the caller unguarded: a folder
// at the lock file's path; an event under the mutex's name (where the
// mutex has the ordinary Local\\ name: a system that makes boundary
// descriptors puts an elevated caller's mutex where no event can be).
TEST(Win32Lock, WhatIsPlantedUnderItsNamesFailsTheLock) {
  CWin32Whole os;
  const std::string name = "Test-" + NewGuid();
  char szFolder[MAX_PATH + 1];
  ASSERT_TRUE(os.CommonAppDataFolder(szFolder));
  const fs::path lockFile =
      fs::path(szFolder) / LockFolderName() / LockFileNameOf(name.c_str());
  // Puts a folder where the lock expects its file, and makes the lock folder above it if that is
  // missing.
  fs::create_directories(lockFile);
  // The limit of 200 ms keeps the test short if the lock should wait. The code must not be a
  // timeout: the lock was refused for a reason, and no one else was holding it.
  EXPECT_EQ(os.AcquireLockWithin(name.c_str(), 200), nullptr);
  EXPECT_NE(os.LastError(), 0u);
  EXPECT_NE(os.LastError(), (uint32_t)PLATFORM_ERROR_TIMEOUT);
  fs::remove(lockFile);
  // The same name works as soon as the folder is gone, so the failed attempt left nothing locked
  // behind.
  PlatformLock hFree = os.AcquireLockWithin(name.c_str(), 200);
  EXPECT_NE(hFree, nullptr);
  os.ReleaseLock(hFree);

  // Asks whether this system makes boundary descriptors at all. If it does, the event below could
  // not stand in the mutex's way, and the rest is skipped. The lock file is removed first, because
  // the skip leaves the function.
  HANDLE hBoundary = ::CreateBoundaryDescriptorW(L"probe", 0);
  if (hBoundary) {
    ::DeleteBoundaryDescriptor(hBoundary);
    fs::remove(lockFile);
    GTEST_SKIP() << "an elevated caller's mutex lives in the private namespace";
  }
  // Rebuilds the name the lock gives its mutex: small letters throughout, apart from the "Local"
  // prefix. Names of kernel objects keep upper and lower case apart, so the event has to match
  // exactly to be in the way.
  std::string object = "Local\\shelver-" + name;
  for (char &c : object)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  object.replace(0, 5, "Local");
  HANDLE hEvent = ::CreateEventA(nullptr, FALSE, FALSE, object.c_str());
  ASSERT_NE(hEvent, nullptr);
  // A name can belong to one kind of object at a time. Asking for a mutex where an event stands
  // gives an invalid handle error, and the lock has to pass that on.
  EXPECT_EQ(os.AcquireLockWithin(name.c_str(), 200), nullptr);
  EXPECT_EQ(os.LastError(), (uint32_t)PLATFORM_ERROR_INVALID_HANDLE);
  ::CloseHandle(hEvent);
  fs::remove(lockFile);
}

TEST(Win32Lock, SecondTakerWaitsUntilReleaseAndNamesIgnoreCase) {
  CWin32Whole os;
  const std::string base = "C:\\ProgramData\\Test-" + NewGuid() + "\\HHColReg.dat";
  // The same path in small letters. The cast to unsigned char is needed because tolower is not
  // defined for negative values.
  std::string lower = base;
  for (char &c : lower)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  PlatformLock hFirst = os.AcquireLock(base.c_str());
  ASSERT_NE(hFirst, nullptr);

  std::atomic<bool> bTaken{false};
  std::thread other([&] {
    PlatformLock hSecond = os.AcquireLock(lower.c_str());
    bTaken = hSecond != nullptr;
    os.ReleaseLock(hSecond);
  });
  // A different name is free meanwhile.
  std::thread unrelated([&] {
    PlatformLock h = os.AcquireLock((base + ".other").c_str());
    EXPECT_NE(h, nullptr);
    os.ReleaseLock(h);
  });
  // Joined while hFirst is still held, which shows that the other name really did not have to wait
  // for it.
  unrelated.join();
  // Gives the second taker time to reach the lock. A thread that starts late leaves bTaken false,
  // so this cannot fail on a slow machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(bTaken);
  // Released before the join, since the other thread is still waiting for this lock.
  os.ReleaseLock(hFirst);
  other.join();
  EXPECT_TRUE(bTaken);
}

// The lock files' folder is made when missing and then kept; what else
// stands at a lock folder's path is refused with the reason. (Who owns the
// folder and its DACL cannot be shown here: Wine enforces no ACL.)
TEST(Win32Lock, ItsFolderIsMadeAndAFileOrLinkThereIsRefused) {
  CWin32Whole os;
  char szFolder[MAX_PATH + 1];
  ASSERT_TRUE(os.CommonAppDataFolder(szFolder));
  const std::string name = "lockdir-" + NewGuid();
  PlatformLock hLock = os.AcquireLock(name.c_str());
  ASSERT_NE(hLock, nullptr);
  os.ReleaseLock(hLock);
  const std::string shared = std::string(szFolder) + "\\" + LockFolderName();
  // Asked after the release, so the folder has outlived the lock that made or used it. It must be
  // a real folder and no reparse point, which a link would be.
  const DWORD nAttributes = ::GetFileAttributesA(shared.c_str());
  ASSERT_NE(nAttributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(nAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(nAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  ::DeleteFileA((shared + "\\" + LockFileNameOf(name.c_str())).c_str());

  // The shared folder serves every suite running meanwhile: a folder of
  // this test's own stands for it below.
  const std::string own = std::string(szFolder) + "\\Test-" + NewGuid();
  std::string why;
  // Makes the folder when it is missing and returns an open handle to it; why stays empty when
  // nothing is wrong. The handle is closed before the folder is removed.
  HANDLE hFolder = win32::OpenLockFolder(own, why);
  ASSERT_NE(hFolder, INVALID_HANDLE_VALUE) << why;
  EXPECT_EQ(why, "") << "the owner Wine reports for a folder this caller made";
  ::CloseHandle(hFolder);
  EXPECT_TRUE(fs::is_directory(own));
  ASSERT_TRUE(::RemoveDirectoryA(own.c_str()));

  std::FILE *pFile = std::fopen(own.c_str(), "w");
  ASSERT_NE(pFile, nullptr);
  std::fclose(pFile);
  // A plain file at the path is refused and left as it is. The text names the path, so that
  // whoever reads the message can find what is in the way.
  EXPECT_EQ(win32::OpenLockFolder(own, why), INVALID_HANDLE_VALUE);
  EXPECT_EQ(why, own + " is not a folder");
  ::DeleteFileA(own.c_str());

  const std::string target = own + "-target";
  ASSERT_TRUE(::CreateDirectoryA(target.c_str(), nullptr));
  // Wine answers success and makes nothing: judge by what is there.
  ::CreateSymbolicLinkA(own.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  // The attributes are those of the link itself, not of the folder it points to, so this tells
  // whether a link was made.
  const bool bLinked = ::GetFileAttributesA(own.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (bLinked) {
    // Cleared first, so that the text from the file above cannot be taken for this answer.
    why.clear();
    EXPECT_EQ(win32::OpenLockFolder(own, why), INVALID_HANDLE_VALUE);
    EXPECT_EQ(why, "the folder " + own + " is a link");
    ::RemoveDirectoryA(own.c_str());
  }
  ::RemoveDirectoryA(target.c_str());
  // The skip comes after the clean-up because it leaves the function; earlier, the target folder
  // would remain.
  if (!bLinked)
    GTEST_SKIP() << "this system makes no directory links";
}

// The lock the Linux library takes too: byte 0 of one file in the common
// application-data folder, locked while the operation lock is held.
TEST(Win32Lock, HoldsByteZeroOfItsFileInTheCommonAppDataFolder) {
  CWin32Whole os;
  const std::string name = "lockfile-" + NewGuid();
  char szFolder[MAX_PATH + 1];
  ASSERT_TRUE(os.CommonAppDataFolder(szFolder));
  const std::string path = std::string(szFolder) + "\\" + LockFolderName() + "\\" +
                           LockFileNameOf(name.c_str());
  // Tries to lock the byte through a second handle, and gives it back at once if that works. Such
  // locks belong to a handle, so the attempt is refused even within the process that holds the
  // lock. All sharing is allowed, so that opening the file does not clash with the lock's own
  // handle.
  auto ByteZeroIsFree = [&] {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    OVERLAPPED ov = {};
    // Failing at once matters here: without that flag the call would wait for the lock that this
    // same thread holds.
    bool bFree = ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                              1, 0, &ov) != 0;
    if (bFree)
      ::UnlockFileEx(h, 0, 1, 0, &ov);
    ::CloseHandle(h);
    return bFree;
  };
  PlatformLock hLock = os.AcquireLock(name.c_str());
  ASSERT_NE(hLock, nullptr);
  EXPECT_FALSE(ByteZeroIsFree());
  os.ReleaseLock(hLock);
  // This also needs the lock file to be there still, since ByteZeroIsFree opens an existing file
  // and creates none.
  EXPECT_TRUE(ByteZeroIsFree());
  ::DeleteFileA(path.c_str());
}

TEST(Win32Lock, LockOfAThreadThatEndedIsTakenOver) {
  CWin32Whole os;
  const std::string name = "abandoned-" + NewGuid();
  PlatformLock hDead = nullptr;
  // The thread ends without releasing, and the join makes sure that it is gone before the next
  // attempt. Windows then marks the mutex as abandoned and gives it to the next taker.
  std::thread([&] { hDead = os.AcquireLock(name.c_str()); }).join();
  ASSERT_NE(hDead, nullptr);
  // An abandoned lock counts as taken and not as an error; otherwise one thread that died would
  // block the name for as long as a handle to it stays open.
  PlatformLock hLive = os.AcquireLock(name.c_str());
  EXPECT_NE(hLive, nullptr);
  os.ReleaseLock(hLive);
  os.ReleaseLock(hDead); // not its owner any more: only closed
}

TEST(Win32Lock, LongNamesStillLockAndStayDistinct) {
  CWin32Whole os;
  // The names come to 344 characters, more than the 260 a mutex name may have, and differ in the
  // last one alone. If they were simply cut off they would be the same name.
  const std::string stem = "C:\\" + std::string(300, 'd') + "\\" + NewGuid();
  PlatformLock hA = os.AcquireLock((stem + "\\a").c_str());
  ASSERT_NE(hA, nullptr);
  std::atomic<bool> bTaken{false};
  // Uses another thread because a Win32 mutex lets its owner take it again, which would hide two
  // names that had become one. hA is held until after the join.
  std::thread other([&] {
    PlatformLock hB = os.AcquireLock((stem + "\\b").c_str());
    bTaken = hB != nullptr;
    os.ReleaseLock(hB);
  });
  other.join();
  EXPECT_TRUE(bTaken);
  os.ReleaseLock(hA);
}

} // namespace

#endif
