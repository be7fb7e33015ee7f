// AnsiText.h - texts between the installer's characters and the library's.
//
// The library works in 8-bit ANSI. A Unicode NSIS installer and Windows
// Installer hand us UTF-16, and a character the ANSI code page cannot hold
// must be refused: Windows would otherwise put '?' or a look-alike ("best
// fit") into hhcolreg.dat. Both the NSIS plug-in and the custom actions use
// these, so both refuse alike.
#pragma once

#include <string>

#ifdef _WIN32
// Converts to the ANSI code page exactly. On failure answers false and says
// in why (ANSI text) which character could not be held and where, as
// "U+0100 (character 12), which the ANSI code page 1252 cannot hold".
bool WideToAnsi(const wchar_t *pszText, std::string &out, std::string &why);
// The library's ANSI text as UTF-16.
std::wstring AnsiToWide(const std::string &text);
#endif
