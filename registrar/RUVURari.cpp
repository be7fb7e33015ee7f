// RUVURari.cpp - the registrar object, its callbacks and its message sink.
#include "registrar/RUVURari.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// One message is at most this many bytes, terminator included.
enum { MESSAGE_BUFFER_SIZE = 512 };

CHelpRegistrar::CHelpRegistrar()
    : m_ColRegFile(*this), m_ColFile(*this), m_bDiscovered(0), m_nLanguageId(0),
      m_nCollections(0), m_pCollections(nullptr), m_pfnMessageCallback(nullptr),
      m_pMessageUserData(nullptr), m_pMessageLog(nullptr), m_pfnParserCallback(nullptr),
      m_pParserUserData(nullptr) {
  m_szHelpDir[0] = '\0';
  m_szColRegFileName[0] = '\0';
  m_szColRegFilePath[0] = '\0';
  ResetState();
}

CHelpRegistrar::~CHelpRegistrar() {
  // The documents go after the table, in reverse order of construction,
  // which the member order gives by itself.
  std::free(m_pCollections);
  m_pCollections = nullptr;
  m_nCollections = 0;
}

void CHelpRegistrar::SetParserCallback(ParserReportCallback pfnCallback,
                                       void *pUserData) {
  m_ColRegFile.SetReportCallback(pfnCallback, pUserData);
  m_ColFile.SetReportCallback(pfnCallback, pUserData);
  m_pfnParserCallback = pfnCallback;
  m_pParserUserData = pUserData;
}

void CHelpRegistrar::SetMessageCallback(MessageCallback pfnCallback, void *pUserData) {
  m_pfnMessageCallback = pfnCallback;
  m_pMessageUserData = pUserData;
}

void CHelpRegistrar::ReportMessage(const char *pszFormat, ...) {
  char szBuffer[MESSAGE_BUFFER_SIZE];
  va_list args;
  va_start(args, pszFormat);
  int nLength = std::vsnprintf(szBuffer, sizeof(szBuffer), pszFormat, args);
  va_end(args);
  if (nLength < 0)
    szBuffer[0] = '\0';
  // A longer text is cut at the buffer's end; vsnprintf has terminated it.
  szBuffer[sizeof(szBuffer) - 1] = '\0';
  ReportText(szBuffer);
}

void CHelpRegistrar::ReportText(const char *pszText) {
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
  if (m_pMessageLog) {
    try {
      m_pMessageLog->emplace_back(pszMessage);
    } catch (...) {
      // The log is the session's copy; the host still gets the message.
    }
  }
  if (m_pfnMessageCallback)
    m_pfnMessageCallback(pszMessage, m_pMessageUserData);
  else
    OnMessage(pszMessage, m_pMessageUserData);
}

void CHelpRegistrar::OnMessage(const char *, void *) {}

// "<None>" stands for an absent string.
static const char *ShownOrNone(const char *psz) { return (psz && *psz) ? psz : "<None>"; }

void CHelpRegistrar::DumpOptions(const char *pszLabel, const char *pszContents,
                                 const char *pszChmFile, const char *pszChiFile,
                                 const char *pszUniqueKey, const char *pszLocationRef,
                                 int nVersion, int nColNum, int bBackup,
                                 int bRebuildIndex) {
  ReportMessage("Current Options:");
  ReportMessage("Operation\t\t: %s", ShownOrNone(pszLabel));
  ReportMessage("Backup MSDN files?\t: %s", bBackup ? "Yes" : "No");
  ReportMessage("Rebuild MSDN index?\t: %s", bRebuildIndex ? "Yes" : "No");
  ReportMessage("CHI file\t\t: %s", ShownOrNone(pszChiFile));
  ReportMessage("CHM file\t\t: %s", ShownOrNone(pszChmFile));
  ReportMessage("Location Ref\t\t: %s", ShownOrNone(pszLocationRef));
  ReportMessage("Contents\t\t: %s", ShownOrNone(pszContents));
  ReportMessage("Unique ID\t\t: %s", ShownOrNone(pszUniqueKey));
  ReportMessage("Version ID\t\t: %d", nVersion);
  ReportMessage("Collection\t\t: %d", nColNum);
  ReportMessage("%s", "");
}

void CHelpRegistrar::ResetState() {
  m_bDiscovered = 0;
  m_nLanguageId = -1;
  m_pfnMessageCallback = nullptr;
  m_pMessageUserData = nullptr;
  m_szHelpDir[0] = '\0';
  m_szColRegFileName[0] = '\0';
  m_szColRegFilePath[0] = '\0';
  m_nCollections = 0;
  // Emptying the table frees the rows a previous discovery built.
  std::free(m_pCollections);
  m_pCollections = nullptr;
  std::strcpy(m_szColRegFileName, "hhcolreg.dat");
  m_nLanguageId = 1033;
}
