// Registry.cpp - registry toolkit: values, the key-tree walk, the finder.
#include "foundation/Registry.h"

#include "foundation/Precondition.h"
#include "foundation/QuickString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace registry {

namespace {

// Every PRECONDITION in this code passes this one name, so a report gives the failed expression
// and "Registry" but not the method it failed in.
const char *const REGISTRY_SOURCE = "Registry";

// One warning line on the debugger output; every format ends in "\n".
void RegDebugLine(const char *pszFormat_p, ...) {
  char szLine[512];
  va_list args;
  va_start(args, pszFormat_p);
  std::vsnprintf(szLine, sizeof szLine, pszFormat_p, args);
  va_end(args);
  System().DebugOutput(szLine);
}

// Closes the key a walk level works on when it leaves, on every path, unless
// it is the root the walk started from, which belongs to the CRegistry.
class CWalkKeyCloser {
public:
  CWalkKeyCloser(HKEY hKey_p, HKEY hRoot_p) : m_hKey(hKey_p), m_hRoot(hRoot_p) {}
  ~CWalkKeyCloser() {
    if (m_hKey != m_hRoot)
      SystemRegistry().RegCloseKey(m_hKey);
  }
  CWalkKeyCloser(const CWalkKeyCloser &) = delete;
  CWalkKeyCloser &operator=(const CWalkKeyCloser &) = delete;

private:
  HKEY m_hKey;
  HKEY m_hRoot;
};

// Closes a key opened by one of the single-shot operations.
class CKeyCloser {
public:
  explicit CKeyCloser(HKEY hKey_p) : m_hKey(hKey_p) {}
  ~CKeyCloser() { SystemRegistry().RegCloseKey(m_hKey); }
  CKeyCloser(const CKeyCloser &) = delete;
  CKeyCloser &operator=(const CKeyCloser &) = delete;

private:
  HKEY m_hKey;
};

// A name buffer of one walk level, freed when the level leaves.
class CNameBuffer {
public:
  // A failed allocation leaves a null pointer instead of throwing, so each user tests Get() before
  // handing the buffer on. The zero in the first byte makes an unfilled buffer read as the empty
  // text.
  explicit CNameBuffer(DWORD nChars_p) : m_pszName(new (std::nothrow) char[nChars_p]) {
    if (m_pszName)
      m_pszName[0] = 0;
  }
  ~CNameBuffer() { delete[] m_pszName; }
  CNameBuffer(const CNameBuffer &) = delete;
  CNameBuffer &operator=(const CNameBuffer &) = delete;
  char *Get() const { return m_pszName; }

private:
  char *m_pszName;
};

// Room for a name of nLength_p characters and its terminator; registry
// names are short, but a backend's maximum is not trusted to leave room.
inline DWORD NameCapacity(DWORD nLength_p) {
  // Saturates instead of wrapping: 255 gives 256, while 0xFFFFFFFF stays 0xFFFFFFFF, where a plain
  // + 1 would give a capacity of 0.
  return nLength_p < 0xFFFFFFFEu ? nLength_p + 1 : 0xFFFFFFFFu;
}

} // namespace

// --- CRegVal --------------------------------------------------------------

CRegVal::CRegVal()
    : m_hHeap(System().HeapCreate()), m_pbyteData(nullptr), m_dwDataSize(0),
      m_dwType(PLATFORM_REG_NONE), m_dwAlloc(0) {}

// Delegating to the default constructor first matters: the heap and the zeroed members must exist
// before SetValue frees the old buffer and allocates a new one.
CRegVal::CRegVal(DWORD dwValue_p) : CRegVal() { SetValue(dwValue_p); }

CRegVal::CRegVal(const char *pszValue_p) : CRegVal() { SetValue(pszValue_p, 0); }

CRegVal::CRegVal(const BYTE *pBuffer_p, DWORD nSize_p) : CRegVal() {
  SetValue(pBuffer_p, nSize_p);
}

CRegVal::~CRegVal() {
  FreeDataBuffer();
  if (m_hHeap)
    System().HeapDestroy(m_hHeap);
}

