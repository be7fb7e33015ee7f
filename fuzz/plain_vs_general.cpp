// plain_vs_general.cpp - a parser in the plain mode reads the common
// constructs by its plain loops; in the general mode it takes the steps for
// every construct. On any bytes the two must give the same answer, tree,
// diagnostics (with their positions), final line, column and token, and the
// same written document.
//
// The input is taken up to its first 0 byte, as ParseBuffer sees a buffer.
#include "markup/Parser.h"
#include "tests/markup/MarkupTestUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize) {
  std::string input(reinterpret_cast<const char *>(pData), nSize);
  input.resize(input.find('\0') == std::string::npos ? input.size() : input.find('\0'));
  CParser plain(PARSER_MODE_PLAIN);
  CParser general(PARSER_MODE_GENERAL);
  const std::string a = DescribeParseAndSave(plain, input),
                    b = DescribeParseAndSave(general, input);
  if (a != b) {
    fprintf(stderr, "plain:\n%s\n---\ngeneral:\n%s\n", a.c_str(), b.c_str());
    abort();
  }
  return 0;
}
