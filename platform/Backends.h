// Backends.h - constructors of the platform backends.
//
// Only platform/ and tests name a backend; the rest of the tree sees the
// seam alone.
#pragma once

#include "platform/Platform.h"

// The backend of the system this was built for (defined once per backend
// directory: platform/win32 or platform/posix).
CPlatform *CreateSystemPlatform();

#if !defined(_WIN32)
// The Windows machine is the Wine prefix in pszPrefixDir (a host path); null
// takes WINEPREFIX, else $HOME/.wine, as Wine does.
CPlatform *CreateWinePrefixPlatform(const char *pszPrefixDir);
#endif
