// Win32Registry.cpp - the registry calls of the Win32 backend, one to one
// with the Reg*A functions.
#include "platform/win32/Win32Platform.h"

namespace {

// The seam's predefined roots carry their 32-bit values zero-extended; on
// x64 Windows's own are sign-extended.
HKEY ToHkey(PlatformKey hKey) {
  // On x64 0x80000002 becomes 0xFFFFFFFF80000002 by way of the signed 32-bit cast. Values outside
  // the range, ordinary handles and roots already sign-extended among them, pass unchanged.
  uintptr_t n = reinterpret_cast<uintptr_t>(hKey);
  if (n >= 0x80000000u && n <= 0x80000006u)
    return reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(n)));
  return static_cast<HKEY>(hKey);
}

PlatformKey FromHkey(HKEY hKey) { return static_cast<PlatformKey>(hKey); }

// The Reg functions return their error and do not promise to set the last error, so a failure is
// copied there. Success leaves the earlier last error as it was.
long RegResult(LONG nResult) {
  if (nResult != ERROR_SUCCESS)
    ::SetLastError(static_cast<DWORD>(nResult));
  return nResult;
}

} // namespace

long CWin32Registry::RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool bWrite,
                                PlatformKey *phResult) {
  HKEY hResult = nullptr;
  // KEY_WRITE does not include the right to query values or list subkeys, so a key opened with
  // bWrite is not one to read from.
  LONG n = ::RegOpenKeyExA(ToHkey(hKey), pszSubKey, 0, bWrite ? KEY_WRITE : KEY_READ,
                           &hResult);
  *phResult = n == ERROR_SUCCESS ? FromHkey(hResult) : nullptr;
  return RegResult(n);
}

long CWin32Registry::RegCreateKey(PlatformKey hKey, const char *pszSubKey,
                                  PlatformKey *phResult, bool *pbCreated) {
  HKEY hResult = nullptr;
  DWORD nDisposition = 0;
  // An existing key is opened, not refused, and missing keys along the path are made too. The
  // disposition tells the two cases apart, and pbCreated is true only for a new key.
  LONG n = ::RegCreateKeyExA(ToHkey(hKey), pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &hResult, &nDisposition);
  *phResult = n == ERROR_SUCCESS ? FromHkey(hResult) : nullptr;
  if (pbCreated)
    *pbCreated = n == ERROR_SUCCESS && nDisposition == REG_CREATED_NEW_KEY;
  return RegResult(n);
}

long CWin32Registry::RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys,
                                     uint32_t *pnMaxSubKeyLen, uint32_t *pnValues,
                                     uint32_t *pnMaxValueNameLen,
                                     uint32_t *pnMaxValueLen) {
  // The API wants DWORD, a different type from uint32_t, so the answers pass through locals.
  DWORD nSubKeys = 0, nMaxSubKeyLen = 0, nValues = 0, nMaxValueNameLen = 0,
        nMaxValueLen = 0;
  LONG n = ::RegQueryInfoKeyA(ToHkey(hKey), nullptr, nullptr, nullptr, &nSubKeys,
                              &nMaxSubKeyLen, nullptr, &nValues, &nMaxValueNameLen,
                              &nMaxValueLen, nullptr, nullptr);
  // On failure the caller's variables keep their old values. The name lengths leave out the
  // terminating null, so a buffer needs one character more; the value length is in bytes.
  if (n == ERROR_SUCCESS) {
    if (pnSubKeys)
      *pnSubKeys = nSubKeys;
    if (pnMaxSubKeyLen)
      *pnMaxSubKeyLen = nMaxSubKeyLen;
    if (pnValues)
      *pnValues = nValues;
    if (pnMaxValueNameLen)
      *pnMaxValueNameLen = nMaxValueNameLen;
    if (pnMaxValueLen)
      *pnMaxValueLen = nMaxValueLen;
  }
  return RegResult(n);
}

