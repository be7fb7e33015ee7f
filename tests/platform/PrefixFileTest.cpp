// PrefixFileTest.cpp - files on a Wine prefix: the no-sharing locks, the
// atomic replace, permission bits, and the operation lock across processes
// and against the record locks Wine takes for Windows programs.
#if !defined(_WIN32)

#include "platform/posix/PrefixPlatform.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds a host file open under an advisory lock, as another opener would.
struct CHeldFile {
  int fd;
  // A flock belongs to the open file description, so this one conflicts with a descriptor the
  // backend opens later even though both are in the same process. LOCK_NB makes a lock that cannot
  // be had fail the expectation at once instead of hanging the test.
  CHeldFile(const fs::path &path, int nOp) : fd(open(path.c_str(), O_RDONLY)) {
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(0, flock(fd, nOp | LOCK_NB));
  }
  ~CHeldFile() { close(fd); }
};

// One level only, without descending. Names starting with a dot are included, and the set makes
// two snapshots comparable whatever order the folder is read in.
std::set<std::string> EntryNames(const fs::path &folder) {
  std::set<std::string> names;
  for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it)
    names.insert(it->path().filename().string());
  return names;
}

// Dot-named entries count too, so a leftover hidden temporary file would raise the number.
size_t EntriesIn(const fs::path &folder) {
  size_t n = 0;
  for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it)
    ++n;
  return n;
}

// The mask drops the file type bits and leaves the permission, set-id and sticky bits. stat
// follows a link, so the mode is that of the file it names.
mode_t ModeOf(const fs::path &path) {
  struct stat st;
  EXPECT_EQ(0, stat(path.c_str(), &st));
  return st.st_mode & 07777;
}

} // namespace

TEST(PrefixFile, AFileHeldByAnotherOpenerIsASharingViolation) {
  CTestMachine m;
  CFaultPlatform &p = m.Platform();
  m.WriteFile("Help\\hhcolreg.dat", "original");
  m.WriteFile("Help\\other.dat", "other");
  std::string path = m.WinPath("Help\\hhcolreg.dat");
  std::string other = m.WinPath("Help\\other.dat");
  // Held until the test ends, so each call below meets the same exclusive lock.
  CHeldFile held(m.HostPath("Help\\hhcolreg.dat"), LOCK_EX);

  char *pData = nullptr;
  size_t nSize = 0;
  EXPECT_FALSE(p.ReadWholeFile(path.c_str(), &pData, &nSize));
  // 32 is ERROR_SHARING_VIOLATION. The code is read right after each refused call, before the next
  // one can set its own.
  EXPECT_EQ(32u, p.LastError());
  CFileIdentity identity;
  EXPECT_FALSE(p.ReadWholeFileAndIdentity(path.c_str(), &pData, &nSize, identity));
  EXPECT_EQ(32u, p.LastError());
  EXPECT_FALSE(p.QueryFileIdentity(path.c_str(), identity));
  EXPECT_EQ(32u, p.LastError());
  EXPECT_FALSE(identity.bKnown);
  EXPECT_FALSE(p.ReplaceWholeFile(path.c_str(), "new", 3));
  EXPECT_EQ(32u, p.LastError());
  EXPECT_FALSE(p.ProbeFile(path.c_str()));
  EXPECT_EQ(32u, p.LastError());
  EXPECT_FALSE(p.DeleteFile(path.c_str()));
  EXPECT_EQ(32u, p.LastError());
  // The held file is tried as the target here and as the source in the next copy, since either end
  // alone must stop it.
  EXPECT_FALSE(p.CopyFile(other.c_str(), path.c_str()));
  EXPECT_EQ(32u, p.LastError());
  EXPECT_FALSE(p.CopyFile(path.c_str(), m.WinPath("Help\\copy.dat").c_str()));
  EXPECT_EQ(32u, p.LastError());

  EXPECT_EQ("original", m.ReadFile("Help\\hhcolreg.dat"));
  // The two are hhcolreg.dat and other.dat; a copy.dat begun and abandoned would make three.
  EXPECT_EQ(2u, EntriesIn(m.HostPath("Help"))) << "no temporary file is left behind";
}

