// MessageSink.cpp - the details list, the script callback and the log file.
#include "installers/nsis/MessageSink.h"

#include "installers/common/AnsiText.h"

#include <commctrl.h>

namespace {

// The details list of NSIS's install and uninstall pages.
const int kDetailsListId = 1016;
// SetDetailsPrint textonly and none set this bit: nothing goes to the list.
const int kDetailsListOff = 2;

// The current page's details list, or null (no window, another page).
HWND FindDetailsList(HWND hwndParent) {
  if (!hwndParent)
    return nullptr;
  HWND hPage = FindWindowEx(hwndParent, nullptr, TEXT("#32770"), nullptr);
  return hPage ? GetDlgItem(hPage, kDetailsListId) : nullptr;
}

} // namespace

CMessageSink::CMessageSink(HWND hwndParent, extra_parameters *pExtra)
    : m_hList(nullptr), m_pExtra(pExtra), m_nCallback(0), m_hLog(INVALID_HANDLE_VALUE) {
  const bool bSilent = pExtra && pExtra->exec_flags && pExtra->exec_flags->silent;
  if (!bSilent)
    m_hList = FindDetailsList(hwndParent);
}

CMessageSink::~CMessageSink() {
  if (m_hLog != INVALID_HANDLE_VALUE)
    CloseHandle(m_hLog);
}

bool CMessageSink::OpenLogFile(const TCHAR *pszPath) {
  if (m_hLog != INVALID_HANDLE_VALUE)
    CloseHandle(m_hLog);
  // Appending: one log can gather every call of an installer.
  m_hLog = CreateFile(pszPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  return m_hLog != INVALID_HANDLE_VALUE;
}

void CMessageSink::OnLibraryMessage(const char *pszText, void *pUserData) {
  static_cast<CMessageSink *>(pUserData)->Message(pszText ? pszText : "");
}

void CMessageSink::Message(const std::string &text) {
  // A message may hold line breaks of its own: each line is a line of the
  // list and of the log, which has CR LF line ends.
  if (m_hLog != INVALID_HANDLE_VALUE)
    m_LogBuffer.clear();
  size_t nStart = 0;
  for (;;) {
    size_t nEnd = text.find('\n', nStart);
    size_t nLength = (nEnd == std::string::npos ? text.size() : nEnd) - nStart;
    std::string line = text.substr(nStart, nLength);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    ShowLine(line);
    if (!line.empty())
      m_LastMessage = line;
    if (m_hLog != INVALID_HANDLE_VALUE)
      m_LogBuffer.append(line).append("\r\n");
    if (nEnd == std::string::npos)
      break;
    nStart = nEnd + 1;
  }
  if (m_hLog != INVALID_HANDLE_VALUE) {
    DWORD nWritten = 0;
    WriteFile(m_hLog, m_LogBuffer.data(), static_cast<DWORD>(m_LogBuffer.size()),
              &nWritten, nullptr);
  }
}

void CMessageSink::ShowLine(const std::string &line) {
#ifdef UNICODE
  std::wstring shown = AnsiToWide(line);
#else
  std::string shown = line;
#endif
  if (m_nCallback && m_pExtra && m_pExtra->ExecuteCodeSegment) {
    pushstring(shown.c_str());
    m_pExtra->ExecuteCodeSegment(m_nCallback - 1, nullptr);
    return;
  }
  if (!m_hList)
    return;
  if (m_pExtra && m_pExtra->exec_flags &&
      (m_pExtra->exec_flags->status_update & kDetailsListOff))
    return;
  LVITEM item = {};
  item.mask = LVIF_TEXT;
  item.iItem = ListView_GetItemCount(m_hList);
  item.pszText = const_cast<TCHAR *>(shown.c_str());
  ListView_InsertItem(m_hList, &item);
  ListView_EnsureVisible(m_hList, item.iItem, FALSE);
}
