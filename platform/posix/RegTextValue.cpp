// RegTextValue.cpp - value lines of a Wine registry file read into values.
#include "platform/posix/RegTextValue.h"

#include "foundation/HexDigit.h"
#include "foundation/Windows1252.h"
#include "platform/SystemRegistry.h"
#include "platform/posix/RegText.h"
#include "platform/posix/WineText.h"

#include <cstring>

namespace {

// Turns the text of a registry section into values whose data is little-endian bytes. ReadLines
// and ReadValues walk it alike: NextLine gives the end of one line, LogicalLineEnd moves that end
// past continued hex data, and ParseValueLine reads the name and picks the data form by its
// prefix. ReadLines keeps lines that do not parse, with their text, while ReadValues drops them.
void AppendUnits(const std::u16string &u, std::string &out) {
  for (char16_t c : u) {
    out += (char)(c & 0xFF);
    out += (char)(c >> 8);
  }
}

// Reads a hex number of up to nMax digits; answers the end or null.
const char *ReadHex(const char *p, const char *pEnd, int nMax, uint32_t &v) {
  v = 0;
  int n = 0;
  // Stops at the first non-digit or after nMax digits; callers pass at most 8, which just fills
  // the 32 bits of v.
  for (; n < nMax && p < pEnd && HexDigitValue(*p) >= 0; ++n, ++p)
    v = (v << 4) | (uint32_t)HexDigitValue(*p);
  return n ? p : nullptr;
}

// The position just after "@=" or "\"name\"=", with the name; null when the
// line is no value line.
const char *ParseName(const char *p, const char *pEnd, std::string &name) {
  if (p < pEnd && *p == '@') {
    name.clear();
    ++p;
  } else if (p < pEnd && *p == '"') {
    std::u16string u;
    p = winetext::ParseEscaped(p + 1, pEnd, '"', u);
    if (!p)
      return nullptr;
    name = windows1252::FromUtf16(u);
    // ParseEscaped answers the closing quote itself, so step over it to reach the '='.
    ++p;
  } else {
    return nullptr;
  }
  if (p >= pEnd || *p != '=')
    return nullptr;
  return p + 1;
}

bool EndsWithBackslash(const char *p, const char *pEnd) {
  while (pEnd > p && regtext::IsTrailingSpace(pEnd[-1]))
    --pEnd;
  return pEnd > p && pEnd[-1] == '\\';
}

// The data after "hex:" or "hex(type):" at p: pairs of digits, separated by
// commas, spaces and the backslashes and line ends of continued lines.
bool ParseHexData(const char *p, const char *pEnd, RegValue &v) {
  uint32_t nType = PLATFORM_REG_BINARY;
  if (p < pEnd && *p == '(') {
    // The type is hexadecimal too: "(10)" gives 16.
    p = ReadHex(p + 1, pEnd, 8, nType);
    if (!p || p >= pEnd || *p != ')')
      return false;
    ++p;
  }
  if (p >= pEnd || *p != ':')
    return false;
  ++p;
  while (p < pEnd) {
    char c = *p;
    if (c == ',' || c == ' ' || c == '\t' || c == '\\' || c == '\r' || c == '\n') {
      ++p;
      continue;
    }
    uint32_t b;
    const char *q = ReadHex(p, pEnd, 2, b);
    // One digit is enough for a byte and separators are optional: "5,4142" gives 05 41 42.
    if (!q)
      return false;
    v.data += (char)b;
    p = q;
  }
  v.type = nType;
  return true;
}

} // namespace

namespace regtext {

const char *LogicalLineEnd(const char *p, const char *pNext, const char *pEnd) {
  // Reads *p at once, so p must lie before pEnd.
  if (*p != '@' && *p != '"')
    return pNext;
  std::string name;
  const char *pData = ParseName(p, pNext, name);
  // Only hex data continues; a string line that ends in a backslash stays one line.
  if (pData && pNext - pData >= 3 && memcmp(pData, "hex", 3) == 0)
    while (pNext < pEnd && EndsWithBackslash(p, pNext))
      pNext = NextLine(pNext, pEnd);
  return pNext;
}

bool ParseValueLine(const char *p, const char *pEnd, RegValue &v) {
  p = ParseName(p, pEnd, v.name);
  if (!p)
    return false;
  // ReadValues reuses one RegValue, and a failed hex line may leave bytes in it; the code below
  // only appends.
  v.data.clear();
  uint32_t nType = PLATFORM_REG_SZ;
  if (pEnd - p >= 4 && memcmp(p, "str(", 4) == 0) {
    p = ReadHex(p + 4, pEnd, 8, nType);
    if (!p || pEnd - p < 3 || memcmp(p, "):", 2) != 0)
      return false;
    p += 2;
  }
  if (p < pEnd && *p == '"') {
    std::u16string u;
    if (!winetext::ParseEscaped(p + 1, pEnd, '"', u))
      return false;
    // The terminator is part of the data: "ab" is stored as 61 00 62 00 00 00.
    u += u'\0';
    AppendUnits(u, v.data);
    v.type = nType;
    return true;
  }
  if (pEnd - p >= 6 && memcmp(p, "dword:", 6) == 0) {
    uint32_t dw;
    if (!ReadHex(p + 6, pEnd, 8, dw))
      return false;
    // Lowest byte first: dword:00000102 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
      v.data += (char)((dw >> (8 * i)) & 0xFF);
    v.type = PLATFORM_REG_DWORD;
    return true;
  }
  if (pEnd - p >= 3 && memcmp(p, "hex", 3) == 0)
    return ParseHexData(p + 3, pEnd, v);
  return false;
}

std::vector<RegLine> ReadLines(const char *p, const char *pEnd) {
  std::vector<RegLine> lines;
  while (p < pEnd) {
    const char *pNext = LogicalLineEnd(p, NextLine(p, pEnd), pEnd);
    RegLine line;
    if (*p == '@' || *p == '"') {
      // On failure the kind stays OTHER, and value may be partly filled.
      if (ParseValueLine(p, pNext, line.value))
        line.kind = RegLine::VALUE;
    } else if (pNext - p >= 6 && memcmp(p, "#time=", 6) == 0) {
      line.kind = RegLine::TIME;
    }
    line.raw.assign(p, pNext);
    lines.push_back(std::move(line));
    p = pNext;
  }
  return lines;
}

void ReadValues(const char *p, const char *pEnd, std::vector<RegValue> &values) {
  RegValue v;
  while (p < pEnd) {
    const char *pNext = LogicalLineEnd(p, NextLine(p, pEnd), pEnd);
    if ((*p == '@' || *p == '"') && ParseValueLine(p, pNext, v))
      values.push_back(std::move(v));
    p = pNext;
  }
}

} // namespace regtext
