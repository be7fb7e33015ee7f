// SeamTest.cpp - the behaviour every backend shows through the seam: natively
// the Wine-prefix backend, under Wine the Win32 one, both on a TestMachine.
#include "platform/Platform.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace {

// Reads a file through the seam and returns its bytes as a string, so that callers have no buffer
// to free. A failed read returns an empty string, which looks just like an empty file; pass pbOk
// where the two must be told apart. No platform call follows a failed read, so LastError still
// holds that read's code when the caller asks for it.
std::string ReadAll(CFiles &p, const std::string &path, bool *pbOk = nullptr) {
  char *pData = nullptr;
  size_t nSize = 0;
  bool bOk = p.ReadWholeFile(path.c_str(), &pData, &nSize);
  if (pbOk)
    *pbOk = bOk;
  if (!bOk)
    return std::string();
  // The 0 lies one past the counted size. Even an empty file therefore needs a real buffer of at
  // least one byte, since pData[0] is read here.
  EXPECT_EQ(0, pData[nSize]) << "the buffer ends in a 0 byte";
  std::string bytes(pData, nSize);
  // The buffer goes back to the platform that made it, after its bytes are copied out.
  p.FreeFileBuffer(pData);
  return bytes;
}

// Passes the size along with the pointer, so a 0 byte inside the text does not cut the file short.
bool Replace(CFiles &p, const std::string &path, const std::string &bytes) {
  return p.ReplaceWholeFile(path.c_str(), bytes.data(), bytes.size());
}

// A code without a text is recorded as a failure but does not stop the test; the caller then
// compares whatever the string holds.
std::string ErrorText(CSystem &p, uint32_t nCode) {
  std::string text;
  EXPECT_TRUE(p.SystemErrorText(nCode, text)) << nCode;
  return text;
}

} // namespace

TEST(Seam, ReplaceThenReadGivesTheBytesBack) {
  CTestMachine m;
  CFaultPlatform &p = m.Platform();
  std::string path = m.WinPath("ProgramData\\data.bin");
  // The explicit length of 23 keeps the 0 byte inside: 5 for "first", 1 for the zero, 4 for
  // "line", 2 for the line end and 11 for the rest. Built from the pointer alone, the string would
  // stop after "first". The \r\n shows that no line ends are translated.
  std::string bytes("first\0line\r\nwith a zero", 23);
  ASSERT_TRUE(Replace(p, path, bytes));
  // The bytes are checked twice: through the test machine's own reader, and through the seam. A
  // write and a read that were wrong in matching ways would pass the second check alone.
  EXPECT_EQ(bytes, m.ReadFile("ProgramData\\data.bin"));
  EXPECT_EQ(bytes, ReadAll(p, path));

  // A shorter replacement leaves only the new bytes.
  ASSERT_TRUE(Replace(p, path, "tiny"));
  EXPECT_EQ("tiny", m.ReadFile("ProgramData\\data.bin"));
  EXPECT_EQ("tiny", ReadAll(p, path));
}

TEST(Seam, EmptyFileReadsAsEmptyBuffer) {
  CTestMachine m;
  m.WriteFile("ProgramData\\empty.txt", "");
  bool bOk = false;
  // ReadAll gives "" for a failure as well, so the flag, preset to false, is what proves that the
  // read succeeded.
  EXPECT_EQ("", ReadAll(Files(), m.WinPath("ProgramData\\empty.txt"), &bOk));
  EXPECT_TRUE(bOk);
}

TEST(Seam, LargeFileIsReadWhole) {
  CTestMachine m;
  std::string bytes;
  // The text counts upwards ("0,1,2,..."), so a block that is lost, repeated or out of order
  // changes the comparison. It grows to just over 3 MiB, which a backend may need several reads
  // and writes to move.
  for (int i = 0; bytes.size() < 3u * 1024 * 1024; ++i)
    bytes += std::to_string(i) + ",";
  ASSERT_TRUE(Replace(Files(), m.WinPath("ProgramData\\big.txt"), bytes));
  EXPECT_EQ(bytes, ReadAll(Files(), m.WinPath("ProgramData\\big.txt")));
}

