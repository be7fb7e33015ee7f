// LoaderWin32.cpp - the command's system calls on Windows.
#include "host/Loader.h"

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

void SetStandardOutputBinary() { _setmode(_fileno(stdout), _O_BINARY); }
