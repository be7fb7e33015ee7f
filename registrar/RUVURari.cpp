// RUVURari.cpp - the registrar object, its callbacks and its message sink.
#include "registrar/RUVURari.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// m_Services is built first because both file models take it, once as the message sink and once as
// the help environment. It stores just a reference to the registrar, which is still under
// construction here.
CHelpRegistrar::CHelpRegistrar()
    : m_Services(*this), m_ColRegFile(m_Services, m_Services),
      m_ColFile(m_Services, m_Services), m_bDiscovered(0), m_nLanguageId(0),
      m_nCollections(0), m_pCollections(nullptr), m_pfnMessageCallback(nullptr),
      m_pMessageUserData(nullptr), m_pMessageLog(nullptr), m_pfnParserCallback(nullptr),
      m_pParserUserData(nullptr), m_nDiscoveryFault(0) {
  m_szHelpDir[0] = '\0';
  m_szColRegFileName[0] = '\0';
  m_szColRegFilePath[0] = '\0';
  // ResetState frees m_pCollections, so the initializer list must already have set it to null.
  ResetState();
}

CHelpRegistrar::~CHelpRegistrar() {
  // The documents go after the table, in reverse order of construction,
  // which the member order gives by itself.
  std::free(m_pCollections);
  m_pCollections = nullptr;
  m_nCollections = 0;
}

// Both models get the callback, and the registrar keeps a copy of it. ResetState leaves all of
// these alone, so unlike the message callback this one outlasts Reinitialize.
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
  va_list args;
  va_start(args, pszFormat);
  m_Services.ReportMessageV(pszFormat, args);
  va_end(args);
}

void CHelpRegistrar::ReportText(const char *pszText) { m_Services.ReportText(pszText); }

// Every line, the models' and the registrar's own, ends here.
void CHelpRegistrar::CModelServices::DeliverMessage(const char *pszMessage) {
  // The log gets its copy before the host is called, and an exception from storing it stops here,
  // so running out of memory does not cost the host its message.
  if (m_Registrar.m_pMessageLog) {
    try {
      m_Registrar.m_pMessageLog->emplace_back(pszMessage);
    } catch (...) {
      // The log is the session's copy; the host still gets the message.
    }
  }
  if (m_Registrar.m_pfnMessageCallback)
    m_Registrar.m_pfnMessageCallback(pszMessage, m_Registrar.m_pMessageUserData);
  else
    m_Registrar.OnMessage(pszMessage, m_Registrar.m_pMessageUserData);
}

// May run discovery first, as the accessor does so on demand; -1 means that no collection
// qualifies as the default.
int CHelpRegistrar::CModelServices::DefaultCollection() {
  return m_Registrar.GetDefaultCollection();
}

// A number of -1 selects the default collection; the result is null when the table has no matching
// row.
const char *CHelpRegistrar::CModelServices::CollectionFilePath(int nColNum) {
  return m_Registrar.GetCollectionFilePath(nColNum);
}

const char *CHelpRegistrar::CModelServices::CollectionFileName(int nColNum) {
  return m_Registrar.GetCollectionFileName(nColNum);
}

// Asking for the path can start discovery, because the folder is part of it and is known only
// afterwards.
const char *CHelpRegistrar::CModelServices::ColRegFilePath() {
  return m_Registrar.GetColRegFilePath();
}

// Reads the field directly: ResetState fills in the name, so it is there before any discovery.
const char *CHelpRegistrar::CModelServices::ColRegFileName() {
  return m_Registrar.m_szColRegFileName;
}

int CHelpRegistrar::CModelServices::LanguageId() { return m_Registrar.m_nLanguageId; }

// Receives the messages while no callback is set, and drops them.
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
  // Shown as passed in, so a request for the default collection appears as -1 and not as the
  // number it resolves to.
  ReportMessage("Collection\t\t: %d", nColNum);
  // The empty line goes through "%s" because GCC's format check can warn about an empty format
  // string.
  ReportMessage("%s", "");
}

// Returns the registrar to its undiscovered state, so the next accessor that needs the table
// discovers again. The loaded documents, the message log pointer and the parser callback are not
// touched.
void CHelpRegistrar::ResetState() {
  m_bDiscovered = 0;
  m_nLanguageId = -1;
  // Reinitialize resets before it discovers, so messages of that discovery go to OnMessage, and a
  // host must set its callback again afterwards.
  m_pfnMessageCallback = nullptr;
  m_pMessageUserData = nullptr;
  m_szHelpDir[0] = '\0';
  m_szColRegFileName[0] = '\0';
  m_szColRegFilePath[0] = '\0';
  m_nCollections = 0;
  // Emptying the table frees the rows a previous discovery built.
  std::free(m_pCollections);
  // Null keeps the destructor or a second reset from freeing the same rows twice.
  m_pCollections = nullptr;
  // Must follow the clearing above; discovery appends this name to the help folder to form the
  // full path.
  std::strcpy(m_szColRegFileName, "hhcolreg.dat");
  m_nLanguageId = 1033;
}
