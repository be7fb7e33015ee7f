// PosixErrors.cpp - Win32 error codes for the Wine-prefix backend.
#include "platform/posix/PosixErrors.h"

#include "platform/Platform.h"

#include <cerrno>

namespace posixerr {

namespace {

// Turns errno values into Win32 codes, keeps the last recorded code for each thread and finds the
// text for a code. Win32FromErrno only translates: a code reaches t_nLastError through Fail or
// SetLastError, and LastError reads it back. Nothing here clears it on success, so it tells
// something only after a call that failed.
thread_local uint32_t t_nLastError = PLATFORM_OK;

// FormatMessageA's texts under Wine 8 (language 1024), measured.
struct ErrorTextRow {
  uint32_t nCode;
  const char *pszText;
};
// Each failure code Win32FromErrno can give has a row here; PLATFORM_OK has none.
const ErrorTextRow kErrorTexts[] = {
    {PLATFORM_ERROR_FILE_NOT_FOUND, "File not found.\r\n"},
    {PLATFORM_ERROR_PATH_NOT_FOUND, "Path not found.\r\n"},
    {PLATFORM_ERROR_TOO_MANY_OPEN_FILES, "Too many open files.\r\n"},
    {PLATFORM_ERROR_ACCESS_DENIED, "Access denied.\r\n"},
    {PLATFORM_ERROR_INVALID_HANDLE, "Invalid handle.\r\n"},
    {PLATFORM_ERROR_NOT_ENOUGH_MEMORY, "Not enough memory.\r\n"},
    {PLATFORM_ERROR_WRITE_FAULT, "Write fault.\r\n"},
    {PLATFORM_ERROR_READ_FAULT, "Read fault.\r\n"},
    {PLATFORM_ERROR_GEN_FAILURE, "General failure.\r\n"},
    {PLATFORM_ERROR_SHARING_VIOLATION, "Sharing violation.\r\n"},
    {PLATFORM_ERROR_BAD_NETPATH, "Bad network path.\r\n"},
    {PLATFORM_ERROR_FILE_EXISTS, "File exists.\r\n"},
    {PLATFORM_ERROR_INVALID_PARAMETER, "Invalid parameter.\r\n"},
    {PLATFORM_ERROR_DISK_FULL, "Disk full.\r\n"},
    {PLATFORM_ERROR_INSUFFICIENT_BUFFER, "Insufficient buffer.\r\n"},
    {PLATFORM_ERROR_INVALID_NAME, "Invalid name.\r\n"},
    {PLATFORM_ERROR_DIR_NOT_EMPTY, "Directory is not empty.\r\n"},
    {PLATFORM_ERROR_BAD_PATHNAME, "Path is invalid.\r\n"},
    {PLATFORM_ERROR_ALREADY_EXISTS, "File already exists.\r\n"},
    {PLATFORM_ERROR_FILENAME_TOO_LONG, "File name is too long.\r\n"},
    {PLATFORM_ERROR_MORE_DATA, "More data available.\r\n"},
    {PLATFORM_ERROR_NO_MORE_ITEMS, "No more data available.\r\n"},
    {PLATFORM_ERROR_BADKEY, "Invalid key.\r\n"},
    {PLATFORM_ERROR_KEY_DELETED, "Key deleted.\r\n"},
};

} // namespace

// What has no better match becomes "General failure.": it claims no cause
// that the caller could act on wrongly, unlike "Access denied.".
uint32_t Win32FromErrno(int nErrno) {
  switch (nErrno) {
  case 0:
    return PLATFORM_OK;
  // errno does not say whether the file or its folder is missing. Callers that know it is the
  // folder, such as LockPrefixFile after mkdir, test ENOENT themselves and answer path not found.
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
    return PLATFORM_ERROR_TOO_MANY_OPEN_FILES;
  case ENOMEM:
    return PLATFORM_ERROR_NOT_ENOUGH_MEMORY;
  // On Linux this is the same value as EAGAIN, so a second label for that would not compile. A
  // flock with LOCK_NB that is refused ends here, which is how OpenLockedHostFile comes to answer
  // 32.
  case EWOULDBLOCK:
    return PLATFORM_ERROR_SHARING_VIOLATION;
  case ENOTEMPTY:
    return PLATFORM_ERROR_DIR_NOT_EMPTY;
  // EIO lands here too; ReadHeldFile picks it out beforehand to answer a read fault.
  default:
    return PLATFORM_ERROR_GEN_FAILURE;
  }
}

uint32_t LastError() { return t_nLastError; }

void SetLastError(uint32_t nCode) { t_nLastError = nCode; }

// Answers false even for PLATFORM_OK, so callers test the code first, as in nError ? Fail(nError)
// : true.
bool Fail(uint32_t nCode) {
  t_nLastError = nCode;
  return false;
}

// Without a matching row, text keeps what it held.
bool ErrorText(uint32_t nCode, std::string &text) {
  for (const ErrorTextRow &e : kErrorTexts) {
    if (e.nCode == nCode) {
      text = e.pszText;
      return true;
    }
  }
  return false;
}

} // namespace posixerr