// Runs every file call against two kinds of missing path. Code 2 means that the folder exists but
// the file does not, code 3 that a folder on the way is missing; a backend must keep the two apart
// in each call. LastError is asked right after each failing call, before another call can replace
// the code.
TEST(Seam, MissingFileAndMissingFolderGiveTheirCodesAndTexts) {
  CTestMachine m;
  CFaultPlatform &p = m.Platform();
  struct Case {
    const char *pszRelative;
    uint32_t nCode;
    const char *pszText;
  } cases[] = {
      {"ProgramData\\missing.dat", 2, "File not found.\r\n"},
      {"ProgramData\\NoSuchFolder\\missing.dat", 3, "Path not found.\r\n"},
  };
  for (const Case &c : cases) {
    std::string path = m.WinPath(c.pszRelative);
    // Preset to true, so that a ReadAll that never set the flag would fail the next check.
    bool bOk = true;
    ReadAll(p, path, &bOk);
    EXPECT_FALSE(bOk) << path;
    EXPECT_EQ(c.nCode, p.LastError()) << "read " << path;
    EXPECT_EQ(c.pszText, ErrorText(p, p.LastError()));
    CFileIdentity identity;
    EXPECT_FALSE(p.QueryFileIdentity(path.c_str(), identity));
    EXPECT_EQ(c.nCode, p.LastError()) << "identity " << path;
    // A failed query must leave an identity that matches nothing, not one that is half filled.
    EXPECT_FALSE(identity.bKnown);
    EXPECT_FALSE(p.ProbeFile(path.c_str()));
    EXPECT_EQ(c.nCode, p.LastError()) << "probe " << path;
    EXPECT_FALSE(p.DeleteFile(path.c_str()));
    EXPECT_EQ(c.nCode, p.LastError()) << "delete " << path;
    std::string to = m.WinPath("ProgramData\\copy.dat");
    EXPECT_FALSE(p.CopyFile(path.c_str(), to.c_str()));
    EXPECT_EQ(c.nCode, p.LastError()) << "copy from " << path;
    // A copy whose source is missing must not leave an empty destination behind.
    EXPECT_FALSE(m.Exists("ProgramData\\copy.dat"));
  }
  // A new file in a folder that does not exist.
  EXPECT_FALSE(Replace(p, m.WinPath("ProgramData\\NoSuchFolder\\new.dat"), "x"));
  EXPECT_EQ(3u, p.LastError());
  EXPECT_FALSE(m.Exists("ProgramData\\NoSuchFolder"));
}

// Follows one file through a read, a replacement and a rewrite, and compares each identity with
// the one before. The contents used are all 11 bytes long, so the size never gives a change away
// and the other parts of the identity have to.
TEST(Seam, AFileIsKnownByItsIdentityUntilItChanges) {
  CTestMachine m;
  CFaultPlatform &p = m.Platform();
  const std::string path = m.WinPath("ProgramData\\data.bin");
  ASSERT_TRUE(Replace(p, path, "first bytes"));
  char *pData = nullptr;
  size_t nSize = 0;
  CFileIdentity read;
  // Takes the bytes and the identity in one call, so that the identity describes the very bytes
  // that were read. With two separate calls the file could change in between.
  ASSERT_TRUE(p.ReadWholeFileAndIdentity(path.c_str(), &pData, &nSize, read));
  EXPECT_EQ(std::string(pData, nSize), "first bytes");
  p.FreeFileBuffer(pData);
  ASSERT_TRUE(read.bKnown);
  EXPECT_EQ(read.nSize, 11u);
  // Asked again without a read, the unchanged file is the same file.
  CFileIdentity again;
  ASSERT_TRUE(p.QueryFileIdentity(path.c_str(), again));
  EXPECT_TRUE(SameFileIdentity(read, again));

  // Replaced with bytes of the same size, it is another file.
  ASSERT_TRUE(Replace(p, path, "other bytes"));
  CFileIdentity replaced;
  ASSERT_TRUE(p.QueryFileIdentity(path.c_str(), replaced));
  EXPECT_EQ(replaced.nSize, 11u);
  EXPECT_FALSE(SameFileIdentity(read, replaced));
  // Rewritten in place, same size, but with another time: changed too.
  m.WriteFile("ProgramData\\data.bin", "third bytes");
  const auto host = m.HostPath("ProgramData\\data.bin");
  // Moves the time back a whole hour, so that the result does not hang on how finely the file
  // system keeps times or on how quickly the test runs.
  std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) -
                                             std::chrono::hours(1));
  CFileIdentity rewritten;
  ASSERT_TRUE(p.QueryFileIdentity(path.c_str(), rewritten));
  EXPECT_FALSE(SameFileIdentity(replaced, rewritten));
  // Another file is never the same one.
  ASSERT_TRUE(Replace(p, m.WinPath("ProgramData\\other.bin"), "third bytes"));
  CFileIdentity other;
  ASSERT_TRUE(p.QueryFileIdentity(m.WinPath("ProgramData\\other.bin").c_str(), other));
  EXPECT_FALSE(SameFileIdentity(rewritten, other));
  // An identity that cannot be told matches nothing, itself included.
  EXPECT_FALSE(SameFileIdentity(CFileIdentity(), CFileIdentity()));
}

