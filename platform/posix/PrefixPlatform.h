// PrefixPlatform.h - the backend that treats a Wine prefix as the Windows
// machine, for native (POSIX) builds.
//
// One CWinePrefixPlatform serves all four parts of the seam (files, locks,
// the registry, the system), as the prefix's registry holds the system's
// answers. The backend by job:
//   PosixErrors      Win32 codes from errno, Wine's message texts
//   PrefixPaths      Windows paths to host paths through dosdevices
//   HostFiles        whole reads (one read loop into one kind of buffer)
//                    and atomic replaces of host files under advisory
//                    locks; PrefixFiles, the seam's file calls
//   HostLocks        lock files
//   PrefixRegistry   the registry over PREFIX/system.reg (RegFile.h holds
//                    the file model) and the answers read from it
//   PrefixPlatform   errors, the operation lock, the other system answers,
//                    GUIDs, debug output, private heaps, and the system's
//                    own machine (SystemMachine)
//   PrefixMemory     pages mapped ahead of a large write, and a file
//                    buffer's pages given back once read
//
// The files that Wine's own server keeps (system.reg, user.reg) are read
// whenever they change on disk; registry writes rewrite system.reg whole.
// The prefix's wineserver must not be running while shelver writes the
// registry, exactly as Wine requires for any hand edit of those files: a
// running server keeps its own copy and writes it back when it stops.
//
// The operation lock is a record lock of one small file in the prefix's
// common application-data folder, drive_c/ProgramData/shelver/ (OwnFiles.h):
// the Windows DLL under Wine locks the same Unix file with LockFileEx,
// which Wine maps onto the same kind of lock, so Linux hosts and Windows
// set-ups on one prefix exclude each other (HostLocks.h).
#pragma once

#include "platform/Platform.h"
#include "platform/posix/RegFile.h"

#include <mutex>
#include <string>
#include <unordered_set>

class CUniqueFd;
struct stat;

// One prefix serves every part of the seam: its files, its lock file, its
// registry, and the system answers that its registry holds.
class CWinePrefixPlatform : public CFiles,
                            public CLocks,
                            public CSystemRegistry,
                            public CSystem {
public:
  explicit CWinePrefixPlatform(const std::string &prefixDir);
  ~CWinePrefixPlatform() override;

  // The prefix as a machine to install (InstallMachine).
  CMachine Machine() { return CMachine{this, this, this, this}; }

  // The host path a Windows path names; 0, or the Win32 error code.
  uint32_t MapPath(const char *pszPath, std::string &host) const;

  // CSystem
  uint32_t LastError() override;
  void SetLastError(uint32_t nCode) override;
  bool SystemErrorText(uint32_t nCode, std::string &text) override;
  // CFiles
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
  // CLocks
  PlatformLock AcquireLock(const char *pszName) override;
  PlatformLock AcquireLockWithin(const char *pszName, int nWaitMs) override;
  void ReleaseLock(PlatformLock hLock) override;
  bool LastLockRefusal(std::string &why) override;
  // CSystem
  int MajorVersion() override;
  bool CommonAppDataFolder(char *pszBuffer) override;
  bool WindowsDirectory(char *pszBuffer, unsigned nSize) override;
  bool NewGuidText(char szText[40]) override;
  void DebugOutput(const char *pszText) override;
  // CSystemRegistry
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
  // CSystem: memory
  PlatformHeap HeapCreate() override;
  void *HeapAlloc(PlatformHeap hHeap, size_t nSize) override;
  bool HeapFree(PlatformHeap hHeap, void *p) override;
  bool HeapDestroy(PlatformHeap hHeap) override;
  void PrefaultForWrite(void *p, size_t nSize) override;

private:
  // A registry file with the identity of the bytes it was parsed from.
  struct CachedRegFile {
    std::string hostPath;
    CRegFile file;
    bool bLoaded = false;
    CFileIdentity identity; // not known while there is no file
  };
  struct KeyHandle;

  // ReadWholeFile, telling the identity of what it read when asked.
  bool ReadHeldFile(const char *pszPath, char **ppData, size_t *pnSize,
                    CFileIdentity *pIdentity);
  // Maps the path and opens the file held as a read holds it; false, the
  // error left, when either fails.
  bool OpenForRead(const char *pszPath, CUniqueFd &fd, struct stat &st);
  uint32_t DriveRoot(char cDrive, std::string &root) const;
  bool CurrentDirectory(char &cDrive, std::string &rest) const;
  // Brings a cached file up to date with the disk; 0 or an error code.
  uint32_t Refresh(CachedRegFile &reg);
  // The key a handle names: the node, or -1 with the error in nError.
  int NodeOf(PlatformKey hKey, long &nError, KeyHandle **ppHandle = nullptr);
  std::string PathOf(PlatformKey hKey) const;
  PlatformKey NewHandle(const std::string &path, bool bWrite);
  // Runs one change of system.reg under the prefix-wide registry lock and
  // writes the file back when the change asks for it.
  template <typename F> long ChangeRegistry(F change);

  std::string m_Prefix;
  std::mutex m_RegMutex; // the registry cache and the open handles
  CachedRegFile m_System;
  CachedRegFile m_User;
  std::unordered_set<KeyHandle *> m_Keys;
};

// The Windows machine is the Wine prefix in pszPrefixDir (a host path); null
// takes WINEPREFIX, else $HOME/.wine, as Wine does.
CWinePrefixPlatform *CreateWinePrefixPlatform(const char *pszPrefixDir);
