// Session.cpp - CSession: each call one operation under the lock.
#include "registrar/session/Session.h"

#include "registrar/RUVURari.h"
#include "registrar/session/SessionRun.h"

#include <new>

// Turns each public call of CSession into one operation on a registrar and answers with an outcome
// returned by value. Install and Remove choose between ordinal and atomic steps by the policy,
// while the other calls take the same steps under either. They all go through Run, which builds a
// CSessionRun for the span of the call, skips the step when the lock is not held, and turns
// exhausted memory into an OutOfMemory outcome. The switch here maps each reason to a fixed name
// for callers that report it as text.
const char *SessionReasonName(SessionReason reason) {
  switch (reason) {
  case SessionReason::None:
    return "none";
  case SessionReason::NotFound:
    return "not-found";
  case SessionReason::RefusedInput:
    return "refused-input";
  case SessionReason::NoEnvironment:
    return "no-environment";
  case SessionReason::NoSuchCollection:
    return "no-such-collection";
  case SessionReason::FileUnreadable:
    return "file-unreadable";
  case SessionReason::FileNotParsed:
    return "file-not-parsed";
  case SessionReason::FileUnwritable:
    return "file-unwritable";
  case SessionReason::EntryElsewhere:
    return "entry-elsewhere";
  case SessionReason::InUse:
    return "in-use";
  case SessionReason::LockNotObtained:
    return "lock-not-obtained";
  case SessionReason::BackupFailed:
    return "backup-failed";
  case SessionReason::KeyNotGenerated:
    return "key-not-generated";
  case SessionReason::OutOfMemory:
    return "out-of-memory";
  case SessionReason::HalfState:
    return "half-state";
  case SessionReason::EntryNotChanged:
    return "entry-not-changed";
  }
  // Reached only by a value that none of the cases lists. Without a default label, a compiler can
  // still warn when a new reason has no case here.
  return "unknown";
}

// Answers the first match, or null. The collection number is ignored for the registry, so
// File(Registry, 5) and File(Registry, -1) find the same entry. The pointer leads into this
// outcome's own list and must not outlive it.
const CSessionFile *CSessionOutcome::File(SessionFileKind kind,
                                          int32_t nCollection) const {
  for (const CSessionFile &file : files)
    if (file.kind == kind &&
        (kind == SessionFileKind::Registry || file.nCollection == nCollection))
      return &file;
  return nullptr;
}

// The nothrow form leaves a null pointer when the registrar's storage cannot be had, which is why
// the callback setters and Run test the pointer before using it.
CSession::CSession(SessionPolicy policy)
    : m_pRegistrar(new (std::nothrow) CHelpRegistrar()), m_bOwnsRegistrar(true),
      m_Policy(policy) {}

// The registrar is borrowed: it has to outlive the session, and the destructor leaves it alone.
CSession::CSession(CHelpRegistrar &registrar, SessionPolicy policy)
    : m_pRegistrar(&registrar), m_bOwnsRegistrar(false), m_Policy(policy) {}

CSession::~CSession() {
  if (m_bOwnsRegistrar)
    delete m_pRegistrar;
}

void CSession::SetMessageCallback(MessageCallback pfnCallback, void *pUserData) {
  if (m_pRegistrar)
    m_pRegistrar->SetMessageCallback(pfnCallback, pUserData);
}

void CSession::SetParserCallback(ParserReportCallback pfnCallback, void *pUserData) {
  if (m_pRegistrar)
    m_pRegistrar->SetParserCallback(pfnCallback, pUserData);
}

namespace {

// Runs one operation: the outcome of OutOfMemory when there is no
// registrar, or when memory ran out on the way.
template <typename Step>
CSessionOutcome Run(CHelpRegistrar *pRegistrar, int nLockWaitMs, Step step) {
  // Declared outside the try block so that messages and facts gathered before memory ran out are
  // still in the answer.
  CSessionOutcome outcome;
  if (!pRegistrar) {
    outcome.reason = SessionReason::OutOfMemory;
    outcome.sentence = "Not enough memory for the registrar.";
    return outcome;
  }
  try {
    // The run lives only inside the try block. Its destructor has therefore taken the registrar's
    // log pointer off outcome.messages before the outcome is returned or the handler below writes
    // to it.
    CSessionRun run(*pRegistrar, outcome, nLockWaitMs);
    // When this is false the constructor has already filled in LockNotObtained, so the outcome is
    // complete without the step.
    if (run.Guarded())
      step(run);
  } catch (const std::bad_alloc &) {
    // Set directly rather than through Fail, as the run is gone by now. This replaces an earlier
    // success or failure reason alike.
    outcome.nResult = 0;
    outcome.reason = SessionReason::OutOfMemory;
    outcome.sentence = "Memory ran out; nothing more was done.";
  }
  return outcome;
}

} // namespace

CSessionOutcome CSession::Install(const CInstallRequest &request) {
  const bool bOrdinal = m_Policy == SessionPolicy::OrdinalOrder;
  // Capturing by reference is sound because Run calls the step before it returns, while request
  // and bOrdinal still exist.
  return Run(m_pRegistrar, m_nLockWaitMs, [&](CSessionRun &run) {
    if (bOrdinal)
      run.OrdinalInstall(request);
    else
      run.AtomicInstall(request);
  });
}

CSessionOutcome CSession::Remove(const CRemoveRequest &request) {
  const bool bOrdinal = m_Policy == SessionPolicy::OrdinalOrder;
  return Run(m_pRegistrar, m_nLockWaitMs, [&](CSessionRun &run) {
    if (bOrdinal)
      run.OrdinalRemove(request);
    else
      run.AtomicRemove(request);
  });
}

// The checks and the Location operations read or write one file only: both
// policies take the same steps.
CSessionOutcome CSession::CheckTitle(const CCheckTitleRequest &request) {
  return Run(m_pRegistrar, m_nLockWaitMs,
             [&](CSessionRun &run) { run.OrdinalCheckTitle(request); });
}

CSessionOutcome CSession::CheckContents(const CCheckContentsRequest &request) {
  return Run(m_pRegistrar, m_nLockWaitMs,
             [&](CSessionRun &run) { run.OrdinalCheckContents(request); });
}

CSessionOutcome CSession::InstallLocation(const CInstallLocationRequest &request) {
  return Run(m_pRegistrar, m_nLockWaitMs,
             [&](CSessionRun &run) { run.OrdinalInstallLocation(request); });
}

CSessionOutcome CSession::CheckLocation(const CCheckLocationRequest &request) {
  return Run(m_pRegistrar, m_nLockWaitMs,
             [&](CSessionRun &run) { run.OrdinalCheckLocation(request); });
}

CSessionOutcome CSession::RemoveLocation(const CRemoveLocationRequest &request) {
  return Run(m_pRegistrar, m_nLockWaitMs,
             [&](CSessionRun &run) { run.OrdinalRemoveLocation(request); });
}

CSessionOutcome CSession::Environment(const CEnvironmentRequest &) {
  return Run(m_pRegistrar, m_nLockWaitMs, [&](CSessionRun &run) { run.Environment(); });
}

CSessionOutcome CSession::ListTitles(const CListTitlesRequest &request) {
  return Run(m_pRegistrar, m_nLockWaitMs,
             [&](CSessionRun &run) { run.ListTitles(request); });
}

CSessionOutcome CSession::TitleState(const CTitleStateRequest &request) {
  return Run(m_pRegistrar, m_nLockWaitMs,
             [&](CSessionRun &run) { run.TitleState(request); });
}
