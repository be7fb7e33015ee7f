// Report.h - where the command's messages, diagnostics and results go.
//
// Messages of an operation go to standard output as they arrive, one line
// each; parser diagnostics go to standard error in the form
// "FILE:LINE:COL: error|warning CODE: TEXT". With --quiet only the final
// line of a failure is printed; with --json everything is collected and one
// JSON object is printed at the end.
#pragma once

#include <string>
#include <utility>
#include <vector>

// JSON text of a string: quoted, with every byte below 32, the quote, the
// backslash and DEL escaped, and each byte from 128 up written as the \u
// escape of its Windows-1252 character, so the output is plain ASCII.
std::string JsonString(const std::string &text);

// "error" for codes 101-110, "warning" otherwise.
const char *DiagnosticSeverity(int nCode);

class CReport {
public:
  CReport(bool bQuiet, bool bJson) : m_bQuiet(bQuiet), m_bJson(bJson) {}

  bool Json() const { return m_bJson; }
  bool Quiet() const { return m_bQuiet; }

  // One message of the library, printed as it is followed by one newline.
  void Message(const char *pszText);
  // One parser diagnostic about FILE.
  void Diagnostic(const std::string &file, int nCode, const char *pszText, int nLine,
                  int nColumn);
  // A line of the command's own (a result, a table row): printed unless
  // quiet or JSON.
  void Line(const std::string &text);
  // A failure of the command's own (cannot load the library, cannot read a
  // file): printed to standard error even when quiet, kept for JSON.
  void Failure(const std::string &text);
  // A field of the final JSON object; value is JSON text already.
  void Field(const std::string &name, const std::string &jsonValue);

  // Ends the run: with --quiet prints the last message of a failure, with
  // --json prints the object. Answers the exit status (0 or 1).
  int Finish(const std::string &operation, bool bSuccess);

private:
  bool m_bQuiet;
  bool m_bJson;
  std::vector<std::string> m_Messages;
  std::vector<std::string> m_Diagnostics; // JSON objects
  std::vector<std::string> m_Errors;
  std::vector<std::pair<std::string, std::string>> m_Fields;
};