TEST(PrefixFile, ASharedOpenerAllowsProbesButNoRead) {
  CTestMachine m;
  m.WriteFile("Help\\a.col", "col");
  std::string path = m.WinPath("Help\\a.col");
  CHeldFile held(m.HostPath("Help\\a.col"), LOCK_SH);
  // The probe is refused under LOCK_EX in the test above but passes under LOCK_SH. Reading and
  // querying the identity share with nobody, so a shared holder is enough to refuse them.
  EXPECT_TRUE(m.Platform().ProbeFile(path.c_str()));
  char *pData = nullptr;
  size_t nSize = 0;
  EXPECT_FALSE(m.Platform().ReadWholeFile(path.c_str(), &pData, &nSize));
  EXPECT_EQ(32u, m.Platform().LastError());
  CFileIdentity identity;
  EXPECT_FALSE(m.Platform().QueryFileIdentity(path.c_str(), identity));
  EXPECT_EQ(32u, m.Platform().LastError());
}

TEST(PrefixFile, CopyOntoItselfFailsAndKeepsTheFile) {
  CTestMachine m;
  m.WriteFile("Help\\a.col", "col");
  std::string path = m.WinPath("Help\\a.col");
  EXPECT_FALSE(m.Platform().CopyFile(path.c_str(), path.c_str()));
  EXPECT_EQ(32u, m.Platform().LastError());
  // A copy that emptied its target before reading its source would have destroyed the contents
  // here.
  EXPECT_EQ("col", m.ReadFile("Help\\a.col"));
}

TEST(PrefixFile, ReplaceKeepsPermissionBitsAndLeavesNoTemporaryFile) {
  CTestMachine m;
  m.WriteFile("Help\\a.col", "old");
  fs::path host = m.HostPath("Help\\a.col");
  // 0640 is unlike the usual 0644 or 0600 of a newly made file, so a replacement that kept its own
  // default mode would show.
  ASSERT_EQ(0, chmod(host.c_str(), 0640));
  ASSERT_TRUE(m.Platform().ReplaceWholeFile(m.WinPath("Help\\a.col").c_str(), "new!", 4));
  EXPECT_EQ("new!", m.ReadFile("Help\\a.col"));
  EXPECT_EQ(0640u, ModeOf(host));
  EXPECT_EQ(1u, EntriesIn(m.HostPath("Help")));
}

TEST(PrefixFile, ReadOnlyFilesAreNeitherReplacedNorDeleted) {
  CTestMachine m;
  m.WriteFile("Help\\a.col", "kept");
  fs::path host = m.HostPath("Help\\a.col");
  // On POSIX, removing or renaming over a file needs write permission on the folder, not on the
  // file. The kernel would therefore allow both, and the refusal with 5 (ERROR_ACCESS_DENIED) has
  // to come from the backend.
  ASSERT_EQ(0, chmod(host.c_str(), 0444));
  std::string path = m.WinPath("Help\\a.col");
  EXPECT_FALSE(m.Platform().ReplaceWholeFile(path.c_str(), "x", 1));
  EXPECT_EQ(5u, m.Platform().LastError());
  EXPECT_FALSE(m.Platform().DeleteFile(path.c_str()));
  EXPECT_EQ(5u, m.Platform().LastError());
  EXPECT_EQ("kept", m.ReadFile("Help\\a.col"));
  EXPECT_EQ(1u, EntriesIn(m.HostPath("Help")));
}

TEST(PrefixFile, ReplaceThroughALinkWritesTheFileItNames) {
  CTestMachine m;
  m.WriteFile("Real\\a.col", "old");
  m.MakeFolder("Help");
  fs::create_symlink(m.HostPath("Real\\a.col"), m.HostPath("Help\\a.col"));
  ASSERT_TRUE(m.Platform().ReplaceWholeFile(m.WinPath("Help\\a.col").c_str(), "new", 3));
  // A rename onto the link's own path would turn it into a plain file and leave "old" in Real, so
  // both the link and its target are checked.
  EXPECT_TRUE(fs::is_symlink(m.HostPath("Help\\a.col")));
  EXPECT_EQ("new", m.ReadFile("Real\\a.col"));
}

TEST(PrefixFile, CopyOfAReadOnlySourceIsReadOnly) {
  CTestMachine m;
  m.WriteFile("Help\\a.col", "col");
  ASSERT_EQ(0, chmod(m.HostPath("Help\\a.col").c_str(), 0444));
  ASSERT_TRUE(m.Platform().CopyFile(m.WinPath("Help\\a.col").c_str(),
                                    m.WinPath("Help\\Copy of a.col").c_str()));
  EXPECT_EQ("col", m.ReadFile("Help\\Copy of a.col"));
  // Only the write bits are tested, so the umask's effect on the others does not matter.
  EXPECT_EQ(0u, ModeOf(m.HostPath("Help\\Copy of a.col")) & 0222);
}

