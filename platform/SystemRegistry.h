// SystemRegistry.h - the seam's registry: the Reg*A calls the registry
// toolkit (foundation/Registry.h) is made of, with Win32's conventions: 0
// for success, else a Win32 error code.
#pragma once

#include "platform/Errors.h"

#include <cstdint>

// Registry value types.
enum {
  PLATFORM_REG_NONE = 0,
  PLATFORM_REG_SZ = 1,
  PLATFORM_REG_EXPAND_SZ = 2,
  PLATFORM_REG_BINARY = 3,
  PLATFORM_REG_DWORD = 4,
  PLATFORM_REG_DWORD_BIG_ENDIAN = 5,
  PLATFORM_REG_LINK = 6,
  PLATFORM_REG_MULTI_SZ = 7,
  PLATFORM_REG_RESOURCE_LIST = 8,
  PLATFORM_REG_FULL_RESOURCE_DESCRIPTOR = 9
};

// An open registry key. The predefined root is PLATFORM_HKEY_LOCAL_MACHINE;
// backends hand out their own opaque values for opened keys.
typedef void *PlatformKey;
#define PLATFORM_HKEY_LOCAL_MACHINE ((PlatformKey)(uintptr_t)0x80000002u)

class CSystemRegistry {
public:
  virtual ~CSystemRegistry() {}

  virtual long RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool bWrite,
                          PlatformKey *phResult) = 0;
  virtual long RegCreateKey(PlatformKey hKey, const char *pszSubKey,
                            PlatformKey *phResult, bool *pbCreated) = 0;
  virtual long RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys,
                               uint32_t *pnMaxSubKeyLen, uint32_t *pnValues,
                               uint32_t *pnMaxValueNameLen, uint32_t *pnMaxValueLen) = 0;
  // *pnNameSize: capacity in, length out (as RegEnumValueA); *pnDataSize
  // likewise. Past the end: PLATFORM_ERROR_NO_MORE_ITEMS.
  virtual long RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                            uint32_t *pnNameSize, uint32_t *pnType, uint8_t *pData,
                            uint32_t *pnDataSize) = 0;
  // Past the end: PLATFORM_ERROR_NO_MORE_ITEMS.
  virtual long RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                          uint32_t nNameSize) = 0;
  // RegQueryValueA: the default value of hKey's sub-key (null: hKey itself);
  // *pnSize: capacity in, bytes with terminator out.
  virtual long RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey,
                                    char *pszBuffer, long *pnSize) = 0;
  virtual long RegQueryValue(PlatformKey hKey, const char *pszName, uint32_t *pnType,
                             uint8_t *pData, uint32_t *pnDataSize) = 0;
  virtual long RegSetValue(PlatformKey hKey, const char *pszName, uint32_t nType,
                           const uint8_t *pData, uint32_t nDataSize) = 0;
  virtual long RegDeleteValue(PlatformKey hKey, const char *pszName) = 0;
  // Deletes an empty sub-key.
  virtual long RegDeleteKey(PlatformKey hKey, const char *pszSubKey) = 0;
  virtual long RegCloseKey(PlatformKey hKey) = 0;
  virtual long RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                                  PlatformKey *phResult) = 0;
};
