// PrefixRegistry.cpp - the registry over PREFIX/system.reg (RegFile.h holds
// the file model), and the system answers read from it: the Windows
// version and the common application-data folder.
#include "platform/posix/PrefixPlatform.h"

#include "platform/posix/HostFiles.h"
#include "platform/posix/HostLocks.h"
#include "platform/posix/PosixErrors.h"
#include "platform/posix/WineText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <utility>

using posixerr::Fail;
using posixerr::Win32FromErrno;

namespace {

// Wine's version names and the major versions GetVersion answers for them.
struct VersionName {
  const char *pszName;
  int nMajor;
};
// The names must stay in lower case, because MajorVersion lowers the configured text and then
// compares for an exact match.
const VersionName kVersionNames[] = {
    {"win20", 2},     {"win30", 3},   {"win31", 3}, {"win95", 4},   {"win98", 4},
    {"winme", 4},     {"nt351", 3},   {"nt40", 4},  {"win2k", 5},   {"winxp", 5},
    {"winxp64", 5},   {"win2003", 5}, {"vista", 6}, {"win2008", 6}, {"win7", 6},
    {"win2008r2", 6}, {"win8", 6},    {"win81", 6}, {"win10", 10},  {"win11", 10},
};

bool IsStringType(uint32_t nType) {
  return nType == PLATFORM_REG_SZ || nType == PLATFORM_REG_EXPAND_SZ ||
         nType == PLATFORM_REG_MULTI_SZ;
}

// The data as the 8-bit API hands it out: strings in Windows-1252.
std::string AnsiData(const RegValue &v) {
  // Stored strings are UTF-16, so sizes differ between file and caller: "AB" with its terminator
  // is 6 bytes stored and 3 handed out. Data of other types goes out byte for byte.
  return IsStringType(v.type) ? winetext::Utf16To1252(v.data) : v.data;
}

// A registry text value as 8-bit text without its terminator.
bool TextValue(const CRegFile &file, const char *pszKey, const char *pszName,
               std::string &out) {
  int nNode = file.FindKey(pszKey);
  if (nNode < 0)
    return false;
  int nValue = file.FindValue(nNode, pszName);
  if (nValue < 0)
    return false;
  const RegValue &v = file.Value(nNode, (size_t)nValue);
  if (!IsStringType(v.type))
    return false;
  out = AnsiData(v);
  // Stored text usually carries its terminator, and a multi-string holds several. Cutting at the
  // first zero keeps the first string, and text without a zero stays whole.
  size_t nZero = out.find('\0');
  if (nZero != std::string::npos)
    out.resize(nZero);
  return true;
}

// Copies data out with the Win32 convention: capacity in, size out; 234
// when it does not fit.
long CopyOut(const std::string &data, uint8_t *pData, uint32_t *pnDataSize) {
  // Without a size there is no capacity to check against, so a data buffer alone is refused. With
  // both pointers null the caller only asks whether the value exists.
  if (!pnDataSize)
    return pData ? PLATFORM_ERROR_INVALID_PARAMETER : PLATFORM_OK;
  // The capacity is saved before the needed size overwrites it. With 6 bytes of data and a
  // capacity of 4, the caller gets 6 back with the more-data error, and nothing is copied.
  uint32_t nCapacity = *pnDataSize;
  *pnDataSize = (uint32_t)data.size();
  if (!pData)
    return PLATFORM_OK;
  if (data.size() > nCapacity)
    return PLATFORM_ERROR_MORE_DATA;
  if (!data.empty())
    memcpy(pData, data.data(), data.size());
  return PLATFORM_OK;
}

} // namespace

// An open key is kept as a path, not a node number, because a node number holds only for one parse
// of the file. NodeOf looks the path up again on each call, so a handle outlives a re-read.
struct CWinePrefixPlatform::KeyHandle {
  std::string path;
  // Checked by RegSetValue and RegDeleteValue before they change anything.
  bool bWrite;
};

CWinePrefixPlatform::~CWinePrefixPlatform() {
  // Handles that callers did not close are still owned here.
  for (KeyHandle *p : m_Keys)
    delete p;
}