TEST(PrefixFile, OperationLockIsOneFileInItsOwnFolder) {
  CTestMachine m;
  std::set<std::string> before = EntryNames(m.Root());
  PlatformLock hLock = m.Platform().AcquireLock("Shelver HHColReg/Op");
  ASSERT_NE(nullptr, hLock);
  // The lock name is lower-cased and its slash written as %2F, so it cannot name a subfolder.
  EXPECT_TRUE(
      fs::exists(m.HostPath("ProgramData\\shelver\\shelver-shelver hhcolreg%2Fop.lock")));
  m.Platform().ReleaseLock(hLock);
  // Nothing else appears: no folder of locks in the prefix.
  EXPECT_EQ(before, EntryNames(m.Root()));
  // An empty name gives no lock and 87, ERROR_INVALID_PARAMETER.
  EXPECT_EQ(nullptr, m.Platform().AcquireLock(""));
  EXPECT_EQ(87u, m.Platform().LastError());
  // A very long name still makes one bounded file name.
  std::string longName(5000, 'L');
  hLock = m.Platform().AcquireLock(longName.c_str());
  ASSERT_NE(nullptr, hLock);
  m.Platform().ReleaseLock(hLock);
  for (const std::string &name : EntryNames(m.HostPath("ProgramData\\shelver")))
    EXPECT_LT(name.size(), 200u) << name;
}

