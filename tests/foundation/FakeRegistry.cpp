// FakeRegistry.cpp - the in-memory machine of the foundation tests.
#include "tests/foundation/FakeRegistry.h"

#include "foundation/QuickString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Key paths, key names and value names are compared here without regard to letter case, so
// "Software" and "SOFTWARE" are the same key to lookups and to failure rules.
bool SamePath(const std::string &a, const std::string &b) {
  return QuickCompareNoCase(a.c_str(), b.c_str()) == 0;
}

} // namespace

// The count of allocations left starts at -1, which means no limit; starting at 0 would make the
// first HeapAlloc fail.
CFakeRegistry::CFakeRegistry()
    : m_nLastError(0), m_nOpened(0), m_nClosed(0), m_nRootCloses(0), m_nHeapsCreated(0),
      m_nHeapsDestroyed(0), m_nLiveBlocks(0), m_nHeapAllocsLeft(-1), m_nRegCalls(0),
      m_nQueryValueCalls(0) {}

CFakeRegistry::~CFakeRegistry() {}

// A creating walk never returns null, so the result can be dereferenced. Each key is held by its
// own unique_ptr, so the reference stays valid while siblings are added, until the key itself is
// deleted.
CFakeRegistry::Key &CFakeRegistry::AddKey(const std::string &path) {
  bool bCreated = false;
  return *Walk(&m_Root, std::string(), path.c_str(), nullptr, true, &bCreated);
}

// Null when some part of the path is missing; an empty path gives the root.
CFakeRegistry::Key *CFakeRegistry::FindKey(const std::string &path) {
  return Walk(&m_Root, std::string(), path.c_str(), nullptr, false, nullptr);
}

// The terminating zero is part of the stored data, so "abc" is kept as 4 bytes. The value is
// appended without looking for one of the same name: after a second add both enumerate, but
// lookups by name find the first.
void CFakeRegistry::AddText(const std::string &path, const std::string &name,
                            const std::string &text, uint32_t nType) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  AddKey(path).values.push_back(Value{name, nType, data});
}

void CFakeRegistry::AddDword(const std::string &path, const std::string &name,
                             uint32_t nValue) {
  std::vector<uint8_t> data(4);
  std::memcpy(data.data(), &nValue, 4);
  AddKey(path).values.push_back(Value{name, PLATFORM_REG_DWORD, data});
}

// The bytes are stored exactly as given, with no terminator added, so a test can build text
// without its ending zero or data of an odd size.
void CFakeRegistry::AddBytes(const std::string &path, const std::string &name,
                             uint32_t nType, const std::vector<uint8_t> &data) {
  AddKey(path).values.push_back(Value{name, nType, data});
}

void CFakeRegistry::SetDefault(const std::string &path, const std::string &text) {
  AddText(path, "", text);
}

// Rules are searched in the order they were added and the first match decides, so a narrow rule
// has to be added before a broad one that also covers its case.
void CFakeRegistry::Fail(Call call, const std::string &path, long nIndex, long nError) {
  m_Rules.push_back(Rule{call, path, nIndex, nError});
}

// Calls without an index pass -1, which only a rule with a negative index matches. A rule for
// index 2 fails that one enumeration step and lets 0 and 1 through.
long CFakeRegistry::Failure(Call call, const std::string &path, long nIndex) const {
  for (const Rule &rule : m_Rules) {
    if (rule.call == call && (rule.path.empty() || SamePath(rule.path, path)) &&
        (rule.nIndex < 0 || rule.nIndex == nIndex))
      return rule.nError;
  }
  // Callers test the result as a condition, so this relies on PLATFORM_OK being zero.
  return PLATFORM_OK;
}

std::vector<std::string> CFakeRegistry::WarningLines() const {
  std::vector<std::string> lines;
  for (const std::string &line : m_DebugLines) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    if (line.rfind("Precondition failed", 0) != 0)
      lines.push_back(line);
  }
  return lines;
}

