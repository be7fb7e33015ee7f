// Environment.cpp - reading the collection files of the environment.
#include "host/survey/Environment.h"

// Loads one collection's file into its record and answers lookups over the result.
// ReadCollectionFile reads, parses, then lists folders and entries, returning early when reading
// or parsing fails; Entry relies on the index filled in the last step, so until then it finds
// nothing.
std::string CSurveyedCollection::FileName() const {
  size_t nSlash = path.find_last_of('\\');
  return nSlash == std::string::npos ? path : path.substr(nSlash + 1);
}

const CPlacedEntry *CSurveyedCollection::Entry(const std::string &key) const {
  auto it = entryIndex.find(FoldedName(key));
  return it == entryIndex.end() ? nullptr : &entries[it->second];
}

const CSurveyedCollection *CSurveyedEnvironment::Collection(int nNumber) const {
  for (const CSurveyedCollection &collection : collections)
    if (collection.nNumber == nNumber)
      return &collection;
  return nullptr;
}

void ReadCollectionFile(CSurveyedCollection &collection, ParserReportCallback pfnReport,
                        void *pUserData) {
  collection.document.reset(new CHelpDocument);
  CHelpDocument &document = *collection.document;
  collection.bRead = document.ReadFile(collection.path);
  if (!collection.bRead)
    return;
  collection.bParsed = document.Parse(pfnReport, pUserData);
  if (!collection.bParsed)
    return;
  collection.bHasFolders = ReadContents(document.Root(), collection.folders);
  PlaceTitleEntries(collection.folders, collection.entries);
  // emplace leaves an existing key alone, so entries "A", "B", "a" keep index 0 for the shared
  // folded key: the first entry wins.
  for (size_t i = 0; i < collection.entries.size(); ++i)
    collection.entryIndex.emplace(FoldedName(collection.entries[i].key), i);
}
