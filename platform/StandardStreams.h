// StandardStreams.h - the process's standard streams as the command needs
// them. Defined by each backend (platform/posix, platform/win32).
#pragma once

// Makes standard input give the bytes sent, where the C library would
// otherwise translate line ends on the way in (Windows text mode drops the
// CRs that fmt --check compares).
void SetStandardInputBinary();