BYTE *CRegVal::AllocateDataBuffer(DWORD nSize_p) {
  FreeDataBuffer();
  // One byte of slack: it lets a text stored without its terminator be read
  // safely, and a zero-size value still gets a buffer of its own.
  void *pData = nullptr;
  if (m_hHeap && nSize_p < 0xFFFFFFFFu)
    pData = System().HeapAlloc(m_hHeap, static_cast<size_t>(nSize_p) + 1);
  if (!pData) {
    RegDebugLine("CRegVal::AllocateDataBuffer(): HeapAlloc() system call failed.\n");
    return nullptr;
  }
  m_pbyteData = static_cast<BYTE *>(pData);
  m_pbyteData[nSize_p] = 0;
  m_dwDataSize = nSize_p;
  m_dwAlloc = nSize_p + 1;
  return m_pbyteData;
}

void CRegVal::FreeDataBuffer() {
  if (m_pbyteData)
    System().HeapFree(m_hHeap, m_pbyteData);
  m_pbyteData = nullptr;
  m_dwDataSize = 0;
  m_dwAlloc = 0;
}

void CRegVal::SetValue(DWORD dwValue_p) {
  m_dwType = PLATFORM_REG_DWORD;
  // When allocation fails the type already says DWORD but the data size is 0, so a later GetValue
  // answers 0 instead of reading.
  if (AllocateDataBuffer(sizeof dwValue_p))
    std::memcpy(m_pbyteData, &dwValue_p, sizeof dwValue_p);
}

void CRegVal::SetValue(const char *pszValue_p, BOOL bExpand_p) {
  // Null is stored as the empty text, which still takes one byte for its terminator.
  if (!pszValue_p)
    pszValue_p = "";
  m_dwType = bExpand_p ? PLATFORM_REG_EXPAND_SZ : PLATFORM_REG_SZ;
  // The terminator counts as data: "abc" is stored with a size of 4.
  size_t nSize = std::strlen(pszValue_p) + 1;
  if (nSize >= 0xFFFFFFFFu) {
    FreeDataBuffer();
    return;
  }
  if (AllocateDataBuffer(static_cast<DWORD>(nSize)))
    std::memcpy(m_pbyteData, pszValue_p, nSize);
}

// Works in two passes, one to add up the size and one to copy, since the buffer is allocated once
// at its exact size. The texts "ab" and "c" need 1 + 3 + 2 = 6 bytes: a, b, 0, c, 0 and the
// closing 0.
void CRegVal::SetValue(const char *const *ppszValues_p, DWORD nCount_p) {
  m_dwType = PLATFORM_REG_MULTI_SZ;
  if (!ppszValues_p)
    nCount_p = 0;
  // Each text with its zero, one closing zero, and for an empty list a
  // second one, so that it still reads as a list's end.
  size_t nSize = (nCount_p == 0) ? 2 : 1;
  for (DWORD i = 0; i < nCount_p; ++i) {
    const char *pszText = ppszValues_p[i] ? ppszValues_p[i] : "";
    nSize += std::strlen(pszText) + 1;
    // Tested after each text, so an oversized list is dropped before the size is narrowed to a
    // DWORD.
    if (nSize >= 0xFFFFFFFFu) {
      FreeDataBuffer();
      return;
    }
  }
  if (!AllocateDataBuffer(static_cast<DWORD>(nSize)))
    return;
  BYTE *pOut = m_pbyteData;
  for (DWORD i = 0; i < nCount_p; ++i) {
    // A null entry must be replaced by the empty text here just as in the sizing pass, or the copy
    // would not fit the size computed there.
    const char *pszText = ppszValues_p[i] ? ppszValues_p[i] : "";
    size_t nLength = std::strlen(pszText) + 1;
    std::memcpy(pOut, pszText, nLength);
    pOut += nLength;
  }
  // Clears what the texts left over: one byte after a list with entries, both bytes of an empty
  // one.
  std::memset(pOut, 0, m_pbyteData + nSize - pOut);
}

