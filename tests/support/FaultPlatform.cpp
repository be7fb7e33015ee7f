// FaultPlatform.cpp - the fault-injecting wrapper backend.
//
// Map:
//   arming and counting     FailNth, ShouldFail, counters
//   machine answers         the version and folder overrides
//   forwarding              one short method per call of each part
//
// A fault is decided before the wrapped backend is called, so a failed call
// has no effect on the machine (the one exception, RegCloseKey, is noted in
// the header).
#include "support/FaultPlatform.h"

#include <cstring>

CFaultPlatform::CFaultPlatform(const CMachine &inner)
    : m_Inner(inner), m_nCalls(), m_nFired(0), m_nLastError(0), m_nMajorOverride(-1),
      m_bCommonAppDataFails(false), m_bWindowsDirFails(false), m_nFileClockShift(0) {}

CFaultPlatform::~CFaultPlatform() {}

// --- Arming and counting ------------------------------------------------------

uint32_t CFaultPlatform::FaultDefaultError(FaultOp op) {
  // Without a default label, a compiler that warns about unhandled enumerators will point at an op
  // added to FaultOp but not here.
  switch (op) {
  case FAULT_READ_FILE:
    return PLATFORM_ERROR_READ_FAULT;
  case FAULT_REPLACE_FILE:
    return PLATFORM_ERROR_ACCESS_DENIED;
  case FAULT_WRITE_PARTIAL:
    return PLATFORM_ERROR_DISK_FULL;
  case FAULT_PROBE_FILE:
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  case FAULT_FILE_IDENTITY:
    return PLATFORM_ERROR_SHARING_VIOLATION;
  case FAULT_DELETE_FILE:
  case FAULT_COPY_FILE:
  case FAULT_ACQUIRE_LOCK:
  case FAULT_REGISTRY:
  case FAULT_COMMIT_FILE:
    return PLATFORM_ERROR_ACCESS_DENIED;
  case FAULT_NEW_GUID:
  case FAULT_HEAP_ALLOC:
  case FAULT_OP_COUNT:
    break;
  }
  // Reached for the GUID and heap ops, and for any value outside the enum.
  return PLATFORM_ERROR_NOT_ENOUGH_MEMORY;
}

// Arms one op, replacing whatever was armed for it before. The countdown is the arm's own and
// starts at this call, so calls already counted in m_nCalls do not matter: after ten reads, n = 2
// fails the twelfth.
void CFaultPlatform::FailNth(FaultOp op, int n, uint32_t nError, bool bSticky) {
  // An op outside the range would index past m_Arms, so it is ignored.
  if (op < 0 || op >= FAULT_OP_COUNT)
    return;
  std::lock_guard<std::mutex> guard(m_Mutex);
  Arm &arm = m_Arms[op];
  arm.nNth = n > 0 ? n : 0;
  // A stored error of 0 would never fire, because ShouldFail reads 0 as no fault; a zero is
  // therefore swapped for the op's default.
  arm.nError = nError ? nError : FaultDefaultError(op);
  arm.bSticky = bSticky;
  // Ends a sticky fault that is already firing; without this, re-arming or disarming with n = 0
  // would leave the op failing.
  arm.bFiring = false;
}

// Stops pending and sticky faults alike, but leaves the call and fault counts for the test to
// read.
void CFaultPlatform::DisarmAll() {
  std::lock_guard<std::mutex> guard(m_Mutex);
  for (Arm &arm : m_Arms)
    arm = Arm();
}

// Calls that were made to fail are included, since ShouldFail counts before it decides.
int CFaultPlatform::CallCount(FaultOp op) const {
  if (op < 0 || op >= FAULT_OP_COUNT)
    return 0;
  std::lock_guard<std::mutex> guard(m_Mutex);
  return m_nCalls[op];
}

// Counts failed calls, not arms: a sticky fault that hits four calls adds four.
int CFaultPlatform::FaultsFired() const {
  std::lock_guard<std::mutex> guard(m_Mutex);
  return m_nFired;
}

// Clears the counts only. A fault armed earlier keeps its remaining countdown and still fires.
void CFaultPlatform::ResetCounts() {
  std::lock_guard<std::mutex> guard(m_Mutex);
  for (int &n : m_nCalls)
    n = 0;
  m_nFired = 0;
}

