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

  // False when the file cannot be read (reported). Parses it unless the
  // caller will first look at its bytes.
  bool Read(CReport &report, bool bParse = true) {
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
      const std::string problem = m_bStandardInput ? std::string() : ReadProblem(m_Path);
      report.Failure("cannot read " + Name() + (problem.empty() ? "" : ": " + problem));
      return false;
    }
    if (bParse)
      Parse();
    return true;
  }

  void Parse() { m_Document.Parse(ForwardDiagnostic, &m_Context); }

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

bool WriteDocumentOut(const char *pData, size_t nSize) {
  SetStandardOutputBinary();
  return WriteStandardOutput(pData, nSize);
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
  int nErrors = 0;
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
      if (IsLintError(finding.nCode)) {
        bClean = false;
        ++nErrors;
      }
    }
  }
  if (nErrors)
    report.JsonReason(std::to_string(nErrors) + (nErrors == 1 ? " error" : " errors") +
                      " of structure");
  return report.Finish("lint", bClean);
}

namespace {

// Why the bytes cannot be taken as a document the library reads, or "": a
// 0 byte ends the text the parser sees (a UTF-16 file, binary data), so
// what follows it would be lost.
std::string TextProblem(const std::string &bytes) {
  const size_t nZero = bytes.find('\0');
  if (nZero == std::string::npos)
    return std::string();
  return "holds a 0 byte at offset " + std::to_string(nZero) +
         ": not a text file of the library's (UTF-16? binary?)";
}

// The formatted bytes, when the document may be written back: it parsed
// without an error, and its new text parses back to the same document
// (written again, the same bytes). False with the reason otherwise.
bool Formatted(CArgumentFile &file, CReport &report, CMarkupOutput &out,
               std::string &problem) {
  CHelpDocument &document = file.Document();
  // Bytes the parser would stop at are refused before it says anything
  // about the text in front of them.
  problem = TextProblem(document.Bytes());
  if (!problem.empty())
    return false;
  file.Parse();
  if (!document.Parsed() || !report.FirstError().empty())
    problem = "does not parse"; // the parser's diagnostics say where
  if (!problem.empty())
    return false;
  // An empty document is written as nothing at all.
  if (document.Root()->ObjectCount() == 0)
    return true;
  if (!document.Parser().WriteDocument(out)) {
    problem = "cannot be written back faithfully" +
              (report.WriteRefusal().empty() ? std::string()
                                             : " (" + report.WriteRefusal() + ")");
    return false;
  }
  CHelpDocument again;
  again.SetBytes(std::string(out.Data(), out.Size()));
  CMarkupOutput twice;
  if (!again.Parse(nullptr, nullptr) || !again.Parser().WriteDocument(twice) ||
      twice.Size() != out.Size() ||
      std::memcmp(twice.Data(), out.Data(), out.Size()) != 0) {
    problem = "its new text does not read back as the same document";
    return false;
  }
  return true;
}

int FmtCheck(CReport &report, const std::string &name, const std::string &bytes,
             const CMarkupOutput &out, bool bSame) {
  const std::string diff =
      bSame ? std::string()
            : UnifiedDiff(bytes, std::string(out.Data(), out.Size()), name, name);
  report.Field("diff", bSame ? "null" : JsonString(diff));
  if (!bSame && report.Mode() != OUTPUT_JSON && report.Mode() != OUTPUT_QUIET)
    WriteDocumentOut(diff.data(), diff.size());
  if (!bSame)
    report.Failure(name + ": not in the library's layout");
  return report.Finish("fmt", bSame);
}

int FmtInPlace(CReport &report, CArgumentFile &file, const CMarkupOutput &out,
               bool bSame) {
  const std::string name = file.Name();
  if (bSame)
    return report.Finish("fmt", true);
  if (file.Document().Root()->ObjectCount() == 0) {
    report.Failure(name + ": holds no document; left as it is");
    return report.Finish("fmt", false);
  }
  // The bytes are already written out; the file is replaced with them in
  // one step, as Save does: it holds the old bytes or the new.
  if (!Files().ReplaceWholeFile(file.Path().c_str(), out.Data(), out.Size())) {
    const std::string problem = WriteProblem(file.Path());
    report.Failure("cannot write " + name + (problem.empty() ? "" : ": " + problem));
    return report.Finish("fmt", false);
  }
  return report.Finish("fmt", true);
}

} // namespace

int RunFmt(const CCommandLine &line, CReport &report) {
  const std::string &argument = line.positionals[0];
  report.Field("file", JsonString(argument));
  CArgumentFile file(argument);
  if (!file.Read(report, false))
    return report.Finish("fmt", false);
  const std::string name = file.Name();
  CMarkupOutput out;
  std::string problem;
  if (!Formatted(file, report, out, problem)) {
    report.Failure(name + ": " + problem + "; nothing written");
    return report.Finish("fmt", false);
  }
  const std::string &bytes = file.Document().Bytes();
  bool bSame = out.Size() == bytes.size() &&
               (out.Size() == 0 || !std::memcmp(out.Data(), bytes.data(), bytes.size()));
  report.Field("formatted", bSame ? "true" : "false");
  if (line.Flag("check"))
    return FmtCheck(report, name, bytes, out, bSame);
  if (line.Flag("in-place"))
    return FmtInPlace(report, file, out, bSame);
  if (!WriteDocumentOut(out.Data(), out.Size())) {
    StandardOutputFailureTold();
    const std::string error = StandardOutputError();
    report.Failure("cannot write to standard output" +
                   (error.empty() ? "" : ": " + error));
    return report.Finish("fmt", false);
  }
  return report.Finish("fmt", true);
}