// --- System answers from the registry ------------------------------------------

int CWinePrefixPlatform::MajorVersion() {
  // The mutex is not recursive: Refresh, NodeOf, NewHandle and ChangeRegistry expect it to be held
  // already and do not take it themselves.
  std::lock_guard<std::mutex> guard(m_RegMutex);
  // Wine's own order: the per-user override first, then the machine's keys.
  std::string text;
  if (Refresh(m_User) == PLATFORM_OK &&
      TextValue(m_User.file, "Software\\Wine", "Version", text)) {
    std::string lower = text;
    // Only ASCII letters are lowered, so the result does not depend on the locale: "Win10" becomes
    // "win10" and answers 10. A name not in the table falls through to the machine's key.
    for (char &c : lower)
      if (c >= 'A' && c <= 'Z')
        c = (char)(c - 'A' + 'a');
    for (const VersionName &v : kVersionNames)
      if (lower == v.pszName)
        return v.nMajor;
  }
  if (Refresh(m_System) == PLATFORM_OK &&
      TextValue(m_System.file, "Software\\Microsoft\\Windows NT\\CurrentVersion",
                "CurrentVersion", text)) {
    // atoi stops at the dot, so "5.1" gives 5. Text that does not start with a number gives 0,
    // which the range check turns away.
    int nMajor = atoi(text.c_str());
    if (nMajor > 0 && nMajor < 256)
      return nMajor;
  }
  // The answer when neither file gives a usable version, including when they cannot be read.
  return 6;
}

bool CWinePrefixPlatform::CommonAppDataFolder(char *pszBuffer) {
  if (!pszBuffer)
    return Fail(PLATFORM_ERROR_INVALID_PARAMETER);
  // The default stands when the registry cannot be read, or when the value is missing, not a
  // string or empty.
  std::string folder = "C:\\ProgramData";
  {
    std::lock_guard<std::mutex> guard(m_RegMutex);
    std::string text;
    if (Refresh(m_System) == PLATFORM_OK &&
        TextValue(m_System.file,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "Common AppData", text) &&
        !text.empty())
      folder = text;
  }
  if (folder.size() > 260)
    return Fail(PLATFORM_ERROR_FILENAME_TOO_LONG);
  memcpy(pszBuffer, folder.c_str(), folder.size() + 1);
  return true;
}

// --- The registry ---------------------------------------------------------------

uint32_t CWinePrefixPlatform::Refresh(CachedRegFile &reg) {
  struct stat st;
  if (stat(reg.hostPath.c_str(), &st) != 0) {
    // Any failure other than a missing file is reported and leaves the cache as it was, so an
    // unreadable registry is not mistaken for an empty one.
    if (errno != ENOENT)
      return Win32FromErrno(errno);
    // No file yet: an empty registry.
    if (!reg.bLoaded || reg.identity.bKnown) {
      reg.file.Parse("", 0);
      reg.bLoaded = true;
      reg.identity = CFileIdentity();
    }
    return PLATFORM_OK;
  }
  if (reg.bLoaded && SameFileIdentity(reg.identity, HostIdentityOf(st)))
    return PLATFORM_OK;
  // The identity kept is that of the file the bytes came from.
  HostBytes bytes;
  // On failure the earlier parse and its identity stay in place, and the next call tries again.
  uint32_t nError = LoadHostFile(reg.hostPath, bytes);
  if (nError)
    return nError;
  // The file may have been replaced between the stat above and this load, so the first st may
  // describe a different file from the one just read.
  st = bytes.st;
  // The registry file reads the bytes where they are and keeps them.
  reg.file.Parse(bytes.p, bytes.n, std::move(bytes.keeper));
  reg.bLoaded = true;
  reg.identity = HostIdentityOf(st);
  return PLATFORM_OK;
}

// Call this only for a handle that NodeOf has accepted, since the cast is not checked here. The
// machine root has the empty path, which is why callers add a backslash only after a non-empty
// one.
std::string CWinePrefixPlatform::PathOf(PlatformKey hKey) const {
  if (hKey == PLATFORM_HKEY_LOCAL_MACHINE)
    return std::string();
  return ((KeyHandle *)hKey)->path;
}

