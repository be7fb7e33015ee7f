// ParseRecord.cpp - a model's last parse, kept for one operation.
#include "registrar/model/ParseRecord.h"

#include <cstring>
#include <new>

CParseRecord::CParseRecord(CParser &parser)
    : m_Parser(parser), m_pfnReport(nullptr), m_pReportUserData(nullptr), m_nKeeping(0),
      m_bRecording(false), m_pBytes(nullptr), m_nSize(0), m_bParsed(0),
      m_bTooManyDiagnostics(false) {}

CParseRecord::~CParseRecord() { Forget(); }

void CParseRecord::SetReportCallback(ParserReportCallback pfnCallback, void *pUserData) {
  m_pfnReport = pfnCallback;
  m_pReportUserData = pUserData;
  // A host that changes its callback from inside one of a parse's reports
  // gets the rest of that parse's reports at the new one, as it would from
  // the parser; Record delivers them.
  if (!m_bRecording)
    m_Parser.SetReportCallback(pfnCallback, pUserData);
}

void CParseRecord::EndKeeping() {
  if (m_nKeeping > 0 && --m_nKeeping == 0)
    Forget();
}

void CParseRecord::Forget() {
  if (m_pBytes)
    CParser::FreeFileBuffer(m_pBytes);
  m_pBytes = nullptr;
  m_nSize = 0;
  m_bParsed = 0;
  m_Path.clear();
  // The list's memory goes too: nothing stays between operations.
  std::vector<CDiagnostic>().swap(m_Diagnostics);
}

int CParseRecord::Load(const char *pszPath) {
  if (m_nKeeping == 0)
    return m_Parser.Load(pszPath);
  size_t nSize = 0;
  char *pBytes = CParser::ReadFileToBuffer(pszPath, &nSize);
  if (!pBytes)
    return 0;
  if (!Matches(pszPath, pBytes, nSize))
    return Parse(pszPath, pBytes, nSize);
  CParser::FreeFileBuffer(pBytes);
  for (const CDiagnostic &diagnostic : m_Diagnostics)
    Deliver(diagnostic.nCode, diagnostic.text.c_str(), diagnostic.nLine,
            diagnostic.nColumn);
  return m_bParsed;
}

bool CParseRecord::Matches(const char *pszPath, const char *pBytes, size_t nSize) const {
  return m_pBytes && m_Path == pszPath && nSize == m_nSize &&
         std::memcmp(pBytes, m_pBytes, nSize) == 0;
}

int CParseRecord::Parse(const char *pszPath, char *pBytes, size_t nSize) {
  // The old document goes with this parse, and so does what was kept of it.
  Forget();
  m_bTooManyDiagnostics = false;
  m_bRecording = true;
  m_Parser.SetReportCallback(&CParseRecord::Record, this);
  // The buffer ends in the 0 byte the platform put after the file's bytes,
  // which is where a load's parse ends too.
  const int bParsed = m_Parser.ParseBuffer(pBytes);
  m_Parser.SetReportCallback(m_pfnReport, m_pReportUserData);
  m_bRecording = false;

  bool bKeep = !m_bTooManyDiagnostics;
  if (bKeep) {
    try {
      m_Path = pszPath;
    } catch (const std::bad_alloc &) {
      bKeep = false;
    }
  }
  if (!bKeep) {
    CParser::FreeFileBuffer(pBytes);
    Forget();
    return bParsed;
  }
  m_pBytes = pBytes;
  m_nSize = nSize;
  m_bParsed = bParsed;
  return bParsed;
}

void CParseRecord::Record(int nCode, const char *pszText, int nLine, int nColumn,
                          void *pUserData) {
  CParseRecord &record = *static_cast<CParseRecord *>(pUserData);
  if (!record.m_bTooManyDiagnostics) {
    if (record.m_Diagnostics.size() >= MAX_KEPT_DIAGNOSTICS) {
      record.m_bTooManyDiagnostics = true;
    } else {
      try {
        record.m_Diagnostics.push_back({nCode, nLine, nColumn, pszText ? pszText : ""});
      } catch (const std::bad_alloc &) {
        record.m_bTooManyDiagnostics = true;
      }
    }
  }
  record.Deliver(nCode, pszText, nLine, nColumn);
}

void CParseRecord::Deliver(int nCode, const char *pszText, int nLine, int nColumn) {
  if (m_pfnReport)
    m_pfnReport(nCode, pszText, nLine, nColumn, m_pReportUserData);
  else
    m_Parser.OnReport(nCode, pszText, nLine, nColumn, m_pReportUserData);
}