TEST(Seam, AFileJustWrittenSettlesOnceTheClockMovesOn) {
  CTestMachine m;
  CFaultPlatform &p = m.Platform();
  const std::string path = m.WinPath("ProgramData\\data.bin");
  ASSERT_TRUE(Replace(p, path, "bytes"));
  // Its times are the machine's clock of the moment it was written: a few
  // seconds at most, and the identity counts it as settled.
  const auto start = std::chrono::steady_clock::now();
  CFileIdentity identity;
  // The file is queried anew in each round, because an identity once taken keeps the times it was
  // taken with. The loop polls every 20 ms and gives up after 10 seconds; the check after it then
  // turns a timeout into a failure.
  do {
    ASSERT_TRUE(p.QueryFileIdentity(path.c_str(), identity));
    if (FileIdentityIsSettled(identity))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10));
  EXPECT_TRUE(FileIdentityIsSettled(identity));
}

// Builds identities by hand, so the rule is tested without a file or a clock. The last digits of a
// file time tell how coarse it may be: 100.123456789 counts as exact, so one nanosecond later is
// enough; 100.12 may be cut to hundredths, so 100.125 is too early and 100.13 is enough; a plain
// 100 may be cut to two seconds, so 101.5 is too early and 102 is enough.
TEST(Seam, SettledMeansTheTimesLieAGrainBeforeTheTimeSeen) {
  auto At = [](int64_t nSeconds, uint32_t nNanoseconds) {
    CFileTime time;
    time.nSeconds = nSeconds;
    time.nNanoseconds = nNanoseconds;
    return time;
  };
  struct Case {
    const char *pszWhat;
    CFileTime written, changed, seen;
    bool bSettled;
  } cases[] = {
      {"a second before", At(100, 123456789), At(100, 123456789), At(101, 123456789),
       true},
      {"the same moment", At(100, 123456789), At(100, 123456789), At(100, 123456789),
       false},
      {"a nanosecond on", At(100, 123456789), At(100, 123456789), At(100, 123456790),
       true},
      {"a whole second may be cut to two", At(100, 0), At(100, 0), At(101, 500000000),
       false},
      {"two seconds after a whole one", At(100, 0), At(100, 0), At(102, 0), true},
      {"hundredths may be cut to hundredths", At(100, 120000000), At(100, 120000000),
       At(100, 125000000), false},
      {"a hundredth after hundredths", At(100, 120000000), At(100, 120000000),
       At(100, 130000000), true},
      {"the change time counts too", At(90, 123456789), At(100, 123456789),
       At(100, 123456789), false},
      {"times in the future", At(200, 123456789), At(200, 123456789), At(100, 123456789),
       false},
  };
  for (const Case &c : cases) {
    CFileIdentity identity;
    // Without this flag the identity would count as not known, which is never settled, as the
    // check after the loop shows.
    identity.bKnown = true;
    identity.written = c.written;
    identity.changed = c.changed;
    identity.seen = c.seen;
    EXPECT_EQ(FileIdentityIsSettled(identity), c.bSettled) << c.pszWhat;
  }
  // A default identity is not known, so it must not count as settled whatever its times hold.
  EXPECT_FALSE(FileIdentityIsSettled(CFileIdentity())) << "an identity not known";
}