// The first step of the calls that work on a key: it checks the handle, refreshes system.reg and
// finds the node. The node is good until the next refresh or change. On success nError is left
// untouched.
int CWinePrefixPlatform::NodeOf(PlatformKey hKey, long &nError, KeyHandle **ppHandle) {
  if (ppHandle)
    *ppHandle = nullptr;
  // The handle is looked up by address before anything is read through it, so an unknown or closed
  // handle yields an error instead of a stray read.
  if (hKey != PLATFORM_HKEY_LOCAL_MACHINE &&
      m_Keys.find((KeyHandle *)hKey) == m_Keys.end()) {
    nError = PLATFORM_ERROR_INVALID_HANDLE;
    return -1;
  }
  uint32_t nLoad = Refresh(m_System);
  if (nLoad) {
    nError = (long)nLoad;
    return -1;
  }
  // The root is node 0 and has no KeyHandle, so ppHandle stays null and callers skip their write
  // check.
  if (hKey == PLATFORM_HKEY_LOCAL_MACHINE)
    return 0;
  KeyHandle *p = (KeyHandle *)hKey;
  if (ppHandle)
    *ppHandle = p;
  // The handle is still open, but its key may have gone, through RegDeleteKey or through another
  // process rewriting the file.
  int nNode = m_System.file.FindKey(p->path);
  if (nNode < 0)
    nError = PLATFORM_ERROR_KEY_DELETED;
  return nNode;
}

PlatformKey CWinePrefixPlatform::NewHandle(const std::string &path, bool bWrite) {
  KeyHandle *p = new KeyHandle{path, bWrite};
  // The handle given out is the object's own address; membership in this set is what makes it
  // valid. RegCloseKey or the destructor frees it.
  m_Keys.insert(p);
  return p;
}

// The caller holds m_RegMutex, and the file lock is taken after it; keep that order. The change
// receives the refreshed file and sets bWrite if the file must be saved. Callers pass paths into
// it, because the refresh here may renumber the nodes.
template <typename F> long CWinePrefixPlatform::ChangeRegistry(F change) {
  // One writer per prefix at a time; the lock file's name cannot be made
  // by LockFileName, so no operation lock shares it.
  CUniqueFd lock;
  uint32_t nError = LockPrefixFile(m_Prefix, "#registry.lock", lock);
  if (nError)
    return (long)nError;
  // This refresh must come after the lock. The whole file is rewritten, so working from an older
  // parse would wipe out what another process has just written.
  long nResult = (long)Refresh(m_System);
  bool bWrite = false;
  if (!nResult)
    nResult = change(m_System.file, bWrite);
  // A failed change, or one that altered nothing, leaves the disk file alone.
  if (!nResult && bWrite) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Windows file time counts steps of 100 ns from 1601, and the constant moves the Unix epoch of
    // 1970 onto that scale. For tv_sec 1 and tv_nsec 500 the sum is 10000000 + 5 +
    // 116444736000000000 = 116444736010000005.
    int64_t nFileTime =
        (int64_t)now.tv_sec * 10000000 + now.tv_nsec / 100 + 116444736000000000LL;
    std::string text = m_System.file.Serialize(now.tv_sec, nFileTime);
    CMemorySource source(text.data(), text.size());
    nResult = (long)ReplaceHostFile(m_System.hostPath, source, nullptr);
    // Read back what is on disk next time: after a failure that drops the
    // change, after success it picks up the file's new identity.
    m_System.bLoaded = false;
  }
  return nResult;
}

long CWinePrefixPlatform::RegOpenKey(PlatformKey hKey, const char *pszSubKey, bool bWrite,
                                     PlatformKey *phResult) {
  if (!phResult)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  *phResult = nullptr;
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  int nNode = NodeOf(hKey, nError);
  if (nNode < 0)
    return nError;
  // A null or empty sub-key opens the same key again, as a separate handle with its own write
  // flag.
  if (pszSubKey && *pszSubKey) {
    nNode = m_System.file.FindSubKey(nNode, pszSubKey);
    if (nNode < 0)
      return PLATFORM_ERROR_FILE_NOT_FOUND;
  }
  *phResult = NewHandle(m_System.file.KeyPath(nNode), bWrite);
  return PLATFORM_OK;
}

