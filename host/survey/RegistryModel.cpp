// RegistryModel.cpp - the sections of hhcolreg.dat as plain records, from
// the read-only view of the file (RegistryFileView.h): which elements are
// collections, titles, histories and Locations, and which title a key
// finds, are the view's; the records copy the texts that are shown.
#include "host/survey/RegistryModel.h"

namespace {

// Null becomes "", as a std::string must not be built from a null pointer. That loses the
// difference between absent and empty, so records that need it keep a bHas flag beside the text.
std::string TextOf(const char *pszText) { return pszText ? pszText : std::string(); }

// chm, chi and locationRef carry no flag of their own: in a history, an absent text and an empty
// one look the same.
CTitleHistory ReadHistory(const CHistoryView &source) {
  CTitleHistory history;
  history.pElement = source.pElement;
  history.bHasCollection = source.bHasCollection;
  history.nCollection = source.nCollection;
  history.chm = TextOf(source.pszTitleLocation);
  history.chi = TextOf(source.pszIndexLocation);
  history.locationRef = TextOf(source.pszLocationRef);
  history.bHasVersion = source.bHasVersion;
  history.nVersion = source.nVersion;
  return history;
}

} // namespace

// A scan in file order, so a repeated number answers its first entry. The flag is tested before
// the number, so an entry without a number cannot match whatever nNumber holds. The pointer goes
// into the vector and lasts only as long as collections is not changed.
const CRegisteredCollection *CRegistryModel::Collection(int nNumber) const {
  for (const CRegisteredCollection &collection : collections)
    if (collection.bHasNumber && collection.nNumber == nNumber)
      return &collection;
  return nullptr;
}

const CRegisteredTitle *CRegistryModel::Title(const std::string &key) const {
  // The view answers a pointer into its own title array, and its offset there is the index into
  // titles: a hit on the view's third title gives titles[2]. This holds only while both lists have
  // the same length and order.
  const CTitleView *pTitle = view.FindTitle(key.c_str());
  return pTitle ? &titles[static_cast<size_t>(pTitle - view.Titles().data())] : nullptr;
}

void ReadRegistryModel(const CParserElement *pRoot, CRegistryModel &model) {
  // The loops below append, so a model used before must be emptied first.
  model = CRegistryModel();
  model.view.Read(pRoot);
  const CRegistryFileView &view = model.view;
  model.pCollections = view.CollectionsSection();
  model.pDocCompilations = view.DocCompilationsSection();
  model.pLocations = view.LocationsSection();
  for (const CCollectionView &source : view.Collections()) {
    CRegisteredCollection collection;
    collection.pElement = source.pElement;
    collection.bHasNumber = source.bHasNumber;
    collection.nNumber = source.nNumber;
    collection.bHasFile = source.pszFile != nullptr;
    collection.file = TextOf(source.pszFile);
    model.collections.push_back(std::move(collection));
  }
  for (const CTitleView &source : view.Titles()) {
    CRegisteredTitle title;
    title.pElement = source.pElement;
    title.bHasKey = source.pszKey != nullptr;
    title.key = TextOf(source.pszKey);
    title.bHasLanguage = source.bHasLanguage;
    title.nLanguage = source.nLanguage;
    for (const CHistoryView &history : source.histories)
      title.histories.push_back(ReadHistory(history));
    // Each title of the view gets a record, even one without a key or history. Skipping or sorting
    // any here would shift the indexes that Title() relies on.
    model.titles.push_back(std::move(title));
  }
  for (const CLocationView &source : view.Locations()) {
    CRegisteredLocation location;
    location.pElement = source.pElement;
    // Set from the pointer, so a name that is there but empty still counts as present.
    location.bHasName = source.pszName != nullptr;
    location.name = TextOf(source.pszName);
    location.bHasCollection = source.bHasCollection;
    location.nCollection = source.nCollection;
    location.title = TextOf(source.pszTitle);
    location.path = TextOf(source.pszPath);
    location.volume = TextOf(source.pszVolume);
    model.locations.push_back(std::move(location));
  }
}
