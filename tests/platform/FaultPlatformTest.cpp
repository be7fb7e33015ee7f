// The fault-injecting wrapper, over a small in-memory machine so that these
// tests run the same on every build.
#include "support/FaultPlatform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

// A machine in memory: files, one registry key level, heaps from new[].
class CMemoryPlatform : public CFiles,
                        public CLocks,
                        public CSystemRegistry,
                        public CSystem {
public:
  // One object plays all four parts, so the wrapper under test and the test itself look at the
  // same state. The result points into this object and must not outlive it.
  CMachine Machine() { return CMachine{this, this, this, this}; }

  std::map<std::string, std::string> files;
  std::set<std::string> locks;
  std::set<PlatformKey> openKeys;
  std::string debug;
  // The single error slot of the machine. Tests read it directly to see what the wrapper passed
  // on, and set it to 0 so that an old code cannot pass for a new one.
  uint32_t nError = 0;
  // Buffers handed out and not yet freed; a test that ends at 0 has leaked none and freed none
  // twice.
  int nBuffers = 0;
  int nNextKey = 1;

  uint32_t LastError() override { return nError; }
  void SetLastError(uint32_t nCode) override { nError = nCode; }
  bool SystemErrorText(uint32_t nCode, std::string &text) override {
    text = "error " + std::to_string(nCode) + "\r\n";
    return true;
  }
  bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) override {
    auto it = files.find(pszPath);
    if (it == files.end()) {
      nError = PLATFORM_ERROR_FILE_NOT_FOUND;
      return false;
    }
    *ppData = new char[it->second.size() + 1];
    // The terminator is copied along, but the size reported to the caller leaves it out: "old"
    // takes 4 bytes and answers 3.
    memcpy(*ppData, it->second.c_str(), it->second.size() + 1);
    *pnSize = it->second.size();
    nBuffers++;
    return true;
  }
  void FreeFileBuffer(char *pData) override {
    // Null is accepted and not counted, so a caller may free after a failed read without upsetting
    // the tally.
    if (pData)
      nBuffers--;
    delete[] pData;
  }
  bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) override {
    files[pszPath].assign(static_cast<const char *>(pData), nSize);
    return true;
  }
  bool ProbeFile(const char *pszPath) override { return Has(pszPath); }
  bool DeleteFile(const char *pszPath) override {
    return Has(pszPath) && files.erase(pszPath) == 1;
  }
  bool CopyFile(const char *pszFrom, const char *pszTo) override {
    // The check comes first because indexing the map with a missing source would create an empty
    // file under that name.
    if (!Has(pszFrom))
      return false;
    files[pszTo] = files[pszFrom];
    return true;
  }
  PlatformLock AcquireLock(const char *pszName) override {
    locks.insert(pszName);
    // The handle is the text of the set's own entry, which stays in place while other locks come
    // and go. Taking a held name again does not wait; it answers the same handle.
    return const_cast<char *>(locks.find(pszName)->c_str());
  }
  void ReleaseLock(PlatformLock hLock) override {
    // The erase looks the entry up by name through a temporary string, so the handle is no longer
    // valid afterwards.
    locks.erase(static_cast<const char *>(hLock));
  }
  int MajorVersion() override { return 6; }
  bool CommonAppDataFolder(char *pszBuffer) override {
    strcpy(pszBuffer, "C:\\ProgramData");
    return true;
  }
  bool WindowsDirectory(char *pszBuffer, unsigned nSize) override {
    // The path has 10 characters, and with its terminator it needs 11.
    if (nSize < 11)
      return false;
    strcpy(pszBuffer, "C:\\windows");
    return true;
  }
  bool NewGuidText(char szText[40]) override {
    // The text takes 38 characters and a terminator, which fits the 40. No member is touched, so
    // several threads may call this at once.
    strcpy(szText, "{00000000-0000-0000-0000-000000000001}");
    return true;
  }
  void DebugOutput(const char *pszText) override { debug += pszText; }
  long RegOpenKey(PlatformKey, const char *, bool, PlatformKey *phResult) override {
    // Key and path are not looked at: every open succeeds with a fresh handle, which is enough to
    // count calls and to see whether handles are closed.
    return NewKey(phResult);
  }
  long RegCreateKey(PlatformKey, const char *, PlatformKey *phResult,
                    bool *pbCreated) override {
    if (pbCreated)
      *pbCreated = true;
    return NewKey(phResult);
  }
  long RegQueryInfoKey(PlatformKey, uint32_t *pnSubKeys, uint32_t *, uint32_t *pnValues,
                       uint32_t *, uint32_t *) override {
    // Callers may pass null for the numbers they do not want, as the tests below do.
    if (pnSubKeys)
      *pnSubKeys = 0;
    if (pnValues)
      *pnValues = 0;
    return 0;
  }
  long RegEnumValue(PlatformKey, uint32_t, char *, uint32_t *, uint32_t *, uint8_t *,
                    uint32_t *) override {
    return PLATFORM_ERROR_NO_MORE_ITEMS;
  }
  long RegEnumKey(PlatformKey, uint32_t, char *, uint32_t) override {
    return PLATFORM_ERROR_NO_MORE_ITEMS;
  }
  long RegQueryDefaultValue(PlatformKey, const char *, char *pszBuffer,
                            long *pnSize) override {
    // Even an empty text needs room for its terminator, and the size answered counts it.
    if (*pnSize < 1)
      return PLATFORM_ERROR_MORE_DATA;
    pszBuffer[0] = 0;
    *pnSize = 1;
    return 0;
  }
  long RegQueryValue(PlatformKey, const char *, uint32_t *, uint8_t *,
                     uint32_t *) override {
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  }
  long RegSetValue(PlatformKey, const char *, uint32_t, const uint8_t *,
                   uint32_t) override {
    return 0;
  }
  long RegDeleteValue(PlatformKey, const char *) override { return 0; }
  long RegDeleteKey(PlatformKey, const char *) override { return 0; }
  long RegCloseKey(PlatformKey hKey) override {
    // Closing a handle twice, or one never handed out, is answered as an error and does not pass
    // unnoticed.
    return openKeys.erase(hKey) == 1 ? 0 : PLATFORM_ERROR_INVALID_HANDLE;
  }
  long RegConnectRegistry(const char *, PlatformKey, PlatformKey *phResult) override {
    return NewKey(phResult);
  }
  // Any non-null pointer will do as a handle, since the heap calls here never look at it.
  PlatformHeap HeapCreate() override { return this; }
  void *HeapAlloc(PlatformHeap, size_t nSize) override { return new char[nSize]; }
  bool HeapFree(PlatformHeap, void *p) override {
    // Pairs with the array form of new in HeapAlloc; both must change together.
    delete[] static_cast<char *>(p);
    return true;
  }
  bool HeapDestroy(PlatformHeap) override { return true; }

