// PrefixSaveTest.cpp - the prefix backend's save itself, where it happens:
// the system calls of a replace in their durable order, a write that fails
// part-way, and the temporary files of killed saves and of saves in
// progress. Each check is also run against a save that writes in place or
// skips its flush, which it must reject.
#if !defined(_WIN32)

#include "markup/Parser.h"
#include "platform/posix/HostFiles.h"
#include "platform/posix/PrefixPlatform.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// --- A recording table of raw calls ---------------------------------------------

struct Call {
  std::string name; // open, write, fsync, close, rename, unlink
  int fd;           // the descriptor it works on (open: the one it answers)
  std::string path; // open, rename (from), unlink
  std::string to;   // rename
  int nFlags;       // open
  size_t nBytes;    // write
};

std::vector<Call> *g_pCalls = nullptr;

std::string FdPath(int fd) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}

int RecOpen(const char *p, int f, mode_t m) {
  int fd = DefaultHostCalls().pfnOpen(p, f, m);
  g_pCalls->push_back({"open", fd, p, "", f, 0});
  return fd;
}
ssize_t RecWrite(int fd, const void *p, size_t n) {
  ssize_t r = DefaultHostCalls().pfnWrite(fd, p, n);
  g_pCalls->push_back({"write", fd, "", "", 0, r > 0 ? (size_t)r : 0});
  return r;
}
int RecFsync(int fd) {
  g_pCalls->push_back({"fsync", fd, FdPath(fd), "", 0, 0});
  return DefaultHostCalls().pfnFsync(fd);
}
int RecClose(int fd) {
  g_pCalls->push_back({"close", fd, "", "", 0, 0});
  return DefaultHostCalls().pfnClose(fd);
}
int RecRename(const char *a, const char *b) {
  g_pCalls->push_back({"rename", -1, a, b, 0, 0});
  return DefaultHostCalls().pfnRename(a, b);
}
int RecUnlink(const char *p) {
  g_pCalls->push_back({"unlink", -1, p, "", 0, 0});
  return DefaultHostCalls().pfnUnlink(p);
}

// Records every raw call of the file code while it lives.
struct CRecording {
  std::vector<Call> calls;
  CRecording() {
    g_pCalls = &calls;
    HostCallTable() = {RecOpen, RecWrite, RecFsync, RecClose, RecRename, RecUnlink};
  }
  ~CRecording() {
    HostCallTable() = DefaultHostCalls();
    g_pCalls = nullptr;
  }
};

// Paths compared as the files they name (the backend reaches drive C:
// through the prefix's dosdevices link).
std::string Real(const std::string &path) { return fs::weakly_canonical(path).string(); }
std::string FolderOf(const std::string &path) {
  return Real(fs::path(path).parent_path());
}

// What a durable replace of target with nSize bytes must do: create a new
// file in the target's folder, write all the bytes to it and nothing
// anywhere else, flush it, rename it over the target, then flush the
// folder. Answers what is wrong, or "".
std::string CheckDurableOrder(const std::vector<Call> &calls, const std::string &target,
                              size_t nSize) {
  int fdTemp = -1;
  std::string temp;
  size_t nWritten = 0;
  enum { CREATE, WRITE, RENAME, FOLDER, DONE } step = CREATE;
  bool bFlushed = false;
  for (const Call &c : calls) {
    if (c.name == "open" && (c.nFlags & (O_WRONLY | O_RDWR))) {
      if (Real(c.path) == target)
        return "the target itself is opened for writing";
      if (step != CREATE || !(c.nFlags & O_CREAT) || !(c.nFlags & O_EXCL))
        return "a file is opened for writing that is not a new temporary file";
      if (FolderOf(c.path) != FolderOf(target))
        return "the temporary file is not in the target's folder";
      fdTemp = c.fd;
      temp = c.path;
      step = WRITE;
    } else if (c.name == "open" && (c.nFlags & O_DIRECTORY) && step == FOLDER) {
      if (Real(c.path) != FolderOf(target))
        return "another folder than the target's is opened after the rename";
    } else if (c.name == "write") {
      if (step != WRITE || c.fd != fdTemp)
        return "a write goes elsewhere than to the temporary file before its rename";
      if (bFlushed)
        return "a write comes after the flush";
      nWritten += c.nBytes;
    } else if (c.name == "fsync" && step == WRITE && c.fd == fdTemp) {
      bFlushed = true;
    } else if (c.name == "close" && step == WRITE && c.fd == fdTemp) {
      // Its lock goes with the descriptor: a cleaner could remove it.
      return "the temporary file is closed before its rename";
    } else if (c.name == "rename") {
      if (step != WRITE || c.path != temp || Real(c.to) != target)
        return "the rename is not of the temporary file over the target";
      if (!bFlushed)
        return "the temporary file is renamed before it is flushed";
      if (nWritten != nSize)
        return "the temporary file is renamed before every byte is written";
      step = FOLDER;
    } else if (c.name == "fsync" && step == FOLDER && Real(c.path) == FolderOf(target)) {
      step = DONE;
    }
  }
  if (step == CREATE)
    return "no temporary file is made";
  if (step == WRITE)
    return "the temporary file is never renamed over the target";
  if (step == FOLDER)
    return "the folder is not flushed after the rename";
  return "";
}

