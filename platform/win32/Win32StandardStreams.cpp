// Win32StandardStreams.cpp - standard input in binary mode.
#include "platform/StandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

void SetStandardInputBinary() { _setmode(_fileno(stdin), _O_BINARY); }
