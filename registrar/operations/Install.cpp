// Install.cpp - ordinal 13, a face over the session's install.
//
// The session takes the ordinal order of steps: every message, result and
// written byte is what this member has always produced.
#include "registrar/RUVURari.h"
#include "registrar/session/Session.h"

// A host's text as a request field: null and "" both mean absent.
static std::string Text(const char *psz) {
  return psz ? std::string(psz) : std::string();
}

int CHelpRegistrar::Install(const char *pszContents, const char *pszChmFile,
                            const char *pszChiFile, const char *pszUniqueKey,
                            const char *pszLocationRef, int nVersion, int nColNum,
                            int bBackup, int bRebuildIndex) {
  CInstallRequest request;
  request.contents = Text(pszContents);
  request.chmFile = Text(pszChmFile);
  request.chiFile = Text(pszChiFile);
  request.uniqueKey = Text(pszUniqueKey);
  request.locationRef = Text(pszLocationRef);
  request.nVersion = nVersion;
  request.nCollection = nColNum;
  request.bBackup = bBackup != 0;
  request.bRebuildIndex = bRebuildIndex != 0;
  CSession session(*this, SessionPolicy::OrdinalOrder);
  return session.Install(request).nResult;
}
