// HostileLockTest.cpp - the operation lock against what another account can
// plant or hold: a bounded wait that ends with the reason, and an operation
// that changes nothing when the lock cannot be taken at all.
#include "RegistrarFixture.h"
#include "registrar/session/Session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(_WIN32)
#include "platform/win32/Win32.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const char *const kNewKey = "{5E1B7A30-2C4D-4F8E-9A61-0D3C5B7E9F12}";
const char *const kLockRel = "ProgramData\\shelver\\shelver-hhcolreg.dat.lock";

class HostileLock : public RegistrarFixture {
protected:
  HostileLock() : session(reg, SessionPolicy::AllOrNothing) {}

  CInstallRequest NewTitle() const {
    CInstallRequest request;
    request.contents = "Visual Tools\\New";
    request.chmFile = Win("Help\\Titles\\new.chm");
    request.chiFile = Win("Help\\Titles\\new.chi");
    request.uniqueKey = kNewKey;
    request.nCollection = 3;
    return request;
  }
  std::string Files() const { return ReadDat() + ReadCol3(); }
#if defined(_WIN32)
  // The Windows backend locks in the system's own common application-data
  // folder, which the test machine does not redirect.
  fs::path LockFile() const {
    const char *pszFolder = getenv("ProgramData");
    return fs::path(pszFolder ? pszFolder : "C:\\ProgramData") / "shelver" /
           "shelver-hhcolreg.dat.lock";
  }
#else
  fs::path LockFile() const { return machine.HostPath(kLockRel); }
#endif

  // The install fails with LockNotObtained, its sentence holding `why`, and
  // neither file changes.
  void ExpectRefused(const char *pszWhy) {
    const std::string before = Files();
    const CSessionOutcome outcome = session.Install(NewTitle());
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_EQ(outcome.reason, SessionReason::LockNotObtained);
    EXPECT_NE(outcome.sentence.find(pszWhy), std::string::npos) << outcome.sentence;
    EXPECT_NE(outcome.sentence.find("nothing was changed"), std::string::npos)
        << outcome.sentence;
    EXPECT_EQ(Files(), before);
  }

  CSession session;
};

TEST_F(HostileLock, TheDefaultWaitIsTwoMinutesAndCanBeShortened) {
  CSession fresh;
  EXPECT_EQ(fresh.LockWait(), 120000);
  session.SetLockWait(250);
  EXPECT_EQ(session.LockWait(), 250);
  session.SetLockWait(-5);
  EXPECT_EQ(session.LockWait(), 0) << "no wait for ever through the setting";
  // Free, the lock is taken and the install goes through (with a wait:
  // other set-ups, tests among them, may hold it a moment).
  session.SetLockWait(60000);
  EXPECT_TRUE(session.Install(NewTitle()).Succeeded());
}

#if !defined(_WIN32)
// (On Windows the lock file is the system's own, shared with every suite
// running meanwhile: the platform suite plants a folder under a name of
// its own instead.)
TEST_F(HostileLock, AFolderAtTheLockFilesPathFailsClosed) {
  std::error_code ec;
  fs::remove(LockFile(), ec);
  if (ec)
    GTEST_SKIP() << "the lock file is in use: " << ec.message();
  fs::create_directories(LockFile());
  ExpectRefused("The lock of hhcolreg.dat could not be taken");
  fs::remove(LockFile(), ec);
}
#endif

#if !defined(_WIN32)

TEST_F(HostileLock, ALinkOrFifoAtTheLockFilesPathFailsClosedAndIsNotFollowed) {
  {
    fs::remove(LockFile());
    fs::create_directories(LockFile().parent_path());
    machine.WriteFile("elsewhere.txt", "untouched");
    fs::create_symlink(machine.HostPath("elsewhere.txt"), LockFile());
    ExpectRefused("could not be taken");
    EXPECT_EQ(machine.ReadFile("elsewhere.txt"), "untouched");
  }
  {
    fs::remove(LockFile());
    ASSERT_EQ(0, mkfifo(LockFile().c_str(), 0600));
    ExpectRefused("could not be taken");
  }
}