void CRegVal::SetValue(const BYTE *pBuffer_p, DWORD nSize_p) {
  // A null or zero-size buffer is reported and leaves the value as it was, type included.
  if (!PRECONDITION(pBuffer_p != nullptr, REGISTRY_SOURCE) ||
      !PRECONDITION(nSize_p > 0, REGISTRY_SOURCE))
    return;
  m_dwType = PLATFORM_REG_BINARY;
  if (AllocateDataBuffer(nSize_p))
    std::memcpy(m_pbyteData, pBuffer_p, nSize_p);
}

BOOL CRegVal::GetValue(DWORD &dwValue_p) const {
  if (!PRECONDITION(m_dwDataSize > 0, REGISTRY_SOURCE) ||
      !PRECONDITION(m_pbyteData != nullptr, REGISTRY_SOURCE))
    return 0;
  if (m_dwType != PLATFORM_REG_DWORD && m_dwType != PLATFORM_REG_DWORD_BIG_ENDIAN) {
    RegDebugLine("CRegVal::GetValue(DWORD&): wrong type.\n");
    return 0;
  }
  // A short value has no four bytes to read.
  if (!PRECONDITION(m_dwDataSize >= sizeof(DWORD), REGISTRY_SOURCE))
    return 0;
  // Copied bytewise, since the buffer is plain bytes; dwValue_p is written only on this successful
  // path.
  std::memcpy(&dwValue_p, m_pbyteData, sizeof(DWORD));
  return 1;
}

// Hands out a pointer into this value's own buffer, not a copy. It is good only until the value is
// set, reallocated or destroyed, and during a tree walk only until the next value is enumerated.
// For a multi-text value it reads as the first text of the list.
BOOL CRegVal::GetValue(const char *&pszValue_p) const {
  if (!PRECONDITION(m_dwDataSize > 0, REGISTRY_SOURCE) ||
      !PRECONDITION(m_pbyteData != nullptr, REGISTRY_SOURCE))
    return 0;
  if (m_dwType != PLATFORM_REG_SZ && m_dwType != PLATFORM_REG_EXPAND_SZ &&
      m_dwType != PLATFORM_REG_LINK && m_dwType != PLATFORM_REG_MULTI_SZ) {
    RegDebugLine("CRegVal::GetValue(const char * &): wrong type.\n");
    return 0;
  }
  // The registry does not promise a terminating zero; the slack byte after
  // the data supplies one so that the text never reads past the buffer.
  if (!std::memchr(m_pbyteData, 0, m_dwDataSize)) {
    // Without a spare byte behind the data there is nowhere to put the terminator, so the text is
    // refused.
    if (m_dwDataSize >= m_dwAlloc)
      return 0;
    m_pbyteData[m_dwDataSize] = 0;
  }
  pszValue_p = reinterpret_cast<const char *>(m_pbyteData);
  return 1;
}

BOOL CRegVal::GetValue(BYTE *&pBuffer_p, DWORD nSize_p) const {
  if (!PRECONDITION(m_dwDataSize > 0, REGISTRY_SOURCE) ||
      !PRECONDITION(m_pbyteData != nullptr, REGISTRY_SOURCE))
    return 0;
  // The caller's size must match the stored size exactly; a larger buffer is refused as well as a
  // smaller one. The pointer itself is not changed, only the bytes it points to.
  if ((m_dwType != PLATFORM_REG_BINARY && m_dwType != PLATFORM_REG_RESOURCE_LIST &&
       m_dwType != PLATFORM_REG_FULL_RESOURCE_DESCRIPTOR) ||
      nSize_p != m_dwDataSize || !pBuffer_p) {
    RegDebugLine("CRegVal::GetValue(BYTE * &, DWORD): wrong type or size.\n");
    return 0;
  }
  std::memcpy(pBuffer_p, m_pbyteData, nSize_p);
  return 1;
}

// --- CRegistry --------------------------------------------------------------

CRegistry::CRegistry(HKEY hKey_p) : m_hKey(hKey_p) {}

// Both objects then use the same handle, which works because neither destructor closes it.
CRegistry::CRegistry(const CRegistry &other_p) : m_hKey(other_p.m_hKey) {}

// The root key belongs to whoever gave it; it is never closed here.
CRegistry::~CRegistry() {}

