// WineText.cpp - Windows-1252, UTF-16 and UTF-8 texts of the Wine prefix.
#include "platform/posix/WineText.h"

#include <cstdio>

namespace winetext {

namespace {

// Code points of 0x80..0x9F in Windows-1252 (the five undefined bytes map to
// themselves, as Windows' own conversion does).
const uint16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
                                0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
                                0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
                                0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
                                0x0153, 0x009D, 0x017E, 0x0178};

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 sequence; answers the code point, or 0xFFFFFFFF for an
// invalid byte (one byte is consumed then).
uint32_t NextUtf8(const std::string &s, size_t &i) {
  unsigned char c = (unsigned char)s[i++];
  if (c < 0x80)
    return c;
  int nMore = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (nMore < 0 || c >= 0xF8)
    return 0xFFFFFFFFu;
  uint32_t cp = c & (0x3F >> nMore);
  size_t j = i;
  for (int k = 0; k < nMore; ++k, ++j) {
    if (j >= s.size() || ((unsigned char)s[j] & 0xC0) != 0x80)
      return 0xFFFFFFFFu;
    cp = (cp << 6) | ((unsigned char)s[j] & 0x3F);
  }
  i = j;
  return cp;
}

void AppendUtf8(uint32_t cp, std::string &out) {
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

} // namespace

uint16_t CodeUnitFrom1252(unsigned char c) {
  if (c >= 0x80 && c < 0xA0)
    return k1252High[c - 0x80];
  return c;
}

char CharFromCodeUnit(uint16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
    return (char)u;
  for (int i = 0; i < 32; ++i)
    if (k1252High[i] == u)
      return (char)(0x80 + i);
  return '?';
}

void Append1252AsUtf16(const char *p, size_t n, std::string &out) {
  out.reserve(out.size() + 2 * n);
  for (size_t i = 0; i < n; ++i) {
    uint16_t u = CodeUnitFrom1252((unsigned char)p[i]);
    out += (char)(u & 0xFF);
    out += (char)(u >> 8);
  }
}

std::string Utf16To1252(const std::string &utf16) {
  std::string out;
  out.reserve(utf16.size() / 2);
  for (size_t i = 0; i + 1 < utf16.size(); i += 2)
    out += CharFromCodeUnit(
        (uint16_t)((unsigned char)utf16[i] | ((unsigned char)utf16[i + 1] << 8)));
  return out;
}

std::string Utf8From1252(const std::string &s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (unsigned char c : s)
    AppendUtf8(CodeUnitFrom1252(c), out);
  return out;
}

std::string Utf8To1252(const std::string &s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = NextUtf8(s, i);
    out += cp > 0xFFFF ? '?' : CharFromCodeUnit((uint16_t)cp);
  }
  return out;
}

uint32_t UpperCase(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z')
    return cp - 32;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
    return cp - 32;
  switch (cp) {
  case 0xFF:
    return 0x178;
  case 0x161:
    return 0x160;
  case 0x153:
    return 0x152;
  case 0x17E:
    return 0x17D;
  default:
    return cp;
  }
}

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
    uint32_t cp = NextUtf8(utf8, i);
    if (cp == 0xFFFFFFFFu || UpperCase(cp) != UpperCase(CodeUnitFrom1252(c)))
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
      for (; nDigits < 4 && q < pEnd && HexValue(*q) >= 0; ++nDigits, ++q)
        v = (v << 4) | (uint32_t)HexValue(*q);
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
        for (; nDigits < 3 && p < pEnd && *p >= '0' && *p <= '7'; ++nDigits, ++p)
          v = (v << 3) | (uint32_t)(*p - '0');
        out += (char16_t)v;
      } else {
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
  static const char kEscapes[33] = ".......abtnvfr.............e....";
  size_t nStart = out.size();
  char buf[16];
  for (size_t i = 0; i < n; ++i) {
    char16_t u = p[i];
    bool bNext = i + 1 < n;
    if (u > 127) {
      // A hex digit right after would be read as part of the escape.
      bool bPad = bNext && p[i + 1] < 128 && HexValue((char)p[i + 1]) >= 0;
      snprintf(buf, sizeof buf, bPad ? "\\x%04x" : "\\x%x", (unsigned)u);
      out += buf;
      continue;
    }
    if (u < 32) {
      if (kEscapes[u] != '.') {
        out += '\\';
        out += kEscapes[u];
      } else {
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