// Compares whole texts, the closing \r\n included. The wording is Wine's, so a backend that does
// not run on Wine has to give the same sentences itself.
TEST(Seam, SystemTextsOfTheCommonCodes) {
  CTestMachine m;
  struct Case {
    uint32_t nCode;
    const char *pszText;
  } cases[] = {{2, "File not found.\r\n"},
               {3, "Path not found.\r\n"},
               {5, "Access denied.\r\n"},
               {32, "Sharing violation.\r\n"},
               {80, "File exists.\r\n"},
               {87, "Invalid parameter.\r\n"},
               {112, "Disk full.\r\n"},
               {183, "File already exists.\r\n"},
               {206, "File name is too long.\r\n"}};
  for (const Case &c : cases)
    EXPECT_EQ(c.pszText, ErrorText(System(), c.nCode));
  std::string text = "unchanged";
  // A code that has no text is reported by the return value, so callers have to check it before
  // they use the string.
  EXPECT_FALSE(System().SystemErrorText(0xDEAD1234u, text));
}

TEST(Seam, ProbeFindsAnExistingFile) {
  CTestMachine m;
  m.WriteFile("windows\\Help\\hhcolreg.dat", "<XML/>");
  EXPECT_TRUE(Files().ProbeFile(m.WinPath("windows\\Help\\hhcolreg.dat").c_str()));
}

TEST(Seam, DeleteRemovesTheFile) {
  CTestMachine m;
  m.WriteFile("ProgramData\\index.chw", "index");
  ASSERT_TRUE(Files().DeleteFile(m.WinPath("ProgramData\\index.chw").c_str()));
  EXPECT_FALSE(m.Exists("ProgramData\\index.chw"));
  // The second delete finds nothing, which is an error with code 2 and not a silent success.
  EXPECT_FALSE(Files().DeleteFile(m.WinPath("ProgramData\\index.chw").c_str()));
  EXPECT_EQ(2u, System().LastError());
}

TEST(Seam, CopyReplacesAnExistingDestination) {
  CTestMachine m;
  m.WriteFile("ProgramData\\a.col", "new contents of the collection");
  // The old destination is longer than the source, 41 bytes against 30, so a copy that wrote over
  // it without cutting it would leave a tail.
  m.WriteFile("ProgramData\\Copy of a.col", "an older and much longer copy of the file");
  std::string from = m.WinPath("ProgramData\\a.col");
  std::string to = m.WinPath("ProgramData\\Copy of a.col");
  ASSERT_TRUE(Files().CopyFile(from.c_str(), to.c_str()));
  EXPECT_EQ("new contents of the collection", m.ReadFile("ProgramData\\Copy of a.col"));
  EXPECT_EQ("new contents of the collection", m.ReadFile("ProgramData\\a.col"));
  // A fresh destination.
  std::string fresh = m.WinPath("ProgramData\\Copy 2.col");
  ASSERT_TRUE(Files().CopyFile(from.c_str(), fresh.c_str()));
  EXPECT_EQ("new contents of the collection", m.ReadFile("ProgramData\\Copy 2.col"));
}

// A folder at the target path gives code 5, access denied, for a replace and for a read alike.
// Callers can therefore tell a folder in the way from a missing file, which gives 2.
TEST(Seam, ReplaceOverAFolderFailsAndKeepsIt) {
  CTestMachine m;
  m.MakeFolder("ProgramData\\Folder");
  EXPECT_FALSE(Replace(Files(), m.WinPath("ProgramData\\Folder"), "x"));
  EXPECT_EQ(5u, System().LastError());
  bool bOk = true;
  ReadAll(Files(), m.WinPath("ProgramData\\Folder"), &bOk);
  EXPECT_FALSE(bOk);
  EXPECT_EQ(5u, System().LastError());
}

