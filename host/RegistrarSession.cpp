// RegistrarSession.cpp - calls into the library, watched.
#include "host/RegistrarSession.h"

#include "host/Loader.h"

#include <cstring>

namespace {

// The library does not say which of its two documents a diagnostic is
// about; the message that follows a failed parse names the file.
const char kDocumentLabel[] = "(document)";

std::string Text(const char *psz) { return psz ? psz : ""; }

} // namespace

CRegistrarSession::CRegistrarSession(CReport &report) : m_Report(report) {}

bool CRegistrarSession::Open() {
  std::string error;
  if (!m_Registrar.Open(error)) {
    m_Report.Failure(error);
    return false;
  }
  Call().pfnSetParserCallback(Object(), OnDiagnostic, this);
  return true;
}

void CRegistrarSession::Begin(ECallKind kind, bool bWrites, bool bMessages) {
  m_bWrites = bWrites;
  m_pWatch = new CWaitNote(m_Report, kind);
  if (bMessages)
    Call().pfnSetMessageCallback(Object(), OnMessage, this);
  else
    Call().pfnSetMessageCallback(Object(), nullptr, nullptr);
}

void CRegistrarSession::End() {
  delete m_pWatch;
  m_pWatch = nullptr;
  Call().pfnSetMessageCallback(Object(), nullptr, nullptr);
  // An interrupt that came while the call wrote takes effect now, or at the
  // end of the session when its calls belong together.
  if (!m_bHoldAcrossCalls)
    ReleaseInterrupts();
}

CRegistrarSession::~CRegistrarSession() { ReleaseInterrupts(); }

void CRegistrarSession::OnMessage(const char *pszText, void *pUserData) {
  CRegistrarSession *pSession = static_cast<CRegistrarSession *>(pUserData);
  // From its first message on, a call has the lock and may write.
  if (pSession->m_bWrites)
    HoldInterrupts();
  if (!pSession->m_pWatch) {
    pSession->m_Report.Message(pszText);
    return;
  }
  std::lock_guard<std::mutex> guard(pSession->m_pWatch->Mutex());
  pSession->m_pWatch->MessageCame();
  pSession->m_Report.Message(pszText);
}

void CRegistrarSession::OnDiagnostic(int nCode, const char *pszText, int nLine,
                                     int nColumn, void *pUserData) {
  CRegistrarSession *pSession = static_cast<CRegistrarSession *>(pUserData);
  if (!pSession->m_pWatch) {
    pSession->m_Report.Diagnostic(kDocumentLabel, nCode, pszText, nLine, nColumn);
    return;
  }
  // Printed under the watch's mutex, so that it never crosses its note.
  std::lock_guard<std::mutex> guard(pSession->m_pWatch->Mutex());
  pSession->m_Report.Diagnostic(kDocumentLabel, nCode, pszText, nLine, nColumn);
}

void CRegistrarSession::LoadTable() {
  if (m_bTableLoaded)
    return;
  m_bTableLoaded = true;
  const CRegistrarEntries &call = Call();
  void *p = Object();
  Begin(CALL_READ_FIRST, false, false);
  m_HelpDirectory = Text(call.pfnGetHelpDirectory(p));
  int nCount = call.pfnGetCollectionCount(p);
  for (int i = 0; i < nCount; ++i) {
    CCollectionRow row;
    row.nNumber = call.pfnGetCollectionNumber(p, i);
    // A row without a number cannot be reached by number (-1 asks for the
    // default collection), so its texts are not shown.
    if (row.nNumber >= 0) {
      const CCollectionInfo *pInfo = call.pfnGetCollectionInfo(p, row.nNumber);
      if (pInfo)
        row.title = std::string(pInfo->szTitle, strnlen(pInfo->szTitle, 261));
      row.folder = Text(call.pfnGetCollectionFolder(p, row.nNumber));
      row.fileName = Text(call.pfnGetCollectionFileName(p, row.nNumber));
    }
    m_Rows.push_back(row);
  }
  End();
}

void CRegistrarSession::TakeEnvironment(const CSessionEnvironment &environment) {
  m_HelpDirectory = environment.helpDirectory;
  m_nDefault = environment.nDefaultCollection;
  m_Rows.clear();
  for (const CSessionCollection &collection : environment.collections) {
    CCollectionRow row;
    row.nNumber = collection.nNumber;
    // As the accessors give it: no texts for a row without a number.
    if (row.nNumber >= 0) {
      row.title = collection.title;
      row.folder = collection.folder;
      row.fileName = collection.fileName;
    }
    m_Rows.push_back(row);
  }
  m_bTableLoaded = true;
  m_bDefaultKnown = true;
}

int CRegistrarSession::DefaultCollection() {
  if (m_bDefaultKnown)
    return m_nDefault;
  Begin(CALL_READ_FIRST, false, false);
  int nDefault = Call().pfnGetDefaultCollection(Object());
  End();
  return nDefault;
}

std::vector<CCollectionRow> CRegistrarSession::Collections() {
  LoadTable();
  return m_Rows;
}

const CCollectionRow *CRegistrarSession::Row(int nNumber) {
  if (nNumber < 0)
    nNumber = DefaultCollection();
  LoadTable();
  if (nNumber < 0)
    return nullptr;
  for (const CCollectionRow &row : m_Rows)
    if (row.nNumber == nNumber)
      return &row;
  return nullptr;
}

std::string CRegistrarSession::HelpDirectory() {
  LoadTable();
  return m_HelpDirectory;
}