private:
  bool Has(const char *pszPath) {
    if (files.count(pszPath))
      return true;
    // A missing file leaves its code behind, so callers that only answer false still tell the
    // reason through LastError.
    nError = PLATFORM_ERROR_FILE_NOT_FOUND;
    return false;
  }
  long NewKey(PlatformKey *phResult) {
    *phResult =
        reinterpret_cast<PlatformKey>(static_cast<uintptr_t>(0x1000 + nNextKey++));
    openKeys.insert(*phResult);
    return 0;
  }
};

// Bytes in memory, handed on in one piece.
class CTextProducer : public CFileProducer {
public:
  explicit CTextProducer(const char *pszText) : m_Text(pszText) {}
  bool Produce(CFileSink &sink) override {
    return sink.Write(m_Text.data(), m_Text.size());
  }

private:
  std::string m_Text;
};

// One call of an operation through the wrapper; true when it succeeded.
bool CallOnce(CFaultPlatform &fault, FaultOp op) {
  switch (op) {
  case FAULT_READ_FILE: {
    char *pData = nullptr;
    size_t nSize = 0;
    bool bOk = fault.ReadWholeFile("C:\\a.dat", &pData, &nSize);
    // Called after a failed read as well, which works because the failing read leaves pData null.
    fault.FreeFileBuffer(pData);
    return bOk;
  }
  case FAULT_REPLACE_FILE:
  case FAULT_WRITE_PARTIAL:
    // Both operations are phases of the same call: a replace first passes the one check and then
    // the other, so either fault makes it fail.
    return fault.ReplaceWholeFile("C:\\a.dat", "new", 3);
  case FAULT_PROBE_FILE:
    return fault.ProbeFile("C:\\a.dat");
  case FAULT_DELETE_FILE:
    // The file is made anew each time, because the delete before it removed it. This also counts
    // as a replace, which does not disturb the count of deletes.
    return fault.ReplaceWholeFile("C:\\gone.dat", "x", 1) &&
           fault.DeleteFile("C:\\gone.dat");
  case FAULT_COPY_FILE:
    return fault.CopyFile("C:\\a.dat", "C:\\b.dat");
  case FAULT_FILE_IDENTITY: {
    CFileIdentity identity;
    return fault.QueryFileIdentity("C:\\a.dat", identity);
  }
  case FAULT_ACQUIRE_LOCK: {
    PlatformLock hLock = fault.AcquireLock("x");
    if (hLock)
      fault.ReleaseLock(hLock);
    return hLock != nullptr;
  }
  case FAULT_NEW_GUID: {
    char szGuid[40];
    return fault.NewGuidText(szGuid);
  }
  case FAULT_REGISTRY: {
    uint32_t nSubKeys = 0;
    // One registry call stands for all of them, since they share a single counter.
    return fault.RegQueryInfoKey(PLATFORM_HKEY_LOCAL_MACHINE, &nSubKeys, nullptr, nullptr,
                                 nullptr, nullptr) == 0;
  }
  case FAULT_HEAP_ALLOC: {
    PlatformHeap hHeap = fault.HeapCreate();
    void *p = fault.HeapAlloc(hHeap, 16);
    if (p)
      fault.HeapFree(hHeap, p);
    fault.HeapDestroy(hHeap);
    return p != nullptr;
  }
  case FAULT_COMMIT_FILE: {
    CTextProducer producer("new");
    std::unique_ptr<CStagedFile> staged = fault.StageWholeFileFrom("C:\\a.dat", producer);
    // Staging may already fail and give null. Only the Commit is counted under this operation.
    return staged && staged->Commit();
  }
  case FAULT_OP_COUNT:
    break;
  }
  // Reached only for FAULT_OP_COUNT, which is the end mark and no operation. Leaving out a default
  // label lets compilers warn when a new operation has no case.
  return false;
}