// Creates the key through ChangeRegistry, then reads the file back to find it. An existing key is
// opened instead, with pbCreated false. The handle returned is writable in both cases.
long CWinePrefixPlatform::RegCreateKey(PlatformKey hKey, const char *pszSubKey,
                                       PlatformKey *phResult, bool *pbCreated) {
  if (!phResult)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  *phResult = nullptr;
  if (pbCreated)
    *pbCreated = false;
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  int nNode = NodeOf(hKey, nError);
  if (nNode < 0)
    return nError;
  std::string path = PathOf(hKey);
  if (pszSubKey && *pszSubKey) {
    // strnlen stops after 32768 characters, so an overlong name is refused without being scanned
    // to its end.
    if (strnlen(pszSubKey, 32768) > 32767)
      return PLATFORM_ERROR_INVALID_PARAMETER;
    if (!path.empty())
      path += '\\';
    path += pszSubKey;
  }
  bool bCreated = false;
  nError = ChangeRegistry([&](CRegFile &file, bool &bWrite) {
    long r = file.CreateKey(path, &bCreated);
    // Opening a key that already exists must not rewrite system.reg.
    bWrite = bCreated;
    return r;
  });
  if (nError)
    return nError;
  // The key is already on disk here, so a failed refresh is not an error; the handle then keeps
  // the path as the caller gave it.
  if (Refresh(m_System) == PLATFORM_OK) {
    int nNew = m_System.file.FindKey(path);
    if (nNew >= 0)
      path = m_System.file.KeyPath(nNew);
  }
  if (pbCreated)
    *pbCreated = bCreated;
  *phResult = NewHandle(path, true);
  return PLATFORM_OK;
}

long CWinePrefixPlatform::RegQueryInfoKey(PlatformKey hKey, uint32_t *pnSubKeys,
                                          uint32_t *pnMaxSubKeyLen, uint32_t *pnValues,
                                          uint32_t *pnMaxValueNameLen,
                                          uint32_t *pnMaxValueLen) {
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  int nNode = NodeOf(hKey, nError);
  if (nNode < 0)
    return nError;
  // The name lengths leave out the terminator, so a buffer for RegEnumValue or RegEnumKey needs
  // one more byte than the maximum. A key with no entries reports zeros.
  const CRegFile &file = m_System.file;
  size_t nMaxSub = 0, nMaxName = 0, nMaxData = 0;
  for (size_t i = 0; i < file.SubKeyCount(nNode); ++i) {
    size_t n = file.KeyName(file.SubKey(nNode, i)).size();
    nMaxSub = n > nMaxSub ? n : nMaxSub;
  }
  for (size_t i = 0; i < file.ValueCount(nNode); ++i) {
    const RegValue &v = file.Value(nNode, i);
    nMaxName = v.name.size() > nMaxName ? v.name.size() : nMaxName;
    // As Windows counts it: the bytes as stored, which bound the 8-bit data.
    nMaxData = v.data.size() > nMaxData ? v.data.size() : nMaxData;
  }
  if (pnSubKeys)
    *pnSubKeys = (uint32_t)file.SubKeyCount(nNode);
  if (pnMaxSubKeyLen)
    *pnMaxSubKeyLen = (uint32_t)nMaxSub;
  if (pnValues)
    *pnValues = (uint32_t)file.ValueCount(nNode);
  if (pnMaxValueNameLen)
    *pnMaxValueNameLen = (uint32_t)nMaxName;
  if (pnMaxValueLen)
    *pnMaxValueLen = (uint32_t)nMaxData;
  return PLATFORM_OK;
}

