// RegFileWriter.cpp - a Wine registry file written out.
#include "platform/posix/RegFileWriter.h"

#include "foundation/Windows1252.h"
#include "platform/SystemRegistry.h"
#include "platform/posix/WineText.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds a registry file's text in one growing string: the header first, then each section in the
// order the caller appends it. A changed section gets a new header line and time stamp, but only
// its dirty values are formatted again; its other lines go out raw. A value is tried as a string,
// then as a dword, and falls back to hex, which takes data of any type and length.
const char kDefaultHeader[] =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n";

std::u16string FromUtf16Bytes(const std::string &data) {
  std::u16string out;
  out.reserve(data.size() / 2);
  for (size_t i = 0; i + 1 < data.size(); i += 2)
    out += (char16_t)((unsigned char)data[i] | ((unsigned char)data[i + 1] << 8));
  return out;
}

} // namespace

CRegWriter::CRegWriter(const char *pText, size_t nHeader, size_t nSections,
                       size_t nGuess) {
  m_Out.reserve(nGuess);
  // With neither header nor sections the output stays empty.
  if (nHeader == 0 && nSections)
    m_Out = kDefaultHeader;
  else
    m_Out.assign(pText, nHeader);
}

void CRegWriter::AppendChanged(const RegChangedSection &s, int64_t nUnixSeconds,
                               int64_t nFileTime) {
  BeforeSection();
  char buf[64];
  m_Out += '[';
  std::u16string u = windows1252::ToUtf16(s.path);
  winetext::AppendEscaped(u.data(), u.size(), "[]", m_Out);
  snprintf(buf, sizeof buf, "] %u\n", (unsigned)nUnixSeconds);
  m_Out += buf;
  // The low half is padded to eight digits so that the two halves read as one number: 0x1d and 5
  // give 1d00000005. buf keeps this line for the loop below.
  snprintf(buf, sizeof buf, "#time=%x%08x\n", (unsigned)((uint64_t)nFileTime >> 32),
           (unsigned)((uint64_t)nFileTime & 0xFFFFFFFFu));
  bool bTimeWritten = false;
  for (const RegLine &line : s.lines)
    if (line.kind == RegLine::TIME)
      bTimeWritten = true;
  // Without a time line to replace, the stamp goes right after the header.
  if (!bTimeWritten)
    m_Out += buf;
  for (const RegLine &line : s.lines) {
    if (line.kind == RegLine::TIME)
      m_Out += buf;
    else if (line.kind == RegLine::VALUE && line.dirty)
      m_Out += FormatRegValue(line.value);
    else
      m_Out += line.raw;
  }
}

namespace {

// A string value's data after its name, when it is a properly terminated
// string (the only kind written as a string).
bool AppendString(const RegValue &v, std::string &out) {
  // Checked before anything is appended, so that on false the caller can go on with hex in the
  // same string.
  if (v.data.size() < 2 || v.data.size() % 2 || v.data[v.data.size() - 1] ||
      v.data[v.data.size() - 2])
    return false;
  std::u16string u = FromUtf16Bytes(v.data);
  // Drops only the last terminator; zeros before it, as in a multi-string, are kept and escaped.
  u.pop_back();
  if (v.type != PLATFORM_REG_SZ) {
    char buf[32];
    snprintf(buf, sizeof buf, "str(%x):", (unsigned)v.type);
    out += buf;
  }
  out += '"';
  winetext::AppendEscaped(u.data(), u.size(), "\"\"", out);
  out += "\"\n";
  return true;
}

// Any value's data as hex bytes, wrapped where Wine wraps them: nCount is
// the length of the line so far.
void AppendHex(const RegValue &v, size_t nCount, std::string &out) {
  char buf[32];
  if (v.type == PLATFORM_REG_BINARY)
    snprintf(buf, sizeof buf, "hex:");
  else
    snprintf(buf, sizeof buf, "hex(%x):", (unsigned)v.type);
  out += buf;
  nCount += strlen(buf);
  for (size_t i = 0; i < v.data.size(); ++i) {
    snprintf(buf, sizeof buf, "%02x", (unsigned char)v.data[i]);
    out += buf;
    nCount += 2;
    if (i + 1 < v.data.size()) {
      out += ',';
      // After "@=hex:" (6 characters) each byte and comma add 3, so the line breaks after 24
      // bytes, at 78; continued lines start at 2 and take 25. The last byte has no comma, so no
      // backslash ends the value.
      if (++nCount > 76) {
        out += "\\\n  ";
        nCount = 2;
      }
    }
  }
  out += '\n';
}

} // namespace

std::string FormatRegValue(const RegValue &v) {
  std::string out;
  size_t nCount;
  if (!v.name.empty()) {
    out += '"';
    std::u16string u = windows1252::ToUtf16(v.name);
    nCount = 1 + winetext::AppendEscaped(u.data(), u.size(), "\"\"", out);
    out += "\"=";
    nCount += 2;
  } else {
    out += "@=";
    nCount = 2;
  }
  const bool bString = v.type == PLATFORM_REG_SZ || v.type == PLATFORM_REG_EXPAND_SZ ||
                       v.type == PLATFORM_REG_MULTI_SZ;
  if (bString && AppendString(v, out))
    return out;
  if (v.type == PLATFORM_REG_DWORD && v.data.size() == 4) {
    uint32_t dw = 0;
    // Stored lowest byte first: 78 56 34 12 becomes 12345678.
    for (int i = 3; i >= 0; --i)
      dw = (dw << 8) | (unsigned char)v.data[(size_t)i];
    char buf[32];
    snprintf(buf, sizeof buf, "dword:%08x\n", (unsigned)dw);
    out += buf;
    return out;
  }
  AppendHex(v, nCount, out);
  return out;
}
