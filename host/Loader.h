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

// Whether an option's value (ANSI) is a host path rather than a Windows one
// (Linux: it begins with '/'). When it is, windowsPath is its path on the
// prefix's drive C:, or "" when it lies outside the prefix.
bool IsHostPath(const std::string &value, std::string &windowsPath);

// --- Text between the terminal and the library ------------------------------
// The library's texts are ANSI (Windows-1252 under Wine). On Linux the
// terminal speaks the locale's encoding (the C locale is taken as UTF-8);
// on Windows both are the ANSI code page and nothing is converted.

// Reads the locale once; before any argument is converted.
void SelectTerminalEncoding();
// An argument as the library takes it. False when the argument holds a
// character the ANSI code page cannot hold, with that character in the
// terminal's encoding and its code point (0xFFFFFFFF for bytes that are no
// text of the locale).
bool ArgumentToAnsi(const std::string &arg, std::string &ansi, std::string &badChar,
                    unsigned long &nBadCodePoint);
// An ANSI text as the terminal shows it.
std::string AnsiToTerminal(const std::string &ansi);
// A text of the system (an error text, a host path) as ANSI, for reasons
// that mix it with the library's texts.
std::string TerminalToAnsi(const std::string &text);

// --- Files the command looks at to explain a failure --------------------------
// Paths are the library's (ANSI Windows paths). On Linux they lie in the
// Wine prefix; the host path is given beside them in reasons.

// The Wine prefix in use ("" on Windows), in the terminal's encoding.
std::string ActiveWinePrefix();
// The host path of a Windows path, as ANSI; "" when it is the path itself.
std::string HostPathOf(const std::string &windowsPath);
// Why the file cannot be opened for reading: the system's error text, or
// "" when it can.
std::string ReadProblem(const std::string &windowsPath);
// Whether anything (a file, a folder, a link) has that name.
bool PathTaken(const std::string &windowsPath);
// Why the file cannot be replaced (its folder or the file not writable):
// the system's error text, or "" when nothing is seen.
std::string WriteProblem(const std::string &windowsPath);
// Why the Wine prefix cannot serve as the machine ("" when it can, and on
// Windows).
std::string WinePrefixProblem();

// --- Signals --------------------------------------------------------------------
// A closed output (a pipe whose reader went away) must not end the command
// in the middle of an operation: writes then fail and the command stops
// printing instead.
void IgnoreBrokenPipe();
// Interrupts (SIGINT, SIGTERM, SIGHUP; Ctrl-C and Ctrl-Break on Windows)
// end the command at once, except while held: the first one is then kept
// and takes effect when released.
void InstallInterruptHandlers();
void HoldInterrupts();
void ReleaseInterrupts();

// Standard output passes bytes unchanged (no CR LF translation on Windows),
// so that fmt writes the document's own line ends.
void SetStandardOutputBinary();
