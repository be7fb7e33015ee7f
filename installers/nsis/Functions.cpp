// Functions.cpp - the plug-in's functions, one per registrar operation.
//
// Each call constructs its own registrar (the core is linked in), sends its
// messages to the call's sink and pushes the result. NSIS may unload the
// DLL after any call, so nothing is kept between calls. No exception may
// reach the installer: a failure becomes an "error" result.
#include "installers/nsis/PluginCall.h"

#include "registrar/RUVURari.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

std::string Text(const char *psz) { return psz ? psz : ""; }

typedef bool (*OperationFn)(CHelpRegistrar &reg, CPluginCall &call);

struct CFunctionDef {
  const char *pszName;
  unsigned nOptions;
  int nPositionals;
  const char *apszPositionals[4];
  OperationFn pfnRun;
};

const unsigned kChangeOptions = OPTION_COLLECTION | OPTION_BACKUP | OPTION_REBUILD_INDEX;

// Install [/collection N] [/backup] [/rebuildindex] [/version N]
//         [/locationref REF] contents chm chi key
bool RunInstall(CHelpRegistrar &reg, CPluginCall &call) {
  const CPluginOptions &o = call.Options();
  return reg.Install(call.Text(0), call.Text(1), call.Text(2), call.Text(3),
                     o.locationRef.empty() ? nullptr : o.locationRef.c_str(), o.nVersion,
                     o.nCollection, o.bBackup, o.bRebuildIndex) != 0;
}

// Remove [/collection N] [/backup] [/rebuildindex] contents key; without
// /collection from every collection.
bool RunRemove(CHelpRegistrar &reg, CPluginCall &call) {
  const CPluginOptions &o = call.Options();
  return reg.Remove(call.Text(0), call.Text(1), o.nCollection, o.bBackup,
                    o.bRebuildIndex) != 0;
}

// CheckDocCompilation [/collection N] key
bool RunCheckDocCompilation(CHelpRegistrar &reg, CPluginCall &call) {
  return reg.CheckDocCompilation(call.Text(0), call.Options().nCollection) != 0;
}

// CheckCOL [/collection N] contents key: "ok", the level, the key found.
bool RunCheckCOL(CHelpRegistrar &reg, CPluginCall &call) {
  enum { KEY_LENGTH = 260 };
  char szKey[KEY_LENGTH + 1] = "";
  int nLevel = -1;
  if (!reg.CheckCOL(call.Text(0), call.Text(1), call.Options().nCollection, &nLevel,
                    szKey, KEY_LENGTH))
    return false;
  szKey[KEY_LENGTH] = 0;
  call.AddValue(std::to_string(nLevel));
  call.AddValue(szKey);
  return true;
}

// InstallLocation [/collection N] [/backup] [/rebuildindex] [/title T]
//                 [/volume V] ref title-location
bool RunInstallLocation(CHelpRegistrar &reg, CPluginCall &call) {
  const CPluginOptions &o = call.Options();
  return reg.InstallLocation(call.Text(0), o.title.empty() ? nullptr : o.title.c_str(),
                             call.Text(1), o.volume.empty() ? nullptr : o.volume.c_str(),
                             o.nCollection, o.bBackup, o.bRebuildIndex) != 0;
}

bool RunCheckLocation(CHelpRegistrar &reg, CPluginCall &call) {
  return reg.CheckLocation(call.Text(0)) != 0;
}

bool RunRemoveLocation(CHelpRegistrar &reg, CPluginCall &call) {
  return reg.RemoveLocation(call.Text(0)) != 0;
}

// Environment: "ok", the help directory, the default collection, the number
// of collections N, then N times: number, title, .col file path.
bool RunEnvironment(CHelpRegistrar &reg, CPluginCall &call) {
  // Reinitialize says whether discovery worked but resets the callback, so
  // its reasons show only when discovery runs again with messages on.
  bool bFound = reg.Reinitialize() != nullptr;
  reg.SetMessageCallback(CMessageSink::OnLibraryMessage, &call.Sink());
  if (!bFound) {
    reg.GetHelpDirectory();
    if (call.Sink().LastMessage().empty())
      call.Sink().Message("Unable to find the HTML Help environment");
    return false;
  }
  call.AddValue(Text(reg.GetHelpDirectory()));
  call.AddValue(std::to_string(reg.GetDefaultCollection()));
  const int nCount = reg.GetCollectionCount();
  call.AddValue(std::to_string(nCount));
  for (int i = 0; i < nCount; ++i) {
    const int nNumber = reg.GetCollectionNumber(i);
    std::string title, path;
    // A row without a number cannot be reached by number.
    if (nNumber >= 0) {
      if (const CCollectionInfo *pInfo = reg.GetCollectionInfo(nNumber))
        title.assign(pInfo->szTitle, strnlen(pInfo->szTitle, sizeof pInfo->szTitle));
      path = Text(reg.GetCollectionFolder(nNumber)) +
             Text(reg.GetCollectionFileName(nNumber));
    }
    call.AddValue(std::to_string(nNumber));
    call.AddValue(title);
    call.AddValue(path);
  }
  return true;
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
    bool bDone = false;
    try {
      // On the heap: the registrar is larger than an installer thread's
      // stack should carry.
      std::unique_ptr<CHelpRegistrar> reg(new CHelpRegistrar());
      reg->SetMessageCallback(CMessageSink::OnLibraryMessage, &call.Sink());
      bDone = def.pfnRun(*reg, call);
    } catch (...) {
      call.Refuse("stopped by an internal error");
      bDone = false;
    }
    if (bDone)
      call.Succeed();
    else
      call.Fail();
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
