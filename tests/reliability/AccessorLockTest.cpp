// AccessorLockTest.cpp - the accessors' discovery on demand waits for a
// set-up that is saving hhcolreg.dat instead of failing on the file in use.
//
// Each accessor, asked first on a fresh registrar, discovers under the
// operation lock (taken once); asked again it neither discovers nor locks.
#include "RegistrarFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class AccessorLock : public RegistrarFixture {};

} // namespace

TEST_F(AccessorLock, OnDemandDiscoveryTakesTheOperationLock) {
  const std::vector<std::pair<const char *, std::function<bool(CHelpRegistrar &)>>>
      accessors = {
          {"GetDefaultCollection",
           [](CHelpRegistrar &r) { return r.GetDefaultCollection() == 3; }},
          {"GetCollectionCount",
           [](CHelpRegistrar &r) { return r.GetCollectionCount() == 2; }},
          {"GetCollectionNumber",
           [](CHelpRegistrar &r) { return r.GetCollectionNumber(1) == 3; }},
          {"GetCollectionInfo",
           [](CHelpRegistrar &r) { return r.GetCollectionInfo(-1) != nullptr; }},
          {"GetCollectionFolder",
           [](CHelpRegistrar &r) { return r.GetCollectionFolder(1) != nullptr; }},
          {"GetCollectionFileName",
           [](CHelpRegistrar &r) {
             const char *psz = r.GetCollectionFileName(3);
             return psz && std::string(psz) == "MSDNQTR.col";
           }},
          {"GetHelpDirectory",
           [&](CHelpRegistrar &r) { return r.GetHelpDirectory() == Win(kHelpDirRel); }},
      };
  for (const auto &accessor : accessors) {
    SCOPED_TRACE(accessor.first);
    CHelpRegistrar fresh;
    machine.Faults().ResetCounts();
    // Both loads of the common file under the one lock: a read, then its
    // identity, which shows it unchanged.
    EXPECT_TRUE(accessor.second(fresh));
    EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 1);
    EXPECT_EQ(machine.Faults().CallCount(FAULT_READ_FILE), 1);
    EXPECT_EQ(machine.Faults().CallCount(FAULT_FILE_IDENTITY), 1);
    EXPECT_TRUE(accessor.second(fresh));
    EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 1);
    EXPECT_EQ(machine.Faults().CallCount(FAULT_READ_FILE), 1);
    EXPECT_EQ(machine.Faults().CallCount(FAULT_FILE_IDENTITY), 1);
  }
}

TEST_F(AccessorLock, WithoutALockTheAccessorStillDiscovers) {
  // A platform that cannot lock leaves the accessor as it always was.
  machine.Faults().FailNth(FAULT_ACQUIRE_LOCK, 1, 0, true);
  CHelpRegistrar fresh;
  EXPECT_EQ(fresh.GetDefaultCollection(), 3);
  EXPECT_EQ(machine.Faults().FaultsFired(), 1);
}
