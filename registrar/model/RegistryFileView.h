// RegistryFileView.h - CRegistryFileView, hhcolreg.dat read and never
// changed.
//
// The facts of the file as the registrar reads them: the collections (with
// the collections table's rules, CollectionRows.h) and the default
// collection, the DocCompilations with their LocationHistory entries, and
// the Locations. The lookups find what the model of the file
// (RegistryFile.h) finds for the same question: the first entry in
// document order, names and texts compared without regard to letter case.
// The view reports nothing; the caller says what a missing section means.
//
// It points into the parsed document, which must outlive it and stay
// unchanged while it is used. Lookups by key or name cost one hash probe,
// so a file of tens of thousands of titles is read once and asked often.
#pragma once

#include "markup/Tree.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct CCollectionView {
  const CParserElement *pElement = nullptr;
  // The ColName text; null when there is none.
  const char *pszFile = nullptr;
  // The ColNum integer.
  bool bHasNumber = false;
  int nNumber = -1;
  // The collections table lists it.
  bool bListed = false;
};

struct CHistoryView {
  const CParserElement *pElement = nullptr;
  // The first ColNum element, by which the registrar matches a collection.
  const CParserElement *pColNum = nullptr;
  bool bHasCollection = false;
  int nCollection = -1;
  // Texts of TitleLocation, IndexLocation and LocationRef; null when absent.
  const char *pszTitleLocation = nullptr;
  const char *pszIndexLocation = nullptr;
  const char *pszLocationRef = nullptr;
  bool bHasVersion = false;
  int nVersion = 0;
};

struct CTitleView {
  const CParserElement *pElement = nullptr;
  // The text of the first DocCompId; null when there is none.
  const char *pszKey = nullptr;
  bool bHasLanguage = false;
  int nLanguage = 0;
  std::vector<CHistoryView> histories;
};

struct CLocationView {
  const CParserElement *pElement = nullptr;
  // The text of the first LocName; null when there is none.
  const char *pszName = nullptr;
  bool bHasCollection = false;
  int nCollection = -1;
  const char *pszTitle = nullptr;
  const char *pszPath = nullptr;
  const char *pszVolume = nullptr;
};

class CRegistryFileView {
public:
  // Reads the three sections below the document's root (null: none); a
  // missing section leaves its pointer null and its list empty.
  void Read(const CParserElement *pRoot);

  const CParserElement *CollectionsSection() const { return m_pCollections; }
  const CParserElement *DocCompilationsSection() const { return m_pDocCompilations; }
  const CParserElement *LocationsSection() const { return m_pLocations; }

  const std::vector<CCollectionView> &Collections() const { return m_Collections; }
  const std::vector<CTitleView> &Titles() const { return m_Titles; }
  const std::vector<CLocationView> &Locations() const { return m_Locations; }

  // The default collection discovery chooses from this file; -1 when none.
  int DefaultCollection() const { return m_nDefault; }
  // The first listed collection of that number (-1: the default), as the
  // registrar's accessors find it; null when there is none.
  const CCollectionView *FindCollection(int nNumber) const;
  // The first DocCompilation whose first DocCompId holds the key.
  const CTitleView *FindTitle(const char *pszKey) const;
  // The first LocationHistory of the title whose first ColNum holds the
  // number (not negative).
  const CHistoryView *FindHistory(const CTitleView &title, int nColNum) const;
  // The first Location whose first LocName holds the name.
  const CLocationView *FindLocation(const char *pszName) const;
  // Some DocCompilation's first LocationHistory names the Location.
  bool IsLocationInUse(const char *pszName) const;

private:
  const CParserElement *m_pCollections = nullptr;
  const CParserElement *m_pDocCompilations = nullptr;
  const CParserElement *m_pLocations = nullptr;
  std::vector<CCollectionView> m_Collections;
  std::vector<CTitleView> m_Titles;
  std::vector<CLocationView> m_Locations;
  // Folded text -> index of the first entry holding it.
  std::unordered_map<std::string, size_t> m_TitleIndex;
  std::unordered_map<std::string, size_t> m_LocationIndex;
  std::unordered_set<std::string> m_LocationsInUse;
  int m_nDefault = -1;
};
