// Platform.h - the one seam between shelver and the operating system.
//
// Everything above platform/ reaches files, the registry, the system's
// folders, error texts, GUIDs and the debug output through CPlatform and
// nothing else. Three backends implement it: Win32 (the real API), a Wine
// prefix read from POSIX (the prefix is the Windows machine), and a
// fault-injecting wrapper for tests. Paths and texts are 8-bit ANSI Windows
// texts throughout; each backend maps them to what its system needs.
//
// Failing calls answer false (or a nonzero code for the registry calls,
// which keep the Win32 convention) and leave a Win32 error code for
// LastError(), as GetLastError would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Win32 error codes the callers and the backends share.
enum {
  PLATFORM_OK = 0,
  PLATFORM_ERROR_FILE_NOT_FOUND = 2,
  PLATFORM_ERROR_PATH_NOT_FOUND = 3,
  PLATFORM_ERROR_TOO_MANY_OPEN_FILES = 4,
  PLATFORM_ERROR_ACCESS_DENIED = 5,
  PLATFORM_ERROR_INVALID_HANDLE = 6,
  PLATFORM_ERROR_NOT_ENOUGH_MEMORY = 8,
  PLATFORM_ERROR_WRITE_FAULT = 29,
  PLATFORM_ERROR_READ_FAULT = 30,
  PLATFORM_ERROR_GEN_FAILURE = 31,
  PLATFORM_ERROR_SHARING_VIOLATION = 32,
  PLATFORM_ERROR_BAD_NETPATH = 53,
  PLATFORM_ERROR_FILE_EXISTS = 80,
  PLATFORM_ERROR_INVALID_PARAMETER = 87,
  PLATFORM_ERROR_DISK_FULL = 112,
  PLATFORM_ERROR_INSUFFICIENT_BUFFER = 122,
  PLATFORM_ERROR_INVALID_NAME = 123,
  PLATFORM_ERROR_DIR_NOT_EMPTY = 145,
  PLATFORM_ERROR_BAD_PATHNAME = 161,
  PLATFORM_ERROR_ALREADY_EXISTS = 183,
  PLATFORM_ERROR_FILENAME_TOO_LONG = 206,
  PLATFORM_ERROR_MORE_DATA = 234,
  PLATFORM_ERROR_NO_MORE_ITEMS = 259,
  PLATFORM_ERROR_BADKEY = 1010,
  PLATFORM_ERROR_TIMEOUT = 1460,
  PLATFORM_ERROR_KEY_DELETED = 1018
};

// Registry value types.
enum {
  PLATFORM_REG_NONE = 0,
  PLATFORM_REG_SZ = 1,
  PLATFORM_REG_EXPAND_SZ = 2,
  PLATFORM_REG_BINARY = 3,
  PLATFORM_REG_DWORD = 4,
  PLATFORM_REG_DWORD_BIG_ENDIAN = 5,
  PLATFORM_REG_LINK = 6,
  PLATFORM_REG_MULTI_SZ = 7,
  PLATFORM_REG_RESOURCE_LIST = 8,
  PLATFORM_REG_FULL_RESOURCE_DESCRIPTOR = 9
};

// An open registry key. The predefined root is PLATFORM_HKEY_LOCAL_MACHINE;
// backends hand out their own opaque values for opened keys.
typedef void *PlatformKey;
#define PLATFORM_HKEY_LOCAL_MACHINE ((PlatformKey)(uintptr_t)0x80000002u)

// A held cross-process lock; null when none is held.
typedef void *PlatformLock;

// A private heap for registry values.
typedef void *PlatformHeap;

// What tells one version of a file from another without reading it: where
// it lives, its size and its times, as the system keeps them for the open
// file. A file changed in place changes its times; one replaced by another
// (a save renames a new file over it) changes its file number too.
struct CFileTime {
  int64_t nSeconds = 0;
  uint32_t nNanoseconds = 0;
};

struct CFileIdentity {
  // False when the backend cannot tell: such an identity matches none.
  bool bKnown = false;
  uint64_t nVolume = 0; // POSIX st_dev, Win32 the volume serial number
  uint64_t nFile = 0;   // POSIX st_ino, Win32 the file index
  uint64_t nSize = 0;
  CFileTime written; // the last write (st_mtim, ftLastWriteTime)
  CFileTime changed; // POSIX st_ctim (no program can set it); Win32 the last write
  // A time no later change of the file can be stamped before: the clock
  // that stamps files, read while the file was open (less a tick where the
  // backend's clock may run ahead of that one).
  CFileTime seen;
};

