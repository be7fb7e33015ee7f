// TestMachine.cpp - a fresh scratch machine per test (see TestMachine.h).
#include "support/TestMachine.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Keeps two machines of one process apart even if their clock readings are equal; atomic, so
// threads may create machines at once.
std::atomic<unsigned> g_nMachines{0};

// A name no other test run on this machine uses at the same time.
std::string UniqueName() {
  std::random_device rd;
  std::ostringstream name;
  name << "shelver-machine-"
       << std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000 << "-"
       << g_nMachines.fetch_add(1) << "-" << std::hex << rd();
  return name.str();
}

// Outside Windows a backslash is an ordinary character in a file name, so "windows\Help" would
// otherwise name one file instead of a folder and its child.
std::string Slashes(std::string path) {
#if !defined(_WIN32)
  for (char &c : path)
    if (c == '\\')
      c = '/';
#endif
  return path;
}

void WriteBytes(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
}

const char kCollectionsKey[] = "Software\\Microsoft\\HTML Help Collections";

#if !defined(_WIN32)
// A registry path as Wine writes it inside a section name.
std::string EscapeKeyPath(const std::string &path) {
  // Each backslash or bracket gets a backslash in front: Software\Wine becomes Software\\Wine, and
  // a bracket inside a key name cannot be taken for the end of the section name.
  std::string out;
  for (char c : path) {
    if (c == '\\' || c == '[' || c == ']')
      out += '\\';
    out += c;
  }
  return out;
}

const char kSystemReg[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] "
    "1700000000\n"
    "#time=1da1a2b3c4d5e6f\n"
    "\"Common AppData\"=\"C:\\\\ProgramData\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1700000000\n"
    "#time=1da1a2b3c4d5e6f\n"
    "\"CurrentVersion\"=\"6.1\"\n";
#endif

} // namespace

// Builds the folders, then the backend over them, then the fault wrapper around the backend, and
// installs the wrapper last, once its overrides and clock are set.
CTestMachine::CTestMachine() : m_nCollectionKeys(0) {
  m_Root = fs::temp_directory_path() / UniqueName();
#if !defined(_WIN32)
  fs::create_directories(m_Root / "drive_c" / "ProgramData");
  fs::create_directories(m_Root / "drive_c" / "windows" / "Help");
  fs::create_directories(m_Root / "dosdevices");
  // A relative target is resolved from the folder holding the link, so "../drive_c" leads from
  // dosdevices to its sibling.
  fs::create_directory_symlink("../drive_c", m_Root / "dosdevices" / "c:");
  fs::create_directory_symlink("/", m_Root / "dosdevices" / "z:");
  WriteBytes(m_Root / "system.reg", kSystemReg);
  m_WinRoot = "C:";
  m_pPrefix.reset(CreateWinePrefixPlatform(m_Root.string().c_str()));
  m_Inner = m_pPrefix->Machine();
  m_pFaults.reset(new CFaultPlatform(m_Inner));
#else
  fs::create_directories(m_Root / "ProgramData");
  fs::create_directories(m_Root / "windows" / "Help");
  m_WinRoot = m_Root.string();
  // WinPath() adds its own backslash, so one left here would be doubled.
  while (!m_WinRoot.empty() && (m_WinRoot.back() == '\\' || m_WinRoot.back() == '/'))
    m_WinRoot.pop_back();
  m_Inner = SystemMachine();
  m_pFaults.reset(new CFaultPlatform(m_Inner));
  m_pFaults->OverrideCommonAppDataFolder(m_WinRoot + "\\ProgramData");
  m_pFaults->OverrideWindowsDirectory(m_WinRoot + "\\windows");
  // The registry is the real one here, so the scratch folder's unique name keeps this test's keys
  // apart from those of other runs.
  m_TestKeyName = std::string(kCollectionsKey) + "\\" + m_Root.filename().string();
#endif
  // Files written by the test count as settled (TestMachine.h).
  m_pFaults->ShiftFileClock(10);
  m_Previous = InstallMachine(m_pFaults->Machine());
}

CTestMachine::~CTestMachine() {
  // The previous machine goes back first, so that the wrapper is no longer installed when it is
  // destroyed below.
  InstallMachine(m_Previous);
#if defined(_WIN32)
  // Real keys: the deepest first, then the test's own key.
  for (auto it = m_CreatedKeys.rbegin(); it != m_CreatedKeys.rend(); ++it)
    m_Inner.pRegistry->RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, it->c_str());
  if (!m_CreatedKeys.empty())
    m_Inner.pRegistry->RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, m_TestKeyName.c_str());
#endif
  // The wrapper goes before the prefix backend, because it was built over the parts that backend
  // supplied.
  m_pFaults.reset();
#if !defined(_WIN32)
  m_pPrefix.reset();
#endif
  // With an error code, remove_all reports a file system error there instead of throwing out of
  // the destructor.
  std::error_code ec;
  fs::remove_all(m_Root, ec);
}

