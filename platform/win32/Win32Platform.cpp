// Win32Platform.cpp - the Win32 backend: errors, system, heaps and the
// factory; its files, locks and registry have files of their own (see
// Win32Platform.h).
#include "platform/win32/Win32Platform.h"
#include "platform/Backends.h"

#include <objbase.h>

#include <cstring>

using win32::CSavedError;
using win32::WriteAll;

namespace {

typedef BOOL(WINAPI *PFN_SHGetSpecialFolderPathA)(HWND, LPSTR, int, BOOL);

const int kCsidlCommonAppData = 35;

} // namespace

namespace win32 {

bool CommonAppDataPath(char *pszBuffer) {
  // The function is looked up at run time, so a system without the library or the export gets
  // false from here instead of a program that fails to load.
  HMODULE hShell = ::LoadLibraryA("Shell32.dll");
  if (!hShell)
    return false;
  PFN_SHGetSpecialFolderPathA pfn = reinterpret_cast<PFN_SHGetSpecialFolderPathA>(
      reinterpret_cast<void (*)()>(::GetProcAddress(hShell, "SHGetSpecialFolderPathA")));
  bool bOk = pfn && pfn(nullptr, pszBuffer, kCsidlCommonAppData, FALSE);
  // Holds the error of the lookup or the folder call across FreeLibrary; the destructor puts it
  // back after the return value is formed.
  CSavedError saved;
  ::FreeLibrary(hShell);
  return bOk;
}

} // namespace win32

uint32_t CWin32Platform::LastError() { return ::GetLastError(); }

void CWin32Platform::SetLastError(uint32_t nCode) { ::SetLastError(nCode); }

bool CWin32Platform::SystemErrorText(uint32_t nCode, std::string &text) {
  char *pszText = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in pszText, hence
  // the cast of a pointer's address and the LocalFree below. IGNORE_INSERTS is needed because no
  // arguments are passed for messages that hold %1.
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
          FORMAT_MESSAGE_FROM_SYSTEM,
      nullptr, nCode, 1024, reinterpret_cast<LPSTR>(&pszText), 0, nullptr);
  if (n == 0 || !pszText) {
    text.clear();
    return false;
  }
  text.assign(pszText, n);
  ::LocalFree(pszText);
  return true;
}

// The low byte of the low word is the major version: a low word of 0x0206, version 6.2, gives 6.
int CWin32Platform::MajorVersion() { return LOBYTE(LOWORD(::GetVersion())); }

bool CWin32Platform::CommonAppDataFolder(char *pszBuffer) {
  return win32::CommonAppDataPath(pszBuffer);
}

bool CWin32Platform::WindowsDirectory(char *pszBuffer, unsigned nSize) {
  UINT n = ::GetWindowsDirectoryA(pszBuffer, nSize);
  if (n == 0)
    return false;
  // Success returns the length without the null: "C:\Windows" gives 10 and needs nSize of at least
  // 11; with 10 the call returns 11 and is refused here.
  if (n >= nSize) { // the answer is the size it would need
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  return true;
}

bool CWin32Platform::NewGuidText(char szText[40]) {
  GUID guid;
  HRESULT hr = ::CoCreateGuid(&guid);
  // The low 16 bits of an HRESULT are its code, so 0x80070005 leaves 5 as the last error.
  if (FAILED(hr)) {
    ::SetLastError(static_cast<DWORD>(hr) & 0xFFFF);
    return false;
  }
  WCHAR wszText[40];
  int n = ::StringFromGUID2(guid, wszText, 40);
  // The count includes the terminating null: 38 characters and the null make 39, so the loop below
  // copies the terminator too.
  if (n != 39) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  for (int i = 0; i < 39; i++) // braces, hex digits and dashes only
    szText[i] = static_cast<char>(wszText[i]);
  return true;
}

void CWin32Platform::DebugOutput(const char *pszText) {
  if (!pszText)
    return;
  // Restores the caller's last error on each return below, so tracing between a failed call and
  // LastError() does not change the answer.
  CSavedError saved;
  ::OutputDebugStringA(pszText);
  char szLog[MAX_PATH * 4];
  DWORD n = ::GetEnvironmentVariableA("SHELVER_DEBUG_LOG", szLog, sizeof szLog);
  // Zero means the variable is unset or empty; a result of sizeof szLog or more is the size
  // needed, and szLog then holds no usable path.
  if (n == 0 || n >= sizeof szLog)
    return;
  // Append access puts each write at the end of the file, and the share flags let other processes
  // keep the log open for writing too.
  HANDLE hLog = ::CreateFileA(szLog, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hLog == INVALID_HANDLE_VALUE)
    return;
  WriteAll(hLog, pszText, strlen(pszText));
  ::CloseHandle(hLog);
}

PlatformHeap CWin32Platform::HeapCreate() { return ::HeapCreate(0, 0, 0); }

void *CWin32Platform::HeapAlloc(PlatformHeap hHeap, size_t nSize) {
  void *p = ::HeapAlloc(static_cast<HANDLE>(hHeap), 0, nSize);
  // The API's HeapAlloc does not set the last error itself, so it is set here for callers that
  // read LastError().
  if (!p)
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

bool CWin32Platform::HeapFree(PlatformHeap hHeap, void *p) {
  return ::HeapFree(static_cast<HANDLE>(hHeap), 0, p) != 0;
}

bool CWin32Platform::HeapDestroy(PlatformHeap hHeap) {
  return ::HeapDestroy(static_cast<HANDLE>(hHeap)) != 0;
}

CPlatform *CreateSystemPlatform() { return new CWin32Platform(); }