// The faults the checks must catch: a save that writes the target in place,
// through the same raw calls.
bool SaveInPlace(const std::string &target, const std::string &bytes) {
  CUniqueFd fd(OpenHost(target.c_str(), O_WRONLY | O_TRUNC));
  return fd.Valid() && WriteAll(fd.Get(), bytes.data(), bytes.size()) == 0 &&
         fd.Close() == 0;
}

std::string Target(CTestMachine &m) { return m.HostPath("Help\\hhcolreg.dat").string(); }

std::vector<std::string> Names(const fs::path &folder) {
  std::vector<std::string> names;
  for (auto &e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// --- The order of the system calls ----------------------------------------------

TEST(PrefixSave, SystemCallsComeInTheDurableOrder) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old bytes");
  const std::string bytes(200000, 'n');
  std::string target = fs::canonical(Target(m));
  std::vector<Call> calls;
  {
    CRecording rec;
    ASSERT_TRUE(m.Inner().ReplaceWholeFile(m.WinPath("Help\\hhcolreg.dat").c_str(),
                                           bytes.data(), bytes.size()));
    calls = rec.calls;
  }
  EXPECT_EQ("", CheckDurableOrder(calls, target, bytes.size()));
  EXPECT_EQ(bytes, m.ReadFile("Help\\hhcolreg.dat"));

  // The check itself: a save without its flushes, and one in place.
  std::vector<Call> unflushed;
  for (const Call &c : calls)
    if (c.name != "fsync")
      unflushed.push_back(c);
  EXPECT_EQ("the temporary file is renamed before it is flushed",
            CheckDurableOrder(unflushed, target, bytes.size()));
  std::vector<Call> noFolderFlush;
  for (const Call &c : calls)
    if (!(c.name == "fsync" && Real(c.path) == FolderOf(target)))
      noFolderFlush.push_back(c);
  EXPECT_EQ("the folder is not flushed after the rename",
            CheckDurableOrder(noFolderFlush, target, bytes.size()));
  // A save that closes its temporary file (dropping its lock) first.
  std::vector<Call> closedEarly;
  int fdTemp = -1;
  for (const Call &c : calls) {
    if (c.name == "open" && (c.nFlags & O_CREAT))
      fdTemp = c.fd;
    if (c.name == "rename")
      closedEarly.push_back({"close", fdTemp, "", "", 0, 0});
    if (!(c.name == "close" && c.fd == fdTemp))
      closedEarly.push_back(c);
  }
  EXPECT_EQ("the temporary file is closed before its rename",
            CheckDurableOrder(closedEarly, target, bytes.size()));
  {
    CRecording rec;
    ASSERT_TRUE(SaveInPlace(target, bytes));
    calls = rec.calls;
  }
  EXPECT_EQ("the target itself is opened for writing",
            CheckDurableOrder(calls, target, bytes.size()));
}

// --- A write that fails part-way ------------------------------------------------

// Runs fn in a child whose files may not grow past nLimit bytes (writes
// beyond fail with EFBIG instead of a signal); answers its exit status.
template <typename F> int WithFileSizeLimit(rlim_t nLimit, F fn) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {nLimit, nLimit};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
      _exit(99);
    _exit(fn());
  }
  int nStatus = 0;
  waitpid(pid, &nStatus, 0);
  return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 98;
}