long CWin32Registry::RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                                  uint32_t *pnNameSize, uint32_t *pnType, uint8_t *pData,
                                  uint32_t *pnDataSize) {
  // Both sizes go in as buffer sizes and come back as lengths. The name size counts the null going
  // in but not coming back: "Path" read into 260 characters returns 4, so a loop must reset it
  // before each call.
  DWORD nNameSize = pnNameSize ? *pnNameSize : 0;
  DWORD nType = 0;
  DWORD nDataSize = pnDataSize ? *pnDataSize : 0;
  LONG n = ::RegEnumValueA(ToHkey(hKey), nIndex, pszName, &nNameSize, nullptr,
                           pnType ? &nType : nullptr, pData,
                           pnDataSize ? &nDataSize : nullptr);
  if (pnNameSize)
    *pnNameSize = nNameSize;
  if (pnType)
    *pnType = nType;
  // Copied back on failure too: with ERROR_MORE_DATA from a short data buffer, this is how the
  // caller learns the size needed.
  if (pnDataSize)
    *pnDataSize = nDataSize;
  return RegResult(n);
}

long CWin32Registry::RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                                uint32_t nNameSize) {
  // A loop counts nIndex up from 0 until ERROR_NO_MORE_ITEMS, which also becomes the last error.
  // Deleting a key during the loop shifts the later indexes.
  return RegResult(::RegEnumKeyA(ToHkey(hKey), nIndex, pszName, nNameSize));
}

long CWin32Registry::RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey,
                                          char *pszBuffer, long *pnSize) {
  // pnSize must not be null. It goes in as the buffer's size in bytes and comes back as the size
  // of the text with its null.
  LONG nSize = static_cast<LONG>(*pnSize);
  LONG n = ::RegQueryValueA(ToHkey(hKey), pszSubKey, pszBuffer, &nSize);
  *pnSize = nSize;
  return RegResult(n);
}

long CWin32Registry::RegQueryValue(PlatformKey hKey, const char *pszName,
                                   uint32_t *pnType, uint8_t *pData,
                                   uint32_t *pnDataSize) {
  DWORD nType = 0;
  DWORD nDataSize = pnDataSize ? *pnDataSize : 0;
  // A null pData with a size pointer asks only for the size. String data comes back as stored,
  // perhaps without a terminating null.
  LONG n = ::RegQueryValueExA(ToHkey(hKey), pszName, nullptr, pnType ? &nType : nullptr,
                              pData, pnDataSize ? &nDataSize : nullptr);
  if (pnType)
    *pnType = nType;
  if (pnDataSize)
    *pnDataSize = nDataSize;
  return RegResult(n);
}

long CWin32Registry::RegSetValue(PlatformKey hKey, const char *pszName, uint32_t nType,
                                 const uint8_t *pData, uint32_t nDataSize) {
  // For string types nDataSize must count the terminating null: "abc" takes 4.
  return RegResult(::RegSetValueExA(ToHkey(hKey), pszName, 0, nType, pData, nDataSize));
}

long CWin32Registry::RegDeleteValue(PlatformKey hKey, const char *pszName) {
  // A null or empty name means the key's default value.
  return RegResult(::RegDeleteValueA(ToHkey(hKey), pszName));
}

long CWin32Registry::RegDeleteKey(PlatformKey hKey, const char *pszSubKey) {
  // A key that still has subkeys is refused, so a tree must be deleted from its leaves upwards.
  return RegResult(::RegDeleteKeyA(ToHkey(hKey), pszSubKey));
}

long CWin32Registry::RegCloseKey(PlatformKey hKey) {
  return RegResult(::RegCloseKey(ToHkey(hKey)));
}

long CWin32Registry::RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                                        PlatformKey *phResult) {
  HKEY hResult = nullptr;
  // A null machine name means the local computer. The key received is a handle of its own and
  // needs RegCloseKey when done.
  LONG n = ::RegConnectRegistryA(pszMachine, ToHkey(hKey), &hResult);
  *phResult = n == ERROR_SUCCESS ? FromHkey(hResult) : nullptr;
  return RegResult(n);
}
