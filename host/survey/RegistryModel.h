// RegistryModel.h - what hhcolreg.dat registers, read as the library reads it.
//
// The records of the read-only view of the file (registrar/model/
// RegistryFileView.h), whose rules find the sections, entries and values:
// integers only from integer values and texts only from text values. The
// elements stay reachable for findings about their position.
#pragma once

#include "markup/Tree.h"
#include "registrar/model/RegistryFileView.h"

#include <string>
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
  // The first DocCompilation of that key, or null: one hash probe, as
  // files of tens of thousands of titles are looked up once per entry.
  const CRegisteredTitle *Title(const std::string &key) const;

  // The view the records come from; it points into the parsed document.
  CRegistryFileView view;
};

// Reads the three sections below the document's root; a missing section
// leaves its pointer null and its list empty.
void ReadRegistryModel(const CParserElement *pRoot, CRegistryModel &model);
