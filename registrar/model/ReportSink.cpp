// ReportSink.cpp - bounding and formatting the lines of a message sink.
#include "registrar/model/ReportSink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// One message is at most this many bytes, terminator included.
enum { MESSAGE_BUFFER_SIZE = 512 };

void CReportSink::ReportMessage(const char *pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  ReportMessageV(pszFormat, args);
  va_end(args);
}

void CReportSink::ReportMessageV(const char *pszFormat, va_list args) {
  char szBuffer[MESSAGE_BUFFER_SIZE];
  int nLength = std::vsnprintf(szBuffer, sizeof(szBuffer), pszFormat, args);
  if (nLength < 0)
    szBuffer[0] = '\0';
  // A longer text is cut at the buffer's end; vsnprintf has terminated it.
  szBuffer[sizeof(szBuffer) - 1] = '\0';
  ReportText(szBuffer);
}

void CReportSink::ReportText(const char *pszText) {
  // Outside texts get the same bound as formatted ones: the host is told
  // that a message is at most 511 characters.
  char szBuffer[MESSAGE_BUFFER_SIZE];
  const char *pszMessage = pszText ? pszText : "";
  size_t nLength = std::strlen(pszMessage);
  if (nLength >= sizeof(szBuffer)) {
    std::memcpy(szBuffer, pszMessage, sizeof(szBuffer) - 1);
    szBuffer[sizeof(szBuffer) - 1] = '\0';
    pszMessage = szBuffer;
  }
  DeliverMessage(pszMessage);
}