std::string CTestMachine::WinPath(const std::string &winRelative) const {
  if (winRelative.empty())
    return m_WinRoot;
  return m_WinRoot + "\\" + winRelative;
}

fs::path CTestMachine::HostPath(const std::string &winRelative) const {
#if !defined(_WIN32)
  fs::path drive = m_Root / "drive_c";
#else
  fs::path drive = m_Root;
#endif
  if (winRelative.empty())
    return drive;
  // On Linux "windows\Help" gives drive_c/windows/Help below the scratch folder.
  return drive / fs::path(Slashes(winRelative));
}

void CTestMachine::WriteFile(const std::string &winRelative, const std::string &bytes) {
  WriteBytes(HostPath(winRelative), bytes);
}

std::string CTestMachine::ReadFile(const std::string &winRelative) const {
  std::ifstream in(HostPath(winRelative), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool CTestMachine::Exists(const std::string &winRelative) const {
  std::error_code ec;
  return fs::exists(HostPath(winRelative), ec);
}

void CTestMachine::MakeFolder(const std::string &winRelative) {
  fs::create_directories(HostPath(winRelative));
}

void CTestMachine::SetMajorVersion(int nMajor) {
#if !defined(_WIN32)
  // Wine decides by the per-user override's version name.
  const char *pszName = nullptr;
  // Only these majors have a Wine version name here; another one, such as 7, leaves pszName null
  // and is answered by the wrapper's override at the end.
  switch (nMajor) {
  case 3:
    pszName = "win31";
    break;
  case 4:
    pszName = "nt40";
    break;
  case 5:
    pszName = "winxp";
    break;
  case 6:
    pszName = "win7";
    break;
  case 10:
    pszName = "win10";
    break;
  default:
    break;
  }
  if (pszName) {
    // This replaces the whole user.reg, so anything a test put there before is lost.
    WriteBytes(UserReg(), std::string("WINE REGISTRY Version 2\n"
                                      ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-"
                                      "0-1000\n\n#arch=win64\n\n"
                                      "[Software\\\\Wine] 1700000000\n"
                                      "#time=1da1a2b3c4d5e6f\n"
                                      "\"Version\"=\"") +
                              pszName + "\"\n");
    // Replaces a number that an earlier call may have set through the override below.
    m_pFaults->OverrideMajorVersion(-1);
    return;
  }
#endif
  m_pFaults->OverrideMajorVersion(nMajor);
}

bool CTestMachine::AddCollectionTitle(const std::string &colFilePath,
                                      const std::string &title,
                                      const std::string &keyName) {
  std::string name = keyName;
  // Unnamed keys are numbered from "Collection 1" within each machine; a call with a name does not
  // advance the counter.
  if (name.empty())
    name = "Collection " + std::to_string(++m_nCollectionKeys);
#if !defined(_WIN32)
  std::string path = std::string(kCollectionsKey) + "\\" + name;
#else
  std::string path = m_TestKeyName + "\\" + name;
#endif
  PlatformKey hKey = nullptr;
  bool bCreated = false;
  // Goes to the inner registry, past the wrapper, so faults a test has injected do not hit its own
  // set-up.
  if (m_Inner.pRegistry->RegCreateKey(PLATFORM_HKEY_LOCAL_MACHINE, path.c_str(), &hKey,
                                      &bCreated) != PLATFORM_OK)
    return false;
#if defined(_WIN32)
  // Only keys that did not exist before are noted, so adding to the same name twice leaves one
  // entry for the destructor to delete.
  if (bCreated)
    m_CreatedKeys.push_back(path);
#endif
  // The size includes the terminating zero: "C:\a.col" has 8 characters and is stored as 9 bytes.
  long r = m_Inner.pRegistry->RegSetValue(hKey, "Filename", PLATFORM_REG_SZ,
                                          (const uint8_t *)colFilePath.c_str(),
                                          (uint32_t)colFilePath.size() + 1);
  // The title is written only after the file name succeeded; the key is closed either way, and the
  // first failure decides the result.
  if (r == PLATFORM_OK)
    r = m_Inner.pRegistry->RegSetValue(hKey, nullptr, PLATFORM_REG_SZ,
                                       (const uint8_t *)title.c_str(),
                                       (uint32_t)title.size() + 1);
  m_Inner.pRegistry->RegCloseKey(hKey);
  return r == PLATFORM_OK;
}

#if !defined(_WIN32)
void CTestMachine::AddSystemRegSection(const std::string &keyPath,
                                       const std::vector<std::string> &valueLines) {
  // The leading line break leaves a blank line between this section and the text before it,
  // provided that text ends its own last line.
  std::string text =
      "\n[" + EscapeKeyPath(keyPath) + "] 1700000000\n#time=1da1a2b3c4d5e6f\n";
  for (const std::string &line : valueLines)
    text += line + "\n";
  // Appends to the file itself rather than making registry calls, so the value lines must already
  // be in the file's own syntax, quotes and escapes included.
  std::ofstream out(SystemReg(), std::ios::binary | std::ios::app);
  out.write(text.data(), (std::streamsize)text.size());
}
#endif
