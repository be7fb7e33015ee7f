// StandardInput.h - a file argument of "-": the bytes of standard input.
#pragma once

#include <string>

// The name a diagnostic shows for standard input.
extern const char kStandardInputName[];

// Reads standard input to its end, bytes unchanged (binary mode on
// Windows); false when reading fails.
bool ReadStandardInput(std::string &bytes);
