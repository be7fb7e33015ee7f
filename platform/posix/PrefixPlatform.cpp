// PrefixPlatform.cpp - the Wine prefix as the Windows machine (see the map
// in PrefixPlatform.h).
#include "platform/posix/PrefixPlatform.h"

#include "platform/Backends.h"
#include "platform/posix/WineText.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// --- 1. Errors ---------------------------------------------------------------

thread_local uint32_t t_nLastError = 0;

// Win32 codes for errno values. What has no better match becomes 31
// ("General failure."): it claims no cause that the caller could act on
// wrongly, unlike 5.
uint32_t Win32FromErrno(int e) {
  switch (e) {
  case 0:
    return PLATFORM_OK;
  case ENOENT:
    return PLATFORM_ERROR_FILE_NOT_FOUND;
  case ENOTDIR:
  case ELOOP:
    return PLATFORM_ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS:
  case ETXTBSY:
    return PLATFORM_ERROR_ACCESS_DENIED;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return PLATFORM_ERROR_DISK_FULL;
  case ENAMETOOLONG:
    return PLATFORM_ERROR_FILENAME_TOO_LONG;
  case EEXIST:
    return PLATFORM_ERROR_FILE_EXISTS;
  case EMFILE:
  case ENFILE:
    return 4; // too many open files
  case ENOMEM:
    return PLATFORM_ERROR_NOT_ENOUGH_MEMORY;
  case EWOULDBLOCK:
    return PLATFORM_ERROR_SHARING_VIOLATION;
  case ENOTEMPTY:
    return PLATFORM_ERROR_DIR_NOT_EMPTY;
  default:
    return 31;
  }
}

// FormatMessageA's texts under Wine 8 (language 1024), measured.
struct ErrorText {
  uint32_t nCode;
  const char *pszText;
};
const ErrorText kErrorTexts[] = {
    {2, "File not found.\r\n"},
    {3, "Path not found.\r\n"},
    {4, "Too many open files.\r\n"},
    {5, "Access denied.\r\n"},
    {6, "Invalid handle.\r\n"},
    {8, "Not enough memory.\r\n"},
    {29, "Write fault.\r\n"},
    {30, "Read fault.\r\n"},
    {31, "General failure.\r\n"},
    {32, "Sharing violation.\r\n"},
    {53, "Bad network path.\r\n"},
    {80, "File exists.\r\n"},
    {87, "Invalid parameter.\r\n"},
    {112, "Disk full.\r\n"},
    {122, "Insufficient buffer.\r\n"},
    {123, "Invalid name.\r\n"},
    {145, "Directory is not empty.\r\n"},
    {161, "Path is invalid.\r\n"},
    {183, "File already exists.\r\n"},
    {206, "File name is too long.\r\n"},
    {234, "More data available.\r\n"},
    {259, "No more data available.\r\n"},
    {1010, "Invalid key.\r\n"},
    {1018, "Key deleted.\r\n"},
};

const uint32_t ERROR_BAD_NETPATH = 53;
const uint32_t ERROR_KEY_DELETED = 1018;

bool Fail(uint32_t nCode) {
  t_nLastError = nCode;
  return false;
}

// --- 3. Files ----------------------------------------------------------------

// Windows paths longer than this are refused before anything is looked up.
const size_t kMaxWinPath = 32767;
const size_t kMaxComponent = 255;

