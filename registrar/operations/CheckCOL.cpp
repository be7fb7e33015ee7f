// CheckCOL.cpp - ordinal 18, a face over the session's contents check.
//
// Nothing is written: the outcome's level and found key go into the
// host's level and buffer.
#include "registrar/RUVURari.h"
#include "registrar/session/Session.h"

#include <cstring>

int CHelpRegistrar::CheckCOL(const char *pszContents, const char *pszUniqueKey,
                             int nColNum, int *pnLevelFound, char *pszKeyBuffer,
                             int nKeyBufferLength) {
  CCheckContentsRequest request;
  request.contents = pszContents ? pszContents : "";
  request.uniqueKey = pszUniqueKey ? pszUniqueKey : "";
  request.nCollection = nColNum;
  // The buffer holds nKeyBufferLength + 1 bytes; a negative length leaves
  // room for the terminator only. It is empty whatever happens later.
  const size_t nRoom = nKeyBufferLength > 0 ? (size_t)nKeyBufferLength : 0;
  if (pszKeyBuffer)
    pszKeyBuffer[0] = 0;
  CSession session(*this, SessionPolicy::OrdinalOrder);
  const CSessionOutcome outcome = session.CheckContents(request);
  if (!outcome.Succeeded())
    return 0;
  if (pnLevelFound)
    *pnLevelFound = outcome.nLevelFound;
  if (pszKeyBuffer && !outcome.foundKey.empty()) {
    size_t nCopy = outcome.foundKey.size();
    if (nCopy > nRoom)
      nCopy = nRoom;
    std::memcpy(pszKeyBuffer, outcome.foundKey.data(), nCopy);
    pszKeyBuffer[nCopy] = 0;
    pszKeyBuffer[nRoom] = 0;
  }
  return 1;
}
