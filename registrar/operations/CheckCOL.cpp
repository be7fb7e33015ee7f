// CheckCOL.cpp - how much of a contents path a collection's .col file holds.
//
// Nothing is written: the search reports the level reached and the key of
// the title entry found there, which is copied into the host's buffer.
#include "registrar/OperationLock.h"
#include "registrar/RUVURari.h"
#include "registrar/model/OperationDocuments.h"

#include <cstring>

int CHelpRegistrar::CheckCOL(const char *pszContents, const char *pszUniqueKey,
                             int nColNum, int *pnLevelFound, char *pszKeyBuffer,
                             int nKeyBufferLength) {
  COperationLock lock;
  COperationDocuments documents(m_ColRegFile, m_ColFile);
  DumpOptions("CheckCOL", pszContents, nullptr, nullptr, pszUniqueKey, nullptr, -1,
              nColNum, 0, 0);
  // The buffer holds nKeyBufferLength + 1 bytes; a negative length leaves
  // room for the terminator only.
  const size_t nRoom = nKeyBufferLength > 0 ? (size_t)nKeyBufferLength : 0;
  if (pszKeyBuffer)
    pszKeyBuffer[0] = 0;
  if (nColNum < 0) {
    nColNum = GetDefaultCollection();
    ReportMessage("Using default collection number (%d)", nColNum);
  }
  if (!DiscoverHelpEnvironment()) {
    ReportMessage("Unable to Install help contents");
    return 0;
  }
  // Discovery was for the collections table, which holds copies.
  m_ColRegFile.Release();
  CParserElement *pRoot = LoadColFile(nColNum);
  if (!pRoot) {
    ReportMessage("Unable to parse COL file :CheckCOL");
    return 0;
  }
  CColEntry result;
  const CColFind found = m_ColFile.Search(pRoot, CContentsPath(pszContents),
                                          AbsentIfEmpty(pszUniqueKey), &result);
  if (!found.Element()) {
    ReportMessage("No COL file entry found for supplied contents string");
    return 0;
  }
  if (pnLevelFound)
    *pnLevelFound = found.Levels();
  ReportMessage("COL file entry found up to level %d", found.Levels());
  if (result.pszUniqueKey) {
    ReportMessage("GUID found: %s", result.pszUniqueKey);
    if (pszKeyBuffer) {
      size_t nCopy = std::strlen(result.pszUniqueKey);
      if (nCopy > nRoom)
        nCopy = nRoom;
      std::memcpy(pszKeyBuffer, result.pszUniqueKey, nCopy);
      pszKeyBuffer[nCopy] = 0;
      pszKeyBuffer[nRoom] = 0;
    }
  }
  return 1;
}
