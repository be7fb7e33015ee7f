// Records.cpp - the request records.
#include "registrar/model/Records.h"

#include "registrar/model/ContentsPath.h"

// Each text field takes the caller's pointer, with "" turned into null, while the numbers are
// stored as given: a negative nVersion or nColNum stays negative for the DAT routines to test. The
// index file comes before the title file in the arguments, and swapping them still compiles.
CDocCompilation::CDocCompilation(const char *pszChiFile, const char *pszChmFile,
                                 int nLanguageId, int nVersion, int nColNum,
                                 const char *pszUniqueKey, const char *pszLocationRef)
    : pszUniqueKey(AbsentIfEmpty(pszUniqueKey)), nLanguageId(nLanguageId),
      nColNum(nColNum), pszTitleLocation(AbsentIfEmpty(pszChmFile)),
      pszIndexLocation(AbsentIfEmpty(pszChiFile)),
      pszLocationRef(AbsentIfEmpty(pszLocationRef)), nVersion(nVersion) {}

CLocation::CLocation(int nColNum, const char *pszLocationRef,
                     const char *pszTitleLocation, const char *pszTitle,
                     const char *pszVolume)
    : nColNum(nColNum), pszLocationRef(AbsentIfEmpty(pszLocationRef)),
      pszTitle(AbsentIfEmpty(pszTitle)),
      pszTitleLocation(AbsentIfEmpty(pszTitleLocation)),
      pszVolume(AbsentIfEmpty(pszVolume)) {}

CColEntry::CColEntry()
    : pszContents(nullptr), pszUniqueKey(nullptr), nLanguageId(0), nLevels(0) {}

CColEntry::CColEntry(const char *pszContents, const char *pszUniqueKey, int nLanguageId)
    : pszContents(nullptr), pszUniqueKey(nullptr), nLanguageId(0), nLevels(0) {
  SetContents(pszContents);
  SetUniqueKey(pszUniqueKey);
  SetLanguageId(nLanguageId);
}

// Text() is the caller's own text rather than the split's copy, so this record may outlive the
// split but not that text. It is already null for an absent path.
CColEntry::CColEntry(const CContentsPath &contents, const char *pszUniqueKey,
                     int nLanguageId)
    : pszContents(contents.Text()), pszUniqueKey(nullptr), nLanguageId(0),
      nLevels(contents.LevelCount()) {
  SetUniqueKey(pszUniqueKey);
  SetLanguageId(nLanguageId);
}

void CColEntry::SetContents(const char *pszContents) {
  this->pszContents = AbsentIfEmpty(pszContents);
  // Counting the stored text keeps both fields in step: "" becomes null and gives 0 levels, "A\\B"
  // gives 2. Assigning pszContents directly would leave nLevels stale.
  nLevels = CContentsPath::CountLevels(this->pszContents);
}

void CColEntry::SetUniqueKey(const char *pszUniqueKey) {
  this->pszUniqueKey = AbsentIfEmpty(pszUniqueKey);
}
