// TestMachine.h - a fresh scratch Windows machine for one test.
//
// Constructing a CTestMachine installs it with InstallMachine() for the test's
// lifetime; the destructor restores the backend that was there before and
// removes the scratch folder.
//
// On Linux the machine is a temporary Wine-prefix-shaped folder (drive_c,
// dosdevices links, system.reg) served by CreateWinePrefixPlatform(). On
// Windows (and under Wine) it is the system's own backend whose common
// application-data folder and Windows directory are redirected into a fresh
// temporary folder, so that tests never touch the real C:\ProgramData.
// Either way the machine is wrapped in a CFaultPlatform, so every test can
// inject faults through Faults(). Its file clock is moved a few seconds on
// (CFaultPlatform::ShiftFileClock), so that the files a test writes count
// as settled, as files written long before an operation do, whatever the
// test's timing; a test of files just written moves it back.
//
// Paths called "winRelative" are relative to the machine's drive root and
// use backslashes: "ProgramData\\Microsoft\\HTML Help\\hhcolreg.dat",
// "windows\\Help\\hhcolreg.dat". CommonAppDataFolder() answers
// WinPath("ProgramData") and WindowsDirectory() WinPath("windows").
#pragma once

#include "platform/Platform.h"
#include "support/FaultPlatform.h"
#if !defined(_WIN32)
#include "platform/posix/PrefixPlatform.h"
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CTestMachine {
public:
  CTestMachine();
  ~CTestMachine();
  CTestMachine(const CTestMachine &) = delete;
  CTestMachine &operator=(const CTestMachine &) = delete;

  // The Windows path to hand to code above the seam ("C:\\ProgramData\\..."
  // on Linux; a folder inside the scratch folder on Windows). An empty
  // argument answers the root itself, without a trailing backslash.
  std::string WinPath(const std::string &winRelative) const;
  // The host path of the same file, for fixture I/O with std::filesystem.
  std::filesystem::path HostPath(const std::string &winRelative) const;
  // The scratch folder's root on the host (the prefix dir on Linux).
  const std::filesystem::path &Root() const { return m_Root; }

  // Fixture I/O (creates missing folders on the way).
  void WriteFile(const std::string &winRelative, const std::string &bytes);
  std::string ReadFile(const std::string &winRelative) const;
  bool Exists(const std::string &winRelative) const;
  void MakeFolder(const std::string &winRelative);

  // The major version the machine answers (Linux: the prefix's per-user
  // "Version" override by Wine's version name; Windows: the fault wrapper's
  // override).
  void SetMajorVersion(int nMajor);

  // Registers a collection the way HTML Help does: a key below
  // HKLM\Software\Microsoft\HTML Help Collections holding a text value equal
  // to colFilePath and title as its default value. An empty keyName picks a
  // unique one. Answers true on success.
  bool AddCollectionTitle(const std::string &colFilePath, const std::string &title,
                          const std::string &keyName = std::string());

  // The machine installed for the test (the fault wrapper), every part of
  // the seam in one object.
  CFaultPlatform &Platform() { return *m_pFaults; }
  CFaultPlatform &Faults() { return *m_pFaults; }
  // DebugOutput texts seen so far.
  const std::string &DebugLog() const { return m_pFaults->DebugLog(); }

#if !defined(_WIN32)
  // Linux only: the wrapped prefix backend, without fault injection.
  CWinePrefixPlatform &Inner() { return *m_pPrefix; }
  // The prefix's system.reg and user.reg on the host.
  std::filesystem::path SystemReg() const { return m_Root / "system.reg"; }
  std::filesystem::path UserReg() const { return m_Root / "user.reg"; }
  // Appends a section with its value lines ("\"name\"=\"text\"" etc.) to
  // system.reg, as Wine would write it.
  void AddSystemRegSection(const std::string &keyPath,
                           const std::vector<std::string> &valueLines);
#endif

private:
  std::filesystem::path m_Root;
  std::string m_WinRoot;
#if !defined(_WIN32)
  std::unique_ptr<CWinePrefixPlatform> m_pPrefix;
#endif
  CMachine m_Inner;
  std::unique_ptr<CFaultPlatform> m_pFaults;
  CMachine m_Previous;
  int m_nCollectionKeys;
  std::string m_TestKeyName;              // Windows: unique test sub-key
  std::vector<std::string> m_CreatedKeys; // Windows: to delete, deepest first
};
