// Reader.cpp - the reading layer: characters, white space, names, integers,
// quoted strings and tokens.
//
// GetChar is the reference rule for positions: each character read adds one
// to the column, and a line end (LF, CR LF or a lone CR, all read as one
// line feed) adds one to the line and sets the column to 0. The scanners
// below move over whole runs of bytes instead, and keep the line and column
// exactly as reading those bytes one by one would: a run holds no line end,
// so it adds its length to the column, and line ends are taken one at a
// time by ConsumeLineEnd.
#include "markup/CharClass.h"
#include "markup/Parser.h"
#include "markup/TextRun.h"
#include "markup/WordScan.h"

char CParser::GetChar(int nCount, int bReport) {
  if (!m_pBuf) {
    if (bReport)
      Report(PARSER_ERR_NULL_BUFFER, "NULL buffer supplied.");
    return m_cEnd;
  }
  char c = m_cEnd;
  for (int i = 0; i < nCount; ++i) {
    PushHistory();
    c = *m_pBuf;
    if (c == m_cEnd)
      break;
    ++m_pBuf;
    if (c == m_cCR) {
      c = m_cLF;
      if (*m_pBuf == m_cLF)
        ++m_pBuf;
    }
    ++m_nColumn;
    if (c == m_cLF) {
      ++m_nLine;
      m_nColumn = 0;
    }
  }
  if (c == m_cEnd) {
    if (bReport && nCount > 0)
      Report(PARSER_ERR_END_OF_BUFFER, "Unexpected end of buffer.");
    return m_cEnd;
  }
  return c;
}

void CParser::UngetChars(int nCount) {
  for (; nCount > 0 && m_nHistory > 0; --nCount) {
    m_nHistoryNext = (m_nHistoryNext + UNGET_HISTORY - 1) % UNGET_HISTORY;
    --m_nHistory;
    const CParserPosition &before = m_History[m_nHistoryNext];
    m_pBuf = before.pBuf;
    m_nLine = before.nLine;
    m_nColumn = before.nColumn;
  }
}

void CParser::ConsumeLineEnd() {
  if (*m_pBuf == '\r' && m_pBuf[1] == '\n')
    m_pBuf += 2;
  else
    ++m_pBuf;
  ++m_nLine;
  m_nColumn = 0;
}

bool CParser::SkipWhiteSpace() {
  if (!m_pBuf)
    return false;
  ForgetHistory();
  const char *p = m_pBuf;
  for (;;) {
    // Indentation first: runs of plain spaces.
    while (*p == ' ')
      ++p;
    const char c = *p;
    if (c == '\n' || c == '\r') {
      m_nColumn += (int)(p - m_pBuf);
      m_pBuf = p;
      ConsumeLineEnd();
      p = m_pBuf;
    } else if (MarkupCharIs(c, MARKUP_CC_SPACE)) {
      ++p;
    } else {
      m_nColumn += (int)(p - m_pBuf);
      m_pBuf = p;
      return c != '\0';
    }
  }
}

void CParser::RestorePosition(const CParserPosition &position) {
  m_pBuf = position.pBuf;
  m_nLine = position.nLine;
  m_nColumn = position.nColumn;
  m_pPlainEnd = nullptr;
  ForgetHistory();
}

bool CParser::ReadName(CQuickString &name) {
  name.Empty();
  const char *pName = nullptr;
  size_t nLength = 0;
  if (!ReadNameRun(pName, nLength))
    return false;
  return nLength == 0 || MarkupAppendRun(name, pName, nLength);
}

bool CParser::ReadNameRun(const char *&pName, size_t &nLength) {
  nLength = 0;
  if (!m_pBuf) {
    Report(PARSER_ERR_END_OF_BUFFER, "Unexpected end of buffer while name.");
    return false;
  }
  ForgetHistory();
  const char *p = m_pBuf;
  while (MarkupCharIs(*p, MARKUP_CC_NAME))
    ++p;
  nLength = (size_t)(p - m_pBuf);
  const char c = *p;
  if (c == '\0') {
    m_nColumn += (int)nLength;
    m_pBuf = p;
    Report(PARSER_ERR_END_OF_BUFFER, "Unexpected end of buffer while name.");
    return false;
  }
  if (c == '>' || c == '/' || c == '=' || MarkupCharIs(c, MARKUP_CC_SPACE)) {
    pName = m_pBuf;
    m_nColumn += (int)nLength;
    m_pBuf = p;
    return true;
  }
  // The offending character has been read when it is reported.
  m_nColumn += (int)nLength + 1;
  m_pBuf = p + 1;
  Report(PARSER_ERR_ILLEGAL_CHAR,
         "Illegal character (%c) encountered while parsing name.", c);
  return false;
}