// The order matters to the first test: the replace comes before the copy, so the copy carries
// "new". A new operation has to be added here and in CallOnce.
const FaultOp kAllOps[] = {FAULT_READ_FILE,     FAULT_REPLACE_FILE, FAULT_WRITE_PARTIAL,
                           FAULT_PROBE_FILE,    FAULT_DELETE_FILE,  FAULT_COPY_FILE,
                           FAULT_FILE_IDENTITY, FAULT_ACQUIRE_LOCK, FAULT_NEW_GUID,
                           FAULT_REGISTRY,      FAULT_HEAP_ALLOC,   FAULT_COMMIT_FILE};

class FaultPlatformTest : public ::testing::Test {
protected:
  void SetUp() override { inner.files["C:\\a.dat"] = "old"; }
  // inner must be declared before fault: members are built in this order and destroyed in reverse,
  // so the machine is there for the wrapper's whole life.
  CMemoryPlatform inner;
  CFaultPlatform fault{inner.Machine()};
};

TEST_F(FaultPlatformTest, ForwardsEveryOperationWhenDisarmed) {
  for (FaultOp op : kAllOps)
    EXPECT_TRUE(CallOnce(fault, op)) << "op " << op;
  EXPECT_EQ(fault.FaultsFired(), 0);
  // The replaces turned "old" into "new", the copy took that over, and the delete removed the file
  // it had made for itself.
  EXPECT_EQ(inner.files["C:\\a.dat"], "new");
  EXPECT_EQ(inner.files["C:\\b.dat"], "new");
  EXPECT_EQ(inner.files.count("C:\\gone.dat"), 0u);
  EXPECT_TRUE(inner.locks.empty());
  EXPECT_EQ(inner.nBuffers, 0);

  std::string text;
  EXPECT_TRUE(fault.SystemErrorText(5, text));
  EXPECT_EQ(text, "error 5\r\n");
  fault.SetLastError(183);
  EXPECT_EQ(inner.nError, 183u);
  EXPECT_EQ(fault.LastError(), 183u);
}

