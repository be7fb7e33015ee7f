// MarkupTestUtil.h - helpers shared by the markup tests.
#pragma once

#include "markup/Parser.h"

#include <string>
#include <vector>

struct Diagnostic {
  int nCode;
  std::string text;
  int nLine;
  int nColumn;
};

// Collects every diagnostic of the parser it is attached to.
class CDiagnosticLog {
public:
  explicit CDiagnosticLog(CParser &parser) { parser.SetReportCallback(&Receive, this); }
  std::vector<Diagnostic> items;

private:
  static void Receive(int nCode, const char *pszText, int nLine, int nColumn,
                      void *pUserData) {
    static_cast<CDiagnosticLog *>(pUserData)->items.push_back(
        {nCode, pszText, nLine, nColumn});
  }
};

// The document written as Save would write it ("" when nothing is written).
inline std::string WriteToString(CParser &parser, int *pbOk = nullptr) {
  CMarkupOutput out;
  const int bOk = parser.WriteDocument(out);
  if (pbOk)
    *pbOk = bOk;
  return std::string(out.Data() ? out.Data() : "", out.Size());
}
