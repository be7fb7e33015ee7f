// MarkupTestUtil.h - helpers shared by the markup tests.
#pragma once

#include "markup/Parser.h"

#include <cstddef>
#include <random>
#include <string>
#include <vector>

struct Diagnostic {
  int nCode;
  std::string text;
  int nLine;
  int nColumn;
};

// Collects every diagnostic of the parser it is attached to, until it goes
// (then the parser reports to its default receiver again).
class CDiagnosticLog {
public:
  explicit CDiagnosticLog(CParser &parser) : m_Parser(parser) {
    parser.SetReportCallback(&Receive, this);
  }
  ~CDiagnosticLog() { m_Parser.SetReportCallback(nullptr, nullptr); }
  CDiagnosticLog(const CDiagnosticLog &) = delete;
  CDiagnosticLog &operator=(const CDiagnosticLog &) = delete;
  std::vector<Diagnostic> items;

private:
  CParser &m_Parser;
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

// The tree as one text: kind, text, attributes with their value types,
// children.
inline void DescribeTree(const CParserObject *pNode, std::string &out) {
  out += "(" + std::to_string(pNode->Type()) + ":" + pNode->Text();
  if (pNode->Type() == PARSER_ELEMENT) {
    const CParserElement *pElement = static_cast<const CParserElement *>(pNode);
    for (int i = 0; i < pElement->AttributeCount(); ++i) {
      const CParserAttribute *pAttribute = pElement->Attribute(i);
      out += " " + std::string(pAttribute->Text()) + "=" +
             std::to_string(pAttribute->ValueType()) + ":" + pAttribute->Value();
    }
    for (int i = 0; i < pElement->ObjectCount(); ++i)
      DescribeTree(pElement->Object(i), out);
  }
  out += ")";
}

// Every diagnostic of a log with its position, a line each.
inline std::string DescribeDiagnostics(const CDiagnosticLog &log) {
  std::string out;
  for (const Diagnostic &d : log.items)
    out += "\n" + std::to_string(d.nCode) + " " + std::to_string(d.nLine) + ":" +
           std::to_string(d.nColumn) + " " + d.text;
  return out;
}

// The answer, the tree and every diagnostic of one parse of input by
// parser, as one text.
inline std::string DescribeParse(CParser &parser, const std::string &input) {
  CDiagnosticLog log(parser);
  std::string out = std::to_string(parser.ParseBuffer(input.c_str())) + " ";
  DescribeTree(parser.Root(), out);
  return out + DescribeDiagnostics(log);
}

// DescribeParse, then the state the parse ends in and what a save of the
// tree gives, so that no difference hides in a field the description
// leaves out.
inline std::string DescribeParseAndSave(CParser &parser, const std::string &input) {
  std::string out = DescribeParse(parser, input);
  out += "\nat " + std::to_string(parser.Line()) + ":" + std::to_string(parser.Column()) +
         " token " + std::to_string(parser.Token().Kind());
  CDiagnosticLog writeLog(parser);
  int bWritten = 0;
  const std::string written = WriteToString(parser, &bWritten);
  return out + "\nwritten " + std::to_string(bWritten) + DescribeDiagnostics(writeLog) +
         "\n" + written;
}

// Fewer than nMax pieces drawn at random and joined: generated inputs for
// comparing two readers or writers.
template <size_t N>
std::string RandomPieces(std::mt19937 &random, const char *const (&pieces)[N], int nMax) {
  std::string out;
  const int nLength = (int)(random() % (unsigned)nMax);
  for (int i = 0; i < nLength; ++i)
    out += pieces[random() % N];
  return out;
}