// Wine holds a Windows program's LockFileEx as a classic record lock of the
// Unix file: the operation lock must conflict with one, both ways.
TEST(PrefixFile, OperationLockConflictsWithARecordLockOfTheSameFile) {
  CTestMachine m;
  PlatformLock hLock = m.Platform().AcquireLock("hhcolreg.dat");
  ASSERT_NE(nullptr, hLock);
  fs::path file = m.HostPath("ProgramData\\shelver\\shelver-hhcolreg.dat.lock");
  // Classic record locks are not inherited across fork, so the child competes as a separate
  // program would. It returns true only if the child could both open the file and lock it.
  auto ClassicLockInChild = [&]() {
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(file.c_str(), O_RDWR);
      struct flock fl = {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      // With l_start left at 0 this is the first byte alone, so the operation lock has to cover
      // that byte to conflict.
      fl.l_len = 1;
      // F_SETLK fails at once instead of waiting. _exit ends the child without running the test's
      // destructors or exit handlers, and its lock goes with it.
      _exit(fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 0 : 1);
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
  };
  EXPECT_FALSE(ClassicLockInChild()) << "a record lock is refused while the lock is held";
  m.Platform().ReleaseLock(hLock);
  // The child opens without O_CREAT, so this also needs the lock file to remain after ReleaseLock.
  EXPECT_TRUE(ClassicLockInChild());

  // A classic lock held elsewhere makes AcquireLock wait.
  int fd = open(file.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  fs::path released = m.Root() / "released";
  pid_t pid = fork();
  if (pid == 0) {
    int fdChild = open(file.c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    fcntl(fdChild, F_SETLK, &fl);
    std::ofstream((m.Root() / "taken").string()) << "1";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Written while the record lock is still held; the lock goes only with _exit. Whoever gets the
    // lock afterwards must therefore find this file.
    std::ofstream(released.string()) << "1";
    _exit(0);
  }
  // Closing any descriptor of a file drops the process's classic record locks on it, so this is
  // done before the lock is taken.
  close(fd);
  while (!fs::exists(m.Root() / "taken"))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The other spelling gives the same lock file, as names are lower-cased; otherwise there would
  // be nothing to wait for.
  hLock = m.Platform().AcquireLock("HHCOLREG.DAT");
  ASSERT_NE(nullptr, hLock);
  EXPECT_TRUE(fs::exists(released)) << "taken only once the record lock was gone";
  m.Platform().ReleaseLock(hLock);
  waitpid(pid, nullptr, 0);
}

TEST(PrefixFile, OperationLockExcludesAnotherProcess) {
  CTestMachine m;
  fs::path taken = m.Root() / "child-took-it";
  fs::path released = m.Root() / "child-released-it";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child: its own backend on the same prefix.
    CWinePrefixPlatform *p = CreateWinePrefixPlatform(m.Root().c_str());
    PlatformLock h = p->AcquireLock("shelver-operation");
    std::ofstream(taken.string()) << "1";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The marker comes before ReleaseLock. In the other order the parent could take the lock and
    // look for the file before it existed.
    std::ofstream(released.string()) << "1";
    p->ReleaseLock(h);
    _exit(h ? 0 : 1);
  }
  // Without this wait the parent could take the lock first, and the child would then be the one
  // waiting.
  while (!fs::exists(taken))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  PlatformLock hLock = m.Platform().AcquireLock("Shelver-Operation");
  ASSERT_NE(nullptr, hLock);
  EXPECT_TRUE(fs::exists(released)) << "the lock was taken only after the child let go";
  m.Platform().ReleaseLock(hLock);
  int nStatus = 0;
  ASSERT_EQ(pid, waitpid(pid, &nStatus, 0));
  EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
}

TEST(PrefixFile, DebugOutputWritesNoFileTheEnvironmentNames) {
  // Tests collect the texts in a file through test-only code
  // (support/DebugLog.h); the backend itself never opens one for them.
  CTestMachine m;
  fs::path log = m.Root() / "debug.log";
  setenv("SHELVER_DEBUG_LOG", log.c_str(), 1);
  m.Inner().DebugOutput("not logged\n");
  unsetenv("SHELVER_DEBUG_LOG");
  EXPECT_FALSE(fs::exists(log));
}

TEST(PrefixFile, PagesOfAReadBufferGoBackBelowThePointGiven) {
  CTestMachine m;
  CFaultPlatform &p = m.Platform();
  const size_t nPage = (size_t)sysconf(_SC_PAGESIZE);
  std::string bytes(64 * nPage, '\0');
  // No byte is 0, so a page that came back zero-filled would differ. The cycle of 23 does not
  // divide a page: with 4096-byte pages the second page starts with 'c', not 'a', so shifted pages
  // differ too.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = (char)('a' + i % 23);
  m.WriteFile("Help\\big.dat", bytes);
  char *pData = nullptr;
  size_t nSize = 0;
  ASSERT_TRUE(p.ReadWholeFile(m.WinPath("Help\\big.dat").c_str(), &pData, &nSize));
  ASSERT_EQ(bytes.size(), nSize);
  // The first page boundary after the start, even if the buffer starts on one. With 4096-byte
  // pages and pData at 0x10010 this is 0x11000.
  const uintptr_t nFirst = ((uintptr_t)pData & ~(uintptr_t)(nPage - 1)) + nPage;
  const char *pEnd = pData + 40 * nPage + 7;
  // Rounded down to a page: in the same example pEnd is 0x38017 and nLast 0x38000, leaving 39
  // whole pages between the two.
  const uintptr_t nLast = (uintptr_t)pEnd & ~(uintptr_t)(nPage - 1);
  std::vector<unsigned char> resident((nLast - nFirst) / nPage);
  // mincore needs a page-aligned start and fills one byte for each page, whose low bit says
  // whether it is in memory.
  ASSERT_EQ(0, mincore((void *)nFirst, nLast - nFirst, resident.data()));
  // All must be resident beforehand, or finding them gone later would prove nothing.
  EXPECT_EQ(resident.size(),
            (size_t)std::count_if(resident.begin(), resident.end(),
                                  [](unsigned char c) { return c & 1; }));

  p.DropFileBufferBelow(pData, pData + nPage / 2); // inside the first page
  // Half a page cannot hold a whole one, so the full contents must survive this call.
  EXPECT_EQ(0, memcmp(pData, bytes.data(), nSize));
  p.DropFileBufferBelow(pData, pEnd);
  ASSERT_EQ(0, mincore((void *)nFirst, nLast - nFirst, resident.data()));
  for (unsigned char c : resident)
    EXPECT_FALSE(c & 1) << "a page below the point is still resident";
  // The page the buffer starts in, and everything from the point's page on,
  // are as they were.
  const size_t nHead = (size_t)(nFirst - (uintptr_t)pData);
  const size_t nTail = (size_t)(nLast - (uintptr_t)pData);
  // The bytes from nHead up to nTail are not compared, since the contents of pages given back are
  // not kept.
  EXPECT_EQ(0, memcmp(pData, bytes.data(), nHead));
  EXPECT_EQ(0, memcmp(pData + nTail, bytes.data() + nTail, nSize - nTail));
  EXPECT_EQ('\0', pData[nSize]);
  // The buffer is still freed by its original start, although pages inside it have been given
  // back.
  p.FreeFileBuffer(pData);
}

#endif
