// Registry.h - a small registry toolkit over the platform seam.
//
// CRegistry wraps one root key and walks a key tree depth first, calling
// the virtual hooks OnValueHit and OnKeyHit; it also loads, saves and
// deletes single values and keys. CRegVal holds one value (type, size,
// bytes) in a private heap of its own. CCollectionKeyFinder finds the key
// whose text value equals a collection file's path and reads that key's
// default value, the collection's display title; CCollectionTitleFinder
// asks the same for every row of a collections table in one walk.
//
// The Win32 type names the toolkit speaks in (HKEY, DWORD, WORD, BYTE,
// BOOL) live in namespace registry with the classes, so that they never
// meet the system's own; the three class names are brought out.
//
// Failures never reach the registrar's messages: each is one line on the
// debugger output, and the call answers 0.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace registry {

typedef PlatformKey HKEY;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int BOOL;

#define REGWALK_VALUES 1
#define REGWALK_KEYS 2

class CRegVal {
public:
  CRegVal();
  explicit CRegVal(DWORD dwValue_p);
  explicit CRegVal(const char *pszValue_p);
  CRegVal(const BYTE *pBuffer_p, DWORD nSize_p);
  ~CRegVal();

  CRegVal(const CRegVal &) = delete;
  CRegVal &operator=(const CRegVal &) = delete;

  BYTE *AllocateDataBuffer(DWORD nSize_p);
  void FreeDataBuffer();

  DWORD GetType() const { return m_dwType; }
  void SetType(DWORD dwType_p) { m_dwType = dwType_p; }
  DWORD GetDataSize() const { return m_dwDataSize; }

  void SetValue(DWORD dwValue_p);
  void SetValue(const char *pszValue_p, BOOL bExpand_p = 0);
  void SetValue(const char *const *ppszValues_p, DWORD nCount_p);
  void SetValue(const BYTE *pBuffer_p, DWORD nSize_p);

  BOOL GetValue(DWORD &dwValue_p) const;
  BOOL GetValue(const char *&pszValue_p) const;
  BOOL GetValue(BYTE *&pBuffer_p, DWORD nSize_p) const;

  // The bytes as held (null without a buffer).
  const BYTE *GetData() const { return m_pbyteData; }

  // The walk lets the enumeration write straight into these.
  BYTE *Data() { return m_pbyteData; }
  DWORD *DataSizePtr() { return &m_dwDataSize; }
  DWORD *TypePtr() { return &m_dwType; }

private:
  PlatformHeap m_hHeap;
  BYTE *m_pbyteData;
  DWORD m_dwDataSize;
  DWORD m_dwType;
  // Bytes actually allocated: one more than asked for, so that a text value
  // stored without its terminating zero can still be read as a text.
  DWORD m_dwAlloc;
};

class CRegistry {
public:
  explicit CRegistry(HKEY hKey_p);
  CRegistry(const CRegistry &other_p);
  virtual ~CRegistry();

  HKEY GetKey() const { return m_hKey; }
  HKEY SetKey(HKEY hKey_p);
  BOOL Connect(const char *pszMachine_p, HKEY hKey_p);

  virtual BOOL RegistryTreeWalk(const char *pszSubKey_p, DWORD dwFlags_p);
  BOOL RegistryTreeWalk(const char *pszKeyPath_p, HKEY hKey_p, DWORD dwFlags_p,
                        WORD wDepth_p);
  virtual BOOL OnValueHit(HKEY hKey_p, const char *pszKeyPath_p,
                          const char *pszValueName_p, CRegVal &value_p, WORD wDepth_p);
  virtual BOOL OnKeyHit(const char *pszSubKey_p, WORD wDepth_p);

