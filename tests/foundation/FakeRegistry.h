// FakeRegistry.h - an in-memory machine for the foundation tests.
//
// CFakeRegistry serves the registry and the system parts of the seam (the
// ones the foundation calls); its registry is a tree held in memory: values and sub-keys
// enumerate in the order they were added, and chosen calls can be made to fail with
// chosen errors. It counts opened and closed keys and heaps, so that tests can prove a
// walk releases everything, and collects the debug output line by line. Heaps are plain
// malloc blocks; the system answers the foundation does not ask for answer false.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFakeRegistry : public CSystemRegistry, public CSystem {
public:
  // The registry and system parts, to install (files and locks stay the
  // system's own: the foundation does not use them).
  CMachine Machine() { return CMachine{nullptr, nullptr, this, this}; }

  struct Value {
    std::string name; // "" is the key's default value
    uint32_t nType;
    std::vector<uint8_t> data;
  };
  struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> subKeys;
  };

  // The registry calls a rule can fail.
  enum Call {
    CALL_OPEN,        // RegOpenKey of the key at path
    CALL_QUERY_INFO,  // RegQueryInfoKey on the key at path
    CALL_ENUM_VALUE,  // RegEnumValue on the key at path, at index
    CALL_ENUM_KEY,    // RegEnumKey on the key at path, at index
    CALL_DEFAULT,     // RegQueryDefaultValue on the key at path
    CALL_QUERY_VALUE, // RegQueryValue on the key at path (index: 1st or 2nd call)
    CALL_SET_VALUE,
    CALL_CREATE,
    CALL_CONNECT // RegConnectRegistry of the machine ("(local)" for none)
  };

  CFakeRegistry();
  ~CFakeRegistry() override;

  // Builds the tree: keys are backslash paths below HKEY_LOCAL_MACHINE,
  // created with their parents as needed, compared ignoring letter case.
  Key &AddKey(const std::string &path);
  void AddText(const std::string &path, const std::string &name, const std::string &text,
               uint32_t nType = PLATFORM_REG_SZ);
  void AddDword(const std::string &path, const std::string &name, uint32_t nValue);
  void AddBytes(const std::string &path, const std::string &name, uint32_t nType,
                const std::vector<uint8_t> &data);
  void SetDefault(const std::string &path, const std::string &text);
  Key *FindKey(const std::string &path);

  // Fails the call on the key at path (any path when empty; index -1: any
  // index) with the error, every time it matches.
  void Fail(Call call, const std::string &path, long nIndex, long nError);

  // Keys handed out and closed (the predefined root is never counted), and
  // closes asked for the predefined root.
  int OpenedKeys() const { return m_nOpened; }
  int ClosedKeys() const { return m_nClosed; }
  int RootCloses() const { return m_nRootCloses; }
  int OpenKeyCount() const { return m_nOpened - m_nClosed; }
  int HeapsCreated() const { return m_nHeapsCreated; }
  int HeapsDestroyed() const { return m_nHeapsDestroyed; }
  int LiveBlocks() const { return m_nLiveBlocks; }
  // Heap allocations from now on fail after nAllowed more succeed (-1: never).
  void FailHeapAllocAfter(int nAllowed) { m_nHeapAllocsLeft = nAllowed; }
  int RegCalls() const { return m_nRegCalls; }

  const std::vector<std::string> &DebugLines() const { return m_DebugLines; }
  void ClearDebugLines() { m_DebugLines.clear(); }
  // The lines that are not precondition reports.
  std::vector<std::string> WarningLines() const;

  // CSystem
  uint32_t LastError() override { return m_nLastError; }
  void SetLastError(uint32_t nCode) override { m_nLastError = nCode; }
  bool SystemErrorText(uint32_t, std::string &) override { return false; }
  int MajorVersion() override { return 6; }
  bool CommonAppDataFolder(char *) override { return false; }
  bool WindowsDirectory(char *, unsigned) override { return false; }
  bool NewGuidText(char[40]) override { return false; }
  void DebugOutput(const char *pszText) override;
  // CSystemRegistry
  long RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool bWrite,
                  PlatformKey *phResult) override;
  long RegCreateKey(PlatformKey hKey, const char *pszSubKey, PlatformKey *phResult,
                    bool *pbCreated) override;
  long RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys, uint32_t *pnMaxSubKeyLen,
                       uint32_t *pnValues, uint32_t *pnMaxValueNameLen,
                       uint32_t *pnMaxValueLen) override;
  long RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                    uint32_t *pnNameSize, uint32_t *pnType, uint8_t *pData,
                    uint32_t *pnDataSize) override;
  long RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                  uint32_t nNameSize) override;
  long RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey, char *pszBuffer,
                            long *pnSize) override;
  long RegQueryValue(PlatformKey hKey, const char *pszName, uint32_t *pnType,
                     uint8_t *pData, uint32_t *pnDataSize) override;
  long RegSetValue(PlatformKey hKey, const char *pszName, uint32_t nType,
                   const uint8_t *pData, uint32_t nDataSize) override;
  long RegDeleteValue(PlatformKey hKey, const char *pszName) override;
  long RegDeleteKey(PlatformKey hKey, const char *pszSubKey) override;
  long RegCloseKey(PlatformKey hKey) override;
  long RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                          PlatformKey *phResult) override;
  // CSystem: memory
  PlatformHeap HeapCreate() override;
  void *HeapAlloc(PlatformHeap hHeap, size_t nSize) override;
  bool HeapFree(PlatformHeap hHeap, void *p) override;
  bool HeapDestroy(PlatformHeap hHeap) override;

private:
  struct Handle {
    Key *pKey;
    std::string path;
  };
  struct Rule {
    Call call;
    std::string path;
    long nIndex;
    long nError;
  };
  struct Heap {
    int nBlocks;
  };

  // The key and path a handle stands for; null for an unknown handle.
  Key *Resolve(PlatformKey hKey, std::string *pPath);
  Key *Walk(Key *pFrom, const std::string &fromPath, const char *pszSubKey,
            std::string *pPath, bool bCreate, bool *pbCreated);
  PlatformKey NewHandle(Key *pKey, const std::string &path);
  long Failure(Call call, const std::string &path, long nIndex) const;
  Value *FindValue(Key *pKey, const char *pszName);

  Key m_Root;
  std::vector<std::unique_ptr<Handle>> m_Handles;
  std::vector<Rule> m_Rules;
  std::vector<std::string> m_DebugLines;
  std::string m_Pending;
  uint32_t m_nLastError;
  int m_nOpened;
  int m_nClosed;
  int m_nRootCloses;
  int m_nHeapsCreated;
  int m_nHeapsDestroyed;
  int m_nLiveBlocks;
  int m_nHeapAllocsLeft;
  int m_nRegCalls;
  int m_nQueryValueCalls;
};

// Installs a machine for the life of a scope and puts the previous one back.
class CScopedPlatform {
public:
  explicit CScopedPlatform(const CMachine &machine);
  explicit CScopedPlatform(CFakeRegistry &fake) : CScopedPlatform(fake.Machine()) {}
  ~CScopedPlatform();
  CScopedPlatform(const CScopedPlatform &) = delete;
  CScopedPlatform &operator=(const CScopedPlatform &) = delete;

private:
  CMachine m_Previous;
};
