// FaultPlatform.h - a machine for tests that wraps another and fails calls.
//
// It serves every part of the seam (files, locks, registry, system), each
// wrapping the same part of another machine. Every call is forwarded to the
// wrapped part, except that the N-th call
// of a chosen operation fails once with a chosen Win32 error (or keeps
// failing from then on). A write can also be cut part-way, to show that an
// atomic replace leaves the old file whole. The wrapper can also stand in
// for the machine's own answers (version, folders), so that a test can
// place a help environment in a folder of its own on any system.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

enum FaultOp {
  FAULT_READ_FILE,     // ReadWholeFile, ReadWholeFileAndIdentity
  FAULT_REPLACE_FILE,  // ReplaceWholeFile, before anything is written
  FAULT_WRITE_PARTIAL, // ReplaceWholeFile, after part of the bytes
  FAULT_PROBE_FILE,
  FAULT_DELETE_FILE,
  FAULT_COPY_FILE,
  FAULT_FILE_IDENTITY, // QueryFileIdentity
  FAULT_ACQUIRE_LOCK,
  FAULT_NEW_GUID,
  FAULT_REGISTRY, // any Reg* call
  FAULT_HEAP_ALLOC,
  FAULT_COMMIT_FILE, // CStagedFile::Commit, before the rename
  FAULT_OP_COUNT
};