long CWinePrefixPlatform::RegEnumValue(PlatformKey hKey, uint32_t nIndex, char *pszName,
                                       uint32_t *pnNameSize, uint32_t *pnType,
                                       uint8_t *pData, uint32_t *pnDataSize) {
  if (!pszName || !pnNameSize)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  int nNode = NodeOf(hKey, nError);
  if (nNode < 0)
    return nError;
  const CRegFile &file = m_System.file;
  // Callers count nIndex up from 0 until this answer ends the loop.
  if (nIndex >= file.ValueCount(nNode))
    return PLATFORM_ERROR_NO_MORE_ITEMS;
  const RegValue &v = file.Value(nNode, nIndex);
  // The size counts the terminator on the way in but not on the way out: "Path" needs 5 and
  // reports 4. If the name does not fit, neither the size nor the type is changed.
  if (v.name.size() + 1 > *pnNameSize)
    return PLATFORM_ERROR_MORE_DATA;
  memcpy(pszName, v.name.c_str(), v.name.size() + 1);
  *pnNameSize = (uint32_t)v.name.size();
  if (pnType)
    *pnType = v.type;
  // If only the data does not fit, the name and type have already been filled in.
  return CopyOut(AnsiData(v), pData, pnDataSize);
}

long CWinePrefixPlatform::RegEnumKey(PlatformKey hKey, uint32_t nIndex, char *pszName,
                                     uint32_t nNameSize) {
  if (!pszName)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  int nNode = NodeOf(hKey, nError);
  if (nNode < 0)
    return nError;
  const CRegFile &file = m_System.file;
  if (nIndex >= file.SubKeyCount(nNode))
    return PLATFORM_ERROR_NO_MORE_ITEMS;
  const std::string &name = file.KeyName(file.SubKey(nNode, nIndex));
  // The size is passed by value, so the needed length cannot be returned here; RegQueryInfoKey
  // gives the longest name.
  if (name.size() + 1 > nNameSize)
    return PLATFORM_ERROR_MORE_DATA;
  memcpy(pszName, name.c_str(), name.size() + 1);
  return PLATFORM_OK;
}

long CWinePrefixPlatform::RegQueryDefaultValue(PlatformKey hKey, const char *pszSubKey,
                                               char *pszBuffer, long *pnSize) {
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  int nNode = NodeOf(hKey, nError);
  if (nNode < 0)
    return nError;
  const CRegFile &file = m_System.file;
  if (pszSubKey && *pszSubKey) {
    nNode = file.FindSubKey(nNode, pszSubKey);
    if (nNode < 0)
      return PLATFORM_ERROR_FILE_NOT_FOUND;
  }
  // A key without a default value reads as an empty text, as RegQueryValueA
  // answers.
  int nValue = file.FindValue(nNode, "");
  // A missing default value is a single zero byte, so the size reported is 1, not 0.
  std::string data(1, '\0');
  if (nValue >= 0)
    data = AnsiData(file.Value(nNode, (size_t)nValue));
  if (!pnSize)
    return pszBuffer ? PLATFORM_ERROR_INVALID_PARAMETER : PLATFORM_OK;
  long nCapacity = *pnSize;
  *pnSize = (long)data.size();
  if (!pszBuffer)
    return PLATFORM_OK;
  // The sign is tested before the cast, since a negative capacity would turn into a huge unsigned
  // one. The needed size has been stored by now, even when this fails.
  if (nCapacity < 0 || data.size() > (size_t)nCapacity)
    return PLATFORM_ERROR_MORE_DATA;
  memcpy(pszBuffer, data.data(), data.size());
  return PLATFORM_OK;
}

long CWinePrefixPlatform::RegQueryValue(PlatformKey hKey, const char *pszName,
                                        uint32_t *pnType, uint8_t *pData,
                                        uint32_t *pnDataSize) {
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  int nNode = NodeOf(hKey, nError);
  if (nNode < 0)
    return nError;
  const CRegFile &file = m_System.file;
  // A null name means the key's default value, which is stored under the empty name.
  int nValue = file.FindValue(nNode, pszName ? pszName : "");
  if (nValue < 0)
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  const RegValue &v = file.Value(nNode, (size_t)nValue);
  if (pnType)
    *pnType = v.type;
  return CopyOut(AnsiData(v), pData, pnDataSize);
}

