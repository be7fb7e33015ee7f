// ParseRecord.cpp - a model's last parse, kept for one operation.
#include "registrar/model/ParseRecord.h"

#include <new>

CParseRecord::CParseRecord(CParser &parser)
    : m_Parser(parser), m_pfnReport(nullptr), m_pReportUserData(nullptr), m_nKeeping(0),
      m_bRecording(false), m_bTrusting(false), m_bKept(false), m_bParsed(0),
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
  if (m_nKeeping > 0 && --m_nKeeping == 0) {
    m_bTrusting = false;
    Forget();
  }
}

void CParseRecord::Forget() {
  m_bKept = false;
  m_Identity = CFileIdentity();
  m_bParsed = 0;
  m_Path.clear();
  // The list's memory goes too: nothing stays between operations.
  std::vector<CDiagnostic>().swap(m_Diagnostics);
}

int CParseRecord::Load(const char *pszPath) {
  if (m_nKeeping == 0)
    return m_Parser.Load(pszPath);
  // No path is no file, as for the parser's own load.
  if (!pszPath || !*pszPath)
    return 0;
  CFiles &files = Files();
  if (m_bKept && m_bTrusting && m_Path == pszPath) {
    for (const CDiagnostic &diagnostic : m_Diagnostics)
      Deliver(diagnostic.nCode, diagnostic.text.c_str(), diagnostic.nLine,
              diagnostic.nColumn);
    return m_bParsed;
  }
  if (m_bKept && m_Path == pszPath) {
    CFileIdentity now;
    // A file that cannot be opened now fails the load as its read would.
    if (!files.QueryFileIdentity(pszPath, now))
      return 0;
    if (SameFileIdentity(now, m_Identity)) {
      for (const CDiagnostic &diagnostic : m_Diagnostics)
        Deliver(diagnostic.nCode, diagnostic.text.c_str(), diagnostic.nLine,
                diagnostic.nColumn);
      return m_bParsed;
    }
  }
  char *pBytes = nullptr;
  size_t nSize = 0;
  CFileIdentity identity;
  if (!files.ReadWholeFileAndIdentity(pszPath, &pBytes, &nSize, identity) || !pBytes)
    return 0;
  return Parse(pszPath, pBytes, nSize, identity);
}

int CParseRecord::Parse(const char *pszPath, char *pBytes, size_t nSize,
                        const CFileIdentity &identity) {
  // The old document goes with this parse, and so does what was kept of it.
  Forget();
  m_bTooManyDiagnostics = false;
  m_bRecording = true;
  m_Parser.SetReportCallback(&CParseRecord::Record, this);
  const int bParsed = m_Parser.ParseOwnFileBuffer(pBytes, nSize);
  m_Parser.SetReportCallback(m_pfnReport, m_pReportUserData);
  m_bRecording = false;
  // The document holds copies of what it needs: the bytes go now, before
  // the operation builds anything else.
  CParser::FreeFileBuffer(pBytes);

  bool bKeep = !m_bTooManyDiagnostics && FileIdentityIsSettled(identity);
  if (bKeep) {
    try {
      m_Path = pszPath;
    } catch (const std::bad_alloc &) {
      bKeep = false;
    }
  }
  if (!bKeep) {
    Forget();
    return bParsed;
  }
  m_bKept = true;
  m_Identity = identity;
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
