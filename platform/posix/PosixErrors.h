// PosixErrors.h - Win32 error codes for the Wine-prefix backend.
//
// The backend answers as the Win32 API would: a failing call leaves a Win32
// code for LastError(), kept per thread, and FormatMessageA's text for a
// code is the one Wine 8 gives.
#pragma once

#include <cstdint>
#include <string>

namespace posixerr {

// The Win32 code for an errno value.
uint32_t Win32FromErrno(int nErrno);

// This thread's last error, as GetLastError keeps it.
uint32_t LastError();
void SetLastError(uint32_t nCode);

// Records nCode as this thread's last error and answers false.
bool Fail(uint32_t nCode);

// Wine's text for a code (ending in "\r\n"); false when it has none.
bool ErrorText(uint32_t nCode, std::string &text);

} // namespace posixerr
