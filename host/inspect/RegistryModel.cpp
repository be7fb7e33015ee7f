// RegistryModel.cpp - the sections of hhcolreg.dat as plain records.
#include "host/inspect/RegistryModel.h"

#include "host/inspect/HelpDocument.h"

namespace {

// Copies the three sections of the parsed registry file into lists of plain records and answers
// lookups on them. ReadRegistryModel finds each section, and ForEachChild calls a lambda for each
// direct child of the wanted name, which fills one record and appends it. The lists therefore keep
// document order, on which Collection and Title rely when they return the first match. The records
// also point back to their elements, so the parsed tree must outlive the model.
bool IsElementNamed(const CParserObject *pNode, const char *pszName) {
  return pNode->Type() == PARSER_ELEMENT && pNode->IsText(pszName);
}

template <class F>
void ForEachChild(const CParserElement *pSection, const char *pszName, F f) {
  // A section that the file does not have arrives as null and simply yields no records.
  if (!pSection)
    return;
  for (int i = 0; i < pSection->ObjectCount(); ++i)
    if (IsElementNamed(pSection->Object(i), pszName))
      f(static_cast<const CParserElement *>(pSection->Object(i)));
}

} // namespace

// A record without a readable number is passed over, whatever its nNumber holds. The pointer
// returned leads into the vector and lasts only until the model is changed.
const CRegisteredCollection *CRegistryModel::Collection(int nNumber) const {
  for (const CRegisteredCollection &collection : collections)
    if (collection.bHasNumber && collection.nNumber == nNumber)
      return &collection;
  return nullptr;
}

// Of two records with the same key, the later one is never returned. The doctor builds its
// duplicate finding on this.
const CRegisteredTitle *CRegistryModel::Title(const std::string &key) const {
  for (const CRegisteredTitle &title : titles)
    if (title.bHasKey && SameName(title.key, key))
      return &title;
  return nullptr;
}

void ReadRegistryModel(const CParserElement *pRoot, CRegistryModel &model) {
  // Assigning a fresh model drops the records and element pointers of an earlier read.
  model = CRegistryModel();
  model.pCollections = pRoot->FindElement("XML\\HTMLHelpDocInfo\\Collections");
  model.pDocCompilations = pRoot->FindElement("XML\\HTMLHelpDocInfo\\DocCompilations");
  model.pLocations = pRoot->FindElement("XML\\HTMLHelpDocInfo\\Locations");

  ForEachChild(model.pCollections, "Collection", [&](const CParserElement *pElement) {
    CRegisteredCollection collection;
    collection.pElement = pElement;
    // An element without a number is still recorded; the flag tells a missing value from a real
    // one, so Collection can skip it.
    collection.bHasNumber = ChildInteger(pElement, "ColNum", collection.nNumber);
    collection.bHasFile = ChildText(pElement, "ColName", collection.file);
    model.collections.push_back(collection);
  });

  ForEachChild(
      model.pDocCompilations, "DocCompilation", [&](const CParserElement *pElement) {
        CRegisteredTitle title;
        title.pElement = pElement;
        title.bHasKey = ChildText(pElement, "DocCompId", title.key);
        title.bHasLanguage = ChildInteger(pElement, "DocCompLanguage", title.nLanguage);
        // One title can have several histories, one per LocationHistory child, and they are
        // collected before the title is copied into the model.
        ForEachChild(pElement, "LocationHistory",
                     [&](const CParserElement *pHistoryElement) {
                       CTitleHistory history;
                       history.pElement = pHistoryElement;
                       history.bHasCollection =
                           ChildInteger(pHistoryElement, "ColNum", history.nCollection);
                       // No flag is kept for these three texts. The doctor treats an empty one as
                       // not given and does not check it.
                       ChildText(pHistoryElement, "TitleLocation", history.chm);
                       ChildText(pHistoryElement, "IndexLocation", history.chi);
                       ChildText(pHistoryElement, "LocationRef", history.locationRef);
                       history.bHasVersion =
                           ChildInteger(pHistoryElement, "Version", history.nVersion);
                       title.histories.push_back(history);
                     });
        model.titles.push_back(title);
      });

  ForEachChild(model.pLocations, "Location", [&](const CParserElement *pElement) {
    CRegisteredLocation location;
    location.pElement = pElement;
    location.bHasName = ChildText(pElement, "LocName", location.name);
    location.bHasCollection = ChildInteger(pElement, "LocColNum", location.nCollection);
    // As with the paths of a history, a missing text here is not told apart by a flag; only the
    // name and the collection number have one.
    ChildText(pElement, "TitleString", location.title);
    ChildText(pElement, "LocPath", location.path);
    ChildText(pElement, "Volume", location.volume);
    model.locations.push_back(location);
  });
}