TEST_F(FaultPlatformTest, FailsOnlyTheNthCallOfEachOperation) {
  for (FaultOp op : kAllOps) {
    SCOPED_TRACE(op);
    // The object is shared by all rounds, so calls and fired faults of earlier operations have to
    // be forgotten before this one is counted.
    fault.ResetCounts();
    // The code differs for each operation, so a fault that fired under the wrong one would show up
    // in LastError.
    fault.FailNth(op, 2, 1000 + op);
    EXPECT_TRUE(CallOnce(fault, op));
    // Clears the machine's error, so the code expected below can only come from the fault itself.
    inner.SetLastError(0);
    EXPECT_FALSE(CallOnce(fault, op));
    EXPECT_EQ(fault.LastError(), 1000u + op);
    EXPECT_TRUE(CallOnce(fault, op));
    EXPECT_TRUE(CallOnce(fault, op));
    EXPECT_EQ(fault.FaultsFired(), 1);
    // The failed call counts too: one before it, the fault, and two after.
    EXPECT_EQ(fault.CallCount(op), 4);
  }
  EXPECT_EQ(inner.nBuffers, 0);
  EXPECT_TRUE(inner.locks.empty());
}

TEST_F(FaultPlatformTest, StickyFaultKeepsFailingUntilDisarmed) {
  fault.FailNth(FAULT_COPY_FILE, 2, PLATFORM_ERROR_DISK_FULL, true);
  EXPECT_TRUE(fault.CopyFile("C:\\a.dat", "C:\\b.dat"));
  for (int i = 0; i < 3; i++) {
    inner.SetLastError(0);
    // Calls 2, 3 and 4 fail. The target never appears in the machine, which shows that a failing
    // copy is not passed on to it.
    EXPECT_FALSE(fault.CopyFile("C:\\a.dat", "C:\\c.dat"));
    EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_DISK_FULL);
  }
  EXPECT_EQ(inner.files.count("C:\\c.dat"), 0u);
  EXPECT_EQ(fault.FaultsFired(), 3);
  fault.DisarmAll();
  EXPECT_TRUE(fault.CopyFile("C:\\a.dat", "C:\\c.dat"));
}

TEST_F(FaultPlatformTest, NthCountsFromArmingAndZeroDisarms) {
  EXPECT_TRUE(fault.ProbeFile("C:\\a.dat"));
  EXPECT_TRUE(fault.ProbeFile("C:\\a.dat"));
  // The two probes before this do not bring the fault nearer: 1 means the next call from now. Code
  // 0 asks for the operation's usual error.
  fault.FailNth(FAULT_PROBE_FILE, 1, 0);
  EXPECT_FALSE(fault.ProbeFile("C:\\a.dat"));
  EXPECT_EQ(fault.LastError(), CFaultPlatform::FaultDefaultError(FAULT_PROBE_FILE));
  fault.FailNth(FAULT_PROBE_FILE, 1, 0);
  // Takes back the fault armed just before, so the probe that follows succeeds.
  fault.FailNth(FAULT_PROBE_FILE, 0, 0);
  EXPECT_TRUE(fault.ProbeFile("C:\\a.dat"));
  // Arming and disarming leave the totals alone: two probes before the first fault, the failing
  // one, and the last.
  EXPECT_EQ(fault.CallCount(FAULT_PROBE_FILE), 4);
  fault.ResetCounts();
  EXPECT_EQ(fault.CallCount(FAULT_PROBE_FILE), 0);
  EXPECT_EQ(fault.FaultsFired(), 0);
}

