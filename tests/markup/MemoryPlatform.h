// MemoryPlatform.h - a machine of files held in memory, for the markup tests.
//
// Files are a map from path to bytes; a replace can be told to fail, and
// debug output is collected. It serves the two parts of the seam the markup
// engine calls, files and the system; the system answers as a machine that
// has nothing. Installed for the lifetime of the object.
#pragma once

#include "platform/Platform.h"

#include <cstring>
#include <map>
#include <string>

class CMemoryPlatform : public CFiles, public CSystem {
public:
  CMemoryPlatform()
      : m_Previous(InstallMachine(CMachine{this, nullptr, nullptr, this})) {}
  ~CMemoryPlatform() override { InstallMachine(m_Previous); }

  std::map<std::string, std::string> files;
  std::string debugLog;
  // Stays in force until the test clears it; every replace fails meanwhile and leaves the map
  // untouched.
  bool bFailReplace = false;
  // Counts refused replaces as well as successful ones.
  int nReplaceCalls = 0;
  // Successful reads less frees: 0 once each buffer has been given back.
  int nOpenBuffers = 0;

  // A later success does not clear the code, so it means something only after a failure.
  uint32_t LastError() override { return m_nError; }
  void SetLastError(uint32_t nCode) override { m_nError = nCode; }
  bool SystemErrorText(uint32_t, std::string &) override { return false; }

  bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) override {
    auto it = files.find(pszPath);
    if (it == files.end()) {
      m_nError = PLATFORM_ERROR_FILE_NOT_FOUND;
      return false;
    }
    // One byte more than the file for a closing 0 that the reported size leaves out: "abc"
    // allocates 4 bytes and reports 3. An empty file still gives a buffer, not null.
    char *pData = new char[it->second.size() + 1];
    memcpy(pData, it->second.data(), it->second.size());
    pData[it->second.size()] = '\0';
    *ppData = pData;
    *pnSize = it->second.size();
    ++nOpenBuffers;
    return true;
  }
  void FreeFileBuffer(char *pData) override {
    --nOpenBuffers;
    delete[] pData;
  }
  bool ReplaceWholeFile(const char *pszPath, const void *pData, size_t nSize) override {
    ++nReplaceCalls;
    if (bFailReplace) {
      m_nError = PLATFORM_ERROR_DISK_FULL;
      return false;
    }
    // Assigning by size keeps 0 bytes inside the data; a path not yet in the map is added.
    files[pszPath].assign(static_cast<const char *>(pData), nSize);
    return true;
  }
  // Paths match byte for byte, so case and the kind of slash count.
  bool ProbeFile(const char *pszPath) override { return files.count(pszPath) != 0; }
  bool DeleteFile(const char *pszPath) override { return files.erase(pszPath) != 0; }
  bool CopyFile(const char *, const char *) override { return false; }

  int MajorVersion() override { return 6; }
  bool CommonAppDataFolder(char *) override { return false; }
  bool WindowsDirectory(char *, unsigned) override { return false; }
  bool NewGuidText(char[40]) override { return false; }
  void DebugOutput(const char *pszText) override { debugLog += pszText; }

  PlatformHeap HeapCreate() override { return nullptr; }
  void *HeapAlloc(PlatformHeap, size_t) override { return nullptr; }
  bool HeapFree(PlatformHeap, void *) override { return false; }
  bool HeapDestroy(PlatformHeap) override { return false; }

private:
  CMachine m_Previous;
  uint32_t m_nError = 0;
};
