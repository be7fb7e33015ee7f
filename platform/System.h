// System.h - the seam's system: the thread's last error and the system's
// texts for it, what the machine says of itself (version, folders), GUIDs,
// the debug output, private heaps and a hint about fresh memory.
#pragma once

#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A private heap for registry values.
typedef void *PlatformHeap;

class CSystem {
public:
  virtual ~CSystem() {}

  // --- Errors -------------------------------------------------------------
  // The Win32 error code of the last failing call on this thread, whichever
  // part of the seam made it.
  virtual uint32_t LastError() = 0;
  virtual void SetLastError(uint32_t nCode) = 0;
  // The system's text for a code, as FormatMessageA gives it (it ends with
  // the system's line break); false when the system has none.
  virtual bool SystemErrorText(uint32_t nCode, std::string &text) = 0;

  // --- The machine --------------------------------------------------------
  // GetVersion's low byte: the major version.
  virtual int MajorVersion() = 0;
  // The common application-data folder (CSIDL_COMMON_APPDATA, 35) into a
  // buffer of 261 bytes; false when the shell cannot say.
  virtual bool CommonAppDataFolder(char *pszBuffer) = 0;
  // GetWindowsDirectoryA into a buffer of nSize bytes; false on failure.
  virtual bool WindowsDirectory(char *pszBuffer, unsigned nSize) = 0;

  // --- GUIDs and the debug output -----------------------------------------
  // A new GUID as 38 characters "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  // (capital hex) plus terminator; false when none can be made.
  virtual bool NewGuidText(char szText[40]) = 0;
  // One text to the debugger output (OutputDebugStringA or its stand-in).
  virtual void DebugOutput(const char *pszText) = 0;

  // --- Memory -------------------------------------------------------------
  virtual PlatformHeap HeapCreate() = 0;
  virtual void *HeapAlloc(PlatformHeap hHeap, size_t nSize) = 0;
  virtual bool HeapFree(PlatformHeap hHeap, void *p) = 0;
  virtual bool HeapDestroy(PlatformHeap hHeap) = 0;
  // A hint that the nSize bytes of fresh memory at p are about to be
  // written: a backend that can map their pages in one call, instead of a
  // fault per page, does. Nothing fails; the base does nothing.
  virtual void PrefaultForWrite(void *p, size_t nSize);
};