TEST(FaultPlatformDefaults, EachOperationHasAUsualError) {
  EXPECT_EQ(CFaultPlatform::FaultDefaultError(FAULT_WRITE_PARTIAL),
            (uint32_t)PLATFORM_ERROR_DISK_FULL);
  EXPECT_EQ(CFaultPlatform::FaultDefaultError(FAULT_READ_FILE),
            (uint32_t)PLATFORM_ERROR_READ_FAULT);
  EXPECT_EQ(CFaultPlatform::FaultDefaultError(FAULT_HEAP_ALLOC),
            (uint32_t)PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
  for (FaultOp op : kAllOps)
    EXPECT_NE(CFaultPlatform::FaultDefaultError(op), 0u) << op;
}

TEST_F(FaultPlatformTest, PartialWriteLeavesTheOldFileAndNothingBesideIt) {
  fault.FailNth(FAULT_WRITE_PARTIAL, 1, 0);
  EXPECT_FALSE(fault.ReplaceWholeFile("C:\\a.dat", "much longer new bytes", 21));
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_DISK_FULL);
  // A single file means that no half-written or temporary one was left beside it.
  ASSERT_EQ(inner.files.size(), 1u);
  EXPECT_EQ(inner.files["C:\\a.dat"], "old");

  // A file that did not exist is not created either.
  fault.FailNth(FAULT_WRITE_PARTIAL, 1, PLATFORM_ERROR_WRITE_FAULT);
  EXPECT_FALSE(fault.ReplaceWholeFile("C:\\new.dat", "abc", 3));
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_WRITE_FAULT);
  EXPECT_EQ(inner.files.count("C:\\new.dat"), 0u);
}

TEST_F(FaultPlatformTest, ReplaceFaultStopsBeforeTheWritePhase) {
  fault.FailNth(FAULT_REPLACE_FILE, 1, PLATFORM_ERROR_SHARING_VIOLATION);
  fault.FailNth(FAULT_WRITE_PARTIAL, 1, PLATFORM_ERROR_DISK_FULL);
  EXPECT_FALSE(fault.ReplaceWholeFile("C:\\a.dat", "new", 3));
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  EXPECT_EQ(fault.CallCount(FAULT_REPLACE_FILE), 1);
  // The write phase was never entered, so its fault is not used up and waits for the next replace.
  EXPECT_EQ(fault.CallCount(FAULT_WRITE_PARTIAL), 0);
  // The write phase is reached by the next replace, and fails there.
  EXPECT_FALSE(fault.ReplaceWholeFile("C:\\a.dat", "new", 3));
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_DISK_FULL);
  EXPECT_EQ(fault.CallCount(FAULT_WRITE_PARTIAL), 1);
  EXPECT_EQ(inner.files["C:\\a.dat"], "old");
  // Each fault was armed for a single call and has fired, so the third replace goes through.
  EXPECT_TRUE(fault.ReplaceWholeFile("C:\\a.dat", "new", 3));
  EXPECT_EQ(inner.files["C:\\a.dat"], "new");
}

TEST_F(FaultPlatformTest, AStagedReplaceChangesNothingUntilItsCommit) {
  struct Case {
    const char *pszName;
    FaultOp op; // FAULT_OP_COUNT: none
    bool bCommit;
    // Whether staging should answer an object at all: faults in the replace or the write strike
    // while staging, a commit fault only afterwards.
    bool bStaged;
    const char *pszAfter;
  };
  const Case cases[] = {
      {"committed", FAULT_OP_COUNT, true, true, "new"},
      {"never committed", FAULT_OP_COUNT, false, true, "old"},
      {"the write fails", FAULT_WRITE_PARTIAL, true, false, "old"},
      {"the replace is refused", FAULT_REPLACE_FILE, true, false, "old"},
      {"the commit fails", FAULT_COMMIT_FILE, true, true, "old"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszName);
    // Every case starts from the same single file, whatever the one before it left behind.
    inner.files.clear();
    inner.files["C:\\a.dat"] = "old";
    if (c.op != FAULT_OP_COUNT)
      fault.FailNth(c.op, 1, 0);
    CTextProducer producer("new");
    {
      // The object lives only in this inner block. An uncommitted one is thus destroyed before the
      // file is looked at again, so the final checks also cover what its destruction does.
      std::unique_ptr<CStagedFile> staged =
          fault.StageWholeFileFrom("C:\\a.dat", producer);
      EXPECT_EQ(staged != nullptr, c.bStaged);
      // Holds for each case, including the successful one: staging alone must not touch the
      // target.
      EXPECT_EQ(inner.files["C:\\a.dat"], "old");
      if (staged && c.bCommit) {
        // Only the case without a fault may commit with success.
        EXPECT_EQ(staged->Commit(), c.op == FAULT_OP_COUNT);
      }
    }
    // Keeps a fault that did not fire from spilling over into the next case.
    fault.DisarmAll();
    EXPECT_EQ(inner.files["C:\\a.dat"], c.pszAfter);
    EXPECT_EQ(inner.files.size(), 1u);
  }
}