TEST(PrefixSave, AWriteThatFailsPartWayLeavesTheTargetAsItWas) {
  CTestMachine m;
  const std::string old(3000, 'o');
  m.WriteFile("Help\\hhcolreg.dat", old);
  std::vector<std::string> before = Names(m.HostPath("Help"));
  const std::string bytes(64 * 1024, 'n');
  std::string path = m.WinPath("Help\\hhcolreg.dat");
  int nStatus = WithFileSizeLimit(16 * 1024, [&] {
    bool bSaved = m.Inner().ReplaceWholeFile(path.c_str(), bytes.data(), bytes.size());
    return !bSaved && m.Inner().LastError() == PLATFORM_ERROR_DISK_FULL ? 0 : 1;
  });
  EXPECT_EQ(0, nStatus) << "the save must fail with 112";
  EXPECT_EQ(old, m.ReadFile("Help\\hhcolreg.dat"));
  EXPECT_EQ(before, Names(m.HostPath("Help"))) << "no temporary file stays";

  // The check itself: a save in place under the same limit is caught.
  std::string target = Target(m);
  WithFileSizeLimit(16 * 1024, [&] { return SaveInPlace(target, bytes) ? 0 : 1; });
  EXPECT_NE(old, m.ReadFile("Help\\hhcolreg.dat"));
}

// --- A save that writes as it goes ---------------------------------------------

// A registry of n titles, a few MB written: several chunks of a save.
CParserElement *BuildRegistry(CParser &parser, int nTitles) {
  parser.Reset();
  CParserElement *pXml = parser.Root()->AddElement("XML");
  CParserElement *pDocs = pXml->AddElement("DocCompilations");
  for (int i = 0; i < nTitles; ++i) {
    CParserElement *pDoc = pDocs->AddElement("DocCompilation");
    pDoc->AddElement("DocCompId")
        ->AddAttribute("value", ("{TITLE-" + std::to_string(i) + "}").c_str());
    pDoc->AddElement("TitleLocation")
        ->AddAttribute("value", ("C:\\Help\\title" + std::to_string(i) + ".chm").c_str());
  }
  return pXml;
}

std::string Written(CParser &parser) {
  CMarkupOutput out;
  EXPECT_EQ(1, parser.WriteDocument(out));
  return std::string(out.Data(), out.Size());
}

TEST(PrefixSave, ASaveWritesItsDocumentAChunkAtATimeInTheDurableOrder) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old bytes");
  CParser parser;
  BuildRegistry(parser, 40000);
  const std::string bytes = Written(parser);
  ASSERT_GT(bytes.size(), 3u << 20);
  std::string target = fs::canonical(Target(m));
  std::vector<Call> calls;
  {
    CRecording rec;
    ASSERT_EQ(1, parser.Save(m.WinPath("Help\\hhcolreg.dat").c_str()));
    calls = rec.calls;
  }
  EXPECT_EQ("", CheckDurableOrder(calls, target, bytes.size()));
  EXPECT_EQ(bytes, m.ReadFile("Help\\hhcolreg.dat"));
  size_t nWrites = 0;
  for (const Call &c : calls)
    if (c.name == "write") {
      ++nWrites;
      EXPECT_LE(c.nBytes, (size_t)1 << 20);
    }
  // About a megabyte per write: neither the whole file nor small pieces.
  EXPECT_EQ((bytes.size() + (1u << 20) - 1) >> 20, nWrites);
}

// Writes two chunks, then fails on its own after setting an error code.
struct CFailingProducer : CFileProducer {
  CSystem &platform;
  explicit CFailingProducer(CSystem &p) : platform(p) {}
  bool Produce(CFileSink &sink) override {
    const std::string chunk(100000, 'p');
    if (!sink.Write(chunk.data(), chunk.size()) ||
        !sink.Write(chunk.data(), chunk.size()))
      return false;
    platform.SetLastError(1234);
    return false;
  }
};

