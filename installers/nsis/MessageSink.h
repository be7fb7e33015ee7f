// MessageSink.h - where the library's messages go during one plug-in call.
//
// Each message shows as it arrives, one details-list line per line of the
// message, the way nsExec::ExecToLog shows a program's output: in the
// installer's details list, or through a script function the caller names
// (which can DetailPrint, the one way into NSIS's install log), and in a
// log file when one is asked for. A silent installer has no list; the list
// is then skipped altogether.
#pragma once

#include <windows.h>

#include <nsis/pluginapi.h>

#include <string>

class CMessageSink {
public:
  CMessageSink(HWND hwndParent, extra_parameters *pExtra);
  ~CMessageSink();

  CMessageSink(const CMessageSink &) = delete;
  CMessageSink &operator=(const CMessageSink &) = delete;

  // Appends every message to the file as well; answers false when it
  // cannot be opened.
  bool OpenLogFile(const TCHAR *pszPath);
  // Hands every line to the script function at this address
  // (GetFunctionAddress) instead of the details list.
  void SetScriptCallback(int nAddress) { m_nCallback = nAddress; }

  // One message, as the library or the plug-in says it.
  void Message(const std::string &text);
  // The last line that is not empty: what a failed call answers under
  // "error".
  const std::string &LastMessage() const { return m_LastMessage; }

  // For the library's message callback; pUserData is the sink.
  static void OnLibraryMessage(const char *pszText, void *pUserData);

private:
  void ShowLine(const std::string &line);

  HWND m_hList;
  extra_parameters *m_pExtra;
  int m_nCallback;
  HANDLE m_hLog;
  std::string m_LastMessage;
  std::string m_LogBuffer; // reused: one write per message
};