TEST_F(FaultPlatformTest, FailedReadLeavesNoBuffer) {
  char *pData = reinterpret_cast<char *>(&inner); // must be cleared
  // Both results start with values that a failed read must overwrite; had they begun as null and
  // 0, the checks below would prove nothing.
  size_t nSize = 99;
  fault.FailNth(FAULT_READ_FILE, 1, PLATFORM_ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(fault.ReadWholeFile("C:\\a.dat", &pData, &nSize));
  EXPECT_EQ(pData, nullptr);
  EXPECT_EQ(nSize, 0u);
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  EXPECT_EQ(inner.nBuffers, 0);
}

TEST_F(FaultPlatformTest, AReadWithItsIdentityIsARead) {
  // The memory machine cannot tell identities: the read works, the
  // identity stays unknown, and a read fault fails it as it fails a read.
  char *pData = nullptr;
  size_t nSize = 0;
  CFileIdentity identity;
  ASSERT_TRUE(fault.ReadWholeFileAndIdentity("C:\\a.dat", &pData, &nSize, identity));
  EXPECT_EQ(std::string(pData, nSize), "old");
  fault.FreeFileBuffer(pData);
  EXPECT_FALSE(identity.bKnown);
  // Counted from here, the plain read is the first and the read with identity the second, so the
  // fault shows that both use the same counter.
  fault.FailNth(FAULT_READ_FILE, 2, PLATFORM_ERROR_SHARING_VIOLATION);
  ASSERT_TRUE(fault.ReadWholeFile("C:\\a.dat", &pData, &nSize));
  fault.FreeFileBuffer(pData);
  EXPECT_FALSE(fault.ReadWholeFileAndIdentity("C:\\a.dat", &pData, &nSize, identity));
  EXPECT_EQ(pData, nullptr);
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
  // One read before arming and two after it. None of them is booked as an identity query, although
  // an identity was asked for.
  EXPECT_EQ(fault.CallCount(FAULT_READ_FILE), 3);
  EXPECT_EQ(fault.CallCount(FAULT_FILE_IDENTITY), 0);
  EXPECT_EQ(inner.nBuffers, 0);
  // Without a way to ask, the identity of a missing file fails as its read.
  EXPECT_FALSE(fault.QueryFileIdentity("C:\\none.dat", identity));
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(inner.nBuffers, 0);
}

TEST_F(FaultPlatformTest, TheFileClockCanBeMoved) {
  // A machine that tells identities, by a fixed clock.
  class CStampingPlatform : public CMemoryPlatform {
  public:
    bool QueryFileIdentity(const char *, CFileIdentity &identity) override {
      identity = CFileIdentity();
      identity.bKnown = true;
      identity.written.nSeconds = identity.changed.nSeconds = 100;
      identity.written.nNanoseconds = identity.changed.nNanoseconds = 5;
      // The file was written at the very moment it is looked at, so a later write could carry the
      // same time; such an identity is not yet settled.
      identity.seen = identity.written;
      return true;
    }
  } stamping;
  CFaultPlatform shifting(stamping.Machine());
  CFileIdentity identity;
  ASSERT_TRUE(shifting.QueryFileIdentity("C:\\a.dat", identity));
  EXPECT_FALSE(FileIdentityIsSettled(identity));
  shifting.ShiftFileClock(10);
  ASSERT_TRUE(shifting.QueryFileIdentity("C:\\a.dat", identity));
  // Only the moment of looking moves, from 100 to 110. The file's own times stay, and the distance
  // between them is what settles the identity.
  EXPECT_EQ(identity.seen.nSeconds, 110);
  EXPECT_EQ(identity.written.nSeconds, 100);
  EXPECT_TRUE(FileIdentityIsSettled(identity));
  // The shift is set and not added up, so 0 brings back the machine's own clock.
  shifting.ShiftFileClock(0);
  ASSERT_TRUE(shifting.QueryFileIdentity("C:\\a.dat", identity));
  EXPECT_FALSE(FileIdentityIsSettled(identity));
}

TEST_F(FaultPlatformTest, RegistryFaultAnswersTheErrorCode) {
  PlatformKey hKey = nullptr;
  // The open counts as the first registry call, so the fault meets the enumeration after it.
  fault.FailNth(FAULT_REGISTRY, 2, PLATFORM_ERROR_NO_MORE_ITEMS);
  ASSERT_EQ(fault.RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE, "Software", false, &hKey), 0);
  char szName[32];
  EXPECT_EQ(fault.RegEnumKey(hKey, 0, szName, sizeof szName),
            (long)PLATFORM_ERROR_NO_MORE_ITEMS);
  // The machine would answer the same code here by itself, but it does not set the last error;
  // this check is what tells the fault apart.
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_NO_MORE_ITEMS);

  // Every Reg* call counts as one registry call.
  fault.ResetCounts();
  uint32_t nType = 0, nSize = 0;
  long nDefault = 4;
  bool bCreated = false;
  PlatformKey hSub = nullptr, hRemote = nullptr;
  fault.RegCreateKey(hKey, "Sub", &hSub, &bCreated);
  fault.RegQueryInfoKey(hKey, nullptr, nullptr, nullptr, nullptr, nullptr);
  fault.RegEnumValue(hKey, 0, szName, &nSize, &nType, nullptr, nullptr);
  fault.RegEnumKey(hKey, 0, szName, sizeof szName);
  fault.RegQueryDefaultValue(hKey, nullptr, szName, &nDefault);
  fault.RegQueryValue(hKey, "v", &nType, nullptr, &nSize);
  fault.RegSetValue(hKey, "v", PLATFORM_REG_SZ, reinterpret_cast<const uint8_t *>(""), 1);
  fault.RegDeleteValue(hKey, "v");
  fault.RegDeleteKey(hKey, "Sub");
  fault.RegConnectRegistry(nullptr, PLATFORM_HKEY_LOCAL_MACHINE, &hRemote);
  fault.RegCloseKey(hRemote);
  fault.RegCloseKey(hSub);
  // Two of the twelve are the closes, which count like any other call. hKey stays open for the
  // check below.
  EXPECT_EQ(fault.CallCount(FAULT_REGISTRY), 12);

  // A failing close still closes the wrapped key.
  fault.FailNth(FAULT_REGISTRY, 1, PLATFORM_ERROR_INVALID_HANDLE);
  EXPECT_EQ(fault.RegCloseKey(hKey), (long)PLATFORM_ERROR_INVALID_HANDLE);
  // hSub and hRemote were closed above, so the set is empty only if the faulted close reached the
  // machine as well.
  EXPECT_TRUE(inner.openKeys.empty());
}

