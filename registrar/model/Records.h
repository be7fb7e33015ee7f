// Records.h - the request records that carry an operation's arguments.
//
// They live on the stack of one operation and only borrow text: every string
// field points at the caller's text (or the generated key) and is null when
// the value is absent, whether the caller passed null or "".
#pragma once

#include <cstdint>

class CContentsPath;

class CDocCompilation {
public:
  CDocCompilation(const char *pszChiFile, const char *pszChmFile, int nLanguageId,
                  int nVersion, int nColNum, const char *pszUniqueKey,
                  const char *pszLocationRef);

  const char *pszUniqueKey;
  int32_t nLanguageId;
  int32_t nColNum;
  const char *pszTitleLocation;
  const char *pszIndexLocation;
  const char *pszLocationRef;
  int32_t nVersion;
};

class CLocation {
public:
  CLocation(int nColNum, const char *pszLocationRef, const char *pszTitleLocation,
            const char *pszTitle, const char *pszVolume);

  int32_t nColNum;
  const char *pszLocationRef;
  const char *pszTitle;
  const char *pszTitleLocation;
  const char *pszVolume;
};

class CColEntry {
public:
  CColEntry();
  CColEntry(const char *pszContents, const char *pszUniqueKey, int nLanguageId);
  // The same record for a path the operation has split already: its text
  // and level count are taken from the split, not counted again.
  CColEntry(const CContentsPath &contents, const char *pszUniqueKey, int nLanguageId);

  void SetContents(const char *pszContents);
  void SetUniqueKey(const char *pszUniqueKey);
  void SetLanguageId(int nLanguageId) { this->nLanguageId = nLanguageId; }

  const char *pszContents;
  const char *pszUniqueKey;
  int32_t nLanguageId;
  int32_t nLevels;
};

// The null-or-empty rule shared by all three records.
inline const char *AbsentIfEmpty(const char *psz) {
  return (psz && *psz) ? psz : nullptr;
}

// A text for a "%s" field: a null one shows as the C runtime prints it.
inline const char *Shown(const char *psz) { return psz ? psz : "(null)"; }