// Returns the previous key without closing it, so the caller can put it back or close it.
HKEY CRegistry::SetKey(HKEY hKey_p) {
  HKEY hPrevious = m_hKey;
  m_hKey = hKey_p;
  return hPrevious;
}

BOOL CRegistry::Connect(const char *pszMachine_p, HKEY hKey_p) {
  HKEY hConnected = nullptr;
  if (SystemRegistry().RegConnectRegistry(pszMachine_p, hKey_p, &hConnected) !=
      PLATFORM_OK) {
    RegDebugLine("CRegistry::Connect(): failed to connect to \"%s\"\n",
                 pszMachine_p ? pszMachine_p : "(self)");
    return 0;
  }
  m_hKey = hConnected;
  return 1;
}

BOOL CRegistry::RegistryTreeWalk(const char *pszSubKey_p, DWORD dwFlags_p) {
  HKEY hStart = m_hKey;
  if (pszSubKey_p && *pszSubKey_p) {
    if (SystemRegistry().RegOpenKey(m_hKey, pszSubKey_p, false, &hStart) != PLATFORM_OK) {
      RegDebugLine("CRegistry::RegistryTreeWalk(): initial RegOpenKeyEx() failed.\n");
      return 0;
    }
  }
  return RegistryTreeWalk(pszSubKey_p, hStart, dwFlags_p, 0);
}

BOOL CRegistry::RegistryTreeWalk(const char *pszKeyPath_p, HKEY hKey_p, DWORD dwFlags_p,
                                 WORD wDepth_p) {
  CWalkKeyCloser closer(hKey_p, m_hKey);
  CSystemRegistry &registry = SystemRegistry();

  uint32_t nSubKeys = 0, nMaxSubKeyLen = 0, nValues = 0, nMaxValueNameLen = 0,
           nMaxValueLen = 0;
  if (registry.RegQueryInfoKey(hKey_p, &nSubKeys, &nMaxSubKeyLen, &nValues,
                               &nMaxValueNameLen, &nMaxValueLen) != PLATFORM_OK) {
    RegDebugLine("CRegistry::RegistryTreeWalk(): RegQueryInfoKey() failed.\n");
    return 0;
  }

  if (dwFlags_p & REGWALK_VALUES) {
    // One value and one name buffer serve every index of this key; the
    // enumeration writes the bytes, type and size straight into the value.
    CRegVal value;
    const DWORD nNameCapacity = NameCapacity(nMaxValueNameLen);
    CNameBuffer name(nNameCapacity);
    if (!value.AllocateDataBuffer(nMaxValueLen) || !name.Get())
      return 0;
    for (DWORD nIndex = 0;; ++nIndex) {
      uint32_t nNameSize = nNameCapacity;
      *value.DataSizePtr() = nMaxValueLen;
      long nResult =
          registry.RegEnumValue(hKey_p, nIndex, name.Get(), &nNameSize, value.TypePtr(),
                                value.Data(), value.DataSizePtr());
      if (nResult == PLATFORM_OK) {
        if (!OnValueHit(hKey_p, pszKeyPath_p, name.Get(), value, wDepth_p))
          return 0;
      } else if (nResult == PLATFORM_ERROR_NO_MORE_ITEMS) {
        break;
      } else {
        RegDebugLine(
            "CRegistry::RegistryTreeWalk(): RegEnumValue() failed on index %lu\n",
            static_cast<unsigned long>(nIndex));
        // A key that keeps failing past its last value would never say
        // "no more items"; do not spin on it.
        if (nIndex >= nValues)
          break;
      }
    }
  }

  CNameBuffer name(NameCapacity(nMaxSubKeyLen));
  if (!name.Get())
    return 0;
  const size_t nPathLength =
      (pszKeyPath_p && *pszKeyPath_p) ? std::strlen(pszKeyPath_p) : 0;
  for (DWORD nIndex = 0;; ++nIndex) {
    long nResult =
        registry.RegEnumKey(hKey_p, nIndex, name.Get(), NameCapacity(nMaxSubKeyLen));
    if (nResult == PLATFORM_ERROR_NO_MORE_ITEMS)
      return 1;
    if (nResult != PLATFORM_OK) {
      RegDebugLine("CRegistry::RegistryTreeWalk(): RegEnumKey failed on index %lu\n",
                   static_cast<unsigned long>(nIndex));
      if (nIndex >= nSubKeys)
        return 1;
      continue;
    }
    if ((dwFlags_p & REGWALK_KEYS) && !OnKeyHit(name.Get(), wDepth_p)) {
      RegDebugLine("CRegistry::RegistryTreeWalk(): OnKeyHit() breaks tree walk\n");
      return 0;
    }
    HKEY hChild = nullptr;
    if (registry.RegOpenKey(hKey_p, name.Get(), false, &hChild) != PLATFORM_OK) {
      RegDebugLine("CRegistry::RegistryTreeWalk(): RegOpenKeyEx failed on child \"%s\"\n",
                   name.Get());
      continue;
    }
    // The child's path: this key's path, a backslash and the sub-key name
    // (just the name below a walk that started at the root itself).
    const size_t nNameLength = std::strlen(name.Get());
    const size_t nChildLength = nPathLength ? nPathLength + 1 + nNameLength : nNameLength;
    char *pszChildPath = new (std::nothrow) char[nChildLength + 1];
    if (!pszChildPath) {
      registry.RegCloseKey(hChild);
      return 0;
    }
    char *pOut = pszChildPath;
    if (nPathLength) {
      std::memcpy(pOut, pszKeyPath_p, nPathLength);
      pOut += nPathLength;
      *pOut++ = '\\';
    }
    std::memcpy(pOut, name.Get(), nNameLength + 1);
    BOOL bGoOn = RegistryTreeWalk(pszChildPath, hChild, dwFlags_p,
                                  static_cast<WORD>(wDepth_p + 1));
    delete[] pszChildPath;
    if (!bGoOn)
      return 0;
  }
}