// The same file with the same size and times (both known).
bool SameFileIdentity(const CFileIdentity &a, const CFileIdentity &b);
// True when a later change of the file must show in its identity: its
// times lie before the time seen by at least the grain a file system may
// cut them to. A file changed a moment before it was read could be changed
// again within the same tick of the clock, to the same size, and look the
// same. (A file system stamping by another machine's clock is trusted to
// keep to this one.)
bool FileIdentityIsSettled(const CFileIdentity &identity);

// Where a streamed replace puts the bytes as they are made: the backend
// writes each piece it is given with one write call into its temporary
// file. False when that write failed (the error code says why).
class CFileSink {
public:
  virtual ~CFileSink() {}
  virtual bool Write(const void *pData, size_t nSize) = 0;
};

// What makes a streamed replace's bytes: puts them all into the sink, in
// pieces of its own size, and answers whether it made them all. False with
// the sink's writes all true is the producer's own failure (a refusal, or
// memory); the producer then has the last word on the error code.
class CFileProducer {
public:
  virtual ~CFileProducer() {}
  virtual bool Produce(CFileSink &sink) = 0;
};

class CPlatform {
public:
  virtual ~CPlatform() {}

  // --- Errors -------------------------------------------------------------
  // The Win32 error code of the last failing call on this thread.
  virtual uint32_t LastError() = 0;
  virtual void SetLastError(uint32_t nCode) = 0;
  // The system's text for a code, as FormatMessageA gives it (it ends with
  // the system's line break); false when the system has none.
  virtual bool SystemErrorText(uint32_t nCode, std::string &text) = 0;

