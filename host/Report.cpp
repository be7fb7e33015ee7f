// Report.cpp - printing and the JSON result object.
#include "host/Report.h"

#include "foundation/Windows1252.h"
#include "host/Loader.h"
#include "host/survey/StructureLint.h"
#include "markup/Parser.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Set once a stream has failed (its reader is gone): nothing more is
// written to it, and the command finishes its work all the same.
bool g_bStdoutGone = false;
bool g_bStderrGone = false;
// The system's error of the first failed write to standard output (0: none),
// and whether the command has said so itself already.
int g_nStdoutError = 0;
bool g_bStdoutFailureTold = false;

// Keeps the first error only, since later failures often just follow from it. An errno of 0
// becomes EIO, so that a nonzero g_nStdoutError always means output was lost.
void NoteStdoutError() {
  if (!g_nStdoutError)
    g_nStdoutError = errno ? errno : EIO;
}

void PrintLine(FILE *pStream, const std::string &ansi) {
  // A reference, so that setting bGone below marks the flag of the stream that failed; a stream
  // other than stdout shares the stderr flag.
  bool &bGone = pStream == stdout ? g_bStdoutGone : g_bStderrGone;
  if (bGone)
    return;
  std::string text = AnsiToTerminal(ansi);
  text += '\n';
  // Cleared first, or a leftover value from an earlier unrelated call could be recorded as the
  // cause of this failure.
  errno = 0;
  // Flushing after each line brings a failure to light at the line that met it, and keeps lines on
  // the two streams in the order they were printed.
  if (std::fwrite(text.data(), 1, text.size(), pStream) != text.size() ||
      std::fflush(pStream) != 0) {
    if (pStream == stdout)
      NoteStdoutError();
    bGone = true;
    // For stdout the error is already held in g_nStdoutError, which CloseStandardOutput consults,
    // so clearing the stream's own flag loses nothing.
    std::clearerr(pStream);
  }
}

} // namespace

bool WriteStandardOutput(const char *pData, size_t nSize) {
  errno = 0;
  bool bOk = nSize == 0 || std::fwrite(pData, 1, nSize, stdout) == nSize;
  // The flush stands on the left of && so that it runs even after a short write; with no bytes to
  // write, the call is still a flush.
  bOk = std::fflush(stdout) == 0 && bOk;
  if (!bOk)
    NoteStdoutError();
  return bOk;
}

void StandardOutputFailureTold() { g_bStdoutFailureTold = true; }

std::string StandardOutputError() {
  return g_nStdoutError ? TerminalToAnsi(std::strerror(g_nStdoutError)) : std::string();
}

// Must come after all other printing, because stdout is closed here. Each step records an error
// only when none is held, so an earlier failed write still decides the outcome.
int CloseStandardOutput(int nStatus) {
  errno = 0;
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && !g_nStdoutError)
    NoteStdoutError();
  errno = 0;
  if (std::fclose(stdout) != 0 && !g_nStdoutError)
    NoteStdoutError();
  // A reader that went away stops the printing, not the command.
  if (!g_nStdoutError || g_nStdoutError == EPIPE)
    return nStatus;
  // PrintLine drops this line when stderr has failed too, but the status is still 1.
  if (!g_bStdoutFailureTold)
    PrintLine(stderr, "shelver: cannot write to standard output: " +
                          TerminalToAnsi(std::strerror(g_nStdoutError)));
  return 1;
}