bool CParser::ReadInteger(int &nValue) {
  nValue = 0;
  if (!m_pBuf) {
    Report(PARSER_ERR_END_OF_BUFFER, "Unexpected end of buffer while parsing integer.");
    return false;
  }
  ForgetHistory();
  const char *p = m_pBuf;
  int nSign = 1;
  if (*p == '-') {
    nSign = -1;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  // A number beyond 32 bits would be read wrapped, and a save would then
  // write another number than the file held: such a value is refused.
  const uint64_t nLimit = nSign < 0 ? 2147483648u : 2147483647u;
  uint64_t nMagnitude = 0;
  bool bTooBig = false;
  for (; MarkupCharIs(*p, MARKUP_CC_DIGIT); ++p) {
    nMagnitude = nMagnitude * 10u + (uint64_t)(*p - '0');
    if (nMagnitude > nLimit) {
      bTooBig = true;
      nMagnitude = nLimit;
    }
  }
  m_nColumn += (int)(p - m_pBuf);
  m_pBuf = p;
  if (*p == '\0') {
    Report(PARSER_ERR_END_OF_BUFFER, "Unexpected end of buffer while parsing integer.");
    return false;
  }
  if (bTooBig) {
    Report(PARSER_ERR_BAD_INTEGER, "Integer value out of range.");
    return false;
  }
  nValue = (int)(nSign < 0 ? -(int64_t)nMagnitude : (int64_t)nMagnitude);
  return true;
}

bool CParser::ReadQuotedString(CQuickString &text, char cQuote) {
  text.Empty();
  if (!m_pBuf) {
    Report(PARSER_ERR_END_OF_BUFFER, "Unexpected end of buffer while parsing string.");
    return false;
  }
  ForgetHistory();
  bool bOk = true;
  for (;;) {
    const char *p = m_pBuf;
    while (*p != cQuote && !MarkupCharIs(*p, MARKUP_CC_LINE_STOP))
      ++p;
    const size_t nRun = (size_t)(p - m_pBuf);
    if (nRun && !MarkupAppendRun(text, m_pBuf, nRun))
      bOk = false;
    m_nColumn += (int)nRun;
    m_pBuf = p;
    const char c = *p;
    if (c == '\0') {
      text.Empty();
      Report(PARSER_ERR_END_OF_BUFFER, "Unexpected end of buffer while parsing string.");
      return false;
    }
    if (c == cQuote && c != '\r' && c != '\n') {
      ++m_pBuf;
      ++m_nColumn;
      return bOk;
    }
    // A line end reads as one line feed; a line end used as the quote
    // character closes the string in any of its forms.
    ConsumeLineEnd();
    if (cQuote == '\n' || cQuote == '\r')
      return bOk;
    if (!MarkupAppendChar(text, '\n'))
      bOk = false;
  }
}

bool CParser::ArenaText(CQuickString &text, const char *p, size_t nLength) {
  text.Empty();
  if (nLength == 0)
    return true;
  if (nLength > 0x7FFFFFFFu)
    return false;
  char *pCopy = m_Arena.CopyText(p, nLength);
  if (!pCopy)
    return false;
  text.Borrow(pCopy, (uint32_t)nLength);
  return true;
}

bool CParser::NameText(CQuickString &text, const char *p, size_t nLength) {
  text.Empty();
  if (nLength == 0)
    return true;
  if (nLength > 0x7FFFFFFFu)
    return false;
  const char *pShared = m_Names.Share(p, nLength, m_Arena);
  if (!pShared)
    return false;
  text.Borrow(pShared, (uint32_t)nLength);
  return true;
}

bool CParser::ReadQuotedValue(CQuickString &text, char cQuote) {
  // A value that is one run up to its closing quote is taken whole; any
  // other goes the general way from the same position.
  if (m_pBuf && cQuote != '\r' && cQuote != '\n' && cQuote != '\0') {
    const char *p = m_pBuf;
    if (m_pPlainEnd) {
      p = MarkupFindValueEnd(p, m_pPlainEnd, cQuote);
    } else {
      while (*p != cQuote && !MarkupCharIs(*p, MARKUP_CC_LINE_STOP))
        ++p;
    }
    if (*p == cQuote) {
      const size_t nRun = (size_t)(p - m_pBuf);
      ForgetHistory();
      const bool bOk = ArenaText(text, m_pBuf, nRun);
      m_nColumn += (int)nRun + 1;
      m_pBuf = p + 1;
      return bOk;
    }
  }
  return ReadQuotedString(text, cQuote);
}

bool CParser::GetToken(CParserToken &token, int bReport) {
  // No white space to skip: what SkipWhiteSpace would do, without the call.
  if (m_pBuf && *m_pBuf != '\0' && !MarkupCharIs(*m_pBuf, MARKUP_CC_SPACE))
    ForgetHistory();
  else if (!SkipWhiteSpace())
    return false;
  // The tokens of well-formed markup, taken without the character-by-
  // character reads below, leaving the position and the undo history just
  // as those reads leave them; anything else goes the general way.
  const char c = m_pBuf[0];
  const char c2 = c ? m_pBuf[1] : '\0';
  int nKind = TOKEN_NONE;
  int nRead = 0;
  if (c == m_cTagOpen) {
    if (c2 == m_cSlash) {
      nKind = TOKEN_END_TAG;
      nRead = 2;
    } else if (MarkupCharIs(c2, MARKUP_CC_NAME)) {
      nKind = TOKEN_START_TAG;
      nRead = 1;
    }
  } else if (c == m_cTagClose) {
    nKind = TOKEN_TAG_CLOSE;
    nRead = 1;
  } else if (c == m_cSlash && c2 == m_cTagClose) {
    nKind = TOKEN_EMPTY_TAG_CLOSE;
    nRead = 2;
  } else if (c == '=') {
    nKind = TOKEN_EQUALS;
    nRead = 1;
  } else if (c == '"') {
    nKind = TOKEN_DOUBLE_QUOTE;
    nRead = 1;
  } else if (MarkupCharIs(c, MARKUP_CC_NAME) && c != m_cDash) {
    // Read and stepped back over: nothing moves.
    nKind = TOKEN_TEXT;
  }
  if (nKind == TOKEN_NONE)
    return GetTokenByCharacters(token, bReport);
  for (int i = 0; i < nRead; ++i) {
    PushHistory();
    ++m_pBuf;
    ++m_nColumn;
  }
  token.SetKind(nKind);
  return true;
}

bool CParser::GetTokenByCharacters(CParserToken &token, int bReport) {
  token.SetKind(TOKEN_NONE);
  const char c = GetChar(1, bReport);
  if (c == m_cTagOpen) {
    const char c2 = GetChar(1, bReport);
    if (c2 == m_cEnd)
      return false;
    if (c2 == m_cQuestion) {
      token.SetKind(TOKEN_PI);
    } else if (c2 == m_cSlash) {
      token.SetKind(TOKEN_END_TAG);
    } else if (c2 == m_cBang) {
      const char c3 = GetChar(1, bReport);
      if (c3 == m_cDash) {
        if (GetChar(1, bReport) == m_cDash) {
          token.SetKind(TOKEN_COMMENT);
        } else {
          UngetChars(2);
          token.SetKind(TOKEN_MARKUP);
        }
      } else {
        UngetChars(1);
        token.SetKind(TOKEN_MARKUP);
      }
    } else {
      UngetChars(1);
      token.SetKind(TOKEN_START_TAG);
    }
  } else if (c == m_cTagClose) {
    token.SetKind(TOKEN_TAG_CLOSE);
  } else if (c == m_cSlash) {
    const char c2 = GetChar(1, bReport);
    if (c2 == m_cEnd)
      return false;
    if (c2 == m_cTagClose) {
      token.SetKind(TOKEN_EMPTY_TAG_CLOSE);
    } else {
      UngetChars(2);
      token.SetKind(TOKEN_TEXT);
    }
  } else if (c == '=') {
    token.SetKind(TOKEN_EQUALS);
  } else if (c == '"') {
    token.SetKind(TOKEN_DOUBLE_QUOTE);
  } else if (c == '\'') {
    token.SetKind(TOKEN_SINGLE_QUOTE);
  } else if (c == m_cDash) {
    const char c2 = GetChar(1, bReport);
    if (c2 == m_cDash) {
      if (GetChar(1, bReport) == m_cTagClose) {
        token.SetKind(TOKEN_COMMENT_CLOSE);
      } else {
        UngetChars(3);
        token.SetKind(TOKEN_TEXT);
      }
    } else {
      UngetChars(2);
      token.SetKind(TOKEN_TEXT);
    }
  } else {
    UngetChars(1);
    token.SetKind(TOKEN_TEXT);
  }
  return true;
}
