// FileTools.cpp - lint and fmt: the markup engine on one file.
//
// These are file tools, not registrar operations, so they use the engine
// linked into the command instead of the loaded library.
#include "host/Commands.h"
#include "host/Loader.h"

#include "markup/Parser.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct CDiagnosticContext {
  CReport *pReport;
  std::string file;
};

void OnDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                  void *pUserData) {
  CDiagnosticContext *pContext = static_cast<CDiagnosticContext *>(pUserData);
  pContext->pReport->Diagnostic(pContext->file, nCode, pszText, nLine, nColumn);
}

// The file's bytes and the parse of them.
class CParsedFile {
public:
  CParsedFile() : m_pBuffer(nullptr), m_nSize(0), m_bParsed(false) {}
  ~CParsedFile() {
    if (m_pBuffer)
      CParser::FreeFileBuffer(m_pBuffer);
  }
  CParsedFile(const CParsedFile &) = delete;
  CParsedFile &operator=(const CParsedFile &) = delete;

  // False when the file cannot be read (reported).
  bool Read(const std::string &file, CReport &report) {
    m_Context.pReport = &report;
    m_Context.file = file;
    m_Path = FileArgumentPath(file);
    m_pBuffer = CParser::ReadFileToBuffer(m_Path.c_str(), &m_nSize);
    if (!m_pBuffer) {
      report.Failure("cannot read " + file);
      return false;
    }
    m_Parser.SetReportCallback(OnDiagnostic, &m_Context);
    m_bParsed = m_Parser.ParseBuffer(m_pBuffer) != 0;
    return true;
  }

  bool Parsed() const { return m_bParsed; }
  CParser &Parser() { return m_Parser; }
  bool SameBytes(const CMarkupOutput &out) const {
    return out.Size() == m_nSize &&
           (m_nSize == 0 || !std::memcmp(out.Data(), m_pBuffer, m_nSize));
  }
  // The path as the file layer takes it.
  const std::string &Path() const { return m_Path; }

private:
  CParser m_Parser;
  CDiagnosticContext m_Context;
  std::string m_Path;
  char *m_pBuffer;
  size_t m_nSize;
  bool m_bParsed;
};

} // namespace

int RunLint(const CCommandLine &line, CReport &report) {
  const std::string &file = line.positionals[0];
  report.Field("file", JsonString(file));
  CParsedFile parsed;
  if (!parsed.Read(file, report))
    return report.Finish("lint", false);
  return report.Finish("lint", parsed.Parsed());
}

int RunFmt(const CCommandLine &line, CReport &report) {
  const std::string &file = line.positionals[0];
  report.Field("file", JsonString(file));
  CParsedFile parsed;
  if (!parsed.Read(file, report))
    return report.Finish("fmt", false);
  if (!parsed.Parsed()) {
    report.Failure(file + ": does not parse; nothing written");
    return report.Finish("fmt", false);
  }

  CMarkupOutput out;
  bool bEmpty = parsed.Parser().Root()->ObjectCount() == 0;
  // An empty document is written as nothing at all.
  if (!bEmpty && !parsed.Parser().WriteDocument(out)) {
    report.Failure(file + ": cannot be written back faithfully");
    return report.Finish("fmt", false);
  }
  bool bSame = parsed.SameBytes(out);
  report.Field("formatted", bSame ? "true" : "false");

  if (line.Flag("check")) {
    if (!bSame)
      report.Failure(file + ": not in the library's layout");
    return report.Finish("fmt", bSame);
  }
  if (line.Flag("in-place")) {
    if (bSame)
      return report.Finish("fmt", true);
    if (bEmpty) {
      report.Failure(file + ": holds no document; left as it is");
      return report.Finish("fmt", false);
    }
    // The bytes are already written out; the file is replaced with them in
    // one step, as Save does: it holds the old bytes or the new.
    if (!Platform().ReplaceWholeFile(parsed.Path().c_str(), out.Data(), out.Size())) {
      report.Failure("cannot write " + file);
      return report.Finish("fmt", false);
    }
    return report.Finish("fmt", true);
  }
  SetStandardOutputBinary();
  if (out.Size() && std::fwrite(out.Data(), 1, out.Size(), stdout) != out.Size()) {
    report.Failure("cannot write to standard output");
    return report.Finish("fmt", false);
  }
  std::fflush(stdout);
  return report.Finish("fmt", true);
}