TEST(PrefixSave, AProducerThatFailsLeavesTheTargetAndItsErrorCode) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old bytes");
  std::vector<std::string> before = Names(m.HostPath("Help"));
  CFailingProducer producer(m.Inner());
  EXPECT_FALSE(
      m.Inner().ReplaceWholeFileFrom(m.WinPath("Help\\hhcolreg.dat").c_str(), producer));
  EXPECT_EQ(1234u, m.Inner().LastError());
  EXPECT_EQ("old bytes", m.ReadFile("Help\\hhcolreg.dat"));
  EXPECT_EQ(before, Names(m.HostPath("Help"))) << "no temporary file stays";
}

TEST(PrefixSave, ARefusalFoundAfterChunksWereWrittenLeavesTheTargetAsItWas) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old bytes");
  std::vector<std::string> before = Names(m.HostPath("Help"));
  CParser parser;
  CParserElement *pXml = BuildRegistry(parser, 40000);
  // The last node cannot be written: found only after megabytes went out.
  pXml->AddElement("b")->AddAttribute("value", "it's \"x\"");
  m.Platform().SetLastError(4321);
  size_t nWritten = 0;
  {
    CRecording rec;
    EXPECT_EQ(0, parser.Save(m.WinPath("Help\\hhcolreg.dat").c_str()));
    for (const Call &c : rec.calls)
      if (c.name == "write")
        nWritten += c.nBytes;
  }
  EXPECT_GT(nWritten, 3u << 20);
  EXPECT_EQ(4321u, m.Platform().LastError()) << "a refusal keeps the error code";
  EXPECT_EQ("old bytes", m.ReadFile("Help\\hhcolreg.dat"));
  EXPECT_EQ(before, Names(m.HostPath("Help"))) << "no temporary file stays";
}

TEST(PrefixSave, AStreamedWriteThatFailsPartWayAnswersTheDiskFull) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old bytes");
  std::vector<std::string> before = Names(m.HostPath("Help"));
  CParser parser;
  BuildRegistry(parser, 40000);
  std::string path = m.WinPath("Help\\hhcolreg.dat");
  int nStatus = WithFileSizeLimit(1536 * 1024, [&] {
    return parser.Save(path.c_str()) == 0 &&
                   m.Platform().LastError() == PLATFORM_ERROR_DISK_FULL
               ? 0
               : 1;
  });
  EXPECT_EQ(0, nStatus) << "the save must fail with 112";
  EXPECT_EQ("old bytes", m.ReadFile("Help\\hhcolreg.dat"));
  EXPECT_EQ(before, Names(m.HostPath("Help"))) << "no temporary file stays";
}

// --- Temporary files of killed saves and of saves in progress ------------------

// A save in a child that stops inside its first write: killed there
// (bKill), or paused until the parent writes a byte to the pipe. Before it
// waits it says so on a second pipe: by then its temporary file is made and
// locked (a file merely seen in the folder may not be locked yet).
int g_nPauseFd = -1;
int g_nReadyFd = -1;
bool g_bKill = false;
ssize_t StoppingWrite(int fd, const void *p, size_t n) {
  if (g_bKill)
    kill(getpid(), SIGKILL);
  char c = 'r';
  if (write(g_nReadyFd, &c, 1) != 1)
    _exit(96);
  if (read(g_nPauseFd, &c, 1) != 1)
    _exit(97);
  return DefaultHostCalls().pfnWrite(fd, p, n);
}

pid_t StartStoppedSave(CTestMachine &m, bool bKill, int &nResume,
                       int *pnReady = nullptr) {
  int fds[2], ready[2];
  EXPECT_EQ(0, pipe(fds));
  EXPECT_EQ(0, pipe(ready));
  std::string path = m.WinPath("Help\\hhcolreg.dat");
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[1]);
    close(ready[0]);
    g_nPauseFd = fds[0];
    g_nReadyFd = ready[1];
    g_bKill = bKill;
    HostCallTable().pfnWrite = StoppingWrite;
    _exit(m.Inner().ReplaceWholeFile(path.c_str(), "child", 5) ? 0 : 1);
  }
  close(fds[0]);
  close(ready[1]);
  nResume = fds[1];
  if (pnReady)
    *pnReady = ready[0];
  else
    close(ready[0]);
  return pid;
}