void CFakeRegistry::DebugOutput(const char *pszText) {
  // Collected line by line; a text without its line break waits for the rest.
  m_Pending += pszText;
  size_t nEnd;
  // Each stored line keeps its line break. "a\nb" stores "a\n" and leaves "b" pending until a
  // later call brings the next break.
  while ((nEnd = m_Pending.find('\n')) != std::string::npos) {
    m_DebugLines.push_back(m_Pending.substr(0, nEnd + 1));
    m_Pending.erase(0, nEnd + 1);
  }
}

// A handle is the address of its Handle entry, so finding it in the list also proves it is still
// open. A closed or foreign handle gives null and leaves *pPath as it was.
CFakeRegistry::Key *CFakeRegistry::Resolve(PlatformKey hKey, std::string *pPath) {
  if (hKey == PLATFORM_HKEY_LOCAL_MACHINE) {
    if (pPath)
      pPath->clear();
    return &m_Root;
  }
  for (const std::unique_ptr<Handle> &pHandle : m_Handles) {
    if (pHandle.get() == hKey) {
      if (pPath)
        *pPath = pHandle->path;
      return pHandle->pKey;
    }
  }
  return nullptr;
}

// Follows pszSubKey one part at a time from pFrom, whose own path is fromPath. Without bCreate a
// missing part ends the walk with null and *pPath unset; with it, missing parts are added on the
// way. *pbCreated becomes true if at least one part was added.
CFakeRegistry::Key *CFakeRegistry::Walk(Key *pFrom, const std::string &fromPath,
                                        const char *pszSubKey, std::string *pPath,
                                        bool bCreate, bool *pbCreated) {
  if (pbCreated)
    *pbCreated = false;
  std::string path = fromPath;
  Key *pKey = pFrom;
  std::string rest = pszSubKey ? pszSubKey : "";
  size_t nStart = 0;
  // For "A\B" the parts start at 0 and 2, and the next start, 4, is past the size 3 and ends the
  // loop.
  while (nStart <= rest.size()) {
    size_t nEnd = rest.find('\\', nStart);
    if (nEnd == std::string::npos)
      nEnd = rest.size();
    std::string part = rest.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    // Leading, trailing and doubled backslashes give empty parts, which are skipped. A null or
    // empty path therefore ends at pFrom itself.
    if (part.empty())
      continue;
    Key *pNext = nullptr;
    for (const std::unique_ptr<Key> &pSub : pKey->subKeys) {
      if (SamePath(pSub->name, part)) {
        pNext = pSub.get();
        break;
      }
    }
    if (!pNext) {
      if (!bCreate)
        return nullptr;
      // Added at the end, so the new key enumerates last.
      pKey->subKeys.push_back(std::make_unique<Key>());
      pNext = pKey->subKeys.back().get();
      pNext->name = part;
      if (pbCreated)
        *pbCreated = true;
    }
    // The path is built from the stored spelling of each name, not the caller's.
    path = path.empty() ? pNext->name : path + "\\" + pNext->name;
    pKey = pNext;
  }
  if (pPath)
    *pPath = path;
  return pKey;
}

// Opening the same key twice gives two distinct handles, each to be closed on its own. The
// unique_ptr keeps a handle's address fixed while the list grows or shrinks.
PlatformKey CFakeRegistry::NewHandle(Key *pKey, const std::string &path) {
  m_Handles.push_back(std::make_unique<Handle>(Handle{pKey, path}));
  ++m_nOpened;
  return m_Handles.back().get();
}

// A null name and "" both mean the default value. The pointer goes into the key's vector, so
// adding or erasing values can invalidate it.
CFakeRegistry::Value *CFakeRegistry::FindValue(Key *pKey, const char *pszName) {
  std::string name = pszName ? pszName : "";
  for (Value &value : pKey->values) {
    if (SamePath(value.name, name))
      return &value;
  }
  return nullptr;
}

