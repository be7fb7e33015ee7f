// Functions.cpp - the plug-in's functions, one per registrar operation.
//
// Each call runs one operation of an all-or-nothing session of its own (the
// core is linked in): a failed check changes no file. Its messages go to the
// call's sink as they arrive; every value pushed and the reason under
// "error" come from the outcome. NSIS may unload the DLL after any call, so
// nothing is kept between calls. No exception may reach the installer: a
// failure becomes an "error" result.
#include "installers/nsis/PluginCall.h"

#include "registrar/session/Session.h"

#include <memory>
#include <string>

namespace {

typedef CSessionOutcome (*OperationFn)(CSession &session, CPluginCall &call);

struct CFunctionDef {
  const char *pszName;
  unsigned nOptions;
  int nPositionals;
  const char *apszPositionals[4];
  OperationFn pfnRun;
};

const unsigned kChangeOptions = OPTION_COLLECTION | OPTION_BACKUP | OPTION_REBUILD_INDEX;

std::string Positional(const CPluginCall &call, int nIndex) {
  const char *psz = call.Text(nIndex);
  return psz ? psz : "";
}

// Install [/collection N] [/backup] [/rebuildindex] [/version N]
//         [/locationref REF] contents chm chi key
CSessionOutcome RunInstall(CSession &session, CPluginCall &call) {
  const CPluginOptions &o = call.Options();
  CInstallRequest request;
  request.contents = Positional(call, 0);
  request.chmFile = Positional(call, 1);
  request.chiFile = Positional(call, 2);
  request.uniqueKey = Positional(call, 3);
  request.locationRef = o.locationRef;
  request.nVersion = o.nVersion;
  request.nCollection = o.nCollection;
  request.bBackup = o.bBackup;
  request.bRebuildIndex = o.bRebuildIndex;
  return session.Install(request);
}

// Remove [/collection N] [/backup] [/rebuildindex] contents key; without
// /collection from every collection.
CSessionOutcome RunRemove(CSession &session, CPluginCall &call) {
  const CPluginOptions &o = call.Options();
  CRemoveRequest request;
  request.contents = Positional(call, 0);
  request.uniqueKey = Positional(call, 1);
  request.nCollection = o.nCollection;
  request.bBackup = o.bBackup;
  request.bRebuildIndex = o.bRebuildIndex;
  return session.Remove(request);
}

// CheckDocCompilation [/collection N] key
CSessionOutcome RunCheckDocCompilation(CSession &session, CPluginCall &call) {
  CCheckTitleRequest request;
  request.uniqueKey = Positional(call, 0);
  request.nCollection = call.Options().nCollection;
  return session.CheckTitle(request);
}

// CheckCOL [/collection N] contents key: "ok", the level, the key found.
CSessionOutcome RunCheckCOL(CSession &session, CPluginCall &call) {
  CCheckContentsRequest request;
  request.contents = Positional(call, 0);
  request.uniqueKey = Positional(call, 1);
  request.nCollection = call.Options().nCollection;
  CSessionOutcome outcome = session.CheckContents(request);
  if (outcome.Succeeded()) {
    call.AddValue(std::to_string(outcome.nLevelFound));
    call.AddValue(outcome.foundKey);
  }
  return outcome;
}

// InstallLocation [/collection N] [/backup] [/rebuildindex] [/title T]
//                 [/volume V] ref title-location
CSessionOutcome RunInstallLocation(CSession &session, CPluginCall &call) {
  const CPluginOptions &o = call.Options();
  CInstallLocationRequest request;
  request.locationRef = Positional(call, 0);
  request.title = o.title;
  request.titleLocation = Positional(call, 1);
  request.volume = o.volume;
  request.nCollection = o.nCollection;
  request.bBackup = o.bBackup;
  request.bRebuildIndex = o.bRebuildIndex;
  return session.InstallLocation(request);
}

CSessionOutcome RunCheckLocation(CSession &session, CPluginCall &call) {
  CCheckLocationRequest request;
  request.locationRef = Positional(call, 0);
  return session.CheckLocation(request);
}

CSessionOutcome RunRemoveLocation(CSession &session, CPluginCall &call) {
  CRemoveLocationRequest request;
  request.locationRef = Positional(call, 0);
  return session.RemoveLocation(request);
}

// Environment: "ok", the help directory, the default collection, the number
// of collections N, then N times: number, title, .col file path.
CSessionOutcome RunEnvironment(CSession &session, CPluginCall &call) {
  // Discovery's messages show only when it fails: they are its reasons.
  session.SetMessageCallback(nullptr, nullptr);
  CSessionOutcome outcome = session.Environment(CEnvironmentRequest());
  if (!outcome.Succeeded()) {
    for (const std::string &line : outcome.messages)
      call.Sink().Message(line);
    if (call.Sink().LastMessage().empty())
      call.Sink().Message("Unable to find the HTML Help environment");
    return outcome;
  }
  const CSessionEnvironment &env = outcome.environment;
  call.AddValue(env.helpDirectory);
  call.AddValue(std::to_string(env.nDefaultCollection));
  call.AddValue(std::to_string(env.collections.size()));
  for (const CSessionCollection &row : env.collections) {
    call.AddValue(std::to_string(row.nNumber));
    // A row without a number cannot be reached by number.
    call.AddValue(row.nNumber >= 0 ? row.title : std::string());
    call.AddValue(row.nNumber >= 0 ? row.folder + row.fileName : std::string());
  }
  return outcome;
}

const CFunctionDef kInstall = {"Install",
                               kChangeOptions | OPTION_VERSION | OPTION_LOCATION_REF,
                               4,
                               {"contents", ".chm file", ".chi file", "key"},
                               RunInstall};
const CFunctionDef kRemove = {
    "Remove", kChangeOptions, 2, {"contents", "key"}, RunRemove};
const CFunctionDef kCheckDocCompilation = {
    "CheckDocCompilation", OPTION_COLLECTION, 1, {"key"}, RunCheckDocCompilation};
const CFunctionDef kCheckCOL = {
    "CheckCOL", OPTION_COLLECTION, 2, {"contents", "key"}, RunCheckCOL};
const CFunctionDef kInstallLocation = {"InstallLocation",
                                       kChangeOptions | OPTION_TITLE | OPTION_VOLUME,
                                       2,
                                       {"LocationRef", "title location"},
                                       RunInstallLocation};
const CFunctionDef kCheckLocation = {
    "CheckLocation", 0, 1, {"LocationRef"}, RunCheckLocation};
const CFunctionDef kRemoveLocation = {
    "RemoveLocation", 0, 1, {"LocationRef"}, RunRemoveLocation};
const CFunctionDef kEnvironment = {"Environment", 0, 0, {}, RunEnvironment};

void Run(const CFunctionDef &def, HWND hwndParent, extra_parameters *pExtra) {
  try {
    CPluginCall call(def.pszName, hwndParent, pExtra);
    if (!call.PopArguments(def.nOptions, def.nPositionals, def.apszPositionals)) {
      call.Fail();
      return;
    }
    std::string reason;
    bool bDone = false;
    try {
      // On the heap: the session's registrar is larger than an installer
      // thread's stack should carry.
      std::unique_ptr<CSession> session(new CSession(SessionPolicy::AllOrNothing));
      session->SetMessageCallback(CMessageSink::OnLibraryMessage, &call.Sink());
      if (call.Options().nWaitSeconds >= 0)
        session->SetLockWait(call.Options().nWaitSeconds * 1000);
      const CSessionOutcome outcome = def.pfnRun(*session, call);
      bDone = outcome.Succeeded();
      reason = outcome.sentence;
    } catch (...) {
      call.Refuse("stopped by an internal error");
      bDone = false;
      reason.clear();
    }
    if (bDone)
      call.Succeed();
    else
      call.Fail(reason);
  } catch (...) {
    pushstring(TEXT("error"));
  }
}

} // namespace

#define SHELVER_NSIS_FUNCTION(NAME, DEF)                                                 \
  extern "C" __declspec(dllexport) void NAME(HWND hwndParent, int string_size,           \
                                             LPTSTR variables, stack_t **stacktop,       \
                                             extra_parameters *extra) {                  \
    EXDLL_INIT();                                                                        \
    Run(DEF, hwndParent, extra);                                                         \
  }

SHELVER_NSIS_FUNCTION(Install, kInstall)
SHELVER_NSIS_FUNCTION(Remove, kRemove)
SHELVER_NSIS_FUNCTION(CheckDocCompilation, kCheckDocCompilation)
SHELVER_NSIS_FUNCTION(CheckCOL, kCheckCOL)
SHELVER_NSIS_FUNCTION(InstallLocation, kInstallLocation)
SHELVER_NSIS_FUNCTION(CheckLocation, kCheckLocation)
SHELVER_NSIS_FUNCTION(RemoveLocation, kRemoveLocation)
SHELVER_NSIS_FUNCTION(Environment, kEnvironment)
