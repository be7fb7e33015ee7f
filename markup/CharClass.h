// CharClass.h - byte classes of the markup reader.
//
// The hot loops of the reader scan runs of name, text and value bytes with
// one table look-up per byte instead of a chain of comparisons, then hand
// the whole run to the string at once. Bytes from 128 up belong to no class
// but "other": they are never white space, letters or digits.
#pragma once

enum {
  // Space, tab, line feed, vertical tab, form feed, carriage return.
  MARKUP_CC_SPACE = 0x01,
  // ASCII letters, digits, ':', '_' and '-'.
  MARKUP_CC_NAME = 0x02,
  // '0' to '9'.
  MARKUP_CC_DIGIT = 0x04,
  // Ends a run of character data: the end (0), '<', '&', CR and LF.
  MARKUP_CC_TEXT_STOP = 0x08,
  // Ends any run that must count lines: the end (0), CR and LF.
  MARKUP_CC_LINE_STOP = 0x10,
  // Ends an entity name: the end (0), '<', ';' and white space.
  MARKUP_CC_ENTITY_STOP = 0x20
};

struct CMarkupCharTable {
  unsigned char aClass[256];
};

extern const CMarkupCharTable g_MarkupChars;

inline bool MarkupCharIs(char c, unsigned nMask) {
  return (g_MarkupChars.aClass[(unsigned char)c] & nMask) != 0;
}