TEST_F(FaultPlatformTest, MachineAnswersCanBeOverridden) {
  // Room for a path of 260 characters and its terminator, the limit tried out below.
  char szBuffer[261];
  EXPECT_EQ(fault.MajorVersion(), 6);
  fault.OverrideMajorVersion(4);
  EXPECT_EQ(fault.MajorVersion(), 4);
  // A negative number withdraws the override, and the machine's own answer is back.
  fault.OverrideMajorVersion(-1);
  EXPECT_EQ(fault.MajorVersion(), 6);

  ASSERT_TRUE(fault.CommonAppDataFolder(szBuffer));
  EXPECT_STREQ(szBuffer, "C:\\ProgramData");
  fault.OverrideCommonAppDataFolder("D:\\scratch\\ProgramData");
  ASSERT_TRUE(fault.CommonAppDataFolder(szBuffer));
  EXPECT_STREQ(szBuffer, "D:\\scratch\\ProgramData");
  fault.OverrideCommonAppDataFolder("", true);
  EXPECT_FALSE(fault.CommonAppDataFolder(szBuffer));
  fault.OverrideCommonAppDataFolder(std::string(261, 'x'));
  EXPECT_FALSE(fault.CommonAppDataFolder(szBuffer));
  // With its terminator this fills the 261 bytes exactly; one character more was refused just
  // above.
  fault.OverrideCommonAppDataFolder(std::string(260, 'x'));
  EXPECT_TRUE(fault.CommonAppDataFolder(szBuffer));
  EXPECT_EQ(strlen(szBuffer), 260u);
  fault.OverrideCommonAppDataFolder("");
  ASSERT_TRUE(fault.CommonAppDataFolder(szBuffer));
  EXPECT_STREQ(szBuffer, "C:\\ProgramData");

  ASSERT_TRUE(fault.WindowsDirectory(szBuffer, sizeof szBuffer));
  EXPECT_STREQ(szBuffer, "C:\\windows");
  fault.OverrideWindowsDirectory("D:\\w");
  ASSERT_TRUE(fault.WindowsDirectory(szBuffer, sizeof szBuffer));
  EXPECT_STREQ(szBuffer, "D:\\w");
  // Too small a buffer is refused, never overrun.
  char szSmall[4] = {'a', 'b', 'c', 'd'};
  EXPECT_FALSE(fault.WindowsDirectory(szSmall, sizeof szSmall));
  EXPECT_EQ(fault.LastError(), (uint32_t)PLATFORM_ERROR_INSUFFICIENT_BUFFER);
  // The last byte still holds its old value, so nothing was written at the end of the small
  // buffer.
  EXPECT_EQ(szSmall[3], 'd');
  // An exact fit (text and terminator) is enough.
  EXPECT_TRUE(fault.WindowsDirectory(szBuffer, 5));
  EXPECT_STREQ(szBuffer, "D:\\w");
  // The flag makes the call fail even though a usable path is given with it.
  fault.OverrideWindowsDirectory("D:\\w", true);
  EXPECT_FALSE(fault.WindowsDirectory(szBuffer, sizeof szBuffer));
}