long CFakeRegistry::RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool,
                               PlatformKey *phResult) {
  ++m_nRegCalls;
  std::string fromPath;
  Key *pFrom = Resolve(hKey, &fromPath);
  if (!pFrom)
    return PLATFORM_ERROR_INVALID_HANDLE;
  std::string path;
  Key *pKey = Walk(pFrom, fromPath, pszSubKey, &path, false, nullptr);
  // A missing key has no stored path, so the one asked for is joined by hand: a handle on "A" with
  // sub-key "B" gives "A\B". This lets a rule fail the opening of a key that is not in the tree.
  std::string wanted = fromPath;
  if (pszSubKey && *pszSubKey)
    wanted = wanted.empty() ? pszSubKey : wanted + "\\" + pszSubKey;
  // Rules come before the check for a missing key, so the error of a matching rule wins over "file
  // not found".
  if (long nError = Failure(CALL_OPEN, pKey ? path : wanted, -1))
    return nError;
  if (!pKey)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  *phResult = NewHandle(pKey, path);
  return PLATFORM_OK;
}

long CFakeRegistry::RegCreateKey(PlatformKey hKey, const char *pszSubKey,
                                 PlatformKey *phResult, bool *pbCreated) {
  ++m_nRegCalls;
  std::string fromPath;
  Key *pFrom = Resolve(hKey, &fromPath);
  if (!pFrom)
    return PLATFORM_ERROR_INVALID_HANDLE;
  // The rule's path is compared with the sub-key as passed, without the handle's own path:
  // creating "B" under a handle on "A" matches a rule for "B", not for "A\B". Failing before the
  // walk keeps the tree unchanged.
  if (long nError = Failure(CALL_CREATE, pszSubKey ? pszSubKey : "", -1))
    return nError;
  std::string path;
  bool bCreated = false;
  Key *pKey = Walk(pFrom, fromPath, pszSubKey, &path, true, &bCreated);
  if (pbCreated)
    *pbCreated = bCreated;
  *phResult = NewHandle(pKey, path);
  return PLATFORM_OK;
}

long CFakeRegistry::RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys,
                                    uint32_t *pnMaxSubKeyLen, uint32_t *pnValues,
                                    uint32_t *pnMaxValueNameLen,
                                    uint32_t *pnMaxValueLen) {
  ++m_nRegCalls;
  std::string path;
  Key *pKey = Resolve(hKey, &path);
  if (!pKey)
    return PLATFORM_ERROR_INVALID_HANDLE;
  if (long nError = Failure(CALL_QUERY_INFO, path, -1))
    return nError;
  // Name lengths leave out the terminator, while data sizes count every stored byte. A value
  // "Path" holding the text "ab" reports 4 and 3, so a caller needs a name buffer of 5.
  uint32_t nMaxSub = 0, nMaxName = 0, nMaxData = 0;
  for (const std::unique_ptr<Key> &pSub : pKey->subKeys)
    nMaxSub = std::max(nMaxSub, static_cast<uint32_t>(pSub->name.size()));
  for (const Value &value : pKey->values) {
    nMaxName = std::max(nMaxName, static_cast<uint32_t>(value.name.size()));
    nMaxData = std::max(nMaxData, static_cast<uint32_t>(value.data.size()));
  }
  if (pnSubKeys)
    *pnSubKeys = static_cast<uint32_t>(pKey->subKeys.size());
  if (pnMaxSubKeyLen)
    *pnMaxSubKeyLen = nMaxSub;
  if (pnValues)
    *pnValues = static_cast<uint32_t>(pKey->values.size());
  if (pnMaxValueNameLen)
    *pnMaxValueNameLen = nMaxName;
  if (pnMaxValueLen)
    *pnMaxValueLen = nMaxData;
  return PLATFORM_OK;
}

