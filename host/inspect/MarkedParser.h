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
  void Reset() override;
  // Where the start tag of pElement begins (its '<'); 0:0 when unknown.
  CSourcePosition PositionOf(const CParserObject *pElement) const;

protected:
  CParserElement *ParseStartTag(CParserElement *pParent, int &bIsEmpty) override;

private:
  std::unordered_map<const CParserObject *, CSourcePosition> m_Positions;
};
