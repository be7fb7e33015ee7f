// Parser.cpp - life cycle of a document and the delivery of diagnostics.
#include "markup/Parser.h"

#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// The replacement texts of the standard entities; the entity table holds
// pointers to them.
const char s_szGt[] = ">";
const char s_szLt[] = "<";
const char s_szAmp[] = "&";
const char s_szApos[] = "'";
const char s_szQuot[] = "\"";

// Diagnostic texts are formatted into a buffer of this size; longer texts
// are cut.
const size_t kReportBufferSize = 512;

// An owned parse gives its buffer back about a megabyte at a time, a few
// hundred calls for the largest file; the margin is far more than any
// step steps back over.
const size_t kDropEvery = 1 << 20;
const size_t kDropMargin = 64 << 10;

} // namespace

CParser::CParser(int nMode)
    : m_pszIndent("   "), m_nWrapWidth(80), m_Entities(67), m_bStopOnMismatch(1),
      m_pBufStart(nullptr), m_pPlainEnd(nullptr), m_pBuf(nullptr), m_nLine(0),
      m_nColumn(0), m_pfnReport(nullptr), m_pReportUserData(nullptr), m_History(),
      m_nHistory(0), m_nHistoryNext(0), m_bWriteFault(0), m_ppPending(nullptr),
      m_nPending(0), m_nPendingCapacity(0), m_pDropFiles(nullptr), m_pDropBuffer(nullptr),
      m_pDropped(nullptr), m_nDropEvery(kDropEvery), m_nDropMargin(kDropMargin),
      m_nParsedSize(0), m_apszEncodeNames(), m_bEncodeCache(0), m_bPlainWrite(0),
      m_nMode(nMode) {
  m_Entities.SetCaseSensitive(0);
  m_Entities.Insert("gt", (intptr_t)s_szGt);
  m_Entities.Insert("lt", (intptr_t)s_szLt);
  m_Entities.Insert("amp", (intptr_t)s_szAmp);
  m_Entities.Insert("apos", (intptr_t)s_szApos);
  m_Entities.Insert("quot", (intptr_t)s_szQuot);
}

CParser::~CParser() {
  CParser::Reset();
  free(m_ppPending);
}

void CParser::Reset() {
  m_Token.Reset();
  m_Root.DeleteObjects();
  m_Root.DeleteAttributes();
  m_Arena.Rewind();
  m_Names.Clear();
  m_nLine = 0;
  m_nColumn = 0;
  m_pBufStart = nullptr;
  m_pPlainEnd = nullptr;
  m_pBuf = nullptr;
  ForgetHistory();
}

void CParser::ReleaseDocument() {
  Reset();
  m_Arena.Release();
}

const char *CParser::ErrorText(int nCode) {
  switch (nCode) {
  case PARSER_ERR_NULL_BUFFER:
    return "NULL buffer passed in";
  case PARSER_ERR_END_OF_BUFFER:
    return "Unexpected end of buffer";
  case PARSER_ERR_OUT_OF_MEMORY:
    return "Out of memory";
  case PARSER_ERR_TOKEN:
    return "Unable to retrieve a token";
  case PARSER_ERR_ILLEGAL_CHAR:
    return "Illegal characters encountered in token";
  case PARSER_ERR_UNEXPECTED_TOKEN:
    return "Unexpected token type";
  case PARSER_ERR_MISSING_END_TAG:
    return "Missing end tag";
  case PARSER_ERR_BAD_ENTITY:
    return "Bad entity string";
  case PARSER_ERR_BAD_INTEGER:
    return "Bad integer value";
  case PARSER_ERR_MISSING_BRACKET:
    return "Missing end bracket in tag";
  case PARSER_WARN_UNEXPECTED_END_TAG:
    return "Unexpected end tag";
  default:
    return "Unknown Error";
  }
}

int CParser::BeginParse() {
  m_pBuf = m_pBufStart;
  m_nLine = 1;
  m_nColumn = 1;
  ForgetHistory();
  m_Root.SetText("[Root]");
  m_Root.SetParent(nullptr);
  return 1;
}

int CParser::EndParse() { return 1; }

void CParser::SetReportCallback(ParserReportCallback pfnReport, void *pUserData) {
  m_pfnReport = pfnReport;
  m_pReportUserData = pUserData;
}

void CParser::Report(int nCode, const char *pszFormat, ...) {
  char szText[kReportBufferSize];
  va_list args;
  va_start(args, pszFormat);
  vsnprintf(szText, sizeof szText, pszFormat, args);
  va_end(args);
  // Some C runtimes leave a cut text unterminated.
  szText[sizeof szText - 1] = '\0';
  if (m_pfnReport)
    m_pfnReport(nCode, szText, m_nLine, m_nColumn, m_pReportUserData);
  else
    OnReport(nCode, szText, m_nLine, m_nColumn, m_pReportUserData);
}

void CParser::OnReport(int nCode, const char *pszText, int nLine, int nColumn,
                       void * /*pUserData*/) {
  // The text is at most 511 bytes; the frame around it is short.
  char szLine[kReportBufferSize + 96];
  int nLength;
  if (ParserCodeIsError(nCode))
    nLength =
        snprintf(szLine, sizeof szLine, "CParser: Error (%d) at line %d, col %d: %s\n",
                 nCode, nLine, nColumn, pszText);
  else if (ParserCodeIsWarning(nCode))
    nLength =
        snprintf(szLine, sizeof szLine, "CParser: Warning (%d) at line %d, col %d: %s\n",
                 nCode, nLine, nColumn, pszText);
  else
    nLength = snprintf(szLine, sizeof szLine, "CParser: line %d, col %d: %s\n", nLine,
                       nColumn, pszText);
  // A longer text handed in directly is cut, and the line still ends.
  if (nLength < 0 || (size_t)nLength >= sizeof szLine) {
    szLine[sizeof szLine - 2] = '\n';
    szLine[sizeof szLine - 1] = '\0';
  }
  System().DebugOutput(szLine);
}
