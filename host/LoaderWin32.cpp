// LoaderWin32.cpp - the command's system calls on Windows.
#include "host/Loader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <stdint.h>
#include <stdio.h>
#include <windows.h>

LibraryHandle LoadRegistrarLibrary(std::string &error) {
  // The system's search order starts with the executable's own folder.
  HMODULE hModule = LoadLibraryA("shelver.dll");
  if (!hModule) {
    error = "cannot load shelver.dll (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  return hModule;
}

void *BindOrdinal(LibraryHandle hLibrary, int nOrdinal) {
  if (!hLibrary || nOrdinal < 1 || nOrdinal > 0xFFFF)
    return nullptr;
  FARPROC pfn = GetProcAddress(static_cast<HMODULE>(hLibrary),
                               MAKEINTRESOURCEA(static_cast<WORD>(nOrdinal)));
  // Through an integer: a code address converts to an object pointer here.
  return reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(pfn));
}

void UnloadRegistrarLibrary(LibraryHandle hLibrary) {
  if (hLibrary)
    FreeLibrary(static_cast<HMODULE>(hLibrary));
}

bool SystemHasWinePrefix() { return false; }

bool SelectWinePrefix(const char *, std::string &error) {
  error = "--prefix is available on Linux only";
  return false;
}

std::string FileArgumentPath(const std::string &path) { return path; }

bool IsHostPath(const std::string &, std::string &windowsPath) {
  windowsPath.clear();
  return false;
}

void SetStandardOutputBinary() { _setmode(_fileno(stdout), _O_BINARY); }

// Arguments and output are both in the ANSI code page: nothing to convert.
void SelectTerminalEncoding() {}

bool ArgumentToAnsi(const std::string &arg, std::string &ansi, std::string &,
                    unsigned long &) {
  ansi = arg;
  return true;
}

std::string AnsiToTerminal(const std::string &ansi) { return ansi; }

std::string TerminalToAnsi(const std::string &text) { return text; }

std::string ActiveWinePrefix() { return std::string(); }

std::string HostPathOf(const std::string &) { return std::string(); }

std::string ReadProblem(const std::string &windowsPath) {
  FILE *pFile = fopen(windowsPath.c_str(), "rb");
  if (!pFile)
    return strerror(errno);
  fclose(pFile);
  return std::string();
}

bool PathTaken(const std::string &windowsPath) {
  return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string WriteProblem(const std::string &windowsPath) {
  size_t nSlash = windowsPath.rfind('\\');
  std::string folder = nSlash == std::string::npos ? "." : windowsPath.substr(0, nSlash);
  DWORD nAttributes = GetFileAttributesA(folder.c_str());
  if (nAttributes == INVALID_FILE_ATTRIBUTES)
    return strerror(ENOENT);
  nAttributes = GetFileAttributesA(windowsPath.c_str());
  if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_READONLY))
    return strerror(EACCES);
  return std::string();
}

std::string WinePrefixProblem() { return std::string(); }

namespace {

volatile LONG g_bHoldInterrupts = 0;
volatile LONG g_bPendingInterrupt = 0;

BOOL WINAPI OnConsoleControl(DWORD nEvent) {
  if (nEvent != CTRL_C_EVENT && nEvent != CTRL_BREAK_EVENT)
    return FALSE;
  if (!g_bHoldInterrupts)
    return FALSE; // the default: the process ends
  InterlockedExchange(&g_bPendingInterrupt, 1);
  return TRUE;
}

} // namespace

// Windows has no SIGPIPE: a write to a closed pipe fails and is seen as such.
void IgnoreBrokenPipe() {}

void InstallInterruptHandlers() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

void HoldInterrupts() { InterlockedExchange(&g_bHoldInterrupts, 1); }

void ReleaseInterrupts() {
  InterlockedExchange(&g_bHoldInterrupts, 0);
  if (g_bPendingInterrupt)
    ExitProcess(STATUS_CONTROL_C_EXIT);
}
