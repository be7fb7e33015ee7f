// RegistryModel.cpp - the sections of hhcolreg.dat as plain records.
#include "host/survey/RegistryModel.h"

#include "host/survey/HelpDocument.h"

namespace {

// The children of pSection that are elements of that name, in order.
std::vector<const CParserElement *> Entries(const CParserElement *pSection,
                                            const char *pszName) {
  // A null section gives an empty list, so ReadRegistryModel can loop over a missing section
  // without a check of its own.
  std::vector<const CParserElement *> entries;
  if (!pSection)
    return entries;
  for (int i = 0; i < pSection->ObjectCount(); ++i) {
    const CParserObject *pChild = pSection->Object(i);
    // The type is tested before the cast, since a section may hold children that are not elements.
    // Deeper descendants are not searched.
    if (pChild->Type() == PARSER_ELEMENT && pChild->IsText(pszName))
      entries.push_back(static_cast<const CParserElement *>(pChild));
  }
  return entries;
}

CRegisteredCollection ReadCollection(const CParserElement *pElement) {
  CRegisteredCollection collection;
  collection.pElement = pElement;
  // Without an integer ColNum the number stays -1. bHasNumber tells that case from a file that
  // really says -1.
  collection.bHasNumber = ChildInteger(pElement, "ColNum", collection.nNumber);
  collection.bHasFile = ChildText(pElement, "ColName", collection.file);
  return collection;
}

CTitleHistory ReadHistory(const CParserElement *pElement) {
  CTitleHistory history;
  history.pElement = pElement;
  history.bHasCollection = ChildInteger(pElement, "ColNum", history.nCollection);
  // These results are dropped on purpose of the record: a missing text and an empty one both end
  // up as an empty string here.
  ChildText(pElement, "TitleLocation", history.chm);
  ChildText(pElement, "IndexLocation", history.chi);
  ChildText(pElement, "LocationRef", history.locationRef);
  history.bHasVersion = ChildInteger(pElement, "Version", history.nVersion);
  return history;
}

CRegisteredTitle ReadTitle(const CParserElement *pElement) {
  CRegisteredTitle title;
  title.pElement = pElement;
  title.bHasKey = ChildText(pElement, "DocCompId", title.key);
  title.bHasLanguage = ChildInteger(pElement, "DocCompLanguage", title.nLanguage);
  for (const CParserElement *pHistory : Entries(pElement, "LocationHistory"))
    title.histories.push_back(ReadHistory(pHistory));
  return title;
}

CRegisteredLocation ReadLocation(const CParserElement *pElement) {
  CRegisteredLocation location;
  location.pElement = pElement;
  location.bHasName = ChildText(pElement, "LocName", location.name);
  location.bHasCollection = ChildInteger(pElement, "LocColNum", location.nCollection);
  ChildText(pElement, "TitleString", location.title);
  ChildText(pElement, "LocPath", location.path);
  ChildText(pElement, "Volume", location.volume);
  return location;
}

} // namespace

const CRegisteredCollection *CRegistryModel::Collection(int nNumber) const {
  // The bHasNumber test matters for Collection(-1): without it, a record that has no ColNum would
  // match through its default of -1.
  for (const CRegisteredCollection &collection : collections)
    if (collection.bHasNumber && collection.nNumber == nNumber)
      return &collection;
  return nullptr;
}

const CRegisteredTitle *CRegistryModel::Title(const std::string &key) const {
  auto it = titleIndex.find(FoldedName(key));
  return it == titleIndex.end() ? nullptr : &titles[it->second];
}

void ReadRegistryModel(const CParserElement *pRoot, CRegistryModel &model) {
  // Starting from an empty model keeps records and index entries of an earlier read from mixing
  // with the new ones.
  model = CRegistryModel();
  // pRoot must not be null. The pointers kept in the model and its records lead into this tree, so
  // they are good only as long as the tree lives.
  model.pCollections = pRoot->FindElement("XML\\HTMLHelpDocInfo\\Collections");
  model.pDocCompilations = pRoot->FindElement("XML\\HTMLHelpDocInfo\\DocCompilations");
  model.pLocations = pRoot->FindElement("XML\\HTMLHelpDocInfo\\Locations");
  for (const CParserElement *pElement : Entries(model.pCollections, "Collection"))
    model.collections.push_back(ReadCollection(pElement));
  for (const CParserElement *pElement :
       Entries(model.pDocCompilations, "DocCompilation")) {
    model.titles.push_back(ReadTitle(pElement));
    const CRegisteredTitle &title = model.titles.back();
    // A title without a key stays in titles, where the checks can still see it, but Title cannot
    // find it. For a repeated key emplace keeps the earlier index: with the same key at 2 and 7,
    // Title returns titles[2].
    if (title.bHasKey)
      model.titleIndex.emplace(FoldedName(title.key), model.titles.size() - 1);
  }
  for (const CParserElement *pElement : Entries(model.pLocations, "Location"))
    model.locations.push_back(ReadLocation(pElement));
}
