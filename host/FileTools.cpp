// FileTools.cpp - lint and fmt: the markup engine on files named by the user.
//
// These are file tools, not registrar operations, so they use the engine
// of the survey library linked into the command instead of the loaded
// library. A FILE of "-" is standard input.
#include "host/Commands.h"
#include "host/Loader.h"
#include "host/Report.h"
#include "host/StandardInput.h"

#include "host/survey/HelpDocument.h"
#include "host/survey/LineDiff.h"
#include "host/survey/StructureLint.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One file argument, read and parsed; the name is what diagnostics show.
class CArgumentFile {
public:
  explicit CArgumentFile(const std::string &argument)
      : m_bStandardInput(argument == "-"), m_Argument(argument) {}

  // False when the file cannot be read (reported).
  bool Read(CReport &report) {
    m_Context.pReport = &report;
    m_Context.file = Name();
    bool bRead = false;
    if (m_bStandardInput) {
      std::string bytes;
      bRead = ReadStandardInput(bytes);
      m_Document.SetBytes(bytes);
    } else {
      m_Path = FileArgumentPath(m_Argument);
      bRead = m_Document.ReadFile(m_Path);
    }
    if (!bRead) {
      report.Failure("cannot read " + Name());
      return false;
    }
    m_Document.Parse(ForwardDiagnostic, &m_Context);
    return true;
  }

  std::string Name() const { return m_bStandardInput ? kStandardInputName : m_Argument; }
  CHelpDocument &Document() { return m_Document; }
  // The path as the file layer takes it.
  const std::string &Path() const { return m_Path; }

private:
  bool m_bStandardInput;
  std::string m_Argument;
  std::string m_Path;
  CHelpDocument m_Document;
  CFileDiagnostics m_Context;
};

bool WriteStandardOutput(const char *pData, size_t nSize) {
  SetStandardOutputBinary();
  bool bOk = nSize == 0 || std::fwrite(pData, 1, nSize, stdout) == nSize;
  return std::fflush(stdout) == 0 && bOk;
}

} // namespace

int RunLint(const CCommandLine &line, CReport &report) {
  std::string files = "[";
  for (size_t i = 0; i < line.positionals.size(); ++i)
    files += (i ? "," : "") + JsonString(line.positionals[i]);
  if (line.positionals.size() == 1)
    report.Field("file", JsonString(line.positionals[0]));
  report.Field("files", files + "]");

  bool bClean = true;
  for (const std::string &argument : line.positionals) {
    CArgumentFile file(argument);
    if (!file.Read(report)) {
      bClean = false;
      continue;
    }
    // A tree cut short by a failed parse would only give false findings.
    if (!file.Document().Parsed()) {
      bClean = false;
      continue;
    }
    std::vector<CLintFinding> findings;
    LintStructure(file.Document(), findings);
    for (const CLintFinding &finding : findings) {
      report.Diagnostic(file.Name(), finding.nCode, finding.text.c_str(), finding.nLine,
                        finding.nColumn);
      if (IsLintError(finding.nCode))
        bClean = false;
    }
  }
  return report.Finish("lint", bClean);
}

int RunFmt(const CCommandLine &line, CReport &report) {
  const std::string &argument = line.positionals[0];
  report.Field("file", JsonString(argument));
  CArgumentFile file(argument);
  if (!file.Read(report))
    return report.Finish("fmt", false);
  CHelpDocument &document = file.Document();
  const std::string name = file.Name();
  if (!document.Parsed()) {
    report.Failure(name + ": does not parse; nothing written");
    return report.Finish("fmt", false);
  }

  CMarkupOutput out;
  bool bEmpty = document.Root()->ObjectCount() == 0;
  // An empty document is written as nothing at all.
  if (!bEmpty && !document.Parser().WriteDocument(out)) {
    report.Failure(name + ": cannot be written back faithfully");
    return report.Finish("fmt", false);
  }
  const std::string &bytes = document.Bytes();
  bool bSame = out.Size() == bytes.size() &&
               (out.Size() == 0 || !std::memcmp(out.Data(), bytes.data(), bytes.size()));
  report.Field("formatted", bSame ? "true" : "false");

  if (line.Flag("check")) {
    const std::string diff =
        bSame ? std::string()
              : UnifiedDiff(bytes, std::string(out.Data(), out.Size()), name, name);
    report.Field("diff", bSame ? "null" : JsonString(diff));
    if (!bSame && report.Mode() != OUTPUT_JSON && report.Mode() != OUTPUT_QUIET)
      WriteStandardOutput(diff.data(), diff.size());
    if (!bSame)
      report.Failure(name + ": not in the library's layout");
    return report.Finish("fmt", bSame);
  }
  if (line.Flag("in-place")) {
    if (bSame)
      return report.Finish("fmt", true);
    if (bEmpty) {
      report.Failure(name + ": holds no document; left as it is");
      return report.Finish("fmt", false);
    }
    // The bytes are already written out; the file is replaced with them in
    // one step, as Save does: it holds the old bytes or the new.
    if (!Files().ReplaceWholeFile(file.Path().c_str(), out.Data(), out.Size())) {
      report.Failure("cannot write " + name);
      return report.Finish("fmt", false);
    }
    return report.Finish("fmt", true);
  }
  if (!WriteStandardOutput(out.Data(), out.Size())) {
    report.Failure("cannot write to standard output");
    return report.Finish("fmt", false);
  }
  return report.Finish("fmt", true);
}
