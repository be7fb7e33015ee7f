// PlainGrammar.cpp - the content loop of a parser in the plain mode.
//
// Nearly every byte of a registry or collection file is indentation, a
// start tag with name=value attributes, or the end tag of the element just
// opened. The general loop reads each of them as a series of tokens with an
// undo history kept for steps a derived parser may replace; in the plain
// mode, where no step is replaced, this loop reads those three constructs
// directly and keeps the position, line, column and token exactly as the
// general loop would leave them, so any other construct, and every error,
// goes to the general steps from the same state and reads and reports just
// the same.
#include "markup/CharClass.h"
#include "markup/Parser.h"
#include "markup/WordScan.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

inline bool IsNameByte(char c) { return MarkupCharIs(c, MARKUP_CC_NAME); }

// A name the tokenizer takes as text: a name byte other than '-'.
inline bool StartsPlainName(char c) { return IsNameByte(c) && c != '-'; }

} // namespace

// White space as SkipWhiteSpace reads it, with the same line and column.
void CParser::SkipPlainWhiteSpace() {
  const char *p = m_pBuf;
  // The usual case first: one CR LF and the next line's indentation.
  if (p[0] == '\r' && p[1] == '\n') {
    const char *pLineStart = p + 2;
    p = MarkupSkipSpaces(pLineStart, m_pPlainEnd);
    if (!MarkupCharIs(*p, MARKUP_CC_SPACE)) {
      ++m_nLine;
      m_nColumn = (int)(p - pLineStart);
      m_pBuf = p;
      return;
    }
    p = m_pBuf;
  }
  // Just past the last line end, when there was one.
  const char *pLineStart = nullptr;
  int nLines = 0;
  for (;;) {
    p = MarkupSkipSpaces(p, m_pPlainEnd);
    const char c = *p;
    if (c == '\r') {
      p += p[1] == '\n' ? 2 : 1;
    } else if (c == '\n') {
      ++p;
    } else if (MarkupCharIs(c, MARKUP_CC_SPACE)) {
      ++p;
      continue;
    } else {
      break;
    }
    ++nLines;
    pLineStart = p;
  }
  if (nLines) {
    m_nLine += nLines;
    m_nColumn = (int)(p - pLineStart);
  } else {
    m_nColumn += (int)(p - m_pBuf);
  }
  m_pBuf = p;
}

int CParser::ParsePlainContent(CParserElement *pParent, int nDepth) {
  const size_t nBase = m_nPending;
  CContentLoop loop;
  SavePosition(loop.restart);
  for (;;) {
    loop.bClosed = 0;
    SkipPlainWhiteSpace();
    const char *p = m_pBuf;
    if (p[0] == '<' && StartsPlainName(p[1])) {
      int bIsEmpty = 0;
      CParserElement *pElement = ParsePlainStartTag(pParent, bIsEmpty);
      if (!pElement) {
        loop.bOk = 0;
        break;
      }
      if (!bIsEmpty && !ParseChildContent(pElement, nDepth, true)) {
        delete pElement;
        loop.bOk = 0;
        break;
      }
      if (!PushPending(pElement)) {
        // No room to hold it: given to its element at once, as the
        // general loop does.
        FlushPending(pParent, nBase);
        CParser::AddChild(pParent, pElement);
      }
      SavePosition(loop.restart);
      DropReadPages();
      continue;
    }
    if (p[0] == '<' && p[1] == '/' && nDepth > 0 && ParsePlainEndTag(pParent)) {
      loop.bClosed = 1;
      break;
    }
    if (*p == '\0') {
      // What GetToken finds at the end: nothing, the token left as it was.
      ForgetHistory();
      break;
    }
    // The general step adds what it reads to the element itself: what
    // came before goes first.
    FlushPending(pParent, nBase);
    if (!ContentStep(pParent, nDepth, loop) || loop.bLeave)
      break;
  }
  FlushPending(pParent, nBase);
  return ContentEnd(pParent, nDepth, loop);
}

bool CParser::GrowPending() {
  const size_t nCapacity = m_nPendingCapacity ? m_nPendingCapacity * 2 : 256;
  void *pNew = nCapacity < SIZE_MAX / sizeof(CParserObject *)
                   ? realloc(m_ppPending, nCapacity * sizeof(CParserObject *))
                   : nullptr;
  if (!pNew)
    return false;
  m_ppPending = static_cast<CParserObject **>(pNew);
  m_nPendingCapacity = nCapacity;
  return true;
}

void CParser::FlushPending(CParserElement *pParent, size_t nBase) {
  const size_t nCount = m_nPending - nBase;
  if (nCount == 0)
    return;
  CParserObject **ppFirst = m_ppPending + nBase;
  m_nPending = nBase;
  // No room for them at once: one at a time, as the general loop adds
  // them, so that memory running out loses just what it loses there.
  if (!pParent->AddChildren(ppFirst, nCount, m_Arena)) {
    for (size_t i = 0; i < nCount; ++i)
      CParser::AddChild(pParent, ppFirst[i]);
  }
}

