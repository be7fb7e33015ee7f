// Win32Platform.h - the Win32 backend's class and what its parts share.
//
// The backend implements each part of the seam over the real API, one file
// a part:
//   Win32Platform.cpp   the system part (errors, version, folders, GUIDs,
//                       debug output, heaps) and the system's own machine
//   Win32Files.cpp      whole-file read, atomic replace, probe, delete, copy
//   Win32Locks.cpp      named mutexes with a lock of one file that Wine
//                       shares with the Linux library
//   Win32Registry.cpp   the Reg*A calls, one to one
//
// Files are opened with no sharing, as HTML Help's own tools expect: a
// second opener gets ERROR_SHARING_VIOLATION (32). A replace writes a
// temporary file beside the target and moves it over the target in one
// step, so the target holds its old bytes or all of the new ones.
#pragma once

#include "platform/Platform.h"
#include "platform/win32/Win32.h"

#include <string>

namespace win32 {

// Keeps the error of a failed step across the clean-up calls that follow it.
class CSavedError {
public:
  CSavedError() : m_nError(::GetLastError()) {}
  ~CSavedError() { ::SetLastError(m_nError); }

private:
  DWORD m_nError;
};

// Writes all of nSize bytes, in pieces the API can take.
bool WriteAll(HANDLE hFile, const char *p, size_t nSize);

// Every open of a file the registrar names: no client of a pipe or device
// a planted name leads to may act in our name (identification only).
const DWORD kOpenFlags =
    FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

// Only a file on a disk is read or written: a pipe, console or device
// opened under a file's name is closed again at once (error 5).
HANDLE OnlyDiskFile(HANDLE hFile);

// Byte 0 of a file, locked with LockFileEx: under Wine this is a POSIX
// record lock of the Unix file, which the Linux library sees too.
bool LockByteZero(HANDLE hFile, DWORD nFlags);
void UnlockByteZero(HANDLE hFile);

// The named mutex of an operation lock (the first of its two parts; see
// Win32Locks.cpp), waited for and owned; null on failure. nWait tells
// whether its last owner ended without releasing it (WAIT_ABANDONED).
HANDLE WaitForLockMutex(const char *pszName, DWORD &nWait, DWORD nTimeoutMs = INFINITE);
void ReleaseLockMutex(HANDLE hMutex);

// The lock files' folder at that path, made when missing (Win32Locks.cpp),
// opened so that it cannot be renamed or deleted while held; refused with
// why said when it is a link, not a folder, or owned by another account.
HANDLE OpenLockFolder(const std::string &folder, std::string &why);

// The common application-data folder (CSIDL_COMMON_APPDATA);
// pszBuffer holds MAX_PATH + 1 characters.
bool CommonAppDataPath(char *pszBuffer);

} // namespace win32

// --- The parts -------------------------------------------------------------------

class CWin32Files : public CFiles {
public:
  bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) override;
  bool ReadWholeFileAndIdentity(const char *pszPath, char **ppData, size_t *pnSize,
                                CFileIdentity &identity) override;
  bool QueryFileIdentity(const char *pszPath, CFileIdentity &identity) override;
  void FreeFileBuffer(char *pData) override;
  bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) override;
  bool ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer) override;
  std::unique_ptr<CStagedFile> StageWholeFileFrom(const char *pszPath,
                                                  CFileProducer &producer) override;
  bool ProbeFile(const char *pszPath) override;
  bool DeleteFile(const char *pszPath) override;
  bool CopyFile(const char *pszFrom, const char *pszTo) override;
  bool AppendToFile(const char *pszPath, const void *pData, size_t nSize) override;
};

class CWin32Locks : public CLocks {
public:
  PlatformLock AcquireLock(const char *pszName) override;
  PlatformLock AcquireLockWithin(const char *pszName, int nWaitMs) override;
  void ReleaseLock(PlatformLock hLock) override;
  bool LastLockRefusal(std::string &why) override;
};

class CWin32Registry : public CSystemRegistry {
public:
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
};

class CWin32System : public CSystem {
public:
  uint32_t LastError() override;
  void SetLastError(uint32_t nCode) override;
  bool SystemErrorText(uint32_t nCode, std::string &text) override;
  int MajorVersion() override;
  bool CommonAppDataFolder(char *pszBuffer) override;
  bool WindowsDirectory(char *pszBuffer, unsigned nSize) override;
  bool NewGuidText(char szText[40]) override;
  void DebugOutput(const char *pszText) override;
  PlatformHeap HeapCreate() override;
  void *HeapAlloc(PlatformHeap hHeap, size_t nSize) override;
  bool HeapFree(PlatformHeap hHeap, void *p) override;
  bool HeapDestroy(PlatformHeap hHeap) override;
};

// The Windows machine: one of each part (none keeps any state of its own).
class CWin32Machine {
public:
  CMachine Machine() { return CMachine{&m_Files, &m_Locks, &m_Registry, &m_System}; }

private:
  CWin32Files m_Files;
  CWin32Locks m_Locks;
  CWin32Registry m_Registry;
  CWin32System m_System;
};