// *pnNameSize is the buffer size with room for the terminator on entry and the length without it
// on success. For "Path" it must come in as at least 5 and goes out as 4, so a loop has to reset
// it before each call.
long CFakeRegistry::RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                                 uint32_t *pnNameSize, uint32_t *pnType, uint8_t *pData,
                                 uint32_t *pnDataSize) {
  ++m_nRegCalls;
  std::string path;
  Key *pKey = Resolve(hKey, &path);
  if (!pKey)
    return PLATFORM_ERROR_INVALID_HANDLE;
  if (long nError = Failure(CALL_ENUM_VALUE, path, static_cast<long>(nIndex)))
    return nError;
  if (nIndex >= pKey->values.size())
    return PLATFORM_ERROR_NO_MORE_ITEMS;
  const Value &value = pKey->values[nIndex];
  if (value.name.size() + 1 > *pnNameSize)
    return PLATFORM_ERROR_MORE_DATA;
  // Checked before anything is copied, so a short data buffer leaves the name buffer untouched and
  // reports the size needed. With a null pData the call only reports the size.
  if (pData && pnDataSize && value.data.size() > *pnDataSize) {
    *pnDataSize = static_cast<uint32_t>(value.data.size());
    return PLATFORM_ERROR_MORE_DATA;
  }
  std::memcpy(pszName, value.name.c_str(), value.name.size() + 1);
  *pnNameSize = static_cast<uint32_t>(value.name.size());
  if (pnType)
    *pnType = value.nType;
  if (pData && !value.data.empty())
    std::memcpy(pData, value.data.data(), value.data.size());
  if (pnDataSize)
    *pnDataSize = static_cast<uint32_t>(value.data.size());
  return PLATFORM_OK;
}

long CFakeRegistry::RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                               uint32_t nNameSize) {
  ++m_nRegCalls;
  std::string path;
  Key *pKey = Resolve(hKey, &path);
  if (!pKey)
    return PLATFORM_ERROR_INVALID_HANDLE;
  if (long nError = Failure(CALL_ENUM_KEY, path, static_cast<long>(nIndex)))
    return nError;
  if (nIndex >= pKey->subKeys.size())
    return PLATFORM_ERROR_NO_MORE_ITEMS;
  const std::string &name = pKey->subKeys[nIndex]->name;
  // The size is passed by value, so a short buffer gets the error but not the length needed;
  // RegQueryInfoKey supplies the longest name.
  if (name.size() + 1 > nNameSize)
    return PLATFORM_ERROR_MORE_DATA;
  std::memcpy(pszName, name.c_str(), name.size() + 1);
  return PLATFORM_OK;
}

long CFakeRegistry::RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey,
                                         char *pszBuffer, long *pnSize) {
  ++m_nRegCalls;
  std::string fromPath, path;
  Key *pFrom = Resolve(hKey, &fromPath);
  if (!pFrom)
    return PLATFORM_ERROR_INVALID_HANDLE;
  Key *pKey = Walk(pFrom, fromPath, pszSubKey, &path, false, nullptr);
  if (!pKey)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  // Unlike in RegOpenKey, a missing key is reported before the rules are consulted, so a rule here
  // acts only on keys that exist.
  if (long nError = Failure(CALL_DEFAULT, path, -1))
    return nError;
  Value *pValue = FindValue(pKey, "");
  if (!pValue)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  // The size is in bytes and includes the terminator stored by AddText: "ab" needs 3.
  long nNeed = static_cast<long>(pValue->data.size());
  if (nNeed > *pnSize) {
    *pnSize = nNeed;
    return PLATFORM_ERROR_MORE_DATA;
  }
  std::memcpy(pszBuffer, pValue->data.data(), pValue->data.size());
  *pnSize = nNeed;
  return PLATFORM_OK;
}

