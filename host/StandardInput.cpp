// StandardInput.cpp - reading standard input whole.
#include "host/StandardInput.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

const char kStandardInputName[] = "<stdin>";

bool ReadStandardInput(std::string &bytes) {
#ifdef _WIN32
  // Text mode would drop the CRs that fmt --check compares.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  bytes.clear();
  char buffer[65536];
  size_t nRead;
  while ((nRead = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0)
    bytes.append(buffer, nRead);
  return !std::ferror(stdin);
}
