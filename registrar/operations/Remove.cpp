// Remove.cpp - ordinal 20, a face over the session's remove.
//
// The session takes the ordinal order of steps: for all collections three
// passes over the whole table (every preparation, then every hhcolreg.dat
// cleaning, then every .col cleaning), and a cleaning that cannot write its
// file does not stop the others but makes the answer 0.
#include "registrar/RUVURari.h"
#include "registrar/session/Session.h"

int CHelpRegistrar::Remove(const char *pszContents, const char *pszUniqueKey, int nColNum,
                           int bBackup, int bRebuildIndex) {
  CRemoveRequest request;
  request.contents = pszContents ? pszContents : "";
  request.uniqueKey = pszUniqueKey ? pszUniqueKey : "";
  request.nCollection = nColNum;
  request.bBackup = bBackup != 0;
  request.bRebuildIndex = bRebuildIndex != 0;
  CSession session(*this, SessionPolicy::OrdinalOrder);
  return session.Remove(request).nResult;
}