TEST(Seam, MachineFoldersAreTheTestMachines) {
  CTestMachine m;
  // CommonAppDataFolder is given no size, so the caller has to bring a buffer large enough for any
  // path it may write. WindowsDirectory takes the size of its buffer.
  char szFolder[261] = {0};
  ASSERT_TRUE(System().CommonAppDataFolder(szFolder));
  EXPECT_EQ(m.WinPath("ProgramData"), szFolder);
  char szWindows[260] = {0};
  ASSERT_TRUE(System().WindowsDirectory(szWindows, sizeof szWindows));
  EXPECT_EQ(m.WinPath("windows"), szWindows);
}

TEST(Seam, MajorVersionFollowsTheMachine) {
  CTestMachine m;
  // One machine changes its version four times, so a backend that remembered its first answer
  // would fail from the second round on.
  for (int nMajor : {4, 5, 6, 10}) {
    m.SetMajorVersion(nMajor);
    EXPECT_EQ(nMajor, System().MajorVersion());
  }
}

TEST(Seam, GuidTextHasTheWindowsForm) {
  CTestMachine m;
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    char szGuid[40];
    // A place that NewGuidText leaves unwritten stays a 'z', which is neither a brace, a dash nor
    // a hexadecimal digit, and so fails a check below.
    memset(szGuid, 'z', sizeof szGuid);
    ASSERT_TRUE(System().NewGuidText(szGuid));
    std::string text(szGuid);
    // The form is {8-4-4-4-12}: 32 digits, 4 dashes and 2 braces make 38. The fatal check comes
    // first, because the lines below index up to place 37.
    ASSERT_EQ(38u, text.size()) << text;
    EXPECT_EQ('{', text[0]);
    EXPECT_EQ('}', text[37]);
    for (size_t j = 1; j < 37; ++j) {
      // The dashes follow from the group lengths: the first group fills places 1 to 8, so the
      // dashes stand at 9, 14, 19 and 24, and the brace closes at 37. Letters must be capitals.
      if (j == 9 || j == 14 || j == 19 || j == 24) {
        EXPECT_EQ('-', text[j]) << text;
      } else {
        char c = text[j];
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
      }
    }
    EXPECT_EQ('4', text[15]) << "a random (version 4) GUID: " << text;
    EXPECT_TRUE(seen.insert(text).second) << "repeated " << text;
  }
}

// The threads take turns through nStep. The other thread makes its error (2) and sets 1; the main
// thread then makes its own (32), reads it and sets 2; only then does the other thread read. If
// the two shared one error, the other thread would see 32.
TEST(Seam, LastErrorBelongsToTheThread) {
  CTestMachine m;
  // Both threads hold their own error at the same time; the main thread reads its own
  // before the join, since starting and joining threads may reset it on Windows.
  std::atomic<int> nStep{0};
  // A plain variable is enough here, since the main thread reads it after the join. It starts at
  // 1, which is not the expected code, so a thread that never wrote it would show.
  uint32_t nOther = 1;
  std::thread t([&] {
    System().SetLastError(0);
    Files().ProbeFile(m.WinPath("ProgramData\\nothing.here").c_str());
    nStep = 1;
    while (nStep.load() != 2) {
      // Spin without calls that could touch this thread's error.
    }
    nOther = System().LastError();
  });
  while (nStep.load() != 1)
    std::this_thread::yield();
  System().SetLastError(32);
  uint32_t nMine = System().LastError();
  nStep = 2;
  t.join();
  EXPECT_EQ(2u, nOther);
  EXPECT_EQ(32u, nMine);
}