long CWinePrefixPlatform::RegSetValue(PlatformKey hKey, const char *pszName,
                                      uint32_t nType, const uint8_t *pData,
                                      uint32_t nDataSize) {
  if (!pData && nDataSize)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  KeyHandle *pHandle = nullptr;
  int nNode = NodeOf(hKey, nError, &pHandle);
  if (nNode < 0)
    return nError;
  // The machine root has no handle object, so no write flag applies to it.
  if (pHandle && !pHandle->bWrite)
    return PLATFORM_ERROR_ACCESS_DENIED;
  RegValue value;
  value.name = pszName ? pszName : "";
  if (value.name.size() > 16383)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  value.type = nType;
  // The reverse of AnsiData: string bytes arrive in Windows-1252 and are stored as UTF-16, while
  // other types are stored unchanged.
  if (IsStringType(nType))
    winetext::Append1252AsUtf16((const char *)pData, nDataSize, value.data);
  else if (nDataSize)
    value.data.assign((const char *)pData, nDataSize);
  // The path is passed on, not nNode, because ChangeRegistry may parse the file again. If another
  // process has removed the key by then, SetValue reports it.
  std::string path = PathOf(hKey);
  return ChangeRegistry([&](CRegFile &file, bool &bWrite) {
    bWrite = true;
    return file.SetValue(path, value);
  });
}

long CWinePrefixPlatform::RegDeleteValue(PlatformKey hKey, const char *pszName) {
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  KeyHandle *pHandle = nullptr;
  int nNode = NodeOf(hKey, nError, &pHandle);
  if (nNode < 0)
    return nError;
  if (pHandle && !pHandle->bWrite)
    return PLATFORM_ERROR_ACCESS_DENIED;
  std::string path = PathOf(hKey);
  std::string name = pszName ? pszName : "";
  return ChangeRegistry([&](CRegFile &file, bool &bWrite) {
    long r = file.DeleteValue(path, name);
    bWrite = r == PLATFORM_OK;
    return r;
  });
}

long CWinePrefixPlatform::RegDeleteKey(PlatformKey hKey, const char *pszSubKey) {
  std::lock_guard<std::mutex> guard(m_RegMutex);
  long nError = PLATFORM_OK;
  int nNode = NodeOf(hKey, nError);
  if (nNode < 0)
    return nError;
  std::string path = PathOf(hKey);
  if (pszSubKey && *pszSubKey) {
    // nNode is still valid here, as nothing has refreshed the file since NodeOf.
    if (m_System.file.FindSubKey(nNode, pszSubKey) < 0)
      return PLATFORM_ERROR_FILE_NOT_FOUND;
    if (!path.empty())
      path += '\\';
    path += pszSubKey;
  }
  // With no sub-key this deletes the key the handle names. The handle stays open, later calls on
  // it report a deleted key, and it must still be closed.
  return ChangeRegistry([&](CRegFile &file, bool &bWrite) {
    long r = file.DeleteKey(path);
    bWrite = r == PLATFORM_OK;
    return r;
  });
}

long CWinePrefixPlatform::RegCloseKey(PlatformKey hKey) {
  // The machine root is predefined and not in m_Keys, so closing it does nothing.
  if (hKey == PLATFORM_HKEY_LOCAL_MACHINE)
    return PLATFORM_OK;
  std::lock_guard<std::mutex> guard(m_RegMutex);
  auto it = m_Keys.find((KeyHandle *)hKey);
  if (it == m_Keys.end())
    return PLATFORM_ERROR_INVALID_HANDLE;
  delete *it;
  m_Keys.erase(it);
  return PLATFORM_OK;
}

long CWinePrefixPlatform::RegConnectRegistry(const char *pszMachine, PlatformKey hKey,
                                             PlatformKey *phResult) {
  if (!phResult)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  *phResult = nullptr;
  // Only the local registry is served. The result is the predefined root, not a new handle, so
  // nothing has to be freed.
  if (pszMachine && *pszMachine)
    return PLATFORM_ERROR_BAD_NETPATH;
  if (hKey != PLATFORM_HKEY_LOCAL_MACHINE)
    return PLATFORM_ERROR_INVALID_HANDLE;
  *phResult = PLATFORM_HKEY_LOCAL_MACHINE;
  return PLATFORM_OK;
}