// Decides the fate of one call. With n = 3, the first two calls lower nNth to 2 and 1 and pass,
// and the third brings it to 0 and fails. A one-shot arm is then spent, as nNth stays 0; a sticky
// one sets bFiring, and later calls take the first branch until the op is re-armed or disarmed.
bool CFaultPlatform::ShouldFail(FaultOp op, uint32_t *pnError) {
  uint32_t nError = 0;
  {
    // The lock ends with this block, before the wrapped backend is called. Counting and deciding
    // are one step under it, so two threads cannot both take the n-th call.
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_nCalls[op]++;
    Arm &arm = m_Arms[op];
    if (arm.bFiring) {
      nError = arm.nError;
    } else if (arm.nNth > 0 && --arm.nNth == 0) {
      nError = arm.nError;
      arm.bFiring = arm.bSticky;
    }
    if (!nError)
      return false;
    m_nFired++;
    m_nLastError = nError;
  }
  // The wrapped backend keeps the per-thread error, as GetLastError does.
  m_Inner.pSystem->SetLastError(nError);
  // *pnError is written only on a fault. Callers may leave their variable unset as long as they
  // read it only after a true answer.
  if (pnError)
    *pnError = nError;
  return true;
}

// --- Machine answers ----------------------------------------------------------

void CFaultPlatform::OverrideMajorVersion(int nMajor) {
  // Any negative value removes the override; 0 is a version like any other and is answered as
  // such.
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_nMajorOverride = nMajor;
}

void CFaultPlatform::OverrideCommonAppDataFolder(const std::string &folder, bool bFails) {
  // Both values are replaced together, so a later call with bFails left at false also ends an
  // earlier forced failure.
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_CommonAppData = folder;
  m_bCommonAppDataFails = bFails;
}

void CFaultPlatform::OverrideWindowsDirectory(const std::string &folder, bool bFails) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_WindowsDir = folder;
  m_bWindowsDirFails = bFails;
}

void CFaultPlatform::ShiftFileClock(int64_t nSeconds) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_nFileClockShift = nSeconds;
}

const std::string &CFaultPlatform::DebugLog() const { return m_DebugLog; }

void CFaultPlatform::ClearDebugLog() {
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_DebugLog.clear();
}

int CFaultPlatform::MajorVersion() {
  {
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (m_nMajorOverride >= 0)
      return m_nMajorOverride;
  }
  return m_Inner.pSystem->MajorVersion();
}

// A forced failure wins over a folder, and an empty folder hands the question to the wrapped
// backend. The folder is copied under the lock so that the rest can run without it.
bool CFaultPlatform::CommonAppDataFolder(char *pszBuffer) {
  std::string folder;
  {
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (m_bCommonAppDataFails) {
      m_Inner.pSystem->SetLastError(PLATFORM_ERROR_PATH_NOT_FOUND);
      return false;
    }
    folder = m_CommonAppData;
  }
  if (folder.empty())
    return m_Inner.pSystem->CommonAppDataFolder(pszBuffer);
  // The shell's buffer holds 260 characters; a longer folder is no folder.
  if (folder.size() > 260) {
    m_Inner.pSystem->SetLastError(PLATFORM_ERROR_FILENAME_TOO_LONG);
    return false;
  }
  memcpy(pszBuffer, folder.c_str(), folder.size() + 1);
  return true;
}