int OpenRetry(const char *pszPath, int nFlags, mode_t nMode = 0) {
  int fd;
  do {
    fd = open(pszPath, nFlags | O_CLOEXEC, nMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int FlockRetry(int fd, int nOp) {
  int r;
  do {
    r = flock(fd, nOp);
  } while (r < 0 && errno == EINTR);
  return r;
}

void CloseFd(int fd) {
  if (fd >= 0)
    close(fd);
}

uint32_t WriteAll(int fd, const char *p, size_t n) {
  while (n) {
    ssize_t w = write(fd, p, n > (1u << 30) ? (1u << 30) : n);
    if (w < 0) {
      if (errno == EINTR)
        continue;
      return Win32FromErrno(errno);
    }
    if (w == 0)
      return PLATFORM_ERROR_WRITE_FAULT;
    p += w;
    n -= (size_t)w;
  }
  return PLATFORM_OK;
}

bool NoWriteBits(const struct stat &st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string FolderOf(const std::string &host) {
  size_t i = host.rfind('/');
  if (i == std::string::npos)
    return ".";
  return i == 0 ? "/" : host.substr(0, i);
}

std::atomic<unsigned> g_nTempCounter{0};

// Something that writes the new bytes of a file into fd; 0 or an error.
struct CSource {
  virtual ~CSource() {}
  virtual uint32_t WriteTo(int fd) = 0;
};

struct CMemorySource : CSource {
  const char *p;
  size_t n;
  CMemorySource(const void *pData, size_t nSize) : p((const char *)pData), n(nSize) {}
  uint32_t WriteTo(int fd) override { return WriteAll(fd, p, n); }
};

struct CFileSource : CSource {
  int fdFrom;
  explicit CFileSource(int fd) : fdFrom(fd) {}
  uint32_t WriteTo(int fd) override {
    std::vector<char> buf(1 << 16);
    for (;;) {
      ssize_t r = read(fdFrom, buf.data(), buf.size());
      if (r < 0) {
        if (errno == EINTR)
          continue;
        return Win32FromErrno(errno);
      }
      if (r == 0)
        return PLATFORM_OK;
      uint32_t nError = WriteAll(fd, buf.data(), (size_t)r);
      if (nError)
        return nError;
    }
  }
};

// Creates or replaces a host file whole: a temp file in the same folder gets
// every byte and is synced, then renamed over the target. The target is
// held under the same exclusive advisory lock as a read for the whole
// time, so that another opener of this library sees 32 rather than a file in
// use. Any failure removes the temp file and leaves the target untouched.
// pSourceStat: the permission bits of a copied file's source.
uint32_t ReplaceHostFile(std::string target, CSource &source,
                         const struct stat *pSourceStat) {
  // Through a symbolic link the file it names is replaced; the link stays.
  struct stat lst;
  if (lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char *pszReal = realpath(target.c_str(), nullptr);
    if (pszReal) {
      target = pszReal;
      free(pszReal);
    }
  }
  int fdTarget = OpenRetry(target.c_str(), O_RDONLY);
  struct stat st;
  bool bExists = false;
  if (fdTarget >= 0) {
    if (fstat(fdTarget, &st) != 0) {
      uint32_t nError = Win32FromErrno(errno);
      CloseFd(fdTarget);
      return nError;
    }
    bExists = true;
    if (S_ISDIR(st.st_mode) || NoWriteBits(st)) {
      CloseFd(fdTarget);
      return PLATFORM_ERROR_ACCESS_DENIED;
    }
    if (FlockRetry(fdTarget, LOCK_EX | LOCK_NB) != 0) {
      uint32_t nError = Win32FromErrno(errno);
      CloseFd(fdTarget);
      return nError;
    }
  } else if (errno != ENOENT) {
    return errno == EISDIR ? (uint32_t)PLATFORM_ERROR_ACCESS_DENIED
                           : Win32FromErrno(errno);
  }

  std::string folder = FolderOf(target);
  std::string base = target.substr(target.rfind('/') + 1);
  std::string temp;
  int fd = -1;
  for (int nTry = 0; nTry < 100 && fd < 0; ++nTry) {
    char suffix[64];
    snprintf(suffix, sizeof suffix, ".shelver-%ld-%u", (long)getpid(),
             g_nTempCounter.fetch_add(1));
    temp = folder + "/." + (base.size() > 150 ? base.substr(0, 150) : base) + suffix;
    fd = OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0) {
    uint32_t nError =
        errno == ENOENT ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND : Win32FromErrno(errno);
    CloseFd(fdTarget);
    return nError;
  }
  uint32_t nError = PLATFORM_OK;
  if (bExists) {
    if (fchmod(fd, st.st_mode & 07777) != 0)
      nError = Win32FromErrno(errno);
  } else if (pSourceStat && NoWriteBits(*pSourceStat)) {
    // A read-only source gives a read-only copy, as CopyFileA does.
    struct stat tst;
    if (fstat(fd, &tst) == 0)
      fchmod(fd, tst.st_mode & ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
  }
  if (!nError)
    nError = source.WriteTo(fd);
  if (!nError && fsync(fd) != 0)
    nError = Win32FromErrno(errno);
  if (close(fd) != 0 && !nError)
    nError = Win32FromErrno(errno);
  if (!nError && rename(temp.c_str(), target.c_str()) != 0)
    nError = Win32FromErrno(errno);
  if (nError) {
    unlink(temp.c_str());
    CloseFd(fdTarget);
    return nError;
  }
  // The file has been replaced; a folder that cannot be synced does not
  // undo that, so its failure is not reported.
  int fdDir = OpenRetry(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fdDir >= 0) {
    fsync(fdDir);
    close(fdDir);
  }
  CloseFd(fdTarget);
  return PLATFORM_OK;
}

// Reads a host file whole, without any lock (the registry files, which
// Wine's server alone writes).
uint32_t ReadHostFile(const std::string &path, std::string &out) {
  int fd = OpenRetry(path.c_str(), O_RDONLY);
  if (fd < 0)
    return Win32FromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    CloseFd(fd);
    return PLATFORM_ERROR_ACCESS_DENIED;
  }
  out.resize((size_t)st.st_size);
  size_t nRead = 0;
  for (;;) {
    if (nRead == out.size())
      out.resize(out.size() + 4096 + out.size() / 2);
    ssize_t r = read(fd, &out[nRead], out.size() - nRead);
    if (r < 0) {
      if (errno == EINTR)
        continue;
      uint32_t nError = Win32FromErrno(errno);
      CloseFd(fd);
      return nError;
    }
    if (r == 0)
      break;
    nRead += (size_t)r;
  }
  out.resize(nRead);
  CloseFd(fd);
  return PLATFORM_OK;
}

// --- 4. Locks ----------------------------------------------------------------

struct CLockHandle {
  uint32_t nMagic;
  int fd;
};
const uint32_t kLockMagic = 0x4B434F4Cu;

// A lock name as a file name: letters lowered, other bytes outside a plain
// set written as %XX so that different names never share a file; long names
// are cut and end in a hash of the whole.
std::string LockFileName(const char *pszName) {
  std::string out;
  uint64_t nHash = 1469598103934665603ull;
  for (const char *p = pszName; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (c >= 'A' && c <= 'Z')
      c = (unsigned char)(c - 'A' + 'a');
    nHash = (nHash ^ c) * 1099511628211ull;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == ' ') {
      out += (char)c;
    } else {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
    if (out.size() > 180)
      break;
  }
  if (out.size() > 180 || strlen(pszName) > 180) {
    out.resize(out.size() > 160 ? 160 : out.size());
    char buf[24];
    snprintf(buf, sizeof buf, "~%016llx", (unsigned long long)nHash);
    out += buf;
  }
  return out + ".lock";
}

// Takes a blocking exclusive lock on a file under PREFIX/.shelver-locks.
int LockFile(const std::string &prefix, const std::string &fileName, uint32_t &nError) {
  std::string folder = prefix + "/.shelver-locks";
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    nError =
        errno == ENOENT ? (uint32_t)PLATFORM_ERROR_PATH_NOT_FOUND : Win32FromErrno(errno);
    return -1;
  }
  std::string path = folder + "/" + fileName;
  int fd = OpenRetry(path.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0) {
    nError = Win32FromErrno(errno);
    return -1;
  }
  if (FlockRetry(fd, LOCK_EX) != 0) {
    nError = Win32FromErrno(errno);
    close(fd);
    return -1;
  }
  return fd;
}

// --- 6. Heaps ----------------------------------------------------------------

struct CHeap {
  uint32_t nMagic;
  std::mutex mutex;
  std::unordered_set<void *> blocks;
};
const uint32_t kHeapMagic = 0x50414548u;

// Wine's version names and the major versions GetVersion answers for them.
struct VersionName {
  const char *pszName;
  int nMajor;
};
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
  size_t nZero = out.find('\0');
  if (nZero != std::string::npos)
    out.resize(nZero);
  return true;
}

// Copies data out with the Win32 convention: capacity in, size out; 234
// when it does not fit.
long CopyOut(const std::string &data, uint8_t *pData, uint32_t *pnDataSize) {
  if (!pnDataSize)
    return pData ? PLATFORM_ERROR_INVALID_PARAMETER : PLATFORM_OK;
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

struct CWinePrefixPlatform::KeyHandle {
  std::string path;
  bool bWrite;
};

CWinePrefixPlatform::CWinePrefixPlatform(const std::string &prefixDir)
    : m_Prefix(prefixDir) {
  while (m_Prefix.size() > 1 && m_Prefix.back() == '/')
    m_Prefix.pop_back();
  m_System.hostPath = m_Prefix + "/system.reg";
  m_User.hostPath = m_Prefix + "/user.reg";
}

CWinePrefixPlatform::~CWinePrefixPlatform() {
  for (KeyHandle *p : m_Keys)
    delete p;
}

// --- 1. Errors ---------------------------------------------------------------

uint32_t CWinePrefixPlatform::LastError() { return t_nLastError; }

void CWinePrefixPlatform::SetLastError(uint32_t nCode) { t_nLastError = nCode; }

bool CWinePrefixPlatform::SystemErrorText(uint32_t nCode, std::string &text) {
  for (const ErrorText &e : kErrorTexts) {
    if (e.nCode == nCode) {
      text = e.pszText;
      return true;
    }
  }
  return false;
}

// --- 2. Paths ----------------------------------------------------------------

uint32_t CWinePrefixPlatform::DriveRoot(char cDrive, std::string &root) const {
  char link[4] = {cDrive, ':', 0, 0};
  std::string path = m_Prefix + "/dosdevices/" + link;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    root = path;
    return PLATFORM_OK;
  }
  if (cDrive == 'c') {
    root = m_Prefix + "/drive_c";
    return PLATFORM_OK;
  }
  return PLATFORM_ERROR_PATH_NOT_FOUND;
}

// The host's current directory as Wine sees it: the drive whose mapping
// holds it most closely, and the rest of the path (1252 text, '/' between).
bool CWinePrefixPlatform::CurrentDirectory(char &cDrive, std::string &rest) const {
  std::vector<char> buf(PATH_MAX + 1);
  if (!getcwd(buf.data(), buf.size()))
    return false;
  std::string cwd = buf.data();
  size_t nBest = 0;
  bool bFound = false;
  for (char c = 'a'; c <= 'z'; ++c) {
    std::string root;
    if (DriveRoot(c, root) != PLATFORM_OK)
      continue;
    char *pszReal = realpath(root.c_str(), nullptr);
    if (!pszReal)
      continue;
    std::string real = pszReal;
    free(pszReal);
    if (real == "/")
      real.clear();
    bool bInside = cwd.compare(0, real.size(), real) == 0 &&
                   (cwd.size() == real.size() || cwd[real.size()] == '/');
    if (bInside && (!bFound || real.size() > nBest)) {
      bFound = true;
      nBest = real.size();
      cDrive = c;
      rest = winetext::Utf8To1252(cwd.substr(real.size()));
    }
  }
  return bFound;
}

uint32_t CWinePrefixPlatform::MapPath(const char *pszPath, std::string &host) const {
  if (!pszPath || !*pszPath)
    return PLATFORM_ERROR_PATH_NOT_FOUND;
  size_t nLength = strnlen(pszPath, kMaxWinPath + 1);
  if (nLength > kMaxWinPath)
    return PLATFORM_ERROR_FILENAME_TOO_LONG;
  // A Unix absolute path: what Wine reaches through Z: anyway.
  if (pszPath[0] == '/' && pszPath[1] != '/') {
    host.assign(pszPath, nLength);
    return PLATFORM_OK;
  }
  auto IsSep = [](char c) { return c == '\\' || c == '/'; };
  const char *p = pszPath;
  // "\\?\C:\..." and "\\.\C:\..." name the same file as "C:\...".
  if (IsSep(p[0]) && IsSep(p[1]) && (p[2] == '?' || p[2] == '.') && IsSep(p[3]))
    p += 4;
  char cDrive = 0;
  // The current directory costs a walk of the drives: found only for the
  // paths that start from it.
  std::string cwdRest;
  char cCwdDrive = 0;
  std::string base; // components to start from, '\\' or '/' separated
  if (((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':') {
    cDrive = (char)(p[0] | 0x20);
    p += 2;
    if (!IsSep(*p) && CurrentDirectory(cCwdDrive, cwdRest) && cCwdDrive == cDrive)
      base = cwdRest;
  } else if (IsSep(p[0]) && IsSep(p[1])) {
    return ERROR_BAD_NETPATH; // no network shares in a prefix
  } else if (IsSep(p[0])) {
    if (!CurrentDirectory(cCwdDrive, cwdRest))
      return PLATFORM_ERROR_PATH_NOT_FOUND;
    cDrive = cCwdDrive;
  } else {
    if (!CurrentDirectory(cCwdDrive, cwdRest))
      return PLATFORM_ERROR_PATH_NOT_FOUND;
    cDrive = cCwdDrive;
    base = cwdRest;
  }
  std::string root;
  uint32_t nError = DriveRoot(cDrive, root);
  if (nError)
    return nError;

  // Lexical resolution; ".." never climbs above the drive's root.
  std::vector<std::string> parts;
  auto AddParts = [&](const char *q, const char *qEnd) -> uint32_t {
    while (q < qEnd) {
      while (q < qEnd && IsSep(*q))
        ++q;
      const char *s = q;
      while (q < qEnd && !IsSep(*q))
        ++q;
      size_t n = (size_t)(q - s);
      if (n == 0 || (n == 1 && s[0] == '.'))
        continue;
      if (n == 2 && s[0] == '.' && s[1] == '.') {
        if (!parts.empty())
          parts.pop_back();
        continue;
      }
      if (n > kMaxComponent)
        return PLATFORM_ERROR_FILENAME_TOO_LONG;
      parts.emplace_back(s, n);
    }
    return PLATFORM_OK;
  };
  AddParts(base.data(), base.data() + base.size());
  nError = AddParts(p, pszPath + nLength);
  if (nError)
    return nError;

  // Each component matched without regard to letter case: the exact name
  // first, then a scan of the folder. A missing last component is a new
  // file and keeps its name as given.
  host = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = winetext::Utf8From1252(parts[i]);
    std::string exact = host + "/" + name;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0) {
      host = exact;
      continue;
    }
    bool bFound = false;
    if (DIR *pDir = opendir(host.c_str())) {
      while (struct dirent *pEntry = readdir(pDir)) {
        if (winetext::EqualHostName(pEntry->d_name, parts[i])) {
          host += "/";
          host += pEntry->d_name;
          bFound = true;
          break;
        }
      }
      closedir(pDir);
    }
    if (bFound)
      continue;
    if (i + 1 < parts.size())
      return PLATFORM_ERROR_PATH_NOT_FOUND;
    host = exact;
  }
  return PLATFORM_OK;
}

// --- 3. Files ----------------------------------------------------------------

bool CWinePrefixPlatform::ReadWholeFile(const char *pszPath, char **ppData,
                                        size_t *pnSize) {
  if (!ppData)
    return Fail(PLATFORM_ERROR_INVALID_PARAMETER);
  *ppData = nullptr;
  if (pnSize)
    *pnSize = 0;
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  int fd = OpenRetry(host.c_str(), O_RDONLY);
  if (fd < 0)
    return Fail(Win32FromErrno(errno));
  struct stat st;
  if (fstat(fd, &st) != 0) {
    nError = Win32FromErrno(errno);
    CloseFd(fd);
    return Fail(nError);
  }
  if (S_ISDIR(st.st_mode)) {
    CloseFd(fd);
    return Fail(PLATFORM_ERROR_ACCESS_DENIED);
  }
  // No sharing: another opener of this library holds the same lock.
  if (FlockRetry(fd, LOCK_EX | LOCK_NB) != 0) {
    nError = Win32FromErrno(errno);
    CloseFd(fd);
    return Fail(nError);
  }
  if ((unsigned long long)st.st_size >= (unsigned long long)SIZE_MAX / 2) {
    CloseFd(fd);
    return Fail(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
  }
  size_t nSize = (size_t)st.st_size;
  char *pData = (char *)malloc(nSize + 1);
  if (!pData) {
    CloseFd(fd);
    return Fail(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
  }
  size_t nRead = 0;
  while (nRead < nSize) {
    ssize_t r = read(fd, pData + nRead, nSize - nRead);
    if (r < 0) {
      if (errno == EINTR)
        continue;
      nError = errno == EIO ? (uint32_t)PLATFORM_ERROR_READ_FAULT : Win32FromErrno(errno);
      free(pData);
      CloseFd(fd);
      return Fail(nError);
    }
    if (r == 0)
      break;
    nRead += (size_t)r;
  }
  CloseFd(fd);
  pData[nRead] = 0;
  *ppData = pData;
  if (pnSize)
    *pnSize = nRead;
  return true;
}

void CWinePrefixPlatform::FreeFileBuffer(char *pData) { free(pData); }

bool CWinePrefixPlatform::ReplaceWholeFile(const char *pszPath, const void *pData,
                                           size_t nSize) {
  if (!pData && nSize)
    return Fail(PLATFORM_ERROR_INVALID_PARAMETER);
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  CMemorySource source(pData, nSize);
  nError = ReplaceHostFile(host, source, nullptr);
  return nError ? Fail(nError) : true;
}

bool CWinePrefixPlatform::ProbeFile(const char *pszPath) {
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  int fd = OpenRetry(host.c_str(), O_RDONLY);
  if (fd < 0)
    return Fail(Win32FromErrno(errno));
  struct stat st;
  nError = PLATFORM_OK;
  if (fstat(fd, &st) != 0)
    nError = Win32FromErrno(errno);
  else if (S_ISDIR(st.st_mode))
    nError = PLATFORM_ERROR_ACCESS_DENIED;
  else if (FlockRetry(fd, LOCK_SH | LOCK_NB) != 0)
    nError = Win32FromErrno(errno);
  CloseFd(fd);
  return nError ? Fail(nError) : true;
}

bool CWinePrefixPlatform::DeleteFile(const char *pszPath) {
  std::string host;
  uint32_t nError = MapPath(pszPath, host);
  if (nError)
    return Fail(nError);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0)
    return Fail(Win32FromErrno(errno));
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && NoWriteBits(st)))
    return Fail(PLATFORM_ERROR_ACCESS_DENIED);
  int fd = -1;
  if (S_ISREG(st.st_mode)) {
    fd = OpenRetry(host.c_str(), O_RDONLY);
    if (fd >= 0 && FlockRetry(fd, LOCK_EX | LOCK_NB) != 0) {
      nError = Win32FromErrno(errno);
      CloseFd(fd);
      return Fail(nError);
    }
  }
  if (unlink(host.c_str()) != 0)
    nError = Win32FromErrno(errno);
  CloseFd(fd);
  return nError ? Fail(nError) : true;
}

bool CWinePrefixPlatform::CopyFile(const char *pszFrom, const char *pszTo) {
  std::string from, to;
  uint32_t nError = MapPath(pszFrom, from);
  if (nError)
    return Fail(nError);
  nError = MapPath(pszTo, to);
  if (nError)
    return Fail(nError);
  int fd = OpenRetry(from.c_str(), O_RDONLY);
  if (fd < 0)
    return Fail(Win32FromErrno(errno));
  struct stat st;
  if (fstat(fd, &st) != 0)
    nError = Win32FromErrno(errno);
  else if (S_ISDIR(st.st_mode))
    nError = PLATFORM_ERROR_ACCESS_DENIED;
  else if (FlockRetry(fd, LOCK_SH | LOCK_NB) != 0)
    nError = Win32FromErrno(errno);
  if (!nError) {
    CFileSource source(fd);
    nError = ReplaceHostFile(to, source, &st);
  }
  CloseFd(fd);
  return nError ? Fail(nError) : true;
}

// --- 4. Operation locks, system answers, GUIDs, debug output -----------------

PlatformLock CWinePrefixPlatform::AcquireLock(const char *pszName) {
  if (!pszName || !*pszName) {
    Fail(PLATFORM_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint32_t nError = PLATFORM_OK;
  int fd = LockFile(m_Prefix, LockFileName(pszName), nError);
  if (fd < 0) {
    Fail(nError);
    return nullptr;
  }
  return new CLockHandle{kLockMagic, fd};
}

void CWinePrefixPlatform::ReleaseLock(PlatformLock hLock) {
  CLockHandle *p = (CLockHandle *)hLock;
  if (!p || p->nMagic != kLockMagic)
    return;
  p->nMagic = 0;
  close(p->fd);
  delete p;
}

int CWinePrefixPlatform::MajorVersion() {
  std::lock_guard<std::mutex> guard(m_RegMutex);
  // Wine's own order: the per-user override first, then the machine's keys.
  std::string text;
  if (Refresh(m_User) == PLATFORM_OK &&
      TextValue(m_User.file, "Software\\Wine", "Version", text)) {
    std::string lower = text;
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
    int nMajor = atoi(text.c_str());
    if (nMajor > 0 && nMajor < 256)
      return nMajor;
  }
  return 6;
}

bool CWinePrefixPlatform::CommonAppDataFolder(char *pszBuffer) {
  if (!pszBuffer)
    return Fail(PLATFORM_ERROR_INVALID_PARAMETER);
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

bool CWinePrefixPlatform::WindowsDirectory(char *pszBuffer, unsigned nSize) {
  static const char kWindows[] = "C:\\windows";
  if (!pszBuffer || nSize < sizeof kWindows)
    return Fail(PLATFORM_ERROR_INSUFFICIENT_BUFFER);
  memcpy(pszBuffer, kWindows, sizeof kWindows);
  return true;
}

bool CWinePrefixPlatform::NewGuidText(char szText[40]) {
  unsigned char b[16];
  int fd = OpenRetry("/dev/urandom", O_RDONLY);
  if (fd < 0)
    return Fail(Win32FromErrno(errno));
  size_t n = 0;
  while (n < sizeof b) {
    ssize_t r = read(fd, b + n, sizeof b - n);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0) {
      CloseFd(fd);
      return Fail(PLATFORM_ERROR_READ_FAULT);
    }
    n += (size_t)r;
  }
  CloseFd(fd);
  b[6] = (unsigned char)((b[6] & 0x0F) | 0x40); // version 4: random
  b[8] = (unsigned char)((b[8] & 0x3F) | 0x80); // the RFC 4122 variant
  snprintf(szText, 40,
           "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
           b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12],
           b[13], b[14], b[15]);
  return true;
}

// Quiet by default: SHELVER_DEBUG_LOG names a file that collects every text
// (the Win32 backend appends to the same file, so runs compare line by
// line), and a non-empty SHELVER_DEBUG copies them to standard error.
void CWinePrefixPlatform::DebugOutput(const char *pszText) {
  if (!pszText)
    return;
  size_t n = strlen(pszText);
  const char *pszLog = getenv("SHELVER_DEBUG_LOG");
  if (pszLog && *pszLog) {
    int fd = OpenRetry(pszLog, O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd >= 0) {
      WriteAll(fd, pszText, n);
      close(fd);
    }
  }
  const char *pszEcho = getenv("SHELVER_DEBUG");
  if (pszEcho && *pszEcho)
    WriteAll(2, pszText, n);
}

// --- 5. Registry ---------------------------------------------------------------

uint32_t CWinePrefixPlatform::Refresh(CachedRegFile &reg) {
  struct stat st;
  if (stat(reg.hostPath.c_str(), &st) != 0) {
    if (errno != ENOENT)
      return Win32FromErrno(errno);
    // No file yet: an empty registry.
    if (!reg.bLoaded || reg.nIno != 0) {
      reg.file.Parse("", 0);
      reg.bLoaded = true;
      reg.nDev = reg.nIno = reg.nSize = 0;
      reg.nMtimeSec = reg.nMtimeNsec = 0;
    }
    return PLATFORM_OK;
  }
  if (reg.bLoaded && reg.nDev == (unsigned long long)st.st_dev &&
      reg.nIno == (unsigned long long)st.st_ino &&
      reg.nSize == (unsigned long long)st.st_size && reg.nMtimeSec == st.st_mtim.tv_sec &&
      reg.nMtimeNsec == st.st_mtim.tv_nsec)
    return PLATFORM_OK;
  std::string text;
  uint32_t nError = ReadHostFile(reg.hostPath, text);
  if (nError)
    return nError;
  reg.file.Parse(text.data(), text.size());
  reg.bLoaded = true;
  reg.nDev = (unsigned long long)st.st_dev;
  reg.nIno = (unsigned long long)st.st_ino;
  reg.nSize = (unsigned long long)st.st_size;
  reg.nMtimeSec = st.st_mtim.tv_sec;
  reg.nMtimeNsec = st.st_mtim.tv_nsec;
  return PLATFORM_OK;
}

std::string CWinePrefixPlatform::PathOf(PlatformKey hKey) const {
  if (hKey == PLATFORM_HKEY_LOCAL_MACHINE)
    return std::string();
  return ((KeyHandle *)hKey)->path;
}

int CWinePrefixPlatform::NodeOf(PlatformKey hKey, long &nError, KeyHandle **ppHandle) {
  if (ppHandle)
    *ppHandle = nullptr;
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
  if (hKey == PLATFORM_HKEY_LOCAL_MACHINE)
    return 0;
  KeyHandle *p = (KeyHandle *)hKey;
  if (ppHandle)
    *ppHandle = p;
  int nNode = m_System.file.FindKey(p->path);
  if (nNode < 0)
    nError = ERROR_KEY_DELETED;
  return nNode;
}

PlatformKey CWinePrefixPlatform::NewHandle(const std::string &path, bool bWrite) {
  KeyHandle *p = new KeyHandle{path, bWrite};
  m_Keys.insert(p);
  return p;
}

template <typename F> long CWinePrefixPlatform::ChangeRegistry(F change) {
  // One writer per prefix at a time; the lock file's name cannot be made
  // by LockFileName, so no operation lock shares it.
  uint32_t nError = PLATFORM_OK;
  int fdLock = LockFile(m_Prefix, "#registry.lock", nError);
  if (fdLock < 0)
    return (long)nError;
  long nResult = (long)Refresh(m_System);
  bool bWrite = false;
  if (!nResult)
    nResult = change(m_System.file, bWrite);
  if (!nResult && bWrite) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t nFileTime =
        (int64_t)now.tv_sec * 10000000 + now.tv_nsec / 100 + 116444736000000000LL;
    std::string text = m_System.file.Serialize(now.tv_sec, nFileTime);
    CMemorySource source(text.data(), text.size());
    nResult = (long)ReplaceHostFile(m_System.hostPath, source, nullptr);
    // Read back what is on disk next time: after a failure that drops the
    // change, after success it picks up the file's new identity.
    m_System.bLoaded = false;
  }
  close(fdLock);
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
  if (pszSubKey && *pszSubKey) {
    nNode = m_System.file.FindSubKey(nNode, pszSubKey);
    if (nNode < 0)
      return PLATFORM_ERROR_FILE_NOT_FOUND;
  }
  *phResult = NewHandle(m_System.file.KeyPath(nNode), bWrite);
  return PLATFORM_OK;
}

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
    if (strnlen(pszSubKey, 32768) > 32767)
      return PLATFORM_ERROR_INVALID_PARAMETER;
    if (!path.empty())
      path += '\\';
    path += pszSubKey;
  }
  bool bCreated = false;
  nError = ChangeRegistry([&](CRegFile &file, bool &bWrite) {
    long r = file.CreateKey(path, &bCreated);
    bWrite = bCreated;
    return r;
  });
  if (nError)
    return nError;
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
  if (nIndex >= file.ValueCount(nNode))
    return PLATFORM_ERROR_NO_MORE_ITEMS;
  const RegValue &v = file.Value(nNode, nIndex);
  if (v.name.size() + 1 > *pnNameSize)
    return PLATFORM_ERROR_MORE_DATA;
  memcpy(pszName, v.name.c_str(), v.name.size() + 1);
  *pnNameSize = (uint32_t)v.name.size();
  if (pnType)
    *pnType = v.type;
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
  std::string data(1, '\0');
  if (nValue >= 0)
    data = AnsiData(file.Value(nNode, (size_t)nValue));
  if (!pnSize)
    return pszBuffer ? PLATFORM_ERROR_INVALID_PARAMETER : PLATFORM_OK;
  long nCapacity = *pnSize;
  *pnSize = (long)data.size();
  if (!pszBuffer)
    return PLATFORM_OK;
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
  if (pHandle && !pHandle->bWrite)
    return PLATFORM_ERROR_ACCESS_DENIED;
  RegValue value;
  value.name = pszName ? pszName : "";
  if (value.name.size() > 16383)
    return PLATFORM_ERROR_INVALID_PARAMETER;
  value.type = nType;
  if (IsStringType(nType))
    winetext::Append1252AsUtf16((const char *)pData, nDataSize, value.data);
  else if (nDataSize)
    value.data.assign((const char *)pData, nDataSize);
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
    if (m_System.file.FindSubKey(nNode, pszSubKey) < 0)
      return PLATFORM_ERROR_FILE_NOT_FOUND;
    if (!path.empty())
      path += '\\';
    path += pszSubKey;
  }
  return ChangeRegistry([&](CRegFile &file, bool &bWrite) {
    long r = file.DeleteKey(path);
    bWrite = r == PLATFORM_OK;
    return r;
  });
}

