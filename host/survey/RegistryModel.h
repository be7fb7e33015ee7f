// RegistryModel.h - what hhcolreg.dat registers, read as the library reads it.
//
// Sections by the library's lenient path lookup, the first child of each
// name, integers only from integer values and texts only from text values.
// The elements stay reachable for findings about their position.
#pragma once

#include "markup/Tree.h"

#include <string>
#include <unordered_map>
#include <vector>

struct CRegisteredCollection {
  const CParserElement *pElement = nullptr;
  bool bHasNumber = false;
  int nNumber = -1;
  bool bHasFile = false;
  std::string file; // ColName: the .col file's path
};

struct CTitleHistory {
  const CParserElement *pElement = nullptr;
  bool bHasCollection = false;
  int nCollection = -1;
  std::string chm, chi, locationRef;
  bool bHasVersion = false;
  int nVersion = 0;
};

struct CRegisteredTitle {
  const CParserElement *pElement = nullptr;
  bool bHasKey = false;
  std::string key;
  bool bHasLanguage = false;
  int nLanguage = 0;
  std::vector<CTitleHistory> histories;
};

struct CRegisteredLocation {
  const CParserElement *pElement = nullptr;
  bool bHasName = false;
  std::string name;
  bool bHasCollection = false;
  int nCollection = -1;
  std::string title, path, volume;
};

struct CRegistryModel {
  const CParserElement *pCollections = nullptr;
  const CParserElement *pDocCompilations = nullptr;
  const CParserElement *pLocations = nullptr;
  std::vector<CRegisteredCollection> collections;
  std::vector<CRegisteredTitle> titles;
  std::vector<CRegisteredLocation> locations;

  // The first Collection of that number, or null.
  const CRegisteredCollection *Collection(int nNumber) const;
  // The first DocCompilation of that key, or null.
  const CRegisteredTitle *Title(const std::string &key) const;

  // Folded key -> index in titles of its first DocCompilation: files of tens
  // of thousands of titles are looked up once per title entry.
  std::unordered_map<std::string, size_t> titleIndex;
};

// Reads the three sections below the document's root; a missing section
// leaves its pointer null and its list empty.
void ReadRegistryModel(const CParserElement *pRoot, CRegistryModel &model);