long CFakeRegistry::RegQueryValue(PlatformKey hKey, const char *pszName, uint32_t *pnType,
                                  uint8_t *pData, uint32_t *pnDataSize) {
  ++m_nRegCalls;
  std::string path;
  Key *pKey = Resolve(hKey, &path);
  if (!pKey)
    return PLATFORM_ERROR_INVALID_HANDLE;
  ++m_nQueryValueCalls;
  // The index tells a size query (1, no buffer) from a read (2, with a buffer). It follows from
  // pData, not from counting calls, so a rule for index 2 lets sizing succeed and fails the read.
  if (long nError = Failure(CALL_QUERY_VALUE, path, pData ? 2 : 1))
    return nError;
  Value *pValue = FindValue(pKey, pszName);
  if (!pValue)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  if (pnType)
    *pnType = pValue->nType;
  uint32_t nSize = static_cast<uint32_t>(pValue->data.size());
  if (pData) {
    if (nSize > *pnDataSize) {
      *pnDataSize = nSize;
      return PLATFORM_ERROR_MORE_DATA;
    }
    if (nSize)
      std::memcpy(pData, pValue->data.data(), nSize);
  }
  *pnDataSize = nSize;
  return PLATFORM_OK;
}

long CFakeRegistry::RegSetValue(PlatformKey hKey, const char *pszName, uint32_t nType,
                                const uint8_t *pData, uint32_t nDataSize) {
  ++m_nRegCalls;
  std::string path;
  Key *pKey = Resolve(hKey, &path);
  if (!pKey)
    return PLATFORM_ERROR_INVALID_HANDLE;
  if (long nError = Failure(CALL_SET_VALUE, path, -1))
    return nError;
  std::vector<uint8_t> data(pData, pData + nDataSize);
  // Replacing a value keeps its place in the enumeration and the spelling of its name; a new one
  // goes to the end.
  if (Value *pValue = FindValue(pKey, pszName)) {
    pValue->nType = nType;
    pValue->data = data;
  } else {
    pKey->values.push_back(Value{pszName ? pszName : "", nType, data});
  }
  return PLATFORM_OK;
}

// No failure rule is consulted here. Values after the erased one move down by one index, which
// matters to a caller that deletes while enumerating.
long CFakeRegistry::RegDeleteValue(PlatformKey hKey, const char *pszName) {
  ++m_nRegCalls;
  Key *pKey = Resolve(hKey, nullptr);
  if (!pKey)
    return PLATFORM_ERROR_INVALID_HANDLE;
  for (size_t i = 0; i < pKey->values.size(); ++i) {
    if (SamePath(pKey->values[i].name, pszName ? pszName : "")) {
      pKey->values.erase(pKey->values.begin() + static_cast<std::ptrdiff_t>(i));
      return PLATFORM_OK;
    }
  }
  return PLATFORM_ERROR_FILE_NOT_FOUND;
}

long CFakeRegistry::RegDeleteKey(PlatformKey hKey, const char *pszSubKey) {
  ++m_nRegCalls;
  std::string fromPath;
  Key *pFrom = Resolve(hKey, &fromPath);
  if (!pFrom || !pszSubKey || !*pszSubKey)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  std::string sub = pszSubKey;
  size_t nSlash = sub.rfind('\\');
  Key *pParent = pFrom;
  std::string leaf = sub;
  // "A\B\C" is split into the parent "A\B" and the leaf "C"; without a backslash the handle's own
  // key is the parent. The parent is needed because it owns the list the key is erased from.
  if (nSlash != std::string::npos) {
    pParent =
        Walk(pFrom, fromPath, sub.substr(0, nSlash).c_str(), nullptr, false, nullptr);
    leaf = sub.substr(nSlash + 1);
  }
  if (!pParent)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  for (size_t i = 0; i < pParent->subKeys.size(); ++i) {
    Key *pKey = pParent->subKeys[i].get();
    if (!SamePath(pKey->name, leaf))
      continue;
    // A key with sub-keys is refused, so a tree has to be deleted from its deepest keys upwards.
    // The key's values go with it.
    if (!pKey->subKeys.empty())
      return PLATFORM_ERROR_ACCESS_DENIED;
    // Handles to a deleted key would dangle; this fake expects them closed.
    pParent->subKeys.erase(pParent->subKeys.begin() + static_cast<std::ptrdiff_t>(i));
    return PLATFORM_OK;
  }
  return PLATFORM_ERROR_FILE_NOT_FOUND;
}

