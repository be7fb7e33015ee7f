// MarkedParser.cpp - element positions noted while parsing.
#include "host/survey/MarkedParser.h"

int CMarkedParser::ParseText(const char *pText) {
  m_Positions.clear();
  m_pText = m_pScanned = m_pLineStart = pText;
  return ParseBuffer(pText);
}

CSourcePosition CMarkedParser::PositionOf(const CParserObject *pElement) const {
  auto it = m_Positions.find(pElement);
  return it == m_Positions.end() ? CSourcePosition() : it->second;
}

int CMarkedParser::ColumnOf(const char *p) {
  if (p < m_pScanned) {
    // The reader went back (an element that ended its parent is read
    // again): find that line's start afresh.
    m_pLineStart = p;
    while (m_pLineStart > m_pText && m_pLineStart[-1] != '\n' && m_pLineStart[-1] != '\r')
      --m_pLineStart;
  } else {
    for (const char *q = m_pScanned; q < p; ++q)
      if (*q == '\n' || *q == '\r')
        m_pLineStart = q + 1;
  }
  m_pScanned = p;
  return static_cast<int>(p - m_pLineStart) + 1;
}

CParserElement *CMarkedParser::ParseStartTag(CParserElement *pParent, int &bIsEmpty) {
  // The reader has just taken the '<'. Its line is the parser's (the one
  // its diagnostics give); the column is counted here from 1 on every line.
  CParserPosition reader;
  SavePosition(reader);
  CSourcePosition position;
  position.nLine = reader.nLine;
  if (m_pText && reader.pBuf > m_pText)
    position.nColumn = ColumnOf(reader.pBuf - 1);
  CParserElement *pElement = CParser::ParseStartTag(pParent, bIsEmpty);
  // An element dropped later may free its address for another one, which
  // then overwrites this entry: the map never names a stale start.
  if (pElement)
    m_Positions[pElement] = position;
  return pElement;
}
