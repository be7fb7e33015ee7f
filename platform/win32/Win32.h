// Win32.h - <windows.h> for the Win32 backend and its tests.
//
// windows.h maps names such as DeleteFile and RegOpenKey to their A/W
// variants with macros; those names are also members of the seam's parts, so the
// macros are removed here and the A functions are called by their own names.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef DeleteFile
#undef CopyFile
#undef RegOpenKey
#undef RegCreateKey
#undef RegQueryInfoKey
#undef RegEnumValue
#undef RegEnumKey
#undef RegQueryValue
#undef RegSetValue
#undef RegDeleteValue
#undef RegDeleteKey
#undef RegConnectRegistry

#endif