std::string JsonString(const std::string &text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  // Unsigned, so that bytes from 128 up stay positive in the range test and in the conversion
  // below.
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
      if (c < 0x20 || c >= 0x7F) {
        std::snprintf(szEscape, sizeof(szEscape), "\\u%04x",
                      (unsigned)windows1252::ToUnicode(c));
        out += szEscape;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  return out + "\"";
}

const char *DiagnosticSeverity(int nCode) {
  return ParserCodeIsError(nCode) || IsLintError(nCode) ? "error" : "warning";
}

void CReport::Message(const char *pszText) {
  // A null text is kept as an empty message, so the list still has one entry for each call.
  std::string text = pszText ? pszText : "";
  m_Messages.push_back(text);
  if (m_Mode == OUTPUT_VERBOSE)
    PrintLine(stdout, text);
}

void CReport::Diagnostic(const std::string &file, int nCode, const char *pszText,
                         int nLine, int nColumn) {
  const char *pszSeverity = DiagnosticSeverity(nCode);
  std::string text = pszText ? pszText : "";
  // The last refusal replaces earlier ones, whereas m_FirstError below keeps the first. Both are
  // set before the JSON branch returns, so they are available in every mode.
  if (nCode == PARSER_MSG_WRITE_REFUSED)
    m_WriteRefusal = text;
  if (m_FirstError.empty() && std::string(pszSeverity) == "error")
    m_FirstError = "line " + std::to_string(nLine) + ", column " +
                   std::to_string(nColumn) + ": error " + std::to_string(nCode) + ": " +
                   text;
  if (m_Mode == OUTPUT_JSON) {
    m_Diagnostics.push_back(
        "{\"file\":" + JsonString(file) + ",\"line\":" + std::to_string(nLine) +
        ",\"column\":" + std::to_string(nColumn) + ",\"severity\":\"" + pszSeverity +
        "\",\"code\":" + std::to_string(nCode) + ",\"text\":" + JsonString(text) + "}");
    return;
  }
  // With m_bPrintDiagnostics left on, its initial value, diagnostics are printed even in quiet
  // mode.
  if (m_bPrintDiagnostics || m_Mode == OUTPUT_VERBOSE)
    PrintLine(stderr, file + ":" + std::to_string(nLine) + ":" + std::to_string(nColumn) +
                          ": " + pszSeverity + " " + std::to_string(nCode) + ": " + text);
}

void CReport::Line(const std::string &text) {
  if (m_Mode == OUTPUT_NORMAL || m_Mode == OUTPUT_VERBOSE)
    PrintLine(stdout, text);
}

void CReport::Problem(const std::string &text) {
  if (m_Mode != OUTPUT_JSON)
    PrintLine(stdout, text);
}

void CReport::Summary(const std::string &text) {
  if (m_Mode == OUTPUT_NORMAL)
    PrintLine(stdout, text);
}

void CReport::Failure(const std::string &text) {
  // Kept in order of arrival, because Finish takes the first one as the reason when none was
  // given.
  m_Errors.push_back(text);
  if (m_Mode != OUTPUT_JSON)
    PrintLine(stderr, "shelver: " + text);
}

void CReport::Reason(const std::string &text) {
  // A later reason replaces an earlier one. The separate flag lets an empty reason still count as
  // given.
  m_Reason = text;
  m_bHasReason = true;
  if (m_Mode != OUTPUT_JSON)
    PrintLine(stderr, "shelver: " + text);
}

void CReport::Note(const std::string &text) {
  if (m_Mode != OUTPUT_JSON && m_Mode != OUTPUT_QUIET)
    PrintLine(stderr, "shelver: " + text);
}

void CReport::Field(const std::string &name, const std::string &jsonValue) {
  // The value goes into the object verbatim, so plain text must pass through JsonString first; a
  // name given twice appears twice.
  m_Fields.emplace_back(name, jsonValue);
}

int CReport::Finish(const std::string &operation, bool bSuccess) {
  if (m_Mode == OUTPUT_JSON) {
    std::string out = "{\"operation\":" + JsonString(operation) +
                      ",\"result\":" + (bSuccess ? "true" : "false");
    for (const auto &field : m_Fields)
      out += "," + JsonString(field.first) + ":" + field.second;
    // A failure of the command's own is the reason when no other was given.
    const bool bOwnReason = !m_bHasReason && !bSuccess && !m_Errors.empty();
    // An explicit reason wins over the errors: reason "a" with error "b" gives "a". A successful
    // run without a reason gives null, even if errors were collected.
    out += ",\"reason\":" + (m_bHasReason ? JsonString(m_Reason)
                             : bOwnReason ? JsonString(m_Errors.front())
                                          : std::string("null"));
    out += ",\"messages\":[";
    for (size_t i = 0; i < m_Messages.size(); ++i)
      out += (i ? "," : "") + JsonString(m_Messages[i]);
    out += "],\"diagnostics\":[";
    // These entries are finished JSON objects, so unlike messages and errors they are not quoted
    // again.
    for (size_t i = 0; i < m_Diagnostics.size(); ++i)
      out += (i ? "," : "") + m_Diagnostics[i];
    out += "],\"errors\":[";
    for (size_t i = 0; i < m_Errors.size(); ++i)
      out += (i ? "," : "") + JsonString(m_Errors[i]);
    out += "]}";
    PrintLine(stdout, out);
  }
  return bSuccess ? 0 : 1;
}

void ForwardDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                       void *pUserData) {
  CFileDiagnostics *pContext = static_cast<CFileDiagnostics *>(pUserData);
  pContext->pReport->Diagnostic(pContext->file, nCode, pszText, nLine, nColumn);
}
