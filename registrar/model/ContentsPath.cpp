// ContentsPath.cpp - a .col contents path, split into its levels once.
#include "registrar/model/ContentsPath.h"
#include "registrar/model/ContentsPathCheck.h"

#include <cstring>

CContentsPath::CContentsPath(const char *pszContents) {
  if (!pszContents || !*pszContents)
    return;
  m_pszText = pszContents;
  // One copy with every backslash turned into a terminator, and one start
  // per level: two allocations however deep the path is.
  const size_t nLength = std::strlen(pszContents);
  m_Titles.assign(pszContents, nLength);
  m_Starts.reserve(static_cast<size_t>(CountLevels(pszContents)));
  m_Starts.push_back(0);
  for (size_t i = 0; i < nLength; ++i) {
    if (m_Titles[i] == '\\') {
      m_Titles[i] = '\0';
      m_Starts.push_back(i + 1);
    }
  }
}

const char *CContentsPath::Level(int nLevel) const {
  if (nLevel < 0 || nLevel >= LevelCount())
    return "";
  return m_Titles.c_str() + m_Starts[static_cast<size_t>(nLevel)];
}

int CContentsPath::TitledRunFrom(int nLevel) const {
  int nRun = 0;
  for (int i = nLevel < 0 ? 0 : nLevel; *Level(i); ++i)
    ++nRun;
  return nRun;
}

bool CContentsPath::IsKeepable() const {
  int nFolder = 0;
  return ContentsPathFault(*this, nFolder) == nullptr;
}

int CContentsPath::CountLevels(const char *pszContents) {
  if (!pszContents || !*pszContents)
    return 0;
  int nLevels = 1;
  for (const char *p = pszContents; (p = std::strchr(p, '\\')) != nullptr; ++p)
    ++nLevels;
  return nLevels;
}