// Answering 0 ends a walk at its first value; a derived class overrides this to look at values and
// go on.
BOOL CRegistry::OnValueHit(HKEY, const char *, const char *, CRegVal &, WORD) {
  return 0;
}

BOOL CRegistry::OnKeyHit(const char *, WORD) { return 0; }

BOOL CRegistry::LoadKey(const char *pszSubKey_p, const char *pszValueName_p,
                        CRegVal &value_p, HKEY hKey_p) {
  if (!PRECONDITION(pszSubKey_p != nullptr, REGISTRY_SOURCE) ||
      !PRECONDITION(pszValueName_p != nullptr, REGISTRY_SOURCE) ||
      !PRECONDITION(hKey_p != nullptr, REGISTRY_SOURCE))
    return 0;
  CSystemRegistry &registry = SystemRegistry();
  HKEY hSubKey = nullptr;
  if (registry.RegOpenKey(hKey_p, pszSubKey_p, false, &hSubKey) != PLATFORM_OK) {
    RegDebugLine("CRegistry::LoadKey(): RegOpenKeyEx() failed.\n");
    return 0;
  }
  CKeyCloser closer(hSubKey);
  uint32_t nType = PLATFORM_REG_NONE;
  uint32_t nSize = 0;
  if (registry.RegQueryValue(hSubKey, pszValueName_p, &nType, nullptr, &nSize) !=
      PLATFORM_OK) {
    RegDebugLine("CRegistry::LoadKey(): RegQueryValueEx() failed.\n");
    return 0;
  }
  if (!value_p.AllocateDataBuffer(nSize))
    return 0;
  if (registry.RegQueryValue(hSubKey, pszValueName_p, &nType, value_p.Data(),
                             value_p.DataSizePtr()) != PLATFORM_OK) {
    RegDebugLine("CRegistry::LoadKey(): 2. call to RegQueryValueEx() failed.\n");
    value_p.FreeDataBuffer();
    return 0;
  }
  value_p.SetType(nType);
  return 1;
}

