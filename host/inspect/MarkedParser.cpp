// MarkedParser.cpp - element positions noted while parsing.
#include "host/inspect/MarkedParser.h"

void CMarkedParser::Reset() {
  m_Positions.clear();
  CParser::Reset();
}

CSourcePosition CMarkedParser::PositionOf(const CParserObject *pElement) const {
  auto it = m_Positions.find(pElement);
  return it == m_Positions.end() ? CSourcePosition() : it->second;
}

CParserElement *CMarkedParser::ParseStartTag(CParserElement *pParent, int &bIsEmpty) {
  // The reader has just taken the '<': its line and column are the
  // reader's.
  CSourcePosition position;
  position.nLine = Line();
  position.nColumn = Column();
  CParserElement *pElement = CParser::ParseStartTag(pParent, bIsEmpty);
  // An element dropped later may free its address for another one, which
  // then overwrites this entry: the map never names a stale start.
  if (pElement)
    m_Positions[pElement] = position;
  return pElement;
}
