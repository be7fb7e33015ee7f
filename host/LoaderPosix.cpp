// LoaderPosix.cpp - the command's system calls on Linux.
#include "host/Loader.h"

#include "foundation/Windows1252.h"
#include "shelver/HelpRegistrar.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef SHELVER_LIBRARY_FILE
// Carries out the command's system calls with dlopen, iconv and POSIX file and signal functions.
// Text passes between the terminal's encoding and Windows-1252 by way of UTF-8, steered by two
// globals that SelectTerminalEncoding sets, so it has to run before any conversion. Windows paths
// are mapped to host paths through the Wine prefix, which is read from the environment at each
// use, so SelectWinePrefix affects the calls after it. The interrupt functions share two flags
// with the signal handler.
#define SHELVER_LIBRARY_FILE "libshelver.so"
#endif
// The library folder of an installed tree, relative to the executable's.
#ifndef SHELVER_LIBRARY_RELDIR
#define SHELVER_LIBRARY_RELDIR "../lib"
#endif

namespace {

// What a LibraryHandle points to: allocated by LoadRegistrarLibrary, freed by
// UnloadRegistrarLibrary. The function pointer lies inside the module and is valid while it stays
// loaded.
struct CPosixLibrary {
  void *hModule;
  ShelverOrdinalFn pfnOrdinal;
};

std::string ExecutableFolder() {
  char szPath[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t nLength = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
  if (nLength <= 0)
    return std::string();
  std::string path(szPath, static_cast<size_t>(nLength));
  size_t nSlash = path.rfind('/');
  return nSlash == std::string::npos ? std::string() : path.substr(0, nSlash);
}

} // namespace

// Takes the first candidate that opens. For an executable in /opt/s/bin the defaults give
// /opt/s/bin/libshelver.so, then /opt/s/bin/../lib/libshelver.so.
LibraryHandle LoadRegistrarLibrary(std::string &error) {
  std::string folder = ExecutableFolder();
  const std::string candidates[] = {
      folder + "/" SHELVER_LIBRARY_FILE,
      folder + "/" SHELVER_LIBRARY_RELDIR "/" SHELVER_LIBRARY_FILE,
  };
  void *hModule = nullptr;
  std::string reasons;
  for (const std::string &candidate : candidates) {
    // Without a folder the candidates would point into the root directory. A missing file is
    // passed over silently, so it cannot replace the reason left by one that exists but fails to
    // load.
    if (folder.empty() || access(candidate.c_str(), F_OK) != 0)
      continue;
    // RTLD_NOW makes an unresolved function fail here, with a reason, instead of at its first call
    // later.
    hModule = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (hModule)
      break;
    const char *pszReason = dlerror();
    reasons = pszReason ? pszReason : candidate;
  }
  if (!hModule) {
    // No reason means that no candidate was there to try.
    error = reasons.empty() ? "cannot find " SHELVER_LIBRARY_FILE
                              " next to the executable"
                            : "cannot load the library: " + reasons;
    return nullptr;
  }
  // The one symbol looked up by name; BindOrdinal gets the members through it.
  void *pSymbol = dlsym(hModule, SHELVER_ORDINAL_SYMBOL);
  if (!pSymbol) {
    error = "the library does not export " SHELVER_ORDINAL_SYMBOL;
    dlclose(hModule);
    return nullptr;
  }
  CPosixLibrary *pLibrary = new CPosixLibrary;
  pLibrary->hModule = hModule;
  pLibrary->pfnOrdinal = reinterpret_cast<ShelverOrdinalFn>(pSymbol);
  return pLibrary;
}

void *BindOrdinal(LibraryHandle hLibrary, int nOrdinal) {
  CPosixLibrary *pLibrary = static_cast<CPosixLibrary *>(hLibrary);
  return pLibrary ? pLibrary->pfnOrdinal(nOrdinal) : nullptr;
}

// Pointers obtained from BindOrdinal must not be called after this. A null handle is accepted.
void UnloadRegistrarLibrary(LibraryHandle hLibrary) {
  CPosixLibrary *pLibrary = static_cast<CPosixLibrary *>(hLibrary);
  if (!pLibrary)
    return;
  dlclose(pLibrary->hModule);
  delete pLibrary;
}

bool SystemHasWinePrefix() { return true; }

bool SelectWinePrefix(const char *pszDir, std::string &error) {
  if (!pszDir || !*pszDir) {
    error = "--prefix needs a folder";
    return false;
  }
  // The 1 replaces a WINEPREFIX inherited from the caller.
  if (setenv("WINEPREFIX", pszDir, 1) != 0) {
    error = "cannot set WINEPREFIX";
    return false;
  }
  return true;
}

// In /home/u, "a.hhc" becomes "/home/u/a.hhc", while "/tmp/a.hhc" and "C:\a.hhc" stay as they are.
// If the current folder cannot be read, the path is returned unchanged.
std::string FileArgumentPath(const std::string &path) {
  bool bHasDrive =
      path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (path.empty() || path[0] == '/' || bHasDrive)
    return path;
  char szFolder[PATH_MAX];
  if (!getcwd(szFolder, sizeof(szFolder)))
    return path;
  return std::string(szFolder) + "/" + path;
}

void SetStandardOutputBinary() {}

// --- Text ------------------------------------------------------------------------

namespace {

// The terminal's encoding: UTF-8 (also for the C locale, whose ASCII says
// nothing about bytes from 128 up) or another codeset, converted by iconv.
bool g_bTerminalUtf8 = true;
// Kept exactly as the system spells it, since iconv_open is given this name.
std::string g_terminalCodeset;

// Converts with iconv; false when the text has no form in the target.
bool Convert(const std::string &in, const char *pszTo, const char *pszFrom,
             std::string &out) {
  iconv_t cd = iconv_open(pszTo, pszFrom);
  if (cd == (iconv_t)-1)
    return false;
  out.clear();
  // The extra 16 bytes leave room for a whole character even when the input is a single byte.
  std::string buffer(in.size() * 4 + 16, '\0');
  char *pIn = const_cast<char *>(in.data());
  size_t nIn = in.size();
  bool bOk = true;
  while (nIn > 0) {
    char *pOut = &buffer[0];
    size_t nOut = buffer.size();
    size_t nDone = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    out.append(buffer.data(), buffer.size() - nOut);
    // E2BIG just means the buffer is full: its content is already appended and iconv has advanced
    // pIn, so the loop resumes there. Other errors, such as an invalid or cut-off character, end
    // the conversion.
    if (nDone == (size_t)-1 && errno != E2BIG) {
      bOk = false;
      break;
    }
  }
  iconv_close(cd);
  return bOk;
}

// TRANSLIT lets iconv put a similar character where the terminal has none. If the conversion still
// fails, the UTF-8 text is returned, so a message is not lost.
std::string TerminalFromUtf8(const std::string &utf8) {
  if (g_bTerminalUtf8)
    return utf8;
  std::string out;
  std::string target = g_terminalCodeset + "//TRANSLIT";
  return Convert(utf8, target.c_str(), "UTF-8", out) ? out : utf8;
}

// On a UTF-8 terminal the bytes pass unchecked and bOk is true, so malformed input is left for the
// caller's next conversion to detect.
std::string Utf8FromTerminal(const std::string &text, bool &bOk) {
  bOk = true;
  if (g_bTerminalUtf8)
    return text;
  std::string out;
  bOk = Convert(text, "UTF-8", g_terminalCodeset.c_str(), out);
  return out;
}

} // namespace

void SelectTerminalEncoding() {
  // Must come before nl_langinfo, which describes the current locale. Setting LC_CTYPE alone
  // leaves number formats and the other categories as they were.
  setlocale(LC_CTYPE, "");
  const char *pszCodeset = nl_langinfo(CODESET);
  std::string codeset = pszCodeset ? pszCodeset : "";
  std::string upper;
  // Dropping the separators and case lets "UTF-8" and "utf8" compare equal.
  for (char c : codeset)
    if (c != '-' && c != '_')
      upper += (char)toupper((unsigned char)c);
  // ANSIX3.41968 is what remains of "ANSI_X3.4-1968", the codeset name glibc gives for the C
  // locale.
  g_bTerminalUtf8 = upper.empty() || upper == "UTF8" || upper == "ANSIX3.41968" ||
                    upper == "ASCII" || upper == "USASCII";
  g_terminalCodeset = codeset;
}

bool ArgumentToAnsi(const std::string &arg, std::string &ansi, std::string &badChar,
                    unsigned long &nBadCodePoint) {
  bool bOk = true;
  std::string utf8 = Utf8FromTerminal(arg, bOk);
  // Preset for the case where the terminal's bytes do not decode and FromUtf8 is never called.
  uint32_t nBad = windows1252::kInvalidUtf8;
  if (bOk && windows1252::FromUtf8(utf8, ansi, &nBad))
    return true;
  nBadCodePoint = nBad;
  badChar.clear();
  // There is a character to show only if the text decoded; otherwise badChar stays empty.
  if (bOk && nBad != windows1252::kInvalidUtf8) {
    std::string one;
    windows1252::AppendUtf8(nBad, one);
    badChar = TerminalFromUtf8(one);
  }
  return false;
}

std::string AnsiToTerminal(const std::string &ansi) {
  bool bAscii = true;
  // ASCII bytes are the same in both encodings, so pure ASCII text skips the conversion.
  for (unsigned char c : ansi)
    bAscii = bAscii && c < 0x80;
  return bAscii ? ansi : TerminalFromUtf8(windows1252::ToUtf8(ansi));
}

std::string TerminalToAnsi(const std::string &text) {
  bool bOk = true;
  std::string utf8 = Utf8FromTerminal(text, bOk);
  // Text that does not decode is passed on as raw bytes, so an error reason still yields something
  // to print.
  return windows1252::FromUtf8Lossy(bOk ? utf8 : text);
}

// --- Files -------------------------------------------------------------------------

namespace {

// The host path of a Windows path with a drive letter, in the host's bytes
// (Wine keeps file names as UTF-8); "" for any other path.
std::string HostBytes(const std::string &windowsPath) {
  // The size test comes first because the others index into the string. A drive-relative "C:a", a
  // path with "C:/" and a network path give "".
  if (windowsPath.size() < 3 || windowsPath[1] != ':' || windowsPath[2] != '\\' ||
      !isalpha((unsigned char)windowsPath[0]))
    return std::string();
  // The links in dosdevices have lowercase names.
  const char cDrive = (char)tolower((unsigned char)windowsPath[0]);
  std::string drive = ActiveWinePrefix() + "/dosdevices/" + cDrive + ":";
  struct stat info;
  char szReal[PATH_MAX];
  // As the library maps drives: the link, else drive_c for C:.
  if (lstat(drive.c_str(), &info) != 0 && cDrive == 'c')
    drive = ActiveWinePrefix() + "/drive_c";
  else if (realpath(drive.c_str(), szReal))
    drive = szReal;
  std::string rest = windowsPath.substr(3);
  for (char &c : rest)
    if (c == '\\')
      c = '/';
  return drive + "/" + windows1252::ToUtf8(rest);
}

std::string ErrorText(int nError) { return TerminalToAnsi(strerror(nError)); }

// Folder as it is and with its links resolved, each with a trailing '/'.
std::vector<std::string> FolderForms(const std::string &folder) {
  // A path may name the prefix through a link or by its real location, so both are offered for
  // matching. The trailing slash keeps /p/drive_c from matching /p/drive_c2.
  std::vector<std::string> forms = {folder + "/"};
  char szReal[PATH_MAX];
  if (realpath(folder.c_str(), szReal))
    forms.push_back(std::string(szReal) + "/");
  return forms;
}

} // namespace

// With the prefix /home/u/.wine, /home/u/.wine/drive_c/Help/a.chm gives C:\Help\a.chm.
bool IsHostPath(const std::string &value, std::string &windowsPath) {
  windowsPath.clear();
  if (value.empty() || value[0] != '/')
    return false;
  // The value is ANSI but the prefix is in the host's bytes, so they are compared as UTF-8.
  const std::string host = windows1252::ToUtf8(value);
  std::vector<std::string> drives = FolderForms(ActiveWinePrefix() + "/dosdevices/c:");
  for (const std::string &form : FolderForms(ActiveWinePrefix() + "/drive_c"))
    drives.push_back(form);
  for (const std::string &drive : drives) {
    if (host.compare(0, drive.size(), drive) != 0)
      continue;
    // Cut where the match ends in the same bytes it was made in, then
    // back to the code page: the prefix's name may not be ASCII.
    std::string rest = windows1252::FromUtf8Lossy(host.substr(drive.size()));
    for (char &c : rest)
      if (c == '/')
        c = '\\';
    windowsPath = "C:\\" + rest;
    return true;
  }
  // Still a host path, but under no form of drive C:, so windowsPath stays empty.
  return true;
}

std::string ActiveWinePrefix() {
  const char *pszPrefix = getenv("WINEPREFIX");
  // An empty variable counts as unset and falls through to the default folder.
  if (pszPrefix && *pszPrefix)
    return pszPrefix;
  const char *pszHome = getenv("HOME");
  return std::string(pszHome ? pszHome : "") + "/.wine";
}

std::string HostPathOf(const std::string &windowsPath) {
  std::string host = HostBytes(windowsPath);
  return host.empty() ? host : TerminalToAnsi(host);
}

namespace {

// A path the file layer takes: a Windows path, or on Linux a host one.
std::string HostForm(const std::string &path) {
  return !path.empty() && path[0] == '/' ? path : HostBytes(path);
}

} // namespace

// A path with no host form gives "", so an empty result can also mean that no reason is known.
std::string ReadProblem(const std::string &windowsPath) {
  std::string host = HostForm(windowsPath);
  if (host.empty())
    return std::string();
  int fd = open(host.c_str(), O_RDONLY);
  if (fd < 0)
    return ErrorText(errno);
  struct stat info;
  // Asks about the open descriptor, so the answer concerns the very file that was opened.
  const bool bStat = fstat(fd, &info) == 0;
  close(fd);
  // Opening a folder for reading succeeds on Linux, so it has to be detected separately.
  if (bStat && S_ISDIR(info.st_mode))
    return ErrorText(EISDIR);
  return bStat && !S_ISREG(info.st_mode) ? std::string("not a regular file")
                                         : std::string();
}

bool PathTaken(const std::string &windowsPath) {
  std::string host = HostForm(windowsPath);
  struct stat info;
  // lstat does not follow links, so a link whose target is gone still counts as taken.
  return !host.empty() && lstat(host.c_str(), &info) == 0;
}

std::string WriteProblem(const std::string &windowsPath) {
  std::string host = HostForm(windowsPath);
  if (host.empty())
    return std::string();
  std::string folder = host.substr(0, host.rfind('/'));
  if (access(folder.c_str(), W_OK) != 0)
    return ErrorText(errno);
  // A file that does not exist yet is no problem; the folder's permission, tested above, decides
  // then.
  if (access(host.c_str(), F_OK) == 0 && access(host.c_str(), W_OK) != 0)
    return ErrorText(errno);
  // The library takes a file without write bits as read-only, as Windows
  // does, also where access() lets the superuser write it.
  struct stat info;
  // Mode 0444 has none of the three write bits and is reported; 0644 has the owner's and passes.
  if (stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return ErrorText(EACCES) + " (the file is read-only)";
  return std::string();
}

std::string WinePrefixProblem() {
  std::string prefix = ActiveWinePrefix();
  struct stat info;
  if (stat(prefix.c_str(), &info) != 0)
    return ErrorText(errno);
  if (!S_ISDIR(info.st_mode))
    return ErrorText(ENOTDIR);
  return std::string();
}

// --- Signals -------------------------------------------------------------------------

namespace {

// Shared with the signal handler, hence volatile sig_atomic_t, which a handler may read and write
// without seeing a half-made change.
volatile sig_atomic_t g_bHoldInterrupts = 0;
volatile sig_atomic_t g_nPendingInterrupt = 0;
const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

void OnInterrupt(int nSignal) {
  if (!g_bHoldInterrupts) {
    // The default action, as if there were no handler.
    signal(nSignal, SIG_DFL);
    // Raising the signal again lets the process die by it, so the parent sees the true cause. The
    // signal is blocked while its handler runs, so it takes effect on return.
    raise(nSignal);
    return;
  }
  // If SIGINT and then SIGTERM arrive while held, SIGINT is the one raised on release.
  if (!g_nPendingInterrupt)
    g_nPendingInterrupt = nSignal;
}

} // namespace

// A write to a closed pipe then fails with EPIPE instead of killing the process.
void IgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

void InstallInterruptHandlers() {
  for (int nSignal : kInterrupts) {
    struct sigaction old;
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (sigaction(nSignal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A lock wait or a write goes on after the handler has noted the signal.
    action.sa_flags = SA_RESTART;
    sigaction(nSignal, &action, nullptr);
  }
}

// A flag, not a count: holds do not nest, and the first release ends them all.
void HoldInterrupts() { g_bHoldInterrupts = 1; }

void ReleaseInterrupts() {
  // Cleared before the pending signal is read. In the other order, a signal arriving between the
  // two steps would be noted but not acted on by this release.
  g_bHoldInterrupts = 0;
  int nSignal = g_nPendingInterrupt;
  if (nSignal) {
    signal(nSignal, SIG_DFL);
    // The default action of these signals ends the process, so the pending number needs no reset.
    raise(nSignal);
  }
}