BOOL CRegistry::SaveKey(const char *pszSubKey_p, const char *pszValueName_p,
                        const CRegVal &value_p, HKEY hKey_p) {
  if (!PRECONDITION(pszSubKey_p != nullptr, REGISTRY_SOURCE) ||
      !PRECONDITION(pszValueName_p != nullptr, REGISTRY_SOURCE) ||
      !PRECONDITION(hKey_p != nullptr, REGISTRY_SOURCE))
    return 0;
  CSystemRegistry &registry = SystemRegistry();
  HKEY hSubKey = nullptr;
  bool bCreated = false;
  if (registry.RegCreateKey(hKey_p, pszSubKey_p, &hSubKey, &bCreated) != PLATFORM_OK) {
    RegDebugLine("CRegistry::SaveKey(): RegCreateKeyEx() failed.\n");
    return 0;
  }
  CKeyCloser closer(hSubKey);
  RegDebugLine("CRegistry::SaveKey(): Disposition is %s\n",
               bCreated ? "REG_CREATED_NEW_KEY" : "REG_OPENED_EXISTING_KEY");
  if (registry.RegSetValue(hSubKey, pszValueName_p, value_p.GetType(), value_p.GetData(),
                           value_p.GetDataSize()) != PLATFORM_OK) {
    RegDebugLine("CRegistry::SaveKey(): RegSetValueEx() failed.\n");
    return 0;
  }
  return 1;
}

BOOL CRegistry::DeleteKey(const char *pszSubKey_p, const char *pszValueName_p,
                          HKEY hKey_p) {
  if (!PRECONDITION(pszSubKey_p != nullptr, REGISTRY_SOURCE) ||
      !PRECONDITION(hKey_p != nullptr, REGISTRY_SOURCE))
    return 0;
  CSystemRegistry &registry = SystemRegistry();
  HKEY hSubKey = nullptr;
  if (registry.RegOpenKey(hKey_p, pszSubKey_p, true, &hSubKey) != PLATFORM_OK) {
    RegDebugLine("CRegistry::DeleteKey(): RegOpenKeyEx() failed\n");
    return 0;
  }
  {
    CKeyCloser closer(hSubKey);
    if (pszValueName_p) {
      if (registry.RegDeleteValue(hSubKey, pszValueName_p) != PLATFORM_OK) {
        RegDebugLine("CRegistry::DeleteKey(): RegDeleteValue() failed\n");
        return 0;
      }
      return 1;
    }
    // Empty the key first: each round deletes the sub-key at index 0 with
    // everything below it.
    for (;;) {
      uint32_t nSubKeys = 0, nMaxSubKeyLen = 0;
      if (registry.RegQueryInfoKey(hSubKey, &nSubKeys, &nMaxSubKeyLen, nullptr, nullptr,
                                   nullptr) != PLATFORM_OK) {
        RegDebugLine("CRegistry::DeleteKey(): RegQueryInfoKey() failed.\n");
        return 0;
      }
      if (nSubKeys == 0)
        break;
      CNameBuffer name(NameCapacity(nMaxSubKeyLen));
      if (!name.Get())
        return 0;
      if (registry.RegEnumKey(hSubKey, 0, name.Get(), NameCapacity(nMaxSubKeyLen)) !=
          PLATFORM_OK) {
        RegDebugLine("CRegistry::DeleteKey(): RegEnumKey() failed\n");
        return 0;
      }
      if (!DeleteKey(name.Get(), nullptr, hSubKey))
        return 0;
    }
  }
  if (registry.RegDeleteKey(hKey_p, pszSubKey_p) != PLATFORM_OK) {
    RegDebugLine("CRegistry::DeleteKey(): RegDeleteKey() failed\n");
    return 0;
  }
  return 1;
}

