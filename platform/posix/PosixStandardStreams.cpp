// PosixStandardStreams.cpp - POSIX streams never translate line ends.
#include "platform/StandardStreams.h"

void SetStandardInputBinary() {}
