// Windows1252.h - the Windows-1252 code page and its conversions.
//
// Texts of the 8-bit interface are Windows-1252 bytes. Wine keeps registry
// strings as UTF-16 and file names as UTF-8, and people's terminals speak
// UTF-8, so the one table of the code page lives here with the conversions
// to and from both and the letter-case folding Windows compares names by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace windows1252 {

// What a UTF-8 reader answers for a byte that starts no valid sequence.
const uint32_t kInvalidUtf8 = 0xFFFFFFFFu;

// The Unicode code point of one Windows-1252 byte. The five bytes the code
// page leaves unassigned map to the C1 controls of the same number, as
// Windows' own conversion does.
uint16_t ToUnicode(unsigned char c);
// The Windows-1252 byte of a code point; false when the code page has none.
bool FromUnicode(uint32_t cp, char &c);
// The same, with '?' for a code point the code page has none for.
char FromUnicodeOrQuestionMark(uint32_t cp);

// The capital of a code point as Windows compares names: a-z, the Latin-1
// small letters (not the division sign, and not sharp s, which has no
// capital here), and the small letters of 0x80-0x9F (s, oe, z with caron,
// y with diaeresis). Everything else is its own capital.
uint32_t UpperCase(uint32_t cp);

// Decodes the UTF-8 sequence at s[i] and moves i past it; answers the code
// point, or kInvalidUtf8 for a malformed sequence (one byte is consumed).
uint32_t NextUtf8(const char *s, size_t n, size_t &i);
// Appends the UTF-8 form of a code point below 0x110000.
void AppendUtf8(uint32_t cp, std::string &out);

// Windows-1252 bytes to UTF-8.
std::string ToUtf8(const std::string &text);
// UTF-8 to Windows-1252. False at the first character the code page cannot
// hold or the first malformed sequence: its code point (kInvalidUtf8 for a
// malformed one) goes to *pBad when given, and out holds what came before.
bool FromUtf8(const std::string &utf8, std::string &out, uint32_t *pBad = nullptr);
// The same, with '?' for every character the code page cannot hold.
std::string FromUtf8Lossy(const std::string &utf8);

// Windows-1252 bytes to UTF-16 code units and back ('?' where 1252 has none).
std::u16string ToUtf16(const std::string &text);
std::string FromUtf16(const std::u16string &units);
// The same over UTF-16LE bytes: appends two bytes per Windows-1252 byte;
// reads pairs of bytes (an odd last byte is dropped).
void AppendUtf16LE(const char *p, size_t n, std::string &out);
std::string FromUtf16LE(const std::string &bytes);

} // namespace windows1252