bool CFaultPlatform::WindowsDirectory(char *pszBuffer, unsigned nSize) {
  std::string folder;
  {
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (m_bWindowsDirFails) {
      m_Inner.pSystem->SetLastError(PLATFORM_ERROR_PATH_NOT_FOUND);
      return false;
    }
    folder = m_WindowsDir;
  }
  if (folder.empty())
    return m_Inner.pSystem->WindowsDirectory(pszBuffer, nSize);
  // nSize has to cover the terminating null too: a folder of 7 characters fits a buffer of 8 and
  // is refused for one of 7. Nothing is copied on a refusal.
  if (folder.size() + 1 > nSize) {
    m_Inner.pSystem->SetLastError(PLATFORM_ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  memcpy(pszBuffer, folder.c_str(), folder.size() + 1);
  return true;
}

void CFaultPlatform::DebugOutput(const char *pszText) {
  // Appending a null pointer to a std::string is undefined, so null becomes an empty text, and the
  // wrapped backend also receives the empty text.
  if (!pszText)
    pszText = "";
  {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_DebugLog += pszText;
  }
  m_Inner.pSystem->DebugOutput(pszText);
}

// --- Errors -------------------------------------------------------------------

uint32_t CFaultPlatform::LastError() { return m_Inner.pSystem->LastError(); }

void CFaultPlatform::SetLastError(uint32_t nCode) {
  m_Inner.pSystem->SetLastError(nCode);
}

bool CFaultPlatform::SystemErrorText(uint32_t nCode, std::string &text) {
  return m_Inner.pSystem->SystemErrorText(nCode, text);
}

// --- Files --------------------------------------------------------------------

bool CFaultPlatform::ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) {
  // An injected failure clears the outputs, so a caller that frees or reads them afterwards does
  // not meet a stale pointer or size. Either pointer may be null here.
  if (ShouldFail(FAULT_READ_FILE)) {
    if (ppData)
      *ppData = nullptr;
    if (pnSize)
      *pnSize = 0;
    return false;
  }
  return m_Inner.pFiles->ReadWholeFile(pszPath, ppData, pnSize);
}

void CFaultPlatform::FreeFileBuffer(char *pData) {
  // The buffer came from the wrapped backend's read, so it has to go back to the same backend.
  m_Inner.pFiles->FreeFileBuffer(pData);
}

void CFaultPlatform::DropFileBufferBelow(char *pData, const char *pEnd) {
  m_Inner.pFiles->DropFileBufferBelow(pData, pEnd);
}

bool CFaultPlatform::ReadWholeFileAndIdentity(const char *pszPath, char **ppData,
                                              size_t *pnSize, CFileIdentity &identity) {
  // Cleared before the fault is decided, so an injected failure hands back a default identity and
  // not the one the caller had.
  identity = CFileIdentity();
  if (ShouldFail(FAULT_READ_FILE)) {
    if (ppData)
      *ppData = nullptr;
    if (pnSize)
      *pnSize = 0;
    return false;
  }
  if (!m_Inner.pFiles->ReadWholeFileAndIdentity(pszPath, ppData, pnSize, identity))
    return false;
  // Only a successful read is shifted; QueryFileIdentity does the same, so identities from both
  // ways stay comparable under one clock shift.
  ShiftSeen(identity);
  return true;
}

bool CFaultPlatform::QueryFileIdentity(const char *pszPath, CFileIdentity &identity) {
  identity = CFileIdentity();
  if (ShouldFail(FAULT_FILE_IDENTITY))
    return false;
  if (!m_Inner.pFiles->QueryFileIdentity(pszPath, identity))
    return false;
  ShiftSeen(identity);
  return true;
}

// Moves only the time the identity was seen, not the file's own data: with a shift of -5, a file
// seen at second 100 is reported as seen at 95.
void CFaultPlatform::ShiftSeen(CFileIdentity &identity) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  identity.seen.nSeconds += m_nFileClockShift;
}

bool CFaultPlatform::ReplaceWholeFile(const char *pszPath, const void *pData,
                                      size_t nSize) {
  // The two ops are asked in this order, and a replace fault returns before the partial-write
  // count moves. With both armed for their first call, the first replace fails as
  // FAULT_REPLACE_FILE and the second as FAULT_WRITE_PARTIAL.
  if (ShouldFail(FAULT_REPLACE_FILE))
    return false;
  // The atomic replace writes a temporary file first; a write that dies
  // there never reaches the target, and the temporary file is removed.
  if (ShouldFail(FAULT_WRITE_PARTIAL))
    return false;
  return m_Inner.pFiles->ReplaceWholeFile(pszPath, pData, nSize);
}

namespace {

// Passes the first half of the first piece on and then fails the write,
// as a disk that fills up part-way does.
class CCutSink : public CFileSink {
public:
  // The wrapped sink is held by reference, so a CCutSink is good only for the Produce call that
  // made it.
  explicit CCutSink(CFileSink &inner) : m_Inner(inner), m_bCut(false) {}
  bool Write(const void *pData, size_t nSize) override {
    if (!m_bCut) {
      m_bCut = true;
      // Of a first piece of 10 bytes, 5 go through; of a single byte, none. The inner result is
      // dropped because the write is reported as failed either way.
      m_Inner.Write(pData, nSize / 2);
    }
    // Later pieces are refused without passing anything on.
    return false;
  }

private:
  CFileSink &m_Inner;
  bool m_bCut;
};

class CCutProducer : public CFileProducer {
public:
  explicit CCutProducer(CFileProducer &inner) : m_Inner(inner) {}
  bool Produce(CFileSink &sink) override {
    CCutSink cut(sink);
    // The producer's answer is ignored: even one that overlooks the refused write, or writes
    // nothing at all, must end as a failed production.
    m_Inner.Produce(cut);
    return false;
  }

private:
  CFileProducer &m_Inner;
};

} // namespace

