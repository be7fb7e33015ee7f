// ContentsPath.h - a .col contents path, split into its levels once.
//
// A contents path names nested folders of a collection's folder tree from
// the outermost down, separated by backslashes. Every backslash starts
// another level, even an empty one, so "A\\B\\" has three levels, the last
// one empty. One operation splits its path once here, and the search, the
// depth check and the additions all read the same levels.
#pragma once

#include <string>
#include <vector>

class CContentsPath {
public:
  // An absent path (no levels).
  CContentsPath() = default;
  // A null or empty text is an absent path. The text is borrowed and must
  // outlive the value; the levels are a copy of their own.
  explicit CContentsPath(const char *pszContents);

  // The caller's text, or null when the path is absent.
  const char *Text() const { return m_pszText; }
  // The number of levels: 1 plus the number of backslashes, 0 when absent.
  int LevelCount() const { return static_cast<int>(m_Starts.size()); }
  // The title of level nLevel (0 is the outermost); "" for an empty level
  // and for every level past the last.
  const char *Level(int nLevel) const;
  // How many levels from nLevel on hold a title, up to the first empty one:
  // the folders a search that stopped before nLevel leaves to be created.
  int TitledRunFrom(int nLevel) const;
  // True when every level could be kept as a folder of a .col file: none
  // is empty and none begins with "=", which marks a title entry. An absent
  // path has no level to refuse.
  bool IsKeepable() const;

  // The level count of a text, by the same rule, without splitting it.
  static int CountLevels(const char *pszContents);

private:
  const char *m_pszText = nullptr;
  // The levels one after the other, each followed by its terminator.
  std::string m_Titles;
  std::vector<size_t> m_Starts;
};