TEST(Seam, OperationLockExcludesAnotherThread) {
  CTestMachine m;
  PlatformLock hFirst = Locks().AcquireLock("Shelver.Test.Operation");
  ASSERT_NE(nullptr, hFirst);
  std::atomic<bool> bSecondHeld{false};
  std::thread t([&] {
    // Names compare without regard to letter case.
    PlatformLock hSecond = Locks().AcquireLock("SHELVER.test.operation");
    bSecondHeld = hSecond != nullptr;
    Locks().ReleaseLock(hSecond);
  });
  // The pause gives the second thread time to run into the lock. A thread that starts late leaves
  // the flag false, so a slow machine cannot make this check fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(bSecondHeld) << "the second taker waits while the lock is held";
  // The release has to come before the join, because the second thread cannot finish while this
  // lock is held.
  Locks().ReleaseLock(hFirst);
  t.join();
  EXPECT_TRUE(bSecondHeld);
}

TEST(Seam, DifferentLockNamesDoNotWaitForEachOther) {
  CTestMachine m;
  PlatformLock hA = Locks().AcquireLock("Shelver.Test.A");
  ASSERT_NE(nullptr, hA);
  PlatformLock hB = nullptr;
  // B is taken on another thread, because a lock that its own thread may take twice would prove
  // nothing here. If the names shared one lock, the join would not return or hB would stay null.
  std::thread t([&] { hB = Locks().AcquireLock("Shelver.Test.B"); });
  t.join();
  EXPECT_NE(nullptr, hB);
  Locks().ReleaseLock(hB);
  Locks().ReleaseLock(hA);
}

TEST(Seam, HeapsTrackTheirBlocks) {
  CTestMachine m;
  CFaultPlatform &p = m.Platform();
  PlatformHeap hHeap = p.HeapCreate();
  ASSERT_NE(nullptr, hHeap);
  void *pA = p.HeapAlloc(hHeap, 16);
  void *pB = p.HeapAlloc(hHeap, 100000);
  // A block of zero bytes still has an address of its own, so null can only mean failure.
  void *pZero = p.HeapAlloc(hHeap, 0);
  ASSERT_NE(nullptr, pA);
  ASSERT_NE(nullptr, pB);
  EXPECT_NE(nullptr, pZero);
  memset(pB, 0x5A, 100000);
  // One block is freed by itself; pB and pZero are left to show that a heap may be destroyed with
  // blocks still in it.
  EXPECT_TRUE(p.HeapFree(hHeap, pA));
  // The others go with the heap.
  EXPECT_TRUE(p.HeapDestroy(hHeap));
}

