// Win32Platform.cpp - the Win32 backend's system part (errors, machine
// answers, GUIDs, debug output, heaps) and the system's own machine; its
// files, locks and registry have files of their own (see Win32Platform.h).
#include "platform/win32/Win32Platform.h"
#include "platform/common/SystemBackend.h"

#include <objbase.h>

using win32::CSavedError;

namespace {

typedef BOOL(WINAPI *PFN_SHGetSpecialFolderPathA)(HWND, LPSTR, int, BOOL);

const int kCsidlCommonAppData = 35;

} // namespace

namespace win32 {

bool CommonAppDataPath(char *pszBuffer) {
  HMODULE hShell = ::LoadLibraryA("Shell32.dll");
  if (!hShell)
    return false;
  // GetProcAddress gives null when the export is missing, so the call below tests pfn first. The
  // cast through a plain function pointer avoids compiler warnings about mismatched function
  // types.
  PFN_SHGetSpecialFolderPathA pfn = reinterpret_cast<PFN_SHGetSpecialFolderPathA>(
      reinterpret_cast<void (*)()>(::GetProcAddress(hShell, "SHGetSpecialFolderPathA")));
  bool bOk = pfn && pfn(nullptr, pszBuffer, kCsidlCommonAppData, FALSE);
  // Taken before FreeLibrary and restored on return, so the caller sees the error of the folder
  // lookup and not that of the unload.
  CSavedError saved;
  ::FreeLibrary(hShell);
  return bOk;
}

} // namespace win32

uint32_t CWin32System::LastError() { return ::GetLastError(); }

void CWin32System::SetLastError(uint32_t nCode) { ::SetLastError(nCode); }

bool CWin32System::SystemErrorText(uint32_t nCode, std::string &text) {
  char *pszText = nullptr;
  // With ALLOCATE_BUFFER the API stores a pointer to its own buffer in pszText, hence the cast of
  // its address. IGNORE_INSERTS leaves marks such as %1 as they stand, since no arguments are
  // passed.
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
          FORMAT_MESSAGE_FROM_SYSTEM,
      nullptr, nCode, 1024, reinterpret_cast<LPSTR>(&pszText), 0, nullptr);
  if (n == 0 || !pszText) {
    text.clear();
    return false;
  }
  // The text must be copied before LocalFree releases it; n leaves out the terminating null.
  text.assign(pszText, n);
  ::LocalFree(pszText);
  return true;
}

// The lowest byte holds the major version: a low word of 0x0106 means 6.1 and gives 6.
int CWin32System::MajorVersion() { return LOBYTE(LOWORD(::GetVersion())); }

bool CWin32System::CommonAppDataFolder(char *pszBuffer) {
  return win32::CommonAppDataPath(pszBuffer);
}

bool CWin32System::WindowsDirectory(char *pszBuffer, unsigned nSize) {
  UINT n = ::GetWindowsDirectoryA(pszBuffer, nSize);
  if (n == 0)
    return false;
  // On success n leaves out the null: "C:\Windows" gives 10 and needs nSize 11. With nSize 10 the
  // API answers 11 and this branch fails the call.
  if (n >= nSize) { // the answer is the size it would need
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  return true;
}

bool CWin32System::NewGuidText(char szText[40]) {
  GUID guid;
  HRESULT hr = ::CoCreateGuid(&guid);
  // CoCreateGuid reports through its HRESULT, so the low 16 bits become the last error: 0x80070005
  // gives 5.
  if (FAILED(hr)) {
    ::SetLastError(static_cast<DWORD>(hr) & 0xFFFF);
    return false;
  }
  WCHAR wszText[40];
  int n = ::StringFromGUID2(guid, wszText, 40);
  // The count is 38 characters and the terminating null, so the loop below copies the null as
  // well.
  if (n != 39) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  for (int i = 0; i < 39; i++) // braces, hex digits and dashes only
    szText[i] = static_cast<char>(wszText[i]);
  return true;
}

void CWin32System::DebugOutput(const char *pszText) {
  if (!pszText)
    return;
  CSavedError saved;
  ::OutputDebugStringA(pszText);
}

PlatformHeap CWin32System::HeapCreate() { return ::HeapCreate(0, 0, 0); }

void *CWin32System::HeapAlloc(PlatformHeap hHeap, size_t nSize) {
  // HeapAlloc sets no last error itself. With flags 0 the block's contents are not zeroed.
  void *p = ::HeapAlloc(static_cast<HANDLE>(hHeap), 0, nSize);
  if (!p)
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

bool CWin32System::HeapFree(PlatformHeap hHeap, void *p) {
  return ::HeapFree(static_cast<HANDLE>(hHeap), 0, p) != 0;
}

// Destroying the heap also releases blocks that were not freed one by one, so no pointer into it
// may be used afterwards.
bool CWin32System::HeapDestroy(PlatformHeap hHeap) {
  return ::HeapDestroy(static_cast<HANDLE>(hHeap)) != 0;
}

namespace {

CWin32Machine *NewWin32Machine() { return new CWin32Machine(); }

} // namespace

const CMachine &SystemMachine() {
  return OwnedSystemMachine<CWin32Machine, NewWin32Machine>();
}