BOOL CRegistry::HasEntries(const char *pszSubKey_p, DWORD *pnSubKeys_p, DWORD *pnValues_p,
                           HKEY hKey_p) {
  if (pnSubKeys_p)
    *pnSubKeys_p = 0;
  if (pnValues_p)
    *pnValues_p = 0;
  if (!PRECONDITION(pszSubKey_p != nullptr, REGISTRY_SOURCE) ||
      !PRECONDITION(hKey_p != nullptr, REGISTRY_SOURCE))
    return 0;
  CSystemRegistry &registry = SystemRegistry();
  HKEY hSubKey = nullptr;
  if (registry.RegOpenKey(hKey_p, pszSubKey_p, false, &hSubKey) != PLATFORM_OK) {
    RegDebugLine("CRegistry::HasEntries(): RegOpenKeyEx() failed\n");
    return 0;
  }
  uint32_t nSubKeys = 0, nValues = 0;
  long nResult =
      registry.RegQueryInfoKey(hSubKey, &nSubKeys, nullptr, &nValues, nullptr, nullptr);
  registry.RegCloseKey(hSubKey);
  if (nResult != PLATFORM_OK) {
    RegDebugLine("CRegistry::HasEntries(): RegQueryInfoKey() failed.\n");
    return 0;
  }
  if (pnSubKeys_p)
    *pnSubKeys_p = nSubKeys;
  if (pnValues_p)
    *pnValues_p = nValues;
  return (nSubKeys > 0 || nValues > 0) ? 1 : 0;
}

BOOL CRegistry::LoadKey(const char *pszSubKey_p, const char *pszValueName_p,
                        CRegVal &value_p) {
  return LoadKey(pszSubKey_p, pszValueName_p, value_p, m_hKey);
}

BOOL CRegistry::SaveKey(const char *pszSubKey_p, const char *pszValueName_p,
                        const CRegVal &value_p) {
  return SaveKey(pszSubKey_p, pszValueName_p, value_p, m_hKey);
}

BOOL CRegistry::DeleteKey(const char *pszSubKey_p, const char *pszValueName_p) {
  return DeleteKey(pszSubKey_p, pszValueName_p, m_hKey);
}

BOOL CRegistry::HasEntries(const char *pszSubKey_p, DWORD *pnSubKeys_p,
                           DWORD *pnValues_p) {
  return HasEntries(pszSubKey_p, pnSubKeys_p, pnValues_p, m_hKey);
}

BOOL CRegistry::LoadKey(const char *pszSubKey_p, const char *pszValueName_p,
                        DWORD &dwValue_p) {
  // The local value holds the data only for this call; GetValue copies the number out before it is
  // destroyed. A missing value or another type gives 0 and leaves dwValue_p as it was.
  CRegVal value;
  return (LoadKey(pszSubKey_p, pszValueName_p, value, m_hKey) &&
          value.GetValue(dwValue_p))
             ? 1
             : 0;
}

BOOL CRegistry::LoadKey(const char *pszSubKey_p, const char *pszValueName_p,
                        BYTE *pBuffer_p, DWORD nSize_p) {
  CRegVal value;
  // Succeeds only for binary or resource data of exactly nSize_p bytes.
  return (LoadKey(pszSubKey_p, pszValueName_p, value, m_hKey) &&
          value.GetValue(pBuffer_p, nSize_p))
             ? 1
             : 0;
}

BOOL CRegistry::SaveKey(const char *pszSubKey_p, const char *pszValueName_p,
                        DWORD dwValue_p) {
  CRegVal value(dwValue_p);
  return SaveKey(pszSubKey_p, pszValueName_p, value, m_hKey);
}

BOOL CRegistry::SaveKey(const char *pszSubKey_p, const char *pszValueName_p,
                        const char *pszValue_p) {
  CRegVal value(pszValue_p);
  return SaveKey(pszSubKey_p, pszValueName_p, value, m_hKey);
}

BOOL CRegistry::SaveKey(const char *pszSubKey_p, const char *pszValueName_p,
                        const BYTE *pBuffer_p, DWORD nSize_p) {
  CRegVal value(pBuffer_p, nSize_p);
  return SaveKey(pszSubKey_p, pszValueName_p, value, m_hKey);
}

// --- CCollectionKeyFinder ---------------------------------------------------

CCollectionKeyFinder::CCollectionKeyFinder(HKEY hKey_p)
    : CRegistry(hKey_p), m_bFound(0), m_pszMatch(nullptr) {
  m_szDefaultValue[0] = 0;
}

CCollectionKeyFinder::~CCollectionKeyFinder() {}