// Whoever may change the lock file's folder could plant the lock file or a
// link there: such a folder is refused, with what is wrong with it.
TEST_F(HostileLock, AForeignOrOpenLockFolderFailsClosed) {
  const fs::path folder = LockFile().parent_path();
  struct Case {
    const char *pszWhat;
    void (*plant)(const fs::path &folder, const fs::path &elsewhere);
    const char *pszWhy;
  };
  const Case cases[] = {
      {"a link to another folder",
       [](const fs::path &f, const fs::path &e) { fs::create_directory_symlink(e, f); },
       "the folder C:\\ProgramData\\shelver is a link"},
      {"a file",
       [](const fs::path &f, const fs::path &) {
         fs::create_directories(f.parent_path());
         std::FILE *p = std::fopen(f.c_str(), "w");
         if (p)
           std::fclose(p);
       },
       "C:\\ProgramData\\shelver is not a folder"},
      {"a folder others may write",
       [](const fs::path &f, const fs::path &) {
         fs::create_directories(f);
         chmod(f.c_str(), 0777);
       },
       "the folder C:\\ProgramData\\shelver may be written by other accounts"},
      {"a folder of another account",
       [](const fs::path &f, const fs::path &) {
         fs::create_directories(f);
         if (chown(f.c_str(), 65534, 65534) != 0)
           std::perror("chown");
       },
       "the folder C:\\ProgramData\\shelver is owned by another account, uid 65534"},
  };
  machine.WriteFile("elsewhere\\keep.txt", "untouched");
  const fs::path elsewhere = machine.HostPath("elsewhere");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszWhat);
    if (geteuid() != 0 && std::string(c.pszWhat) == "a folder of another account")
      continue; // only root can give a folder away
    fs::remove_all(folder);
    c.plant(folder, elsewhere);
    ExpectRefused(c.pszWhy);
    EXPECT_FALSE(fs::exists(elsewhere / LockFile().filename()))
        << "the link was followed";
  }
  fs::remove_all(folder);
  EXPECT_TRUE(session.Install(NewTitle()).Succeeded()) << "the folder is made anew";
  struct stat st;
  ASSERT_EQ(0, lstat(folder.c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 022, 0u);
}

TEST_F(HostileLock, TheLockFileIsMadeForItsOwnerAlone) {
  fs::remove(LockFile());
  const mode_t oldMask = umask(0);
  EXPECT_TRUE(session.Install(NewTitle()).Succeeded());
  umask(oldMask);
  struct stat st;
  ASSERT_EQ(0, stat(LockFile().c_str(), &st));
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(HostileLock, ALockHeldByAnotherAccountEndsTheBoundedWait) {
  // Another account can still read the 0644 file and hold a shared lock of
  // it; as root the child becomes nobody to show that it is another user.
  EXPECT_TRUE(session.Environment(CEnvironmentRequest()).Succeeded());
  ASSERT_TRUE(fs::exists(LockFile()));
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(2);
    const int fd = open(LockFile().c_str(), O_RDONLY);
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    const char c = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1)
      _exit(3);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  close(ready[0]);
  ASSERT_EQ('y', c) << "the other account could not lock the file";
  session.SetLockWait(300);
  ExpectRefused("Another set-up holds the lock of hhcolreg.dat");
  // With no wait at all the answer is the same.
  session.SetLockWait(0);
  ExpectRefused("Another set-up holds the lock");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  session.SetLockWait(2000);
  EXPECT_TRUE(session.Install(NewTitle()).Succeeded());
}

#else

TEST_F(HostileLock, ALockOfTheFileThroughAReadOnlyHandleEndsTheBoundedWait) {
  EXPECT_TRUE(session.Environment(CEnvironmentRequest()).Succeeded());
  const std::string path = LockFile().string();
  // A reader may lock too: what another account that can only read the
  // file could do.
  HANDLE hFile = ::CreateFileA(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  OVERLAPPED ov = {};
  ASSERT_TRUE(::LockFileEx(hFile, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov));
  session.SetLockWait(300);
  ExpectRefused("Another set-up holds the lock of hhcolreg.dat");
  ::UnlockFileEx(hFile, 0, 1, 0, &ov);
  ::CloseHandle(hFile);
  EXPECT_TRUE(session.Install(NewTitle()).Succeeded());
}

#endif

} // namespace