long CFakeRegistry::RegCloseKey(PlatformKey hKey) {
  ++m_nRegCalls;
  // Closing the root is counted apart, since it was never handed out by NewHandle; counting it in
  // m_nClosed would spoil OpenKeyCount().
  if (hKey == PLATFORM_HKEY_LOCAL_MACHINE) {
    ++m_nRootCloses;
    return PLATFORM_OK;
  }
  for (size_t i = 0; i < m_Handles.size(); ++i) {
    // Erasing the entry makes the handle unknown, so closing it again returns an invalid handle
    // error and is not counted.
    if (m_Handles[i].get() == hKey) {
      m_Handles.erase(m_Handles.begin() + static_cast<std::ptrdiff_t>(i));
      ++m_nClosed;
      return PLATFORM_OK;
    }
  }
  return PLATFORM_ERROR_INVALID_HANDLE;
}

// Whatever the machine name, success gives a new handle on the same root. That handle counts as
// opened and must be closed, unlike the predefined root.
long CFakeRegistry::RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                                       PlatformKey *phResult) {
  ++m_nRegCalls;
  if (long nError = Failure(CALL_CONNECT, pszMachine ? pszMachine : "(local)", -1))
    return nError;
  if (hKey != PLATFORM_HKEY_LOCAL_MACHINE)
    return PLATFORM_ERROR_BADKEY;
  *phResult = NewHandle(&m_Root, std::string());
  return PLATFORM_OK;
}

PlatformHeap CFakeRegistry::HeapCreate() {
  ++m_nHeapsCreated;
  return new Heap{0};
}

// After FailHeapAllocAfter(2) two allocations succeed, the count reaches 0 and stays there, and
// later ones return null. A negative count is never lowered, so it sets no limit.
void *CFakeRegistry::HeapAlloc(PlatformHeap hHeap, size_t nSize) {
  if (!hHeap)
    return nullptr;
  if (m_nHeapAllocsLeft == 0)
    return nullptr;
  if (m_nHeapAllocsLeft > 0)
    --m_nHeapAllocsLeft;
  // malloc may return null for a size of zero, so one byte is requested instead and null keeps
  // meaning failure.
  void *p = std::malloc(nSize ? nSize : 1);
  if (p) {
    ++static_cast<Heap *>(hHeap)->nBlocks;
    ++m_nLiveBlocks;
  }
  return p;
}

// A null heap or block returns false and leaves the counts alone. The block must come from
// HeapAlloc on this same heap, which is not checked here.
bool CFakeRegistry::HeapFree(PlatformHeap hHeap, void *p) {
  if (!hHeap || !p)
    return false;
  --static_cast<Heap *>(hHeap)->nBlocks;
  --m_nLiveBlocks;
  std::free(p);
  return true;
}

// Only the heap's own record is released and m_nLiveBlocks is not touched, so blocks not freed
// beforehand still show in LiveBlocks().
bool CFakeRegistry::HeapDestroy(PlatformHeap hHeap) {
  if (!hHeap)
    return false;
  ++m_nHeapsDestroyed;
  delete static_cast<Heap *>(hHeap);
  return true;
}

// InstallMachine hands back the machine it replaces, which is kept for the destructor. A fake
// installed this way must outlive the scope, because the machine holds pointers to it.
CScopedPlatform::CScopedPlatform(const CMachine &machine)
    : m_Previous(InstallMachine(machine)) {}

// Nested scopes have to end in reverse order, or an outer machine would be put back while an inner
// one is still meant to be in use.
CScopedPlatform::~CScopedPlatform() { InstallMachine(m_Previous); }
