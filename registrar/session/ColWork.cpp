// ColWork.cpp - a .col file read once, held and parsed by the operation.
#include "registrar/session/ColWork.h"

#include "platform/Platform.h"

#include <new>

// Loads one .col file into memory and into a document of its own, and later writes that document
// back to the same path. Load must come first: it keeps the raw bytes, parses them while Receive
// counts the errors, and returns a root only when the expected elements are there. The caller
// changes the tree under that root, then calls Save.
CColWork::CColWork(int nColNum, const char *pszPath)
    : m_nColNum(nColNum), m_Path(pszPath ? pszPath : ""), m_Reason(SessionReason::None),
      m_nReadError(0), m_nErrors(0), m_pfnReport(nullptr), m_pReportUserData(nullptr) {}

CColWork::~CColWork() {}

CParserElement *CColWork::Load(ParserReportCallback pfnReport, void *pUserData) {
  m_pfnReport = pfnReport;
  m_pReportUserData = pUserData;
  CFiles &files = Files();
  char *pBytes = nullptr;
  size_t nSize = 0;
  if (m_Path.empty() || !files.ReadWholeFile(m_Path.c_str(), &pBytes, &nSize) ||
      !pBytes) {
    m_nReadError =
        m_Path.empty() ? uint32_t(PLATFORM_ERROR_FILE_NOT_FOUND) : System().LastError();
    m_Reason = SessionReason::FileUnreadable;
    return nullptr;
  }
  m_Original.assign(pBytes, nSize);
  files.FreeFileBuffer(pBytes);
  m_pDocument.reset(new (std::nothrow) CParser());
  if (!m_pDocument) {
    m_Reason = SessionReason::OutOfMemory;
    return nullptr;
  }
  // Receive stands in front of the host's callback for the parse alone. The host's own is set
  // again afterwards, so a report made during Save does not add to m_nErrors.
  m_pDocument->SetReportCallback(&CColWork::Receive, this);
  // The string keeps a 0 byte after its bytes, as a read buffer has.
  const int bParsed = m_pDocument->ParseFileBuffer(m_Original.c_str(), m_Original.size());
  m_pDocument->SetReportCallback(m_pfnReport, m_pReportUserData);
  CParserElement *pRoot = m_pDocument->Root();
  // One reported error refuses the file even when bParsed is set. ObjectCount() is tested first
  // because Object(0) needs a first object.
  if (!bParsed || m_nErrors > 0 || pRoot->ObjectCount() == 0 ||
      !pRoot->Object(0)->IsText("XML", 0) ||
      !pRoot->FindElement("XML\\HTMLHelpCollection\\Folders", 0)) {
    m_Reason = SessionReason::FileNotParsed;
    return nullptr;
  }
  return pRoot;
}

bool CColWork::Save(bool &bRefused) {
  bRefused = false;
  return m_pDocument && m_pDocument->Save(m_Path.c_str(), &bRefused);
}

void CColWork::Receive(int nCode, const char *pszText, int nLine, int nColumn,
                       void *pUserData) {
  CColWork &work = *static_cast<CColWork *>(pUserData);
  if (ParserCodeIsError(nCode))
    ++work.m_nErrors;
  if (work.m_pfnReport)
    work.m_pfnReport(nCode, pszText, nLine, nColumn, work.m_pReportUserData);
  else
    work.m_pDocument->OnReport(nCode, pszText, nLine, nColumn, nullptr);
}
