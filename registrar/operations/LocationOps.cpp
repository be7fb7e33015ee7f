// LocationOps.cpp - ordinals 15 to 17, faces over the session's Location
// operations (InstallLocation, CheckLocation, RemoveLocation).
#include "registrar/RUVURari.h"
#include "registrar/session/Session.h"

static std::string Text(const char *psz) {
  return psz ? std::string(psz) : std::string();
}

int CHelpRegistrar::InstallLocation(const char *pszLocationRef, const char *pszTitle,
                                    const char *pszTitleLocation, const char *pszVolume,
                                    int nColNum, int bBackup, int bRebuildIndex) {
  CInstallLocationRequest request;
  request.locationRef = Text(pszLocationRef);
  request.title = Text(pszTitle);
  request.titleLocation = Text(pszTitleLocation);
  request.volume = Text(pszVolume);
  request.nCollection = nColNum;
  request.bBackup = bBackup != 0;
  request.bRebuildIndex = bRebuildIndex != 0;
  CSession session(*this, SessionPolicy::OrdinalOrder);
  return session.InstallLocation(request).nResult;
}

int CHelpRegistrar::CheckLocation(const char *pszLocationRef) {
  CCheckLocationRequest request;
  request.locationRef = Text(pszLocationRef);
  CSession session(*this, SessionPolicy::OrdinalOrder);
  return session.CheckLocation(request).nResult;
}

int CHelpRegistrar::RemoveLocation(const char *pszLocationRef) {
  CRemoveLocationRequest request;
  request.locationRef = Text(pszLocationRef);
  CSession session(*this, SessionPolicy::OrdinalOrder);
  return session.RemoveLocation(request).nResult;
}
