// CommandSession.cpp - the session's calls, watched.
#include "host/CommandSession.h"

#include "host/Loader.h"

namespace {

// The session does not say which of its documents a diagnostic is about;
// the message that follows a failed parse names the file.
const char kDocumentLabel[] = "(document)";

} // namespace

CCommandSession::CCommandSession(CReport &report)
    : m_Report(report), m_Session(SessionPolicy::AllOrNothing) {
  m_Session.SetParserCallback(OnDiagnostic, this);
}

CCommandSession::~CCommandSession() { ReleaseInterrupts(); }

void CCommandSession::Begin(ECallKind kind, bool bWrites) {
  m_bWrites = bWrites;
  m_pWatch = new CWaitNote(m_Report, kind);
  if (m_bQuiet)
    m_Session.SetMessageCallback(nullptr, nullptr);
  else
    m_Session.SetMessageCallback(OnMessage, this);
}

void CCommandSession::End() {
  delete m_pWatch;
  m_pWatch = nullptr;
  m_Session.SetMessageCallback(nullptr, nullptr);
  // An interrupt that came while the call wrote takes effect now.
  ReleaseInterrupts();
}

void CCommandSession::OnMessage(const char *pszText, void *pUserData) {
  CCommandSession *pThis = static_cast<CCommandSession *>(pUserData);
  // From its first message on, a call has the lock and may write.
  if (pThis->m_bWrites)
    HoldInterrupts();
  if (!pThis->m_pWatch) {
    pThis->m_Report.Message(pszText);
    return;
  }
  std::lock_guard<std::mutex> guard(pThis->m_pWatch->Mutex());
  pThis->m_pWatch->MessageCame();
  pThis->m_Report.Message(pszText);
}

void CCommandSession::OnDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                                   void *pUserData) {
  CCommandSession *pThis = static_cast<CCommandSession *>(pUserData);
  if (!pThis->m_pWatch) {
    pThis->m_Report.Diagnostic(kDocumentLabel, nCode, pszText, nLine, nColumn);
    return;
  }
  std::lock_guard<std::mutex> guard(pThis->m_pWatch->Mutex());
  pThis->m_Report.Diagnostic(kDocumentLabel, nCode, pszText, nLine, nColumn);
}
