// WineText.h - text conversions between the 8-bit API and the Wine prefix.
//
// Windows paths and registry texts are Windows-1252 bytes; Wine keeps
// registry strings as UTF-16 and file names as UTF-8. These helpers convert
// between them, fold letter case the way the registry and the file system
// compare names, and read and write the escapes of Wine's .reg files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace winetext {

// One Windows-1252 byte as its Unicode code point.
uint16_t CodeUnitFrom1252(unsigned char c);
// A UTF-16 code unit as a Windows-1252 byte; '?' when 1252 has none.
char CharFromCodeUnit(uint16_t u);

// Windows-1252 bytes to UTF-16LE bytes (two per input byte), appended.
void Append1252AsUtf16(const char *p, size_t n, std::string &out);
// UTF-16LE bytes to Windows-1252 bytes (an odd last byte is dropped).
std::string Utf16To1252(const std::string &utf16);

// Windows-1252 bytes to UTF-8 and back (host file names). Invalid UTF-8
// bytes come back as '?'.
std::string Utf8From1252(const std::string &s);
std::string Utf8To1252(const std::string &s);

// Upper case of a code point as Windows compares names (Latin ranges).
uint32_t UpperCase(uint32_t cp);
// A case-folded key of 1252 text, for equality lookups.
std::string Fold1252(const std::string &s);
// Case-insensitive order of two 1252 names as Wine sorts keys and values:
// code points upper-cased, then the shorter first.
int CompareNames1252(const std::string &a, const std::string &b);
// Case-insensitive equality of a UTF-8 host name and a 1252 name.
bool EqualHostName(const std::string &utf8, const std::string &name1252);

// Parses a Wine-escaped string starting at p (just after the opening quote
// or bracket) up to the unescaped byte endChar, appending UTF-16 code units
// to out. Answers the position of endChar, or null when it is missing.
const char *ParseEscaped(const char *p, const char *pEnd, char endChar,
                         std::u16string &out);
// Writes code units with Wine's escapes; the two bytes of escape are
// backslash-escaped as well (quote for values, brackets for key paths).
// Answers the number of bytes appended.
size_t AppendEscaped(const char16_t *p, size_t n, const char escape[2], std::string &out);

} // namespace winetext
