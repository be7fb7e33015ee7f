// CharClass.cpp - the byte class table of the markup reader.
#include "markup/CharClass.h"

namespace {

// Tests each of the 256 byte values against every class and ORs the bits together, since classes
// overlap: '5' gets 0x06 (digit and name), line feed 0x39 (space and all three stops).
constexpr CMarkupCharTable MakeMarkupCharTable() {
  CMarkupCharTable table = {};
  for (int c = 0; c < 256; ++c) {
    unsigned char n = 0;
    const bool bSpace = c == ' ' || (c >= 0x09 && c <= 0x0D);
    const bool bDigit = c >= '0' && c <= '9';
    const bool bLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (bSpace)
      n |= MARKUP_CC_SPACE;
    if (bDigit)
      n |= MARKUP_CC_DIGIT;
    if (bLetter || bDigit || c == ':' || c == '_' || c == '-')
      n |= MARKUP_CC_NAME;
    // Byte 0 is in every stop class, so scans need no separate end test.
    if (c == 0 || c == '<' || c == '&' || c == '\r' || c == '\n')
      n |= MARKUP_CC_TEXT_STOP;
    if (c == 0 || c == '\r' || c == '\n')
      n |= MARKUP_CC_LINE_STOP;
    if (c == 0 || c == '<' || c == ';' || bSpace)
      n |= MARKUP_CC_ENTITY_STOP;
    table.aClass[c] = n;
  }
  return table;
}

} // namespace

// A constant initializer, so the table is filled before any dynamic initializer runs.
const CMarkupCharTable g_MarkupChars = MakeMarkupCharTable();
