// HelpDocument.h - one hhcolreg.dat or .col file, read and parsed.
//
// The bytes come from the platform's file layer (which maps a Windows path
// into the Wine prefix on Linux) or from the caller (standard input); the
// parse notes element positions for the findings about it.
#pragma once

#include "host/survey/MarkedParser.h"

#include <string>

enum EHelpFileKind { HELP_FILE_NEITHER, HELP_FILE_REGISTRY, HELP_FILE_COLLECTION };

class CHelpDocument {
public:
  // False when the file cannot be read.
  bool ReadFile(const std::string &path);
  void SetBytes(const std::string &bytes) { m_Bytes = bytes; }
  // Parses the bytes, diagnostics to the callback; false when the parse
  // failed (the tree is then incomplete).
  bool Parse(ParserReportCallback pfnReport, void *pUserData);

  const std::string &Bytes() const { return m_Bytes; }
  bool Parsed() const { return m_bParsed; }
  CMarkedParser &Parser() { return m_Parser; }
  CParserElement *Root() { return m_Parser.Root(); }
  CSourcePosition PositionOf(const CParserObject *pNode) const {
    return m_Parser.PositionOf(pNode);
  }
  // What the first element says the file is.
  EHelpFileKind Kind();

private:
  CMarkedParser m_Parser;
  std::string m_Bytes;
  bool m_bParsed = false;
};

// The first child of pParent that is an element, or null.
const CParserElement *FirstElementChild(const CParserElement *pParent);
// The first child element of that name (letter case ignored), or null.
const CParserElement *ChildElement(const CParserElement *pParent, const char *pszName);
// The value attribute of the child element of that name, when it holds text
// (or an integer); false otherwise.
bool ChildText(const CParserElement *pParent, const char *pszName, std::string &text);
bool ChildInteger(const CParserElement *pParent, const char *pszName, int &nValue);
// Names and keys compare as the library compares them: ASCII letters folded.
bool SameName(const std::string &a, const std::string &b);
std::string FoldedName(const std::string &text);
