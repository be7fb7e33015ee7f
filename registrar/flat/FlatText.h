// FlatText.h - the flat interface's texts and the library's ANSI text.
//
// The library keeps every text in the ANSI code page (Windows-1252 on
// Linux). A host hands us UTF-16 (the W forms) or narrow text (the A
// forms: the ANSI code page itself on Windows, UTF-8 on Linux, as the
// command takes its arguments). A character the code page cannot hold is
// refused, never replaced: a '?' in hhcolreg.dat would name another file.
#pragma once

#include "shelver/ShelverApi.h"

#include <string>

namespace flat {

// A host's text as the library's. Null gives "" (absent). False, with a
// sentence in why, for a character the code page cannot hold or a broken
// sequence.
bool FromWide(const ShelverWChar *pszText, std::string &ansi, std::string &why);
bool FromNarrow(const char *pszText, std::string &ansi, std::string &why);

// The library's text in each form.
std::basic_string<ShelverWChar> ToWide(const std::string &ansi);
std::string ToNarrow(const std::string &ansi);

// Puts a value into a caller's buffer of nSize characters (terminator
// included) and the size it needs into *pnNeeded when given. When it does
// not fit: the buffer gets "" (if it has room for that) and the answer is
// SHELVER_E_BUFFER_TOO_SMALL. A null buffer with nSize 0 only asks the size.
int PutWide(const std::string &ansi, ShelverWChar *pszBuffer, int nSize, int *pnNeeded);
int PutNarrow(const std::string &ansi, char *pszBuffer, int nSize, int *pnNeeded);

// The size a value needs in each form (terminator included).
int WideSize(const std::string &ansi);
int NarrowSize(const std::string &ansi);

} // namespace flat
