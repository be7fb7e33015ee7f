// StandardInput.cpp - reading standard input whole.
#include "host/StandardInput.h"

#include "platform/StandardStreams.h"

#include <cstdio>

// Reads standard input in blocks of 65536 bytes, after switching it to binary; on failure the
// bytes already read stay in the string.
const char kStandardInputName[] = "<stdin>";

bool ReadStandardInput(std::string &bytes) {
  SetStandardInputBinary();
  bytes.clear();
  char buffer[65536];
  size_t nRead;
  while ((nRead = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0)
    bytes.append(buffer, nRead);
  return !std::ferror(stdin);
}
