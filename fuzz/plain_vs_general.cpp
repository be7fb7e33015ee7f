// plain_vs_general.cpp - a parser of the class itself reads the common
// constructs by its plain loops; a derived parser that overrides nothing
// takes the general steps. On any bytes the two must give the same answer,
// tree, diagnostics (with their positions), final line, column and token,
// and the same written document.
//
// The input is taken up to its first 0 byte, as ParseBuffer sees a buffer.
#include "markup/Output.h"
#include "markup/Parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CGeneralParser : public CParser {};

void Collect(int nCode, const char *pszText, int nLine, int nColumn, void *pUser) {
  std::string &log = *static_cast<std::string *>(pUser);
  log += std::to_string(nCode) + " " + std::to_string(nLine) + ":" +
         std::to_string(nColumn) + " " + pszText + "\n";
}

void Describe(const CParserObject *pNode, std::string &out) {
  out += "(" + std::to_string(pNode->Type()) + ":" + pNode->Text();
  if (pNode->Type() == PARSER_ELEMENT) {
    const CParserElement *pElement = static_cast<const CParserElement *>(pNode);
    for (int i = 0; i < pElement->AttributeCount(); ++i) {
      const CParserAttribute *pAttribute = pElement->Attribute(i);
      out += " " + std::string(pAttribute->Text()) + "=" +
             std::to_string(pAttribute->ValueType()) + ":" + pAttribute->Value();
    }
    for (int i = 0; i < pElement->ObjectCount(); ++i)
      Describe(pElement->Object(i), out);
  }
  out += ")";
}

std::string Outcome(CParser &parser, const std::string &input) {
  std::string out;
  parser.SetReportCallback(&Collect, &out);
  out += std::to_string(parser.ParseBuffer(input.c_str())) + " at " +
         std::to_string(parser.Line()) + ":" + std::to_string(parser.Column()) +
         " token " + std::to_string(parser.Token().Kind()) + "\n";
  Describe(parser.Root(), out);
  CMarkupOutput written;
  out += "\nwritten " + std::to_string(parser.WriteDocument(written)) + "\n";
  if (written.Data())
    out.append(written.Data(), written.Size());
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize) {
  std::string input(reinterpret_cast<const char *>(pData), nSize);
  input.resize(input.find('\0') == std::string::npos ? input.size() : input.find('\0'));
  CParser plain;
  CGeneralParser general;
  const std::string a = Outcome(plain, input), b = Outcome(general, input);
  if (a != b) {
    fprintf(stderr, "plain:\n%s\n---\ngeneral:\n%s\n", a.c_str(), b.c_str());
    abort();
  }
  return 0;
}
