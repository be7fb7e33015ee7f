// Where the flat interface's messages go: the callback of either form and
// the log file, and the last failure.
#include "registrar/flat/FlatMessages.h"

#include "registrar/flat/FlatCodes.h"
#include "registrar/flat/FlatText.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Keeps what the callbacks receive in globals, because a plain function pointer cannot reach the
// fixture, and compares it with the text expected. The fixture empties these records before a test
// and clears the callback and log file after it, since both settings outlive a single delivery
// object. The delivery tests send their lines from an inner block and look at the results once
// that object is gone. The last test needs no fixture and walks the reason codes instead.
std::vector<std::string> g_narrow;
std::vector<std::basic_string<ShelverWChar>> g_wide;
void *g_pUser = nullptr;

void SHELVERAPI OnNarrow(const char *pszLine, void *pUser) {
  g_narrow.push_back(pszLine);
  g_pUser = pUser;
}
void SHELVERAPI OnWide(const ShelverWChar *pszLine, void *pUser) {
  g_wide.push_back(pszLine);
  g_pUser = pUser;
}

struct FlatMessages : ::testing::Test {
  void SetUp() override {
    g_narrow.clear();
    g_wide.clear();
    g_pUser = nullptr;
  }
  // A CTestMachine local to a test body is already destroyed when this runs.
  void TearDown() override {
    flat::SetCallbackA(nullptr, nullptr);
    flat::SetLogFile({});
  }
};

TEST_F(FlatMessages, EachFormGetsTheLineInItsText) {
  int user = 0;
  flat::SetCallbackA(&OnNarrow, &user);
  {
    flat::CMessageDelivery delivery;
    // The static entry gets its delivery object through the second argument; the W half below
    // calls the member Deliver directly.
    flat::CMessageDelivery::OnMessage("Caf\xe9 one", &delivery);
  }
  ASSERT_EQ(g_narrow.size(), 1u);
  // The expected text goes through ToNarrow because the bytes depend on the platform: \xe9 becomes
  // C3 A9 where the narrow form is UTF-8.
  EXPECT_EQ(g_narrow[0], flat::ToNarrow("Caf\xe9 one"));
  EXPECT_EQ(g_pUser, &user);

  // Setting the W callback replaces the A one.
  flat::SetCallbackW(&OnWide, nullptr);
  {
    flat::CMessageDelivery delivery;
    delivery.Deliver("Caf\xe9 two");
  }
  // Still 1: a second narrow line would mean both callbacks were live.
  EXPECT_EQ(g_narrow.size(), 1u);
  ASSERT_EQ(g_wide.size(), 1u);
  EXPECT_EQ(g_wide[0], flat::ToWide("Caf\xe9 two"));
  EXPECT_EQ(g_pUser, nullptr);
}

TEST_F(FlatMessages, TheLogFileIsAppendedLineByLine) {
  CTestMachine machine;
  // The line already there shows that opening the log does not truncate it.
  machine.WriteFile("setup.log", "kept\n");
  ASSERT_TRUE(flat::SetLogFile(machine.WinPath("setup.log")));
#ifdef _WIN32
  const char *pszEnd = "\r\n";
#else
  const char *pszEnd = "\n";
#endif
  {
    flat::CMessageDelivery delivery;
    delivery.Deliver("first");
    delivery.Deliver("second \xe9");
  }
  EXPECT_EQ(machine.ReadFile("setup.log"), "kept\n" + std::string("first") + pszEnd +
                                               flat::ToNarrow("second \xe9") + pszEnd);
}

TEST_F(FlatMessages, ALogFileThatCannotBeOpenedIsRefusedAndTheOldOneKept) {
  CTestMachine machine;
  ASSERT_TRUE(flat::SetLogFile(machine.WinPath("kept.log")));
  // Two ways to fail: a parent folder that does not exist, then a path that is itself a folder.
  EXPECT_FALSE(flat::SetLogFile(machine.WinPath("no such folder\\x\\setup.log")));
  machine.MakeFolder("a folder.log");
  EXPECT_FALSE(flat::SetLogFile(machine.WinPath("a folder.log")));
  {
    flat::CMessageDelivery delivery;
    delivery.Deliver("still here");
  }
  // Ten characters are the message alone, so the platform's line ending does not matter.
  EXPECT_EQ(machine.ReadFile("kept.log").substr(0, 10), "still here");
}

TEST_F(FlatMessages, LastFailureIsClearedBySuccess) {
  flat::SetLastFailure(SHELVER_E_NOT_FOUND, "no such title");
  EXPECT_EQ(flat::LastFailureCode(), SHELVER_E_NOT_FOUND);
  EXPECT_EQ(flat::LastFailureReason(), "no such title");
  flat::SetLastFailure(SHELVER_OK, "ignored");
  EXPECT_EQ(flat::LastFailureCode(), SHELVER_OK);
  EXPECT_EQ(flat::LastFailureReason(), "");
}

TEST(FlatCodes, EveryReasonHasACodeOfItsOwn) {
  // A host tells failures apart by code: two reasons a host must handle
  // differently may not share one. The last two have no code of their own.
  std::set<int> seen;
  // EntryNotChanged must stay the last enumerator, or reasons added after it go unchecked.
  for (int n = 0; n <= static_cast<int>(SessionReason::EntryNotChanged); ++n) {
    const SessionReason reason = static_cast<SessionReason>(n);
    const int nCode = flat::CodeOfReason(reason);
    if (reason == SessionReason::None) {
      EXPECT_EQ(nCode, SHELVER_OK);
      continue;
    }
    EXPECT_NE(nCode, SHELVER_OK) << n;
    if (reason == SessionReason::KeyNotGenerated ||
        reason == SessionReason::EntryNotChanged) {
      EXPECT_EQ(nCode, SHELVER_E_FAILED) << n;
      continue;
    }
    // insert gives false in second when an earlier reason already put this code in the set.
    EXPECT_TRUE(seen.insert(nCode).second) << "reason " << n << " shares code " << nCode;
  }
  EXPECT_EQ(flat::CodeOfReason(SessionReason::LockNotObtained),
            SHELVER_E_LOCK_NOT_OBTAINED);
  EXPECT_EQ(flat::CodeOfReason(SessionReason::HalfState), SHELVER_E_HALF_DONE);
}

} // namespace