  // --- Files --------------------------------------------------------------
  // Reads the whole file into a new buffer of size + 1 bytes ending in a 0
  // byte. No sharing: fails with error 32 while another opener holds it.
  // Release the buffer with FreeFileBuffer.
  virtual bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) = 0;
  virtual void FreeFileBuffer(char *pData) = 0;
  // Gives the memory of a ReadWholeFile buffer that lies below pEnd (which
  // is within the buffer) back to the system, whole pages only and never
  // the page the buffer starts in: bytes there may read as 0 afterwards.
  // The buffer is still released with FreeFileBuffer. The base keeps it all.
  virtual void DropFileBufferBelow(char *pData, const char *pEnd);
  // ReadWholeFile that also tells the identity of the bytes it read, taken
  // from the same open file. A backend that cannot tell answers an identity
  // that is not known.
  virtual bool ReadWholeFileAndIdentity(const char *pszPath, char **ppData,
                                        size_t *pnSize, CFileIdentity &identity);
  // The identity of the file without reading it, opened as ReadWholeFile
  // opens it: it fails wherever ReadWholeFile would (error 32 while another
  // opener holds the file, 2 when it is missing, and so on).
  virtual bool QueryFileIdentity(const char *pszPath, CFileIdentity &identity);
  // Creates or replaces the file whole and atomically: afterwards the file
  // holds either its old bytes or all of the new ones, never anything in
  // between. Same no-sharing rule as ReadWholeFile.
  virtual bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) = 0;
  // ReplaceWholeFile with the bytes taken from a producer as it makes
  // them, so that a large file is never whole in memory: the same
  // atomicity, the same errors. When the producer or a write fails, the
  // temporary file goes and the old file stays exactly as it was. The base
  // gathers the bytes in memory and calls ReplaceWholeFile.
  virtual bool ReplaceWholeFileFrom(const char *pszPath, CFileProducer &producer);
  // Open-for-read probe with read sharing allowed; true when the file could
  // be opened (it is closed again at once).
  virtual bool ProbeFile(const char *pszPath) = 0;
  virtual bool DeleteFile(const char *pszPath) = 0;
  // Copies over an existing destination (CopyFileA, fail-if-exists false).
  virtual bool CopyFile(const char *pszFrom, const char *pszTo) = 0;
  // Appends the bytes to the file, making it when missing: a log's lines,
  // which readers may watch meanwhile. nSize 0 only asks that it can be
  // opened so. The base cannot (false, error 31).
  virtual bool AppendToFile(const char *pszPath, const void *pData, size_t nSize);

  // --- Cross-process operation lock ---------------------------------------
  // Waits for and takes the machine-wide exclusive lock of that name (names
  // compare without regard to letter case). Null on failure. The registrar
  // holds one around each operation so that parallel set-ups do not
  // overwrite each other's changes to hhcolreg.dat.
  virtual PlatformLock AcquireLock(const char *pszName) = 0;
  // The same, waiting nWaitMs milliseconds at most (0: not at all; negative:
  // as long as it takes). Null with PLATFORM_ERROR_TIMEOUT as the last error
  // when another holder kept it that long. A backend that cannot bound its
  // wait waits.
  virtual PlatformLock AcquireLockWithin(const char *pszName, int nWaitMs) {
    (void)nWaitMs;
    return AcquireLock(pszName);
  }
  virtual void ReleaseLock(PlatformLock hLock) = 0;

  // --- System -------------------------------------------------------------
  // GetVersion's low byte: the major version.
  virtual int MajorVersion() = 0;
  // The common application-data folder (CSIDL_COMMON_APPDATA, 35) into a
  // buffer of 261 bytes; false when the shell cannot say.
  virtual bool CommonAppDataFolder(char *pszBuffer) = 0;
  // GetWindowsDirectoryA into a buffer of nSize bytes; false on failure.
  virtual bool WindowsDirectory(char *pszBuffer, unsigned nSize) = 0;
  // A new GUID as 38 characters "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  // (capital hex) plus terminator; false when none can be made.
  virtual bool NewGuidText(char szText[40]) = 0;
  // One text to the debugger output (OutputDebugStringA or its stand-in).
  virtual void DebugOutput(const char *pszText) = 0;

  // --- Registry (Win32 conventions: 0 success, else an error code) --------
  virtual long RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool bWrite,
                          PlatformKey *phResult) = 0;
  virtual long RegCreateKey(PlatformKey hKey, const char *pszSubKey,
                            PlatformKey *phResult, bool *pbCreated) = 0;
  virtual long RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys,
                               uint32_t *pnMaxSubKeyLen, uint32_t *pnValues,
                               uint32_t *pnMaxValueNameLen, uint32_t *pnMaxValueLen) = 0;
  // *pnNameSize: capacity in, length out (as RegEnumValueA); *pnDataSize
  // likewise. Past the end: PLATFORM_ERROR_NO_MORE_ITEMS.
  virtual long RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                            uint32_t *pnNameSize, uint32_t *pnType, uint8_t *pData,
                            uint32_t *pnDataSize) = 0;
  // Past the end: PLATFORM_ERROR_NO_MORE_ITEMS.
  virtual long RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                          uint32_t nNameSize) = 0;
  // RegQueryValueA: the default value of hKey's sub-key (null: hKey itself);
  // *pnSize: capacity in, bytes with terminator out.
  virtual long RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey,
                                    char *pszBuffer, long *pnSize) = 0;
  virtual long RegQueryValue(PlatformKey hKey, const char *pszName, uint32_t *pnType,
                             uint8_t *pData, uint32_t *pnDataSize) = 0;
  virtual long RegSetValue(PlatformKey hKey, const char *pszName, uint32_t nType,
                           const uint8_t *pData, uint32_t nDataSize) = 0;
  virtual long RegDeleteValue(PlatformKey hKey, const char *pszName) = 0;
  // Deletes an empty sub-key.
  virtual long RegDeleteKey(PlatformKey hKey, const char *pszSubKey) = 0;
  virtual long RegCloseKey(PlatformKey hKey) = 0;
  virtual long RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                                  PlatformKey *phResult) = 0;

  // --- Private heaps ------------------------------------------------------
  virtual PlatformHeap HeapCreate() = 0;
  virtual void *HeapAlloc(PlatformHeap hHeap, size_t nSize) = 0;
  virtual bool HeapFree(PlatformHeap hHeap, void *p) = 0;
  virtual bool HeapDestroy(PlatformHeap hHeap) = 0;

  // --- Memory -------------------------------------------------------------
  // A hint that the nSize bytes of fresh memory at p are about to be
  // written: a backend that can map their pages in one call, instead of a
  // fault per page, does. Nothing fails; the base does nothing.
  virtual void PrefaultForWrite(void *p, size_t nSize);
};

// The backend in force: the one installed with SetPlatform, else the
// system's own (Win32 on Windows, the Wine prefix elsewhere).
CPlatform &Platform();
// Installs a backend (null restores the system's own); answers the previous
// one. Tests use it to run everything above the seam on a chosen machine.
CPlatform *SetPlatform(CPlatform *pPlatform);
// The system's own backend, created on first use.
CPlatform &SystemPlatform();