bool CFaultPlatform::ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) {
  if (ShouldFail(FAULT_REPLACE_FILE))
    return false;
  uint32_t nError = 0;
  // The error is kept in nError because the wrapped replace, which still runs on a fault, may set
  // an error of its own.
  if (!ShouldFail(FAULT_WRITE_PARTIAL, &nError))
    return m_Inner.pFiles->ReplaceWholeFileFrom(pszPath, producer);
  // The wrapped backend's own replace meets the failing write, so that it
  // is its clean-up that leaves the target whole and nothing beside it.
  CCutProducer cut(producer);
  m_Inner.pFiles->ReplaceWholeFileFrom(pszPath, cut);
  // Restores the injected error, so the caller sees the code the test chose and not the one left
  // by the wrapped clean-up.
  m_Inner.pSystem->SetLastError(nError);
  return false;
}

// What the wrapped backend staged, with its commit a call that can fail.
class CFaultStaged : public CStagedFile {
public:
  CFaultStaged(CFaultPlatform &fault, std::unique_ptr<CStagedFile> inner)
      : m_Fault(fault), m_Inner(std::move(inner)) {}
  bool Commit() override {
    uint32_t nError = 0;
    if (!m_Fault.ShouldFail(FAULT_COMMIT_FILE, &nError)) {
      // Moving the staged file into a local makes Commit a one-time act: it is destroyed on return
      // whether the commit worked or not, and a second Commit finds null and answers false.
      std::unique_ptr<CStagedFile> inner = std::move(m_Inner);
      return inner && inner->Commit();
    }
    // The wrapped staged file goes: its temporary file with it.
    m_Inner.reset();
    // Set after the reset, since destroying the staged file may change the last error.
    m_Fault.m_Inner.pSystem->SetLastError(nError);
    return false;
  }

private:
  CFaultPlatform &m_Fault;
  std::unique_ptr<CStagedFile> m_Inner;
};

std::unique_ptr<CStagedFile> CFaultPlatform::StageWholeFileFrom(const char *pszPath,
                                                                CFileProducer &producer) {
  if (ShouldFail(FAULT_REPLACE_FILE))
    return nullptr;
  uint32_t nError = 0;
  if (ShouldFail(FAULT_WRITE_PARTIAL, &nError)) {
    CCutProducer cut(producer);
    // The result is dropped at once, so anything the backend might still have staged is destroyed
    // here.
    m_Inner.pFiles->StageWholeFileFrom(pszPath, cut);
    m_Inner.pSystem->SetLastError(nError);
    return nullptr;
  }
  std::unique_ptr<CStagedFile> inner =
      m_Inner.pFiles->StageWholeFileFrom(pszPath, producer);
  if (!inner)
    return nullptr;
  // The wrapper is what lets a later FAULT_COMMIT_FILE arm reach this file; the arm may be set
  // after staging, as it is consulted only in Commit.
  return std::unique_ptr<CStagedFile>(new CFaultStaged(*this, std::move(inner)));
}

bool CFaultPlatform::ProbeFile(const char *pszPath) {
  if (ShouldFail(FAULT_PROBE_FILE))
    return false;
  return m_Inner.pFiles->ProbeFile(pszPath);
}

bool CFaultPlatform::DeleteFile(const char *pszPath) {
  if (ShouldFail(FAULT_DELETE_FILE))
    return false;
  return m_Inner.pFiles->DeleteFile(pszPath);
}

bool CFaultPlatform::CopyFile(const char *pszFrom, const char *pszTo) {
  if (ShouldFail(FAULT_COPY_FILE))
    return false;
  return m_Inner.pFiles->CopyFile(pszFrom, pszTo);
}

bool CFaultPlatform::AppendToFile(const char *pszPath, const void *pData, size_t nSize) {
  // Appending has no op of its own: it is neither counted nor made to fail.
  return m_Inner.pFiles->AppendToFile(pszPath, pData, nSize);
}

// --- Lock ---------------------------------------------------------------------

PlatformLock CFaultPlatform::AcquireLock(const char *pszName) {
  // Shares its op and countdown with AcquireLockWithin. An injected refusal takes no lock in the
  // wrapped backend, so there is nothing to release.
  if (ShouldFail(FAULT_ACQUIRE_LOCK))
    return nullptr;
  return m_Inner.pLocks->AcquireLock(pszName);
}

PlatformLock CFaultPlatform::AcquireLockWithin(const char *pszName, int nWaitMs) {
  if (ShouldFail(FAULT_ACQUIRE_LOCK))
    return nullptr;
  return m_Inner.pLocks->AcquireLockWithin(pszName, nWaitMs);
}

void CFaultPlatform::ReleaseLock(PlatformLock hLock) {
  m_Inner.pLocks->ReleaseLock(hLock);
}

bool CFaultPlatform::LastLockRefusal(std::string &why) {
  return m_Inner.pLocks->LastLockRefusal(why);
}