mode_t ModeOf(const fs::path &path) {
  struct stat st;
  EXPECT_EQ(0, stat(path.c_str(), &st));
  return st.st_mode & 07777;
}

std::vector<std::string> TempsIn(const fs::path &folder) {
  std::vector<std::string> temps;
  for (const std::string &name : Names(folder))
    if (name.find(".shelver-") != std::string::npos || name.rfind("~shv", 0) == 0)
      temps.push_back(name);
  return temps;
}

TEST(PrefixSave, TheNextSaveRemovesWhatAKilledSaveLeft) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old");
  int nResume = -1;
  pid_t pid = StartStoppedSave(m, true, nResume);
  int nStatus = 0;
  waitpid(pid, &nStatus, 0);
  close(nResume);
  ASSERT_TRUE(WIFSIGNALED(nStatus));
  std::vector<std::string> left = TempsIn(m.HostPath("Help"));
  ASSERT_EQ(1u, left.size()) << "the killed save left its file";
  EXPECT_EQ(0u, left[0].rfind(".hhcolreg.dat.shelver-", 0)) << left[0];
  EXPECT_EQ("old", m.ReadFile("Help\\hhcolreg.dat"));
  // One of the Windows backend's too, left by a killed set-up under Wine.
  m.WriteFile("Help\\~shv1a2b-3.tmp", "half");
  m.WriteFile("Help\\.other.col.shelver-1-1", "another target's, killed");

  ASSERT_TRUE(
      m.Platform().ReplaceWholeFile(m.WinPath("Help\\hhcolreg.dat").c_str(), "new", 3));
  EXPECT_EQ("new", m.ReadFile("Help\\hhcolreg.dat"));
  // Those of other targets in the folder too: the next operation may have
  // no reason to save them.
  EXPECT_TRUE(TempsIn(m.HostPath("Help")).empty());
}

TEST(PrefixSave, ASaveInProgressKeepsItsTemporaryFile) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old");
  int nResume = -1;
  int nReady = -1;
  pid_t pid = StartStoppedSave(m, false, nResume, &nReady);
  fs::path folder = m.HostPath("Help");
  char c;
  ASSERT_EQ(1, read(nReady, &c, 1)) << "the save never reached its write";
  close(nReady);
  // A cleaner that comes now finds the file locked by its writer.
  RemoveStaleTemps(folder.string());
  EXPECT_EQ(1u, TempsIn(folder).size());
  // A Windows set-up's temporary file that its writer holds under Wine:
  // Wine holds LockFileEx as a record lock of the Unix file.
  m.WriteFile("Help\\~shv99-1.tmp", "in progress");
  int fdWine = open(m.HostPath("Help\\~shv99-1.tmp").c_str(), O_RDWR);
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  ASSERT_EQ(0, fcntl(fdWine, F_OFD_SETLK, &fl));
  RemoveStaleTemps(folder.string());
  EXPECT_EQ(2u, TempsIn(folder).size());
  close(fdWine);

  ASSERT_EQ(1, write(nResume, "g", 1));
  close(nResume);
  int nStatus = 0;
  waitpid(pid, &nStatus, 0);
  EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
  EXPECT_EQ("child", m.ReadFile("Help\\hhcolreg.dat"));
  RemoveStaleTemps(folder.string());
  EXPECT_TRUE(TempsIn(folder).empty());
}

// Bytes in memory, handed on in one piece.
struct CTextProducer : CFileProducer {
  std::string text;
  explicit CTextProducer(const char *pszText) : text(pszText) {}
  bool Produce(CFileSink &sink) override { return sink.Write(text.data(), text.size()); }
};

