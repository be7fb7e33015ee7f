// Windows1252.cpp - the code page's table, case folding and conversions.
#include "foundation/Windows1252.h"

namespace windows1252 {

namespace {

// Code points of 0x80..0x9F; the rest of the code page is Latin-1.
const uint16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
                            0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
                            0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
                            0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
                            0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

uint16_t ToUnicode(unsigned char c) {
  // The range test keeps the index within 0 to 31: byte 0x85 reads kHigh[5], 0x2026.
  return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

bool FromUnicode(uint32_t cp, char &c) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    c = (char)cp;
    return true;
  }
  // Searches the table backwards: 0x2026 sits at index 5 and gives byte 0x85. A code point such as
  // 0x80, which is absent from the table, fails and leaves c unwritten.
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == cp) {
      c = (char)(0x80 + i);
      return true;
    }
  }
  return false;
}

char FromUnicodeOrQuestionMark(uint32_t cp) {
  char c = '?';
  return FromUnicode(cp, c) ? c : '?';
}

uint32_t UpperCase(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z')
    return cp - 32;
  // à (0xE0) to þ (0xFE) but the division sign; ß (0xDF) stays below.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
    return cp - 32;
  switch (cp) {
  // These capitals do not lie 32 below their small letters, so each pair is spelled out.
  case 0xFF: // ÿ
    return 0x178;
  case 0x161: // š
    return 0x160;
  case 0x153: // œ
    return 0x152;
  case 0x17E: // ž
    return 0x17D;
  default:
    return cp;
  }
}

// The caller must ensure i < n, since the first byte is read unchecked.
uint32_t NextUtf8(const char *s, size_t n, size_t &i) {
  unsigned char c = (unsigned char)s[i++];
  if (c < 0x80)
    return c;
  // Counts the continuation bytes. Stray continuation bytes and the leads 0xC0 and 0xC1, which
  // could only start overlong forms, give -1.
  int nMore = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
  if (nMore < 0 || c >= 0xF5)
    return kInvalidUtf8;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. E2 82 AC
  // starts with 2, becomes 0x82, then 0x20AC.
  uint32_t cp = c & (0x3F >> nMore);
  size_t j = i;
  for (int k = 0; k < nMore; ++k, ++j) {
    if (j >= n || ((unsigned char)s[j] & 0xC0) != 0x80)
      return kInvalidUtf8;
    cp = (cp << 6) | ((unsigned char)s[j] & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are malformed.
  static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[nMore] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    return kInvalidUtf8;
  // Moves i only after every check has passed, so a malformed sequence costs one byte and decoding
  // resumes at the next.
  i = j;
  return cp;
}

// Picks the shortest form by range; 0xE9 becomes C3 A9. Surrogates are not filtered out here.
void AppendUtf8(uint32_t cp, std::string &out) {
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

std::string ToUtf8(const std::string &text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  // Iterating as unsigned char keeps bytes from 0x80 up from turning negative before the table
  // lookup.
  for (unsigned char c : text)
    AppendUtf8(ToUnicode(c), out);
  return out;
}

bool FromUtf8(const std::string &utf8, std::string &out, uint32_t *pBad) {
  // Clearing comes before reading, so utf8 and out must be different strings.
  out.clear();
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextUtf8(utf8.data(), utf8.size(), i);
    char c = 0;
    if (cp == kInvalidUtf8 || !FromUnicode(cp, c)) {
      if (pBad)
        *pBad = cp;
      return false;
    }
    out += c;
  }
  return true;
}

std::string FromUtf8Lossy(const std::string &utf8) {
  std::string out;
  out.reserve(utf8.size());
  // kInvalidUtf8 has no byte in the code page, so each malformed byte becomes its own '?'; a lone
  // E2 82 gives two.
  for (size_t i = 0; i < utf8.size();)
    out += FromUnicodeOrQuestionMark(NextUtf8(utf8.data(), utf8.size(), i));
  return out;
}

std::u16string ToUtf16(const std::string &text) {
  std::u16string out;
  out.reserve(text.size());
  for (unsigned char c : text)
    out += (char16_t)ToUnicode(c);
  return out;
}

std::string FromUtf16(const std::u16string &units) {
  std::string out;
  out.reserve(units.size());
  // Units are converted singly, so a surrogate pair comes out as two question marks.
  for (char16_t u : units)
    out += FromUnicodeOrQuestionMark(u);
  return out;
}

void AppendUtf16LE(const char *p, size_t n, std::string &out) {
  // This may move out's storage, so p must not point into out.
  out.reserve(out.size() + 2 * n);
  for (size_t i = 0; i < n; ++i) {
    uint16_t u = ToUnicode((unsigned char)p[i]);
    // Low byte first: 0x80 maps to 0x20AC and is appended as AC 20.
    out += (char)(u & 0xFF);
    out += (char)(u >> 8);
  }
}

std::string FromUtf16LE(const std::string &bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  // Comparing i + 1 avoids subtracting from the unsigned size, which would wrap for an empty
  // string.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out += FromUnicodeOrQuestionMark(
        (uint16_t)((unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8)));
  return out;
}

} // namespace windows1252
