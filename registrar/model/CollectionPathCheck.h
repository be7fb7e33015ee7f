// CollectionPathCheck.h - whether a path read from hhcolreg.dat, or formed
// from one, may be opened at all.
//
// hhcolreg.dat sits in a folder every user may often write to, while
// set-ups that run shelver are elevated: a collection path is input from
// another account. So a path is refused, never cut or opened, when it
// could lead anywhere but to an ordinary file on a local drive: a ".." or
// "." segment, a "/", a device or pipe namespace ("\\.\", "\\?\", "\??\"),
// a network share, a device name (NUL, COM1, ... also with an extension),
// an alternate data stream (a ":" after the drive), a character no Windows
// name may hold, or more characters than the 260-byte path buffers hold.
//
// The check works on bytes: in a double-byte code page a trail byte may
// look like a backslash, which only makes it refuse more, never less.
#pragma once

#include <cstddef>
#include <string>

// The most characters a path may have: path buffers are 260 bytes with the
// terminator.
enum { COLLECTION_PATH_MAX_CHARS = 259 };

enum class CollectionPathFault {
  None,
  TooLong,         // more than COLLECTION_PATH_MAX_CHARS characters
  DotDotSegment,   // a ".." segment
  DotSegment,      // a "." segment
  DotsOnlySegment, // a segment of dots and spaces only, which Windows trims
  ForwardSlash,    // a "/", which Windows reads as a separator too
  DeviceNamespace, // begins with "\\.\", "\\?\" or "\??\"
  NetworkShare,    // begins with "\\" (a UNC path)
  DeviceName,      // a segment naming a device (NUL, CON, COM1, ...)
  Stream,          // a ":" other than the drive's
  BadCharacter,    // a control character or one of < > " | ? *
};

struct CCollectionPathVerdict {
  CollectionPathFault fault = CollectionPathFault::None;
  // Why, as a phrase about the path ("holds a \"..\" segment"); empty when
  // the path may be used.
  char szReason[80] = "";

  bool Allowed() const { return fault == CollectionPathFault::None; }
};

// The verdict on a path (null reads as "").
CCollectionPathVerdict CheckCollectionPath(const char *pszPath);

// A refused path as a message shows it: whole up to 320 characters, else
// its first 200 characters and "...", with control characters as "?" so that
// the message stays one line.
std::string ShownCollectionPath(const std::string &path);
