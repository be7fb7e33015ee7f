// PathLevels.h - the levels of a .col contents path, one after the other.
//
// Levels are numbered as CQuickString::GetField numbers the fields at the
// backslash, but are taken in one pass so that a path is read once however
// deep it is (GetField from the start for every level would be quadratic).
#pragma once

#include "foundation/QuickString.h"

#include <cstring>

class CPathLevels {
public:
  // Starts at level nFirst (0 is the outermost folder).
  explicit CPathLevels(const char *pszPath, int nFirst = 0)
      : m_pNext(pszPath ? pszPath : ""), m_bEnd(false) {
    Take();
    for (int i = 0; i < nFirst && !m_bEnd; ++i)
      Next();
  }
  const char *Title() const { return m_Title.GetText(); }
  bool IsEmpty() const { return m_Title.IsEmpty() != 0; }
  void Next() {
    if (!m_bEnd && *m_pEnd == '\\')
      m_pNext = m_pEnd + 1;
    else
      m_bEnd = true;
    Take();
  }

private:
  void Take() {
    if (m_bEnd) {
      m_Title.Empty();
      return;
    }
    const char *pSep = std::strchr(m_pNext, '\\');
    m_pEnd = pSep ? pSep : m_pNext + std::strlen(m_pNext);
    m_Title.Assign(m_pNext, (int)(m_pEnd - m_pNext));
  }

  const char *m_pNext;
  const char *m_pEnd = nullptr;
  bool m_bEnd;
  CQuickString m_Title;
};
