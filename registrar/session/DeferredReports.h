// DeferredReports.h - an operation's messages and hhcolreg.dat's parser
// reports, kept back and sent later in their order.
//
// The all-or-nothing install does hhcolreg.dat's part before it reads the
// .col file, so that the two documents are never in memory at once; but
// that part's messages come after the preparation's, which must wait for
// the .col file's checks. They are kept here meanwhile and sent at their
// place, each as it would have gone (a message to the log and the host's
// callback, a parser report to the host's parser callback).
#pragma once

#include "registrar/RUVURari.h"

#include <cstddef>
#include <string>
#include <vector>

class CDeferredReports {
public:
  explicit CDeferredReports(CHelpRegistrar &registrar);
  ~CDeferredReports() { Stop(); }
  CDeferredReports(const CDeferredReports &) = delete;
  CDeferredReports &operator=(const CDeferredReports &) = delete;

  // Where the next report kept will stand.
  size_t Mark() const { return m_Reports.size(); }
  // From here on reports go to the host at once; the kept ones stay kept.
  void Stop();
  // Sends the kept reports from nFrom to nTo (not included).
  void Send(size_t nFrom, size_t nTo);

private:
  struct CReport {
    bool bMessage;
    int nCode;
    int nLine;
    int nColumn;
    std::string text;
  };

  static void KeepMessage(const char *pszText, void *pUserData);
  static void KeepParserReport(int nCode, const char *pszText, int nLine, int nColumn,
                               void *pUserData);
  void Keep(bool bMessage, int nCode, const char *pszText, int nLine, int nColumn);

  CHelpRegistrar &m_Registrar;
  bool m_bKeeping;
  MessageCallback m_pfnMessage;
  void *m_pMessageUserData;
  std::vector<std::string> *m_pLog;
  std::vector<CReport> m_Reports;
};
