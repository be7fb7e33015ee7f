// MarkedParser.h - a parser that remembers where each element starts.
//
// The tree keeps no positions, yet a finding about a file's structure is
// only useful with its line and column. This parser notes them as each
// start tag is read; it builds the very same tree as CParser (through the
// general steps, which the markup tests compare with the plain loops).
#pragma once

#include "markup/Parser.h"

#include <unordered_map>

struct CSourcePosition {
  int nLine = 0;
  int nColumn = 0;
};

class CMarkedParser : public CParser {
public:
  // It replaces a grammar step, so it reads through the general steps.
  CMarkedParser() : CParser(PARSER_MODE_GENERAL) {}
  // Parses the 0-terminated text; its line and column of each element are
  // counted from this start.
  int ParseText(const char *pText);
  // Where the start tag of pElement begins (its '<', 1-based); 0:0 when
  // unknown.
  CSourcePosition PositionOf(const CParserObject *pElement) const;

protected:
  CParserElement *ParseStartTag(CParserElement *pParent, int &bIsEmpty) override;

private:
  // The column of p, found from the last one asked for (elements come in
  // order, so the scans add up to one pass over the text).
  int ColumnOf(const char *p);

  std::unordered_map<const CParserObject *, CSourcePosition> m_Positions;
  const char *m_pText = nullptr;
  const char *m_pScanned = nullptr;   // the text is scanned up to here
  const char *m_pLineStart = nullptr; // where the line of m_pScanned starts
};
