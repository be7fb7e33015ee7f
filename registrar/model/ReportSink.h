// ReportSink.h - CReportSink, where the file models report.
//
// Every step reports one line of text. The models are handed a sink and
// never know who reads it: the registrar passes the lines to the host's
// callback, and a layer above it may keep them as well. A line is at most
// 511 characters: a longer formatted or outside text is cut there.
#pragma once

#include <cstdarg>

class CReportSink {
public:
  // One line from a printf-style format.
  void ReportMessage(const char *pszFormat, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // The same for the arguments of a caller's own printf-style member.
  void ReportMessageV(const char *pszFormat, va_list args)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 0)))
#endif
      ;
  // Delivers a text that comes from outside (a system error text) as it is,
  // never as a format.
  void ReportText(const char *pszText);

protected:
  CReportSink() = default;
  ~CReportSink() = default;
  CReportSink(const CReportSink &) = default;
  CReportSink &operator=(const CReportSink &) = default;

  // Receives each bounded line; pszMessage is never null.
  virtual void DeliverMessage(const char *pszMessage) = 0;
};
