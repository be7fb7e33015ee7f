// Loader.h - what the command needs of the system it runs on.
//
// The command binds the library exactly as a set-up program would: it
// loads it at run time and asks for each member by ordinal. Everything
// system-specific (dlopen or LoadLibraryA, the environment, the mode of
// standard output) sits behind these few calls, one source file per system.
#pragma once

#include <string>

// The loaded library; null when none.
typedef void *LibraryHandle;

// Loads the registrar library: libshelver.so next to the executable (or in
// the library folder of an installed tree) on Linux, "shelver.dll" by the
// system's search order on Windows. Null on failure, with the reason.
LibraryHandle LoadRegistrarLibrary(std::string &error);
// The entry point of one ordinal (1 to 20), or null.
void *BindOrdinal(LibraryHandle hLibrary, int nOrdinal);
void UnloadRegistrarLibrary(LibraryHandle hLibrary);

// True where --prefix exists (Linux: the Windows machine is a Wine prefix).
bool SystemHasWinePrefix();
// Makes DIR the Wine prefix of this process (WINEPREFIX) before the library
// or the file tools look at the machine. False with the reason on failure.
bool SelectWinePrefix(const char *pszDir, std::string &error);

// The path of a file named on the command line as the library's file layer
// takes it: on Linux a relative host path is made absolute (the layer reads
// a path without a drive as a Windows path); Windows paths stay as they are.
std::string FileArgumentPath(const std::string &path);

// Standard output passes bytes unchanged (no CR LF translation on Windows),
// so that fmt writes the document's own line ends.
void SetStandardOutputBinary();