// Takes a key from creation to deletion through two levels, a parent and its child. Creating the
// child's path makes the parent as well, and at the end they must go in the opposite order. The
// GUID in the name keeps runs at the same time out of each other's way.
TEST(Seam, RegistryKeyLifeCycle) {
  CTestMachine m;
  CFaultPlatform &p = m.Platform();
  char szGuid[40];
  ASSERT_TRUE(p.NewGuidText(szGuid));
  std::string parent = std::string("Software\\shelver-seam-test-") + szGuid;
  std::string path = parent + "\\Child";
  PlatformKey hKey = nullptr;
  bool bCreated = false;
  ASSERT_EQ(0,
            p.RegCreateKey(PLATFORM_HKEY_LOCAL_MACHINE, path.c_str(), &hKey, &bCreated));
  EXPECT_TRUE(bCreated);
  const char szPath[] = "C:\\Help\\a.col";
  EXPECT_EQ(0, p.RegSetValue(hKey, "Filename", PLATFORM_REG_SZ, (const uint8_t *)szPath,
                             sizeof szPath));
  const char szTitle[] = "A title";
  // A null name stands for the key's default value. It counts as a value in its own right below,
  // which makes three.
  EXPECT_EQ(0, p.RegSetValue(hKey, nullptr, PLATFORM_REG_SZ, (const uint8_t *)szTitle,
                             sizeof szTitle));
  uint32_t dw = 0x01020304;
  EXPECT_EQ(0, p.RegSetValue(hKey, "Count", PLATFORM_REG_DWORD, (const uint8_t *)&dw, 4));
  EXPECT_EQ(0, p.RegCloseKey(hKey));

  PlatformKey hRead = nullptr;
  ASSERT_EQ(0, p.RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE, path.c_str(), false, &hRead));
  // The first two start at 9, so that the expected zeros must really have been written.
  uint32_t nSubKeys = 9, nMaxSub = 9, nValues = 0, nMaxName = 0, nMaxData = 0;
  ASSERT_EQ(
      0, p.RegQueryInfoKey(hRead, &nSubKeys, &nMaxSub, &nValues, &nMaxName, &nMaxData));
  EXPECT_EQ(0u, nSubKeys);
  EXPECT_EQ(0u, nMaxSub);
  EXPECT_EQ(3u, nValues);
  EXPECT_EQ(8u, nMaxName); // "Filename", without the terminator
  EXPECT_GE(nMaxData, (uint32_t)sizeof szPath);

  char szBuffer[64];
  long nSize = sizeof szBuffer;
  ASSERT_EQ(0, p.RegQueryDefaultValue(hRead, nullptr, szBuffer, &nSize));
  EXPECT_STREQ(szTitle, szBuffer);
  EXPECT_EQ((long)sizeof szTitle, nSize);

  uint32_t nType = 0, nData = sizeof szBuffer;
  // The value was stored as "Filename"; the lookup ignores letter case. nData goes in as the room
  // in the buffer and comes back as the bytes used, 14 for the 13 characters and their terminator.
  ASSERT_EQ(0, p.RegQueryValue(hRead, "filename", &nType, (uint8_t *)szBuffer, &nData));
  EXPECT_EQ((uint32_t)PLATFORM_REG_SZ, nType);
  EXPECT_EQ((uint32_t)sizeof szPath, nData);
  EXPECT_STREQ(szPath, szBuffer);
  // Three bytes are too few for the 14 stored. The call fails but still gives the size needed, so
  // a caller can make a buffer and ask again.
  uint32_t nSmall = 3;
  EXPECT_EQ(PLATFORM_ERROR_MORE_DATA,
            p.RegQueryValue(hRead, "Filename", &nType, (uint8_t *)szBuffer, &nSmall));
  EXPECT_EQ((uint32_t)sizeof szPath, nSmall);
  EXPECT_EQ(PLATFORM_ERROR_FILE_NOT_FOUND,
            p.RegQueryValue(hRead, "Missing", &nType, (uint8_t *)szBuffer, &nData));

  // Values enumerate with a distinct end.
  std::set<std::string> names;
  for (uint32_t i = 0;; ++i) {
    char szName[64];
    // Both sizes are set again in each round, because the call replaces them with the lengths it
    // found; a short value would otherwise leave too little room for the next one.
    uint32_t nName = sizeof szName, nValueSize = sizeof szBuffer;
    long r = p.RegEnumValue(hRead, i, szName, &nName, &nType, (uint8_t *)szBuffer,
                            &nValueSize);
    if (r == PLATFORM_ERROR_NO_MORE_ITEMS)
      break;
    ASSERT_EQ(0, r);
    EXPECT_EQ(strlen(szName), nName);
    names.insert(szName);
  }
  // The default value is listed too, under an empty name.
  EXPECT_EQ((std::set<std::string>{"", "Count", "Filename"}), names);
  EXPECT_EQ(PLATFORM_ERROR_ACCESS_DENIED, p.RegDeleteValue(hRead, "Count"))
      << "a key opened for reading";
  EXPECT_EQ(0, p.RegCloseKey(hRead));

  // Enumerating needs a key opened for reading (KEY_WRITE has no enumerate right on
  // Windows); deleting a sub-key needs one opened for writing.
  PlatformKey hParent = nullptr, hParentWrite = nullptr;
  ASSERT_EQ(0,
            p.RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE, parent.c_str(), false, &hParent));
  ASSERT_EQ(
      0, p.RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE, parent.c_str(), true, &hParentWrite));
  char szChild[16];
  ASSERT_EQ(0, p.RegEnumKey(hParent, 0, szChild, sizeof szChild));
  EXPECT_STREQ("Child", szChild);
  EXPECT_EQ(PLATFORM_ERROR_NO_MORE_ITEMS,
            p.RegEnumKey(hParent, 1, szChild, sizeof szChild));
  EXPECT_EQ(PLATFORM_ERROR_ACCESS_DENIED,
            p.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, parent.c_str()))
      << "a key with a sub-key stays";
  EXPECT_EQ(0, p.RegDeleteKey(hParentWrite, "Child"));
  // The handle was opened before the child was deleted, and must see the change without being
  // opened again.
  EXPECT_EQ(PLATFORM_ERROR_NO_MORE_ITEMS,
            p.RegEnumKey(hParent, 0, szChild, sizeof szChild));
  EXPECT_EQ(0, p.RegCloseKey(hParentWrite));
  EXPECT_EQ(0, p.RegCloseKey(hParent));
  EXPECT_EQ(0, p.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, parent.c_str()));
  PlatformKey hGone = nullptr;
  EXPECT_EQ(PLATFORM_ERROR_FILE_NOT_FOUND,
            p.RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE, parent.c_str(), false, &hGone));
}

