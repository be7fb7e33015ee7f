// DebugLog.h - the debug output copied to a file, for tests that compare
// what two runs said (the differential test of the Linux and the Windows
// command) or look at it afterwards.
//
// The shipped backends write their debug texts to the debugger (Windows)
// or, with SHELVER_DEBUG set, to standard error (Linux), never to a file;
// this wrapper of a system part adds the file, in test builds only.
#pragma once

#include "platform/System.h"

#include <string>

class CDebugLogSystem : public CSystem {
public:
  // Every text given to DebugOutput goes to inner, then is appended to the
  // file at logPath (a path the C++ library opens as it stands).
  CDebugLogSystem(CSystem &inner, std::string logPath);
  // The same over the system's own part, looked up at each call: a wrapper
  // installed as a library loads must not make the system's machine before
  // its host has said which one (the command's --prefix).
  explicit CDebugLogSystem(std::string logPath);

  uint32_t LastError() override { return Inner().LastError(); }
  void SetLastError(uint32_t nCode) override { Inner().SetLastError(nCode); }
  bool SystemErrorText(uint32_t nCode, std::string &text) override {
    return Inner().SystemErrorText(nCode, text);
  }
  int MajorVersion() override { return Inner().MajorVersion(); }
  bool CommonAppDataFolder(char *pszBuffer) override {
    return Inner().CommonAppDataFolder(pszBuffer);
  }
  bool WindowsDirectory(char *pszBuffer, unsigned nSize) override {
    return Inner().WindowsDirectory(pszBuffer, nSize);
  }
  bool NewGuidText(char szText[40]) override { return Inner().NewGuidText(szText); }
  void DebugOutput(const char *pszText) override;
  PlatformHeap HeapCreate() override { return Inner().HeapCreate(); }
  void *HeapAlloc(PlatformHeap hHeap, size_t nSize) override {
    return Inner().HeapAlloc(hHeap, nSize);
  }
  bool HeapFree(PlatformHeap hHeap, void *p) override {
    return Inner().HeapFree(hHeap, p);
  }
  bool HeapDestroy(PlatformHeap hHeap) override { return Inner().HeapDestroy(hHeap); }
  void PrefaultForWrite(void *p, size_t nSize) override {
    Inner().PrefaultForWrite(p, nSize);
  }

private:
  CSystem &Inner();

  CSystem *m_pInner; // null: the system's own
  const std::string m_LogPath;
};
