// ColFileForms.h - the request-record forms of the .col model's search,
// addition and cleaning, as the registrar suites call them.
//
// The registrar works with a split contents path and a search result
// (CContentsPath, CColFind); many cases read more plainly as a request
// record, an element and a level count. These forms turn one into the
// other over the model's own members and decide nothing themselves.
#pragma once

#include "registrar/model/CollectionFile.h"

// A search result for an element and a level count from outside a search:
// more levels than the path has means the element is the title entry.
inline CColFind ColFindAt(CParserElement *pStart, int nLevels, int nPathLevels) {
  CColFind found;
  if (nLevels > nPathLevels) {
    found.pEntry = pStart;
    found.nFolders = nPathLevels;
    found.bEntryFound = true;
  } else {
    found.pFolder = pStart;
    found.nFolders = nLevels < 0 ? 0 : nLevels;
  }
  return found;
}

// The search for a request record: the element found, and the level count
// in *pnLevels (untouched when no search was made).
inline CParserElement *FindColEntry(CColFile &file, CParserElement *pRoot,
                                    CColEntry *pRequest, CColEntry *pResult,
                                    int *pnLevels) {
  if (!pRequest)
    return nullptr;
  const CColFind found = file.Search(pRoot, CContentsPath(pRequest->pszContents),
                                     pRequest->pszUniqueKey, pResult);
  if (found.Searched() && pnLevels)
    *pnLevels = found.Levels();
  return found.Element();
}

// The addition below an element a search stopped at, nLevels deep.
inline int AddColEntry(CColFile &file, CParserElement *pStart, CColEntry *pRequest,
                       int nLevels) {
  if (!pStart || !pRequest)
    return 0;
  return file.AddColEntry(ColFindAt(pStart, nLevels, pRequest->nLevels),
                          CContentsPath(pRequest->pszContents), *pRequest);
}

// The cleaning for a contents path as a text.
inline int CleanCOLfile(CColFile &file, int nColNum, const char *pszContents,
                        const char *pszUniqueKey, int *pbWriteFailed = nullptr) {
  return file.CleanCOLfile(nColNum, CContentsPath(pszContents), pszUniqueKey,
                           pbWriteFailed);
}
