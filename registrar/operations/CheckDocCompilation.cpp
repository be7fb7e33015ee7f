// CheckDocCompilation.cpp - ordinal 19, a face over the session's title
// check: is a title registered in hhcolreg.dat, in any collection?
#include "registrar/RUVURari.h"
#include "registrar/session/Session.h"

int CHelpRegistrar::CheckDocCompilation(const char *pszUniqueKey, int nColNum) {
  CCheckTitleRequest request;
  request.uniqueKey = pszUniqueKey ? pszUniqueKey : "";
  request.nCollection = nColNum;
  CSession session(*this, SessionPolicy::OrdinalOrder);
  return session.CheckTitle(request).nResult;
}