TEST(PrefixSave, AStagedSaveChangesNothingUntilItsCommit) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old");
  const fs::path folder = m.HostPath("Help");
  const fs::path host = m.HostPath("Help\\hhcolreg.dat");
  ASSERT_EQ(0, chmod(host.c_str(), 0640));
  const std::string path = m.WinPath("Help\\hhcolreg.dat");
  CTextProducer producer("new");
  std::unique_ptr<CStagedFile> staged =
      m.Inner().StageWholeFileFrom(path.c_str(), producer);
  ASSERT_TRUE(staged);
  // The target is not held meanwhile: it reads and copies as before.
  EXPECT_EQ("old", m.ReadFile("Help\\hhcolreg.dat"));
  char *pData = nullptr;
  size_t nSize = 0;
  ASSERT_TRUE(m.Inner().ReadWholeFile(path.c_str(), &pData, &nSize));
  m.Inner().FreeFileBuffer(pData);
  EXPECT_TRUE(
      m.Inner().CopyFile(path.c_str(), m.WinPath("Help\\Copy of hhcolreg.dat").c_str()));
  // Its temporary file is locked by its writer: no cleaner takes it.
  EXPECT_EQ(1u, TempsIn(folder).size());
  RemoveStaleTemps(folder.string());
  EXPECT_EQ(1u, TempsIn(folder).size());
  ASSERT_TRUE(staged->Commit());
  EXPECT_EQ("new", m.ReadFile("Help\\hhcolreg.dat"));
  EXPECT_EQ("old", m.ReadFile("Help\\Copy of hhcolreg.dat"));
  EXPECT_EQ(0640u, ModeOf(host));
  EXPECT_TRUE(TempsIn(folder).empty());

  // Never committed: the temporary file goes with it.
  CTextProducer newer("newer");
  staged = m.Inner().StageWholeFileFrom(path.c_str(), newer);
  ASSERT_TRUE(staged);
  staged.reset();
  EXPECT_EQ("new", m.ReadFile("Help\\hhcolreg.dat"));
  EXPECT_TRUE(TempsIn(folder).empty());

  // Made read-only between the two steps: the commit is refused as a
  // replace is, and leaves nothing beside it.
  staged = m.Inner().StageWholeFileFrom(path.c_str(), newer);
  ASSERT_TRUE(staged);
  ASSERT_EQ(0, chmod(host.c_str(), 0440));
  EXPECT_FALSE(staged->Commit());
  EXPECT_EQ(5u, m.Inner().LastError());
  staged.reset();
  EXPECT_EQ("new", m.ReadFile("Help\\hhcolreg.dat"));
  EXPECT_TRUE(TempsIn(folder).empty());
  // Read-only already: nothing is staged.
  EXPECT_FALSE(m.Inner().StageWholeFileFrom(path.c_str(), newer));
  EXPECT_EQ(5u, m.Inner().LastError());
  EXPECT_TRUE(TempsIn(folder).empty());
}

// Opens a new temporary file for reading only, so that its writer's lock
// (a write lock) fails.
int ReadOnlyTempOpen(const char *p, int f, mode_t m) {
  if ((f & O_CREAT) && (f & O_EXCL) && strstr(p, ".shelver-"))
    f = (f & ~O_ACCMODE) | O_RDONLY;
  return DefaultHostCalls().pfnOpen(p, f, m);
}

TEST(PrefixSave, ATemporaryFileWhoseLockFailsIsRemoved) {
  CTestMachine m;
  m.WriteFile("Help\\hhcolreg.dat", "old");
  const std::string path = m.WinPath("Help\\hhcolreg.dat");
  CTextProducer producer("new");
  HostCallTable().pfnOpen = ReadOnlyTempOpen;
  std::unique_ptr<CStagedFile> staged =
      m.Inner().StageWholeFileFrom(path.c_str(), producer);
  const uint32_t nError = m.Inner().LastError();
  HostCallTable() = DefaultHostCalls();
  EXPECT_FALSE(staged);
  EXPECT_NE(0u, nError);
  EXPECT_EQ("old", m.ReadFile("Help\\hhcolreg.dat"));
  EXPECT_TRUE(TempsIn(m.HostPath("Help")).empty());
}

} // namespace

#endif