  static BOOL LoadKey(const char *pszSubKey_p, const char *pszValueName_p,
                      CRegVal &value_p, HKEY hKey_p);
  static BOOL SaveKey(const char *pszSubKey_p, const char *pszValueName_p,
                      const CRegVal &value_p, HKEY hKey_p);
  static BOOL DeleteKey(const char *pszSubKey_p, const char *pszValueName_p, HKEY hKey_p);
  static BOOL HasEntries(const char *pszSubKey_p, DWORD *pnSubKeys_p, DWORD *pnValues_p,
                         HKEY hKey_p);

  BOOL LoadKey(const char *pszSubKey_p, const char *pszValueName_p, CRegVal &value_p);
  BOOL SaveKey(const char *pszSubKey_p, const char *pszValueName_p,
               const CRegVal &value_p);
  BOOL DeleteKey(const char *pszSubKey_p, const char *pszValueName_p);
  BOOL HasEntries(const char *pszSubKey_p, DWORD *pnSubKeys_p, DWORD *pnValues_p);

  BOOL LoadKey(const char *pszSubKey_p, const char *pszValueName_p, DWORD &dwValue_p);
  BOOL LoadKey(const char *pszSubKey_p, const char *pszValueName_p, BYTE *pBuffer_p,
               DWORD nSize_p);
  BOOL SaveKey(const char *pszSubKey_p, const char *pszValueName_p, DWORD dwValue_p);
  BOOL SaveKey(const char *pszSubKey_p, const char *pszValueName_p,
               const char *pszValue_p);
  BOOL SaveKey(const char *pszSubKey_p, const char *pszValueName_p, const BYTE *pBuffer_p,
               DWORD nSize_p);

protected:
  HKEY m_hKey;
};

class CCollectionKeyFinder : public CRegistry {
public:
  explicit CCollectionKeyFinder(HKEY hKey_p);
  ~CCollectionKeyFinder() override;

  BOOL OnValueHit(HKEY hKey_p, const char *pszKeyPath_p, const char *pszValueName_p,
                  CRegVal &value_p, WORD wDepth_p) override;
  BOOL OnKeyHit(const char *pszSubKey_p, WORD wDepth_p) override;
  virtual BOOL FindKeyByValue(const char *pszMatch_p, const char *pszSubKey_p,
                              DWORD dwFlags_p);

  char m_szDefaultValue[260];
  int m_bFound;
  const char *m_pszMatch;
};

// Many searches of CCollectionKeyFinder in one walk: each path added gets
// the answer a finder of its own would give it (the default value of the
// first key in walk order that holds a text value equal to the path, letter
// case aside, and whose default value can be read), and the walk stops once
// every path has one. The comparing and the reading are the finder's own;
// this only chooses, for each value met, which path to ask it about, so a
// table of collections costs one walk, not one per row.
class CCollectionTitleFinder : public CCollectionKeyFinder {
public:
  explicit CCollectionTitleFinder(HKEY hKey_p);

  // Adds a path to look for; the text must outlive the search. The paths
  // are numbered 0, 1, 2 and so on in the order they were added.
  void AddMatch(const char *pszMatch_p);
  // The walk's result, as FindKeyByValue's.
  BOOL FindKeysByValues(const char *pszSubKey_p, DWORD dwFlags_p);
  // The default value found for the path numbered nIndex_p, or null.
  const char *GetFound(size_t nIndex_p) const;

  BOOL OnValueHit(HKEY hKey_p, const char *pszKeyPath_p, const char *pszValueName_p,
                  CRegVal &value_p, WORD wDepth_p) override;
  BOOL OnKeyHit(const char *pszSubKey_p, WORD wDepth_p) override;

private:
  static std::string Folded(const char *pszText_p);

  std::vector<const char *> m_Matches;
  std::vector<std::string> m_Found;
  std::vector<bool> m_bFoundFor;
  // Folded path -> the numbers of the paths still looked for.
  std::unordered_map<std::string, std::vector<size_t>> m_Pending;
};

} // namespace registry

using registry::CCollectionKeyFinder;
using registry::CCollectionTitleFinder;
using registry::CRegistry;
using registry::CRegVal;