long CWinePrefixPlatform::RegCloseKey(PlatformKey hKey) {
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
  if (pszMachine && *pszMachine)
    return (long)ERROR_BAD_NETPATH;
  if (hKey != PLATFORM_HKEY_LOCAL_MACHINE)
    return PLATFORM_ERROR_INVALID_HANDLE;
  *phResult = PLATFORM_HKEY_LOCAL_MACHINE;
  return PLATFORM_OK;
}

// --- 6. Private heaps ----------------------------------------------------------

PlatformHeap CWinePrefixPlatform::HeapCreate() {
  CHeap *p = new CHeap;
  p->nMagic = kHeapMagic;
  return p;
}

void *CWinePrefixPlatform::HeapAlloc(PlatformHeap hHeap, size_t nSize) {
  CHeap *pHeap = (CHeap *)hHeap;
  if (!pHeap || pHeap->nMagic != kHeapMagic) {
    Fail(PLATFORM_ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void *p = malloc(nSize ? nSize : 1);
  if (!p) {
    Fail(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(pHeap->mutex);
  pHeap->blocks.insert(p);
  return p;
}

bool CWinePrefixPlatform::HeapFree(PlatformHeap hHeap, void *p) {
  CHeap *pHeap = (CHeap *)hHeap;
  if (!pHeap || pHeap->nMagic != kHeapMagic)
    return Fail(PLATFORM_ERROR_INVALID_HANDLE);
  if (!p)
    return true;
  std::lock_guard<std::mutex> guard(pHeap->mutex);
  auto it = pHeap->blocks.find(p);
  if (it == pHeap->blocks.end())
    return Fail(PLATFORM_ERROR_INVALID_PARAMETER);
  pHeap->blocks.erase(it);
  free(p);
  return true;
}

bool CWinePrefixPlatform::HeapDestroy(PlatformHeap hHeap) {
  CHeap *pHeap = (CHeap *)hHeap;
  if (!pHeap || pHeap->nMagic != kHeapMagic)
    return Fail(PLATFORM_ERROR_INVALID_HANDLE);
  for (void *p : pHeap->blocks)
    free(p);
  pHeap->nMagic = 0;
  delete pHeap;
  return true;
}

// --- Constructors ----------------------------------------------------------------

CPlatform *CreateWinePrefixPlatform(const char *pszPrefixDir) {
  std::string prefix;
  if (pszPrefixDir && *pszPrefixDir) {
    prefix = pszPrefixDir;
  } else if (const char *pszEnv = getenv("WINEPREFIX"); pszEnv && *pszEnv) {
    prefix = pszEnv;
  } else {
    const char *pszHome = getenv("HOME");
    prefix = std::string(pszHome ? pszHome : "") + "/.wine";
  }
  return new CWinePrefixPlatform(prefix);
}

CPlatform *CreateSystemPlatform() { return CreateWinePrefixPlatform(nullptr); }
