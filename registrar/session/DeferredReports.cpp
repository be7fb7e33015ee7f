// DeferredReports.cpp - reports kept back for their place (see the header).
#include "registrar/session/DeferredReports.h"

#include <exception>

CDeferredReports::CDeferredReports(CHelpRegistrar &registrar)
    : m_Registrar(registrar), m_bKeeping(true),
      m_pfnMessage(registrar.m_pfnMessageCallback),
      m_pMessageUserData(registrar.m_pMessageUserData), m_pLog(registrar.m_pMessageLog) {
  registrar.m_pfnMessageCallback = &KeepMessage;
  registrar.m_pMessageUserData = this;
  registrar.m_pMessageLog = nullptr;
  // Without a host callback the parser's own receiver takes the reports
  // as they come; there is nothing to keep back.
  if (registrar.m_pfnParserCallback)
    registrar.m_ColRegFile.SetReportCallback(&KeepParserReport, this);
}

void CDeferredReports::Stop() {
  if (!m_bKeeping)
    return;
  m_bKeeping = false;
  CHelpRegistrar &reg = m_Registrar;
  reg.m_pfnMessageCallback = m_pfnMessage;
  reg.m_pMessageUserData = m_pMessageUserData;
  reg.m_pMessageLog = m_pLog;
  if (reg.m_pfnParserCallback)
    reg.m_ColRegFile.SetReportCallback(reg.m_pfnParserCallback, reg.m_pParserUserData);
}

void CDeferredReports::Send(size_t nFrom, size_t nTo) {
  CHelpRegistrar &reg = m_Registrar;
  for (size_t i = nFrom; i < nTo && i < m_Reports.size(); ++i) {
    const CReport &report = m_Reports[i];
    if (report.bMessage)
      reg.ReportText(report.text.c_str());
    else if (reg.m_pfnParserCallback)
      reg.m_pfnParserCallback(report.nCode, report.text.c_str(), report.nLine,
                              report.nColumn, reg.m_pParserUserData);
  }
}

void CDeferredReports::KeepMessage(const char *pszText, void *pUserData) {
  static_cast<CDeferredReports *>(pUserData)->Keep(true, 0, pszText, 0, 0);
}

void CDeferredReports::KeepParserReport(int nCode, const char *pszText, int nLine,
                                        int nColumn, void *pUserData) {
  static_cast<CDeferredReports *>(pUserData)->Keep(false, nCode, pszText, nLine, nColumn);
}

void CDeferredReports::Keep(bool bMessage, int nCode, const char *pszText, int nLine,
                            int nColumn) {
  try {
    m_Reports.push_back(CReport{bMessage, nCode, nLine, nColumn, pszText ? pszText : ""});
  } catch (const std::exception &) {
    // A report lost to memory running out; the operation goes on.
  }
}