// A null machine name and an empty one both mean this machine. The key a connection gives is
// closed like any other.
TEST(Seam, ConnectingToTheLocalMachineOnly) {
  CTestMachine m;
  PlatformKey hKey = nullptr;
  EXPECT_EQ(0, SystemRegistry().RegConnectRegistry(nullptr, PLATFORM_HKEY_LOCAL_MACHINE,
                                                   &hKey));
  EXPECT_NE(nullptr, hKey);
  SystemRegistry().RegCloseKey(hKey);
  hKey = nullptr;
  EXPECT_EQ(0,
            SystemRegistry().RegConnectRegistry("", PLATFORM_HKEY_LOCAL_MACHINE, &hKey));
  SystemRegistry().RegCloseKey(hKey);
  // The predefined root was never opened by the caller, yet closing it must succeed, so callers
  // can close a key without asking where it came from.
  EXPECT_EQ(0, SystemRegistry().RegCloseKey(PLATFORM_HKEY_LOCAL_MACHINE));
}

TEST(Seam, CollectionTitleIsFoundUnderTheCollectionsKey) {
  CTestMachine m;
  std::string col = m.WinPath("ProgramData\\Help\\msdn.col");
  ASSERT_TRUE(m.AddCollectionTitle(col, "MSDN Library", "Walk Test"));
  // Found by a walk as the registrar does it: the key's text value equals
  // the path, and its default value is the title.
  PlatformKey hRoot = nullptr;
  ASSERT_EQ(0, SystemRegistry().RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE,
                                           "Software\\Microsoft\\HTML Help Collections",
                                           false, &hRoot));
  std::string found;
  // A std::function is used because the walk calls itself by name. It looks at a key's own values
  // first, then goes down into each sub-key, and closes each one before it opens the next.
  std::function<void(PlatformKey)> walk = [&](PlatformKey hKey) {
    for (uint32_t i = 0;; ++i) {
      char szName[256], szData[512];
      uint32_t nName = sizeof szName, nData = sizeof szData, nType = 0;
      if (SystemRegistry().RegEnumValue(hKey, i, szName, &nName, &nType,
                                        (uint8_t *)szData, &nData) != 0)
        break;
      // The type is checked before the data is compared as text, since other types need not end in
      // a 0 byte.
      if (nType == PLATFORM_REG_SZ && col == szData) {
        char szTitle[261];
        long nSize = sizeof szTitle;
        if (SystemRegistry().RegQueryDefaultValue(hKey, nullptr, szTitle, &nSize) == 0)
          found = szTitle;
      }
    }
    for (uint32_t i = 0;; ++i) {
      char szSub[256];
      if (SystemRegistry().RegEnumKey(hKey, i, szSub, sizeof szSub) != 0)
        break;
      PlatformKey hSub = nullptr;
      if (SystemRegistry().RegOpenKey(hKey, szSub, false, &hSub) == 0) {
        walk(hSub);
        SystemRegistry().RegCloseKey(hSub);
      }
    }
  };
  walk(hRoot);
  SystemRegistry().RegCloseKey(hRoot);
  EXPECT_EQ("MSDN Library", found);
}