BOOL CCollectionKeyFinder::OnValueHit(HKEY hKey_p, const char *, const char *,
                                      CRegVal &value_p, WORD) {
  const char *pszText = nullptr;
  if (!value_p.GetValue(pszText))
    return 1;
  if (!m_pszMatch || QuickCompareNoCase(pszText, m_pszMatch) != 0)
    return 1;
  long nSize = static_cast<long>(sizeof m_szDefaultValue);
  if (SystemRegistry().RegQueryDefaultValue(hKey_p, nullptr, m_szDefaultValue, &nSize) ==
      PLATFORM_OK) {
    m_szDefaultValue[sizeof m_szDefaultValue - 1] = 0;
    m_bFound = 1;
  } else {
    // A key without a readable title is passed over; what a failed read left
    // in the buffer is not a title.
    m_szDefaultValue[0] = 0;
  }
  return m_bFound ? 0 : 1;
}

BOOL CCollectionKeyFinder::OnKeyHit(const char *, WORD) { return m_bFound ? 0 : 1; }

// A match stops the walk, so the result is 0 when the text was found, as it is when the walk
// fails; 1 means the walk ran to its end. The flags must include REGWALK_VALUES, or no value is
// ever compared.
BOOL CCollectionKeyFinder::FindKeyByValue(const char *pszMatch_p, const char *pszSubKey_p,
                                          DWORD dwFlags_p) {
  // Only the pointer is kept, so the text must stay alive for the whole walk; null matches
  // nothing.
  m_pszMatch = pszMatch_p;
  return RegistryTreeWalk(pszSubKey_p, dwFlags_p);
}

// --- CCollectionTitleFinder -------------------------------------------------

CCollectionTitleFinder::CCollectionTitleFinder(HKEY hKey_p)
    : CCollectionKeyFinder(hKey_p) {}

// Letters folded as the finder's comparison folds them, so that two texts
// fold alike exactly when the finder calls them equal.
std::string CCollectionTitleFinder::Folded(const char *pszText_p) {
  std::string text(pszText_p);
  for (char &c : text)
    c = static_cast<char>(QuickFoldCase(static_cast<unsigned char>(c)));
  return text;
}

void CCollectionTitleFinder::AddMatch(const char *pszMatch_p) {
  m_Pending[Folded(pszMatch_p ? pszMatch_p : "")].push_back(m_Matches.size());
  m_Matches.push_back(pszMatch_p);
  m_Found.emplace_back();
  m_bFoundFor.push_back(false);
}

BOOL CCollectionTitleFinder::FindKeysByValues(const char *pszSubKey_p, DWORD dwFlags_p) {
  return RegistryTreeWalk(pszSubKey_p, dwFlags_p);
}

const char *CCollectionTitleFinder::GetFound(size_t nIndex_p) const {
  return nIndex_p < m_Found.size() && m_bFoundFor[nIndex_p] ? m_Found[nIndex_p].c_str()
                                                            : nullptr;
}

BOOL CCollectionTitleFinder::OnValueHit(HKEY hKey_p, const char *pszKeyPath_p,
                                        const char *pszValueName_p, CRegVal &value_p,
                                        WORD wDepth_p) {
  const char *pszText = nullptr;
  if (m_Pending.empty() || !value_p.GetValue(pszText))
    return m_Pending.empty() ? 0 : 1;
  auto it = m_Pending.find(Folded(pszText));
  if (it == m_Pending.end())
    return 1;
  // The finder's own test and read, for the first path still looked for
  // under this text; the others of the same text get the same answer.
  m_pszMatch = m_Matches[it->second.front()];
  m_bFound = 0;
  m_szDefaultValue[0] = 0;
  CCollectionKeyFinder::OnValueHit(hKey_p, pszKeyPath_p, pszValueName_p, value_p,
                                   wDepth_p);
  if (m_bFound) {
    for (size_t nIndex : it->second) {
      m_Found[nIndex] = m_szDefaultValue;
      m_bFoundFor[nIndex] = true;
    }
    m_Pending.erase(it);
  }
  return m_Pending.empty() ? 0 : 1;
}

BOOL CCollectionTitleFinder::OnKeyHit(const char *, WORD) {
  return m_Pending.empty() ? 0 : 1;
}

} // namespace registry
