// parse_roundtrip.cpp - ParseBuffer on arbitrary bytes, then the writer, then
// a second parse: whatever the first parse kept must read back as the same
// tree, within what the writer's layout changes (white space inside texts,
// texts that write nothing, neighbouring texts that read back as one).
//
// The input is taken up to its first 0 byte, as ParseBuffer sees a buffer.
#include "markup/CharClass.h"
#include "markup/Output.h"
#include "markup/Parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Quiet(int, const char *, int, int, void *) {}

// A text with every run of white space made one space, trimmed.
std::string Collapse(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  bool bSpace = false;
  for (char c : text) {
    if (MarkupCharIs(c, MARKUP_CC_SPACE)) {
      bSpace = true;
      continue;
    }
    if (bSpace && !out.empty())
      out += ' ';
    bSpace = false;
    out += c;
  }
  return out;
}

// One node as the comparison sees it.
struct Node {
  int nType;
  std::string text;
  const CParserElement *pElement; // elements only
};

// The children of pElement after the writer's normalisation: texts
// collapsed, merged with neighbouring texts, dropped when empty.
std::vector<Node> Children(const CParserElement *pElement) {
  std::vector<Node> out;
  for (int i = 0; i < pElement->ObjectCount(); ++i) {
    const CParserObject *pNode = pElement->Object(i);
    const int nType = pNode->Type();
    if (nType == PARSER_TEXT) {
      const std::string text = Collapse(pNode->Text());
      if (text.empty())
        continue;
      if (!out.empty() && out.back().nType == PARSER_TEXT)
        out.back().text += " " + text;
      else
        out.push_back({nType, text, nullptr});
      continue;
    }
    out.push_back(
        {nType, pNode->Text(),
         nType == PARSER_ELEMENT ? static_cast<const CParserElement *>(pNode) : nullptr});
  }
  return out;
}

std::string AttributeForm(const CParserAttribute *pAttribute) {
  std::string form = pAttribute->Text();
  form += '=';
  switch (pAttribute->ValueType()) {
  case PARSER_VALUE_INT:
    form += std::to_string(pAttribute->IntValue());
    break;
  case PARSER_VALUE_TEXT:
    form += '"';
    form += pAttribute->Value();
    form += '"';
    break;
  default:
    form += "\"\""; // written as an empty text, read back as one
    break;
  }
  return form;
}

[[noreturn]] void Mismatch(const char *pszWhat, const std::string &a,
                           const std::string &b) {
  fprintf(stderr, "round trip changed the tree: %s\n  first : [%s]\n  second: [%s]\n",
          pszWhat, a.c_str(), b.c_str());
  abort();
}

// Aborts unless the two elements hold the same attributes and, after
// normalisation, the same children.
void Compare(const CParserElement *pA, const CParserElement *pB) {
  if (pA->AttributeCount() != pB->AttributeCount())
    Mismatch("attribute count", pA->Text(), pB->Text());
  for (int i = 0; i < pA->AttributeCount(); ++i) {
    const std::string a = AttributeForm(pA->Attribute(i));
    const std::string b = AttributeForm(pB->Attribute(i));
    if (a != b)
      Mismatch("attribute", a, b);
  }
  const std::vector<Node> a = Children(pA);
  const std::vector<Node> b = Children(pB);
  if (a.size() != b.size())
    Mismatch("child count of", pA->Text(),
             std::to_string(a.size()) + " vs " + std::to_string(b.size()));
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].nType != b[i].nType)
      Mismatch("node type", std::to_string(a[i].nType), std::to_string(b[i].nType));
    if (a[i].text != b[i].text)
      Mismatch("node text", a[i].text, b[i].text);
    if (a[i].pElement)
      Compare(a[i].pElement, b[i].pElement);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize) {
  const std::string input(reinterpret_cast<const char *>(pData), nSize);
  CParser first;
  first.SetReportCallback(Quiet, nullptr);
  first.ParseBuffer(input.c_str());

  CMarkupOutput out;
  if (!first.WriteDocument(out))
    return 0; // nothing to write, or refused as not faithful
  const std::string written(out.Data(), out.Size());
  if (written.find('\0') != std::string::npos)
    Mismatch("written text holds a 0 byte", "", "");

  CParser second;
  second.SetReportCallback(Quiet, nullptr);
  if (!second.ParseBuffer(written.c_str()))
    Mismatch("the written document does not parse", input, written);
  Compare(first.Root(), second.Root());
  // Only white space was written (nothing but empty texts): nothing to
  // write again.
  if (second.Root()->ObjectCount() == 0)
    return 0;

  // The layout is a fixed point from the second write on.
  CMarkupOutput again;
  if (!second.WriteDocument(again))
    Mismatch("the re-read document is refused", written, "");
  CParser third;
  third.SetReportCallback(Quiet, nullptr);
  third.ParseBuffer(std::string(again.Data(), again.Size()).c_str());
  Compare(second.Root(), third.Root());
  return 0;
}
