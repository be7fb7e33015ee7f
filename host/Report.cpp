// Report.cpp - printing and the JSON result object.
#include "host/Report.h"

#include <cstdio>

namespace {

// Windows-1252 characters 0x80 to 0x9F; the five unassigned ones map to the
// C1 controls of the same number, as Windows' own conversion does.
const unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void PrintLine(FILE *pStream, const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), pStream);
  std::fputc('\n', pStream);
  std::fflush(pStream);
}

} // namespace

std::string JsonString(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    char szEscape[8];
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20 || c == 0x7F) {
        std::snprintf(szEscape, sizeof(szEscape), "\\u%04x", c);
        out += szEscape;
      } else if (c >= 0x80) {
        unsigned nCode = c < 0xA0 ? kCp1252High[c - 0x80] : c;
        std::snprintf(szEscape, sizeof(szEscape), "\\u%04x", nCode);
        out += szEscape;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  return out + "\"";
}

const char *DiagnosticSeverity(int nCode) {
  return nCode >= 101 && nCode <= 110 ? "error" : "warning";
}

void CReport::Message(const char *pszText) {
  std::string text = pszText ? pszText : "";
  m_Messages.push_back(text);
  if (!m_bQuiet && !m_bJson)
    PrintLine(stdout, text);
}

void CReport::Diagnostic(const std::string &file, int nCode, const char *pszText,
                         int nLine, int nColumn) {
  const char *pszSeverity = DiagnosticSeverity(nCode);
  std::string text = pszText ? pszText : "";
  if (m_bJson) {
    m_Diagnostics.push_back(
        "{\"file\":" + JsonString(file) + ",\"line\":" + std::to_string(nLine) +
        ",\"column\":" + std::to_string(nColumn) + ",\"severity\":\"" + pszSeverity +
        "\",\"code\":" + std::to_string(nCode) + ",\"text\":" + JsonString(text) + "}");
    return;
  }
  PrintLine(stderr, file + ":" + std::to_string(nLine) + ":" + std::to_string(nColumn) +
                        ": " + pszSeverity + " " + std::to_string(nCode) + ": " + text);
}

void CReport::Line(const std::string &text) {
  if (!m_bQuiet && !m_bJson)
    PrintLine(stdout, text);
}

void CReport::Failure(const std::string &text) {
  m_Errors.push_back(text);
  if (!m_bJson)
    PrintLine(stderr, "shelver: " + text);
}

void CReport::Field(const std::string &name, const std::string &jsonValue) {
  m_Fields.emplace_back(name, jsonValue);
}

int CReport::Finish(const std::string &operation, bool bSuccess) {
  if (m_bJson) {
    std::string out = "{\"operation\":" + JsonString(operation) +
                      ",\"result\":" + (bSuccess ? "true" : "false");
    for (const auto &field : m_Fields)
      out += "," + JsonString(field.first) + ":" + field.second;
    out += ",\"messages\":[";
    for (size_t i = 0; i < m_Messages.size(); ++i)
      out += (i ? "," : "") + JsonString(m_Messages[i]);
    out += "],\"diagnostics\":[";
    for (size_t i = 0; i < m_Diagnostics.size(); ++i)
      out += (i ? "," : "") + m_Diagnostics[i];
    out += "],\"errors\":[";
    for (size_t i = 0; i < m_Errors.size(); ++i)
      out += (i ? "," : "") + JsonString(m_Errors[i]);
    out += "]}";
    PrintLine(stdout, out);
  } else if (m_bQuiet && !bSuccess && !m_Messages.empty()) {
    PrintLine(stdout, m_Messages.back());
  }
  return bSuccess ? 0 : 1;
}
