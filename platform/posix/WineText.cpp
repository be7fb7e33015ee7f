// WineText.cpp - Windows-1252, UTF-16 and UTF-8 texts of the Wine prefix.
#include "platform/posix/WineText.h"

#include "foundation/HexDigit.h"
#include "foundation/Windows1252.h"

#include <cstdio>

namespace winetext {

// Converts text between the three encodings through windows1252, compares names by their
// upper-cased code points, and reads and writes backslash escapes. ParseEscaped takes as many
// digits as an escape may have, so AppendEscaped pads an escape with zeros when the next character
// could pass for another digit.
uint16_t CodeUnitFrom1252(unsigned char c) { return windows1252::ToUnicode(c); }

char CharFromCodeUnit(uint16_t u) { return windows1252::FromUnicodeOrQuestionMark(u); }

void Append1252AsUtf16(const char *p, size_t n, std::string &out) {
  windows1252::AppendUtf16LE(p, n, out);
}

std::string Utf16To1252(const std::string &utf16) {
  return windows1252::FromUtf16LE(utf16);
}

std::string Utf8From1252(const std::string &s) { return windows1252::ToUtf8(s); }

std::string Utf8To1252(const std::string &s) { return windows1252::FromUtf8Lossy(s); }

uint32_t UpperCase(uint32_t cp) { return windows1252::UpperCase(cp); }

// Each byte gives exactly one byte, which regtext::FoldTable relies on when it folds one-byte
// strings.
std::string Fold1252(const std::string &s) {
  std::string out(s);
  for (char &c : out) {
    uint32_t up = UpperCase(CodeUnitFrom1252((unsigned char)c));
    c = CharFromCodeUnit((uint16_t)up);
  }
  return out;
}

int CompareNames1252(const std::string &a, const std::string &b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Code points are compared, not bytes: 0x80 is U+20AC and so sorts after 0xC9, which is
    // U+00C9.
    uint32_t ca = UpperCase(CodeUnitFrom1252((unsigned char)a[i]));
    uint32_t cb = UpperCase(CodeUnitFrom1252((unsigned char)b[i]));
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualHostName(const std::string &utf8, const std::string &name1252) {
  size_t i = 0;
  for (unsigned char c : name1252) {
    if (i >= utf8.size())
      return false;
    // i moves through the UTF-8 bytes while the loop takes one 1252 byte at a time. The two sizes
    // can differ for equal names, as é is two bytes in UTF-8 and one in 1252.
    uint32_t cp = windows1252::NextUtf8(utf8.data(), utf8.size(), i);
    if (cp == windows1252::kInvalidUtf8 ||
        UpperCase(cp) != UpperCase(CodeUnitFrom1252(c)))
      return false;
  }
  return i == utf8.size();
}

const char *ParseEscaped(const char *p, const char *pEnd, char endChar,
                         std::u16string &out) {
  while (p < pEnd && *p != endChar) {
    if (*p != '\\') {
      out += (char16_t)(unsigned char)*p++;
      continue;
    }
    // A backslash with nothing after it fails the parse; out keeps what was appended so far.
    if (++p >= pEnd)
      return nullptr;
    char c = *p;
    switch (c) {
    case 'a':
      out += u'\a', ++p;
      break;
    case 'b':
      out += u'\b', ++p;
      break;
    case 'e':
      out += (char16_t)0x1B, ++p;
      break;
    case 'f':
      out += u'\f', ++p;
      break;
    case 'n':
      out += u'\n', ++p;
      break;
    case 'r':
      out += u'\r', ++p;
      break;
    case 't':
      out += u'\t', ++p;
      break;
    case 'v':
      out += u'\v', ++p;
      break;
    case 'x': {
      const char *q = p + 1;
      uint32_t v = 0;
      int nDigits = 0;
      // Takes one to four hex digits and stops at the first other character: \x41g gives 0x41,
      // then a plain g.
      for (; nDigits < 4 && q < pEnd && HexDigitValue(*q) >= 0; ++nDigits, ++q)
        v = (v << 4) | (uint32_t)HexDigitValue(*q);
      if (nDigits == 0) {
        out += u'x';
        ++p;
      } else {
        out += (char16_t)v;
        p = q;
      }
      break;
    }
    default:
      if (c >= '0' && c <= '7') {
        uint32_t v = 0;
        int nDigits = 0;
        // p still stands on the first digit here, unlike the hex case. Three digits give at most
        // 0777, or 511, which fits a code unit.
        for (; nDigits < 3 && p < pEnd && *p >= '0' && *p <= '7'; ++nDigits, ++p)
          v = (v << 3) | (uint32_t)(*p - '0');
        out += (char16_t)v;
      } else {
        // Any other escaped byte stands for itself, which is how endChar and the backslash get
        // into the text.
        out += (char16_t)(unsigned char)c;
        ++p;
      }
      break;
    }
  }
  return p < pEnd ? p : nullptr;
}

size_t AppendEscaped(const char16_t *p, size_t n, const char escape[2],
                     std::string &out) {
  // Indexed by control code: 7 gives a, 27 gives e, and a dot means there is no letter, so octal
  // is used.
  static const char kEscapes[33] = ".......abtnvfr.............e....";
  size_t nStart = out.size();
  char buf[16];
  for (size_t i = 0; i < n; ++i) {
    char16_t u = p[i];
    bool bNext = i + 1 < n;
    if (u > 127) {
      // A hex digit right after would be read as part of the escape.
      bool bPad = bNext && p[i + 1] < 128 && HexDigitValue((char)p[i + 1]) >= 0;
      // U+00E9 before an a becomes \x00e9a; without the zeros, \xe9a would read back as 0xE9A.
      snprintf(buf, sizeof buf, bPad ? "\\x%04x" : "\\x%x", (unsigned)u);
      out += buf;
      continue;
    }
    if (u < 32) {
      if (kEscapes[u] != '.') {
        out += '\\';
        out += kEscapes[u];
      } else {
        // Code 1 before the digit 2 becomes \0012; a bare \12 would read back as code 10.
        bool bPad = bNext && p[i + 1] >= '0' && p[i + 1] <= '7';
        snprintf(buf, sizeof buf, bPad ? "\\%03o" : "\\%o", (unsigned)u);
        out += buf;
      }
      continue;
    }
    if (u == '\\' || u == (unsigned char)escape[0] || u == (unsigned char)escape[1])
      out += '\\';
    out += (char)u;
  }
  return out.size() - nStart;
}

} // namespace winetext