class CFaultPlatform : public CFiles,
                       public CLocks,
                       public CSystemRegistry,
                       public CSystem {
public:
  explicit CFaultPlatform(const CMachine &inner);
  ~CFaultPlatform() override;

  // Fails the nth (1-based) call of op from now with nError; with bSticky
  // every later call fails too. n = 0 disarms. nError 0 picks the op's
  // usual error (FaultDefaultError).
  //
  // Each ReplaceWholeFile or ReplaceWholeFileFrom call counts once as
  // FAULT_REPLACE_FILE and, when that does not fail it, once as
  // FAULT_WRITE_PARTIAL. A partial write fails the way the atomic replace
  // fails when its temporary file dies mid-write: the call answers false,
  // the target keeps its old bytes and nothing is left beside it (a
  // streamed replace really writes part of its bytes through the wrapped
  // backend, whose failure removes them). StageWholeFileFrom counts as
  // both in the same way, and the Commit of what it staged as
  // FAULT_COMMIT_FILE: a failing commit leaves the target as it was and
  // removes the temporary file. A failing RegCloseKey still closes the
  // wrapped key, so faults never leak keys.
  void FailNth(FaultOp op, int n, uint32_t nError, bool bSticky = false);
  void DisarmAll();
  // Calls of op seen since construction or the last ResetCounts.
  int CallCount(FaultOp op) const;
  int FaultsFired() const;
  void ResetCounts();
  static uint32_t FaultDefaultError(FaultOp op);

  // Machine answers to stand in for the wrapped backend's (empty or
  // negative: ask the wrapped backend).
  void OverrideMajorVersion(int nMajor);
  void OverrideCommonAppDataFolder(const std::string &folder, bool bFails = false);
  void OverrideWindowsDirectory(const std::string &folder, bool bFails = false);
  // Moves the clock that file identities were seen by (see
  // FileIdentityIsSettled), so that a test can tell for sure whether a file
  // it has just written counts as settled: a few seconds on, every file
  // does; a few seconds back, none does. 0 leaves the clock as it is.
  void ShiftFileClock(int64_t nSeconds);
  // Collects DebugOutput texts in addition to forwarding them.
  const std::string &DebugLog() const;
  void ClearDebugLog();

  // The wrapper as a machine to install (InstallMachine).
  CMachine Machine() { return CMachine{this, this, this, this}; }
  // The wrapped machine.
  const CMachine &Inner() const { return m_Inner; }

  // CSystem, CFiles, CLocks, CSystemRegistry
  uint32_t LastError() override;
  void SetLastError(uint32_t nCode) override;
  bool SystemErrorText(uint32_t nCode, std::string &text) override;
  bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) override;
  void FreeFileBuffer(char *pData) override;
  void DropFileBufferBelow(char *pData, const char *pEnd) override;
  bool ReadWholeFileAndIdentity(const char *pszPath, char **ppData, size_t *pnSize,
                                CFileIdentity &identity) override;
  bool QueryFileIdentity(const char *pszPath, CFileIdentity &identity) override;
  bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) override;
  bool ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) override;
  std::unique_ptr<CStagedFile> StageWholeFileFrom(const char *pszPath,
                                                  CFileProducer &producer) override;
  bool ProbeFile(const char *pszPath) override;
  bool DeleteFile(const char *pszPath) override;
  bool CopyFile(const char *pszFrom, const char *pszTo) override;
  bool AppendToFile(const char *pszPath, const void *pData, size_t nSize) override;
  PlatformLock AcquireLock(const char *pszName) override;
  PlatformLock AcquireLockWithin(const char *pszName, int nWaitMs) override;
  void ReleaseLock(PlatformLock hLock) override;
  bool LastLockRefusal(std::string &why) override;
  int MajorVersion() override;
  bool CommonAppDataFolder(char *pszBuffer) override;
  bool WindowsDirectory(char *pszBuffer, unsigned nSize) override;
  bool NewGuidText(char szText[40]) override;
  void DebugOutput(const char *pszText) override;
  long RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool bWrite,
                  PlatformKey *phResult) override;
  long RegCreateKey(PlatformKey hKey, const char *pszSubKey, PlatformKey *phResult,
                    bool *pbCreated) override;
  long RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys, uint32_t *pnMaxSubKeyLen,
                       uint32_t *pnValues, uint32_t *pnMaxValueNameLen,
                       uint32_t *pnMaxValueLen) override;
  long RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                    uint32_t *pnNameSize, uint32_t *pnType, uint8_t *pData,
                    uint32_t *pnDataSize) override;
  long RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                  uint32_t nNameSize) override;
  long RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey, char *pszBuffer,
                            long *pnSize) override;
  long RegQueryValue(PlatformKey hKey, const char *pszName, uint32_t *pnType,
                     uint8_t *pData, uint32_t *pnDataSize) override;
  long RegSetValue(PlatformKey hKey, const char *pszName, uint32_t nType,
                   const uint8_t *pData, uint32_t nDataSize) override;
  long RegDeleteValue(PlatformKey hKey, const char *pszName) override;
  long RegDeleteKey(PlatformKey hKey, const char *pszSubKey) override;
  long RegCloseKey(PlatformKey hKey) override;
  long RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                          PlatformKey *phResult) override;
  PlatformHeap HeapCreate() override;
  void *HeapAlloc(PlatformHeap hHeap, size_t nSize) override;
  bool HeapFree(PlatformHeap hHeap, void *p) override;
  bool HeapDestroy(PlatformHeap hHeap) override;
  void PrefaultForWrite(void *p, size_t nSize) override;

private:
  friend class CFaultStaged;
  // True when this call of op is to fail (counts the call, sets the error
  // and answers it in *pnError).
  bool ShouldFail(FaultOp op, uint32_t *pnError = nullptr);
  void ShiftSeen(CFileIdentity &identity);

  struct Arm {
    int nNth = 0; // calls left until the fault; 0: disarmed
    uint32_t nError = 0;
    bool bSticky = false;
    bool bFiring = false; // sticky and already fired
  };

  const CMachine m_Inner;
  Arm m_Arms[FAULT_OP_COUNT];
  int m_nCalls[FAULT_OP_COUNT];
  int m_nFired;
  uint32_t m_nLastError;
  int m_nMajorOverride;
  std::string m_CommonAppData;
  bool m_bCommonAppDataFails;
  std::string m_WindowsDir;
  bool m_bWindowsDirFails;
  std::string m_DebugLog;
  int64_t m_nFileClockShift;
  mutable std::mutex m_Mutex; // tests may call in from several threads
};
