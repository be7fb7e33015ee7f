// Load and Save on real files of the system's backend (a scratch machine):
// replacing a longer file, failed writes, and files held by another opener.
#include "MarkupTestUtil.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// The tests use this one path in two spellings: WinPath gives the form that Load and Save take,
// and HostPath the form that open takes.
const char kFile[] = "Help\\doc.dat";

TEST(FileBackend, SavingOverALongerFileLeavesOnlyTheNewDocument) {
  CTestMachine machine;
  // These 5000 bytes are far longer than the 20 bytes saved over them. A save that wrote in place
  // without cutting the file would leave 4980 of them behind the new document and fail the
  // comparison.
  machine.WriteFile(kFile, std::string(5000, 'o'));
  const std::string path = machine.WinPath(kFile);
  CParser parser;
  parser.Root()->AddElement("XML")->AddAttribute("value", "new");
  ASSERT_EQ(1, parser.Save(path.c_str()));
  EXPECT_EQ("<XML value=\"new\"/>\r\n", machine.ReadFile(kFile));

  CParser reader;
  ASSERT_EQ(1, reader.Load(path.c_str()));
  EXPECT_STREQ("new", reader.Root()->FindElement("XML")->Attribute(0)->Value());
}

TEST(FileBackend, AFailedWriteAnswersFalseAndKeepsTheOldBytes) {
  // Each pass takes a fresh machine, so the old file is back in place and only the one fault is
  // armed, on the first call of its operation.
  for (FaultOp op : {FAULT_REPLACE_FILE, FAULT_WRITE_PARTIAL}) {
    CTestMachine machine;
    machine.WriteFile(kFile, "<old/>\r\n");
    CParser parser;
    parser.Root()->AddElement("XML")->AddElement("a");
    machine.Faults().FailNth(op, 1, PLATFORM_ERROR_DISK_FULL);
    EXPECT_EQ(0, parser.Save(machine.WinPath(kFile).c_str())) << op;
    EXPECT_EQ("<old/>\r\n", machine.ReadFile(kFile)) << op;
  }
}

#if !defined(_WIN32)
TEST(FileBackend, AFileHeldByAnotherOpenerIsNeitherLoadedNorSaved) {
  CTestMachine machine;
  machine.WriteFile(kFile, "<held/>");
  const std::string path = machine.WinPath(kFile);
  CParser parser;
  ASSERT_EQ(1, parser.ParseBuffer("<before/>"));
  // An flock lock belongs to the open file description, so this separate open conflicts with the
  // parser's own even within one process. LOCK_NB makes a refused lock fail at once and not hang
  // the test.
  const int fd = open(machine.HostPath(kFile).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, flock(fd, LOCK_EX | LOCK_NB));
  EXPECT_EQ(0, parser.Load(path.c_str()));
  // The refused load must leave the tree of the earlier parse as it was.
  EXPECT_STREQ("before", parser.Root()->Object(0)->Text());
  EXPECT_EQ(0, parser.Save(path.c_str()));
  // Closing the descriptor drops the lock, which the last Load needs to succeed.
  close(fd);
  EXPECT_EQ("<held/>", machine.ReadFile(kFile));
  ASSERT_EQ(1, parser.Load(path.c_str()));
  EXPECT_STREQ("held", parser.Root()->Object(0)->Text());
}
#endif

} // namespace
