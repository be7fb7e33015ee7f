// Environment.h - the help environment as the survey commands see it.
//
// Where the files are comes from discovery's own rules (the help folder, the
// registry file, the collections table and its default), applied by the
// command to its one parse of hhcolreg.dat, so that these commands look at
// the very files the library's operations change; this holds what was read
// from them.
#pragma once

#include "host/survey/ContentsModel.h"
#include "host/survey/HelpDocument.h"
#include "host/survey/RegistryModel.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct CSurveyedCollection {
  int nNumber = -1;
  std::string title; // the display title of the library's table
  std::string path;  // the .col file (a Windows path)
  bool bRead = false;
  bool bParsed = false;
  bool bHasFolders = false;
  std::unique_ptr<CHelpDocument> document;
  std::vector<CContentsNode> folders;
  std::vector<CPlacedEntry> entries;

  // Folded key -> index in entries of the key's first title entry.
  std::unordered_map<std::string, size_t> entryIndex;

  // The file name part of the path.
  std::string FileName() const;
  // The first title entry of the key, or null.
  const CPlacedEntry *Entry(const std::string &key) const;
};

struct CSurveyedEnvironment {
  std::string helpDirectory;
  std::string registryFileName;
  int nDefaultCollection = -1;
  CHelpDocument registry;
  CRegistryModel model;
  std::vector<CSurveyedCollection> collections;

  std::string RegistryPath() const { return helpDirectory + registryFileName; }
  const CSurveyedCollection *Collection(int nNumber) const;
};

// Reads and parses one collection's file (path and number set), its
// diagnostics to the callback.
void ReadCollectionFile(CSurveyedCollection &collection, ParserReportCallback pfnReport,
                        void *pUserData);
