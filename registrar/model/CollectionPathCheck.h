// CollectionPathCheck.h - the collection paths the registrar refuses to use.
//
// Every ColName in hhcolreg.dat names a .col file the registrar reads,
// backs up, saves, and whose index it deletes, often with the rights of a
// set-up that runs as an administrator or LocalSystem. A file another
// account can write must not steer those to another place: a path is
// refused when it climbs out of its folder (a "." or ".." segment), uses
// "/" (a second separator that hides such segments), names a device or
// pipe (\\.\, \\?\, CON, NUL, COM1, ...), a UNC share (which would send
// the machine's credentials to another host), or an alternate data stream
// (":" anywhere but after the drive letter), holds a control character, or
// is longer than the 260 bytes a path may have (it would be cut to another
// name).
#pragma once

#include "markup/Tree.h"
#include "registrar/model/ReportSink.h"

#include <cstddef>

// Null when the path may be used, else why it is refused (a fixed text).
const char *CollectionPathRefusal(const char *pszPath);
// The same for a path of nLength bytes.
const char *CollectionPathRefusal(const char *pszPath, size_t nLength);

// True, after a message naming the collection (nColNum, or none when it is
// negative) and saying why, when the row's ColName is refused: the table
// then leaves the row out.
bool RefuseCollectionRow(const CParserElement *pCollection, int nColNum,
                         CReportSink &sink);