CParserElement *CParser::ParsePlainStartTag(CParserElement *pParent, int &bIsEmpty) {
  bIsEmpty = 0;
  // The '<', then the name as its token: text, read without moving.
  ++m_pBuf;
  ++m_nColumn;
  ForgetHistory();
  m_Token.SetKind(TOKEN_TEXT);
  const char *pName = m_pBuf;
  const char *p = MarkupSkipNameBefore(pName, m_pPlainEnd);
  const char c = *p;
  if (c != '>' && c != '/' && c != '=' && !MarkupCharIs(c, MARKUP_CC_SPACE)) {
    // The end of the buffer or an illegal character: the reader reports it.
    size_t nName = 0;
    ReadNameRun(pName, nName);
    return nullptr;
  }
  const size_t nName = (size_t)(p - pName);
  m_nColumn += (int)nName;
  m_pBuf = p;
  CParserElement *pElement = NewPlainElement(pParent, pName, nName);
  if (!pElement)
    return nullptr;
  if (!ParsePlainAttributes(pElement)) {
    delete pElement;
    return nullptr;
  }
  return FinishStartTag(pElement, bIsEmpty);
}

int CParser::ParsePlainAttributes(CParserElement *pElement) {
  for (;;) {
    const char *p = m_pBuf;
    while (*p == ' ')
      ++p;
    m_nColumn += (int)(p - m_pBuf);
    m_pBuf = p;
    if (p[0] == '>') {
      ++m_pBuf;
      ++m_nColumn;
      m_Token.SetKind(TOKEN_TAG_CLOSE);
      return 1;
    }
    if (p[0] == '/' && p[1] == '>') {
      m_pBuf += 2;
      m_nColumn += 2;
      m_Token.SetKind(TOKEN_EMPTY_TAG_CLOSE);
      return 1;
    }
    const char *pEnd = StartsPlainName(*p) ? MarkupSkipNameBefore(p, m_pPlainEnd) : p;
    if (pEnd == p || pEnd[0] != '=' ||
        (pEnd[1] != '"' && !MarkupCharIs(pEnd[1], MARKUP_CC_DIGIT))) {
      // Anything else from here on: the general attribute loop, whose every
      // turn starts with a fresh token.
      return CParser::ParseAttributes(pElement);
    }
    const size_t nName = (size_t)(pEnd - p);
    // The two usual values, read here as the general readers would read
    // them: a quoted one that ends on its line, or digits that stand for
    // a 32-bit number and are not the last bytes of the buffer.
    const char *pValue = pEnd + 2;
    const char *pStop = pEnd[1] == '"' ? MarkupFindValueEnd(pValue, m_pPlainEnd, '"')
                                       : PlainIntegerEnd(pEnd + 1);
    CParserAttribute *pAttribute = nullptr;
    if (pStop && pEnd[1] == '"' && *pStop == '"') {
      pAttribute =
          NewPlainAttribute(pElement, p, nName, pValue, (size_t)(pStop - pValue));
      if (pAttribute) {
        pAttribute->SetValueType(PARSER_VALUE_TEXT);
        m_Token.SetKind(TOKEN_DOUBLE_QUOTE);
        ++pStop;
      }
    } else if (pStop && pEnd[1] != '"') {
      pAttribute = NewPlainAttribute(pElement, p, nName, nullptr, 0);
      if (pAttribute) {
        pAttribute->SetValue(PlainIntegerValue(pEnd + 1, pStop));
        m_Token.SetKind(TOKEN_TEXT);
      }
    } else {
      pStop = nullptr;
      pAttribute = NewAttribute(pElement);
      if (pAttribute && !NameText(pAttribute->TextString(), p, nName)) {
        delete pAttribute;
        return 0;
      }
    }
    if (!pAttribute)
      return 0;
    if (pStop) {
      m_nColumn += (int)(pStop - p);
      m_pBuf = pStop;
    } else {
      m_nColumn += (int)nName;
      m_pBuf = pEnd;
      m_Token.SetKind(TOKEN_TEXT);
      if (!ReadAdjacentValue(pAttribute)) {
        delete pAttribute;
        return 0;
      }
    }
    if (!pElement->AddAttribute(pAttribute, m_Arena)) {
      delete pAttribute;
      return 0;
    }
  }
}