TEST_F(FaultPlatformTest, DebugOutputIsCollectedAndForwarded) {
  fault.DebugOutput("one\n");
  fault.DebugOutput("two");
  EXPECT_EQ(fault.DebugLog(), "one\ntwo");
  EXPECT_EQ(inner.debug, "one\ntwo");
  fault.ClearDebugLog();
  EXPECT_EQ(fault.DebugLog(), "");
  fault.DebugOutput("three");
  EXPECT_EQ(fault.DebugLog(), "three");
  // Clearing empties only the wrapper's own log; what the machine has received stays with it.
  EXPECT_EQ(inner.debug, "one\ntwothree");
}

TEST_F(FaultPlatformTest, CountsCallsFromSeveralThreads) {
  const int kCalls = 2000;
  // The fault is due at call 2000 of both threads together, so it falls somewhere in the middle of
  // the 4000, and which thread meets it is left open.
  fault.FailNth(FAULT_NEW_GUID, kCalls, 0);
  auto work = [this] {
    // Each thread writes into a buffer of its own, so the wrapper's counters are what the threads
    // contend for.
    char szGuid[40];
    for (int i = 0; i < kCalls; i++)
      fault.NewGuidText(szGuid);
  };
  std::thread a(work), b(work);
  // Both threads must have ended before the counts are read, or the numbers would still be moving.
  a.join();
  b.join();
  EXPECT_EQ(fault.CallCount(FAULT_NEW_GUID), 2 * kCalls);
  // A fault that is not sticky fires once, even when both threads arrive at the due call close
  // together.
  EXPECT_EQ(fault.FaultsFired(), 1);
}

} // namespace
