// OperationLockTest.cpp - the machine-wide operation lock seen from one
// process: operations started from inside another one's message callback.
#include "registrar/OperationLock.h"
#include "RegistrarFixture.h"

#include <string>
#include <vector>

namespace {

using OperationLock = RegistrarFixture;

// A host whose message callback asks a second registrar whether a title is
// registered, once, in the middle of the first registrar's operation.
struct NestedHost {
  CHelpRegistrar *pOther = nullptr;
  std::vector<std::string> *pMessages = nullptr;
  int nAnswer = -1;

  static void OnMessage(const char *pszText, void *pUserData) {
    NestedHost &host = *static_cast<NestedHost *>(pUserData);
    host.pMessages->push_back(pszText);
    if (host.nAnswer == -1) {
      host.nAnswer = -2;
      host.nAnswer = host.pOther->CheckDocCompilation(RegistrarFixture::kToolsKey, 1);
    }
  }
};

TEST_F(OperationLock, AnOperationInsideACallbackRunsUnderTheOuterLock) {
  // Every operation that takes the lock, started from the first message of
  // another operation; neither waits for the other.
  struct Case {
    const char *pszName;
    int (*pfnRun)(CHelpRegistrar &reg);
    int nResult;
  };
  const Case cases[] = {
      {"Install",
       [](CHelpRegistrar &r) {
         return r.Install("Tools", nullptr, nullptr, kToolsKey, nullptr, -1, 3, 0, 0);
       },
       1},
      {"Remove", [](CHelpRegistrar &r) { return r.Remove(nullptr, kToolsKey, 3, 0, 0); },
       1},
      {"CheckCOL",
       [](CHelpRegistrar &r) {
         char szKey[40];
         return r.CheckCOL("Visual Tools", nullptr, 1, nullptr, szKey, 39);
       },
       1},
      {"CheckDocCompilation",
       [](CHelpRegistrar &r) { return r.CheckDocCompilation(kToolsKey, 1); }, 1},
      {"InstallLocation",
       [](CHelpRegistrar &r) {
         return r.InstallLocation("Disc2", "Two", "C:\\Two\\two.chm", nullptr, 1, 0, 0);
       },
       1},
      {"CheckLocation", [](CHelpRegistrar &r) { return r.CheckLocation(kToolsLocation); },
       1},
      {"RemoveLocation", [](CHelpRegistrar &r) { return r.RemoveLocation("Absent"); }, 0},
  };
  for (const Case &tc : cases) {
    SCOPED_TRACE(tc.pszName);
    CHelpRegistrar other;
    NestedHost host;
    host.pOther = &other;
    host.pMessages = &messages;
    reg.SetMessageCallback(&NestedHost::OnMessage, &host);
    machine.Faults().ResetCounts();
    EXPECT_EQ(tc.pfnRun(reg), tc.nResult) << Transcript();
    EXPECT_EQ(host.nAnswer, 1) << Transcript();
    // The nested operation runs under the lock the outer one holds.
    EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 1);
    ClearMessages();
  }
}

TEST_F(OperationLock, EachOperationTakesItAfresh) {
  machine.Faults().ResetCounts();
  {
    COperationLock outer;
    EXPECT_TRUE(outer.Held());
    {
      COperationLock inner;
      EXPECT_TRUE(inner.Held());
    }
    EXPECT_TRUE(outer.Held());
  }
  EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 1);
  {
    COperationLock again;
    EXPECT_TRUE(again.Held());
  }
  EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 2);
}

} // namespace