bool CParser::ReadAdjacentValue(CParserAttribute *pAttribute) {
  // As the general attribute loop's two GetToken calls leave the position
  // (a value's read then forgets the undo history).
  if (m_pBuf[1] == '"') {
    m_pBuf += 2;
    m_nColumn += 2;
    m_Token.SetKind(TOKEN_DOUBLE_QUOTE);
    if (!ReadQuotedValue(pAttribute->ValueString(), '"'))
      return false;
    pAttribute->SetValueType(PARSER_VALUE_TEXT);
    return true;
  }
  ++m_pBuf;
  ++m_nColumn;
  m_Token.SetKind(TOKEN_TEXT);
  int nValue = 0;
  if (!ReadInteger(nValue))
    return false;
  pAttribute->SetValue(nValue);
  return true;
}

const char *CParser::PlainIntegerEnd(const char *pDigits) {
  // ReadInteger reports the end of the buffer after the digits, and a
  // number beyond 32 bits: both are left to it.
  const char *p = pDigits;
  uint32_t nMagnitude = 0;
  for (; MarkupCharIs(*p, MARKUP_CC_DIGIT); ++p) {
    nMagnitude = nMagnitude * 10u + (uint32_t)(*p - '0');
    if (nMagnitude > 214748364u && MarkupCharIs(p[1], MARKUP_CC_DIGIT))
      return nullptr;
  }
  if (*p == '\0' || nMagnitude > 2147483647u)
    return nullptr;
  return p;
}

int CParser::PlainIntegerValue(const char *p, const char *pEnd) {
  uint32_t nValue = 0;
  for (; p < pEnd; ++p)
    nValue = nValue * 10u + (uint32_t)(*p - '0');
  return (int)nValue;
}

// The parser's node with its shared name, and an attribute's value in one
// piece of the arena with the node (a failure there goes the general way,
// which says what ran out).
CParserElement *CParser::NewPlainElement(CParserElement *pParent, const char *pName,
                                         size_t nName) {
  void *pMemory =
      nName < 0x7FFFFFFFu ? m_Arena.AllocateNode(sizeof(CParserElement)) : nullptr;
  const char *pShared =
      pMemory ? m_Names.Share(pName, nName, m_Arena, pName + 8 <= m_pPlainEnd) : nullptr;
  if (!pShared)
    return NewElement(pParent, pName, nName);
  CParserElement *pElement = ::new (pMemory) CParserElement(pParent, nullptr);
  pElement->TextString().BorrowIntoEmpty(pShared, (uint32_t)nName);
  return pElement;
}

CParserAttribute *CParser::NewPlainAttribute(CParserElement *pElement, const char *pName,
                                             size_t nName, const char *pValue,
                                             size_t nValue) {
  const size_t nTexts = nValue ? nValue + 1 : 0;
  void *pMemory = nName < 0x7FFFFFFFu && nValue < 0x7FFFFFFFu
                      ? m_Arena.AllocateNode(sizeof(CParserAttribute) + nTexts)
                      : nullptr;
  const char *pShared =
      pMemory ? m_Names.Share(pName, nName, m_Arena, pName + 8 <= m_pPlainEnd) : nullptr;
  if (!pShared) {
    CParserAttribute *pAttribute = NewAttribute(pElement);
    if (pAttribute && (!NameText(pAttribute->TextString(), pName, nName) ||
                       !ArenaText(pAttribute->ValueString(), pValue, nValue))) {
      delete pAttribute;
      return nullptr;
    }
    return pAttribute;
  }
  CParserAttribute *pAttribute = ::new (pMemory) CParserAttribute();
  pAttribute->TextString().BorrowIntoEmpty(pShared, (uint32_t)nName);
  if (nValue) {
    char *pText = static_cast<char *>(pMemory) + sizeof(CParserAttribute);
    MarkupCopyBytes(pText, pValue, nValue);
    pText[nValue] = '\0';
    pAttribute->ValueString().BorrowIntoEmpty(pText, (uint32_t)nValue);
  }
  return pAttribute;
}

bool CParser::ParsePlainEndTag(CParserElement *pParent) {
  // "</name>" (spaces allowed before the '>') naming the parent byte for
  // byte closes it; any other end tag goes the general way, nothing moved.
  const char *pName = m_pBuf + 2;
  if (!StartsPlainName(*pName))
    return false;
  const char *p = MarkupSkipNameBefore(pName, m_pPlainEnd);
  const size_t nName = (size_t)(p - pName);
  while (*p == ' ')
    ++p;
  if (*p != '>')
    return false;
  // The open element was read a moment ago: its stored length is its own.
  const CQuickString &parent = pParent->TextString();
  if (parent.StoredLength() != nName || memcmp(parent.GetText(), pName, nName) != 0)
    return false;
  ++p;
  m_nColumn += (int)(p - m_pBuf);
  m_pBuf = p;
  ForgetHistory();
  m_Token.SetKind(TOKEN_TAG_CLOSE);
  return true;
}