// --- System -------------------------------------------------------------------

bool CFaultPlatform::NewGuidText(char szText[40]) {
  if (ShouldFail(FAULT_NEW_GUID))
    return false;
  return m_Inner.pSystem->NewGuidText(szText);
}

// --- Registry -----------------------------------------------------------------

long CFaultPlatform::RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool bWrite,
                                PlatformKey *phResult) {
  uint32_t nError;
  // Registry calls answer their error code as the result, so the injected code is returned as well
  // as set. The Reg* methods share one countdown: in a run of open, query and close, n = 3 fails
  // the close. Outputs such as *phResult are left untouched on a fault.
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegOpenKey(hKey, pszSubKey, bWrite, phResult);
}

long CFaultPlatform::RegCreateKey(PlatformKey hKey, const char *pszSubKey,
                                  PlatformKey *phResult, bool *pbCreated) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegCreateKey(hKey, pszSubKey, phResult, pbCreated);
}

long CFaultPlatform::RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys,
                                     uint32_t *pnMaxSubKeyLen, uint32_t *pnValues,
                                     uint32_t *pnMaxValueNameLen,
                                     uint32_t *pnMaxValueLen) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegQueryInfoKey(hKey, pnSubKeys, pnMaxSubKeyLen, pnValues,
                                            pnMaxValueNameLen, pnMaxValueLen);
}

long CFaultPlatform::RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                                  uint32_t *pnNameSize, uint32_t *pnType, uint8_t *pData,
                                  uint32_t *pnDataSize) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegEnumValue(hKey, nIndex, pszName, pnNameSize, pnType, pData,
                                         pnDataSize);
}

long CFaultPlatform::RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                                uint32_t nNameSize) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegEnumKey(hKey, nIndex, pszName, nNameSize);
}

long CFaultPlatform::RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey,
                                          char *pszBuffer, long *pnSize) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegQueryDefaultValue(hKey, pszSubKey, pszBuffer, pnSize);
}

long CFaultPlatform::RegQueryValue(PlatformKey hKey, const char *pszName,
                                   uint32_t *pnType, uint8_t *pData,
                                   uint32_t *pnDataSize) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegQueryValue(hKey, pszName, pnType, pData, pnDataSize);
}

long CFaultPlatform::RegSetValue(PlatformKey hKey, const char *pszName, uint32_t nType,
                                 const uint8_t *pData, uint32_t nDataSize) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegSetValue(hKey, pszName, nType, pData, nDataSize);
}

long CFaultPlatform::RegDeleteValue(PlatformKey hKey, const char *pszName) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegDeleteValue(hKey, pszName);
}

long CFaultPlatform::RegDeleteKey(PlatformKey hKey, const char *pszSubKey) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegDeleteKey(hKey, pszSubKey);
}

long CFaultPlatform::RegCloseKey(PlatformKey hKey) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError)) {
    // The close comes first and its result is dropped; the error is set again after it because the
    // close may have changed it.
    m_Inner.pRegistry->RegCloseKey(hKey);
    m_Inner.pSystem->SetLastError(nError);
    return (long)nError;
  }
  return m_Inner.pRegistry->RegCloseKey(hKey);
}

long CFaultPlatform::RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                                        PlatformKey *phResult) {
  uint32_t nError;
  if (ShouldFail(FAULT_REGISTRY, &nError))
    return (long)nError;
  return m_Inner.pRegistry->RegConnectRegistry(pszMachine, hKey, phResult);
}

// --- Private heaps ------------------------------------------------------------

PlatformHeap CFaultPlatform::HeapCreate() { return m_Inner.pSystem->HeapCreate(); }

void *CFaultPlatform::HeapAlloc(PlatformHeap hHeap, size_t nSize) {
  // Allocation is the only heap call with an op; creating, freeing and destroying are forwarded
  // uncounted, so clean-up after a failed allocation runs normally.
  if (ShouldFail(FAULT_HEAP_ALLOC))
    return nullptr;
  return m_Inner.pSystem->HeapAlloc(hHeap, nSize);
}

bool CFaultPlatform::HeapFree(PlatformHeap hHeap, void *p) {
  return m_Inner.pSystem->HeapFree(hHeap, p);
}

bool CFaultPlatform::HeapDestroy(PlatformHeap hHeap) {
  return m_Inner.pSystem->HeapDestroy(hHeap);
}

void CFaultPlatform::PrefaultForWrite(void *p, size_t nSize) {
  m_Inner.pSystem->PrefaultForWrite(p, nSize);
}
