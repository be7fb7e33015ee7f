// CollectionFileView.h - CCollectionFileView, a collection's .col file read
// and never changed.
//
// The folder tree below XML\HTMLHelpCollection\Folders, by the rules the
// model of the file searches with (CollectionFile.h): a folder is a Folder
// element, its title the text value of its TitleString; a title entry is a
// Folder without Folder children whose TitleString value is "=" and the
// title's unique key. Where a key's entry stands is the contents path of
// its folders, outermost first, joined by backslashes: the path a remove or
// a check of the key would be given. An entry directly under Folders is
// one all the same (an install, a remove and a survey all see it), but one
// no contents path reaches.
//
// It points into the parsed document, which must outlive it and stay
// unchanged while it is used. A key is found with one hash probe.
#pragma once

#include "markup/Tree.h"

#include <string>
#include <unordered_map>
#include <vector>

struct CColNodeView {
  const CParserElement *pElement = nullptr;
  // The folder this one stands in (an index into Nodes()); -1 directly
  // under Folders.
  int nParent = -1;
  int nDepth = 0;
  // The text value of its TitleString; null when there is none.
  const char *pszTitle = nullptr;
  bool bTitleEntry = false;
  // A title entry's key: its title after the "=" (null for a folder).
  const char *pszKey = nullptr;
  // A search of ContentsPathOf() (and, for a title entry, of its key)
  // reaches this node: no folder above it holds an empty title or one with
  // a backslash, and each is the first among its siblings to answer to its
  // title; a title entry is the first of its key in its folder. An entry
  // that is not reachable no operation given its path can find; one
  // directly under Folders (nParent -1) never is.
  bool bReachable = false;
};

class CCollectionFileView {
public:
  // Reads the folder tree of the document's root (null: none); false, and
  // an empty view, when it has no Folders element.
  bool Read(const CParserElement *pRoot);

  const CParserElement *Folders() const { return m_pFolders; }
  // Every Folder element, each before the folders inside it, in document
  // order.
  const std::vector<CColNodeView> &Nodes() const { return m_Nodes; }

  // The first title entry of the key in document order (letters in any
  // case), or null.
  const CColNodeView *FindEntry(const char *pszKey) const;
  // Every title entry of the key, reachable or not, in document order.
  std::vector<const CColNodeView *> EntriesOf(const char *pszKey) const;
  // The contents path under which a node stands: the titles of the folders
  // above it, outermost first (a folder without a title counts as "").
  std::string ContentsPathOf(const CColNodeView &node) const;

  // Whether the document holds a title entry of the key other than pExcept,
  // by the same rules, without building a view: an install asks it of
  // every save, and builds the view only when there is an entry to move.
  static bool HasEntryOf(const CParserElement *pRoot, const char *pszKey,
                         const CParserElement *pExcept);

private:
  void ReadFolders(const CParserElement *pParent, int nParent, int nDepth);

  const CParserElement *m_pFolders = nullptr;
  std::vector<CColNodeView> m_Nodes;
  // Folded "=" and key -> index of the first title entry holding it.
  std::unordered_map<std::string, size_t> m_EntryIndex;
};
