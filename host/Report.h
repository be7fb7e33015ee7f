// Report.h - where the command's messages, diagnostics and results go.
//
// By default an operation prints a short summary of what it changed, and a
// failure one line on standard error saying why, in words a person can act
// on. --verbose prints every message of the library to standard output as
// it arrives, one line each, and parser diagnostics to standard error in the
// form "FILE:LINE:COL: error|warning CODE: TEXT". --quiet prints nothing on
// success and only the reason of a failure. With --json everything is
// collected and one JSON object is printed at the end.
//
// Texts handed in are ANSI (the library's texts); they are printed in the
// terminal's encoding. When standard output goes away (a closed pipe), the
// command stops printing to it and goes on with its work.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// JSON text of a string: quoted, with every byte below 32, the quote, the
// backslash and DEL escaped, and each byte from 128 up written as the \u
// escape of its Windows-1252 character, so the output is plain ASCII.
std::string JsonString(const std::string &text);

// Bytes to standard output as they are; false (and noted for
// CloseStandardOutput) when they did not all get there.
bool WriteStandardOutput(const char *pData, size_t nSize);
// The system's text of the first failed write to standard output, or "".
std::string StandardOutputError();
// The command has reported a failed write to standard output itself.
void StandardOutputFailureTold();
// The end of every run: flushes and closes standard output. Answers
// nStatus, or 1 with a reason on standard error when output was lost
// (no space, an I/O error); a reader that went away (a closed pipe) leaves
// nStatus as it is.
int CloseStandardOutput(int nStatus);

// "error" for codes 101-110 and 400-449, "warning" otherwise.
const char *DiagnosticSeverity(int nCode);

enum EOutputMode {
  OUTPUT_QUIET,   // nothing on success; the reason of a failure
  OUTPUT_NORMAL,  // a summary, or the reason of a failure
  OUTPUT_VERBOSE, // every message of the library as it arrives
  OUTPUT_JSON,    // one JSON object at the end
};

class CReport {
public:
  explicit CReport(EOutputMode mode) : m_Mode(mode) {}

  EOutputMode Mode() const { return m_Mode; }
  bool Json() const { return m_Mode == OUTPUT_JSON; }
  bool Verbose() const { return m_Mode == OUTPUT_VERBOSE; }

  // One message of the library: printed as it is (followed by one newline)
  // when verbose, kept for the summary, the reason and JSON.
  void Message(const char *pszText);
  const std::vector<std::string> &Messages() const { return m_Messages; }
  // Whether parser diagnostics are printed as they come (the file tools
  // always; operations only when verbose, the first error goes into the
  // reason otherwise).
  void PrintDiagnostics(bool bPrint) { m_bPrintDiagnostics = bPrint; }
  // One parser diagnostic about FILE.
  void Diagnostic(const std::string &file, int nCode, const char *pszText, int nLine,
                  int nColumn);
  // The first error diagnostic as "line L, column C: error N: TEXT"; "" when
  // none came.
  const std::string &FirstError() const { return m_FirstError; }
  // The text of the writer's last refusal (a value it cannot write back
  // unchanged); "" when none came.
  const std::string &WriteRefusal() const { return m_WriteRefusal; }
  // A line of the command's own result (a table row, a level found):
  // printed unless quiet or JSON.
  void Line(const std::string &text);
  // A line that is itself the reason the command fails (a problem doctor
  // found): printed unless JSON, also when quiet.
  void Problem(const std::string &text);
  // What an operation changed: printed only by default (not verbose, where
  // the log says it, nor quiet, nor JSON).
  void Summary(const std::string &text);
  // A failure of the command's own (cannot load the library, cannot read a
  // file): printed to standard error unless JSON, kept for JSON.
  void Failure(const std::string &text);
  // Why an operation failed or found nothing, derived from what the library
  // said: one line on standard error unless JSON, "reason" in JSON.
  void Reason(const std::string &text);
  // The reason of a failure whose lines were printed already (findings):
  // "reason" in JSON only.
  void JsonReason(const std::string &text) {
    m_Reason = text;
    m_bHasReason = true;
  }
  // A note while the command waits (standard error; not when quiet or JSON).
  void Note(const std::string &text);
  // A field of the final JSON object; value is JSON text already.
  void Field(const std::string &name, const std::string &jsonValue);

  // Ends the run: with --json prints the object. Answers the exit status
  // (0 or 1).
  int Finish(const std::string &operation, bool bSuccess);

private:
  EOutputMode m_Mode;
  bool m_bPrintDiagnostics = true;
  std::string m_FirstError;
  std::string m_WriteRefusal;
  std::string m_Reason;
  bool m_bHasReason = false;
  std::vector<std::string> m_Messages;
  std::vector<std::string> m_Diagnostics; // JSON objects
  std::vector<std::string> m_Errors;
  std::vector<std::pair<std::string, std::string>> m_Fields;
};

// The user data of ForwardDiagnostic: the report and the file the
// diagnostics are about.
struct CFileDiagnostics {
  CReport *pReport;
  std::string file;
};

// A parser report callback that hands each diagnostic to the report as one
// about that file.
void ForwardDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                       void *pUserData);
