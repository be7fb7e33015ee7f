// RegistryFileView.cpp - the sections of hhcolreg.dat as plain facts.
#include "registrar/model/RegistryFileView.h"

#include "registrar/model/CollectionRows.h"
#include "registrar/model/FoldedText.h"
#include "registrar/model/ValueLeaves.h"

namespace {

// The children of pSection that are elements of that name, in order.
template <typename Visit>
void ForEachEntry(const CParserElement *pSection, const char *pszName, Visit visit) {
  // A null section counts as zero children, so a missing section is walked like an empty one.
  for (int i = 0, n = pSection ? pSection->ObjectCount() : 0; i < n; ++i) {
    const CParserObject *pChild = pSection->Object(i);
    // The type is tested first because the cast below holds only for elements; other kinds of
    // children are skipped.
    if (pChild->Type() == PARSER_ELEMENT && pChild->IsText(pszName, 0))
      visit(static_cast<const CParserElement *>(pChild));
  }
}

// The first value attribute of a leaf, as the models read a datum.
const CParserAttribute *LeafValue(const CParserElement *pLeaf) {
  return pLeaf ? pLeaf->FindAttribute("value", 0) : nullptr;
}

// Null also when the first value attribute is not a text, for instance an integer.
const char *LeafText(const CParserElement *pLeaf) {
  const CParserAttribute *pValue = LeafValue(pLeaf);
  return pValue && pValue->ValueType() == PARSER_VALUE_TEXT ? pValue->Value() : nullptr;
}

// On failure nValue is left as it was, so the views keep their own defaults, such as -1 for a
// collection number.
bool LeafInteger(const CParserElement *pLeaf, int &nValue) {
  const CParserAttribute *pValue = LeafValue(pLeaf);
  if (!pValue || pValue->ValueType() != PARSER_VALUE_INT)
    return false;
  nValue = pValue->IntValue();
  return true;
}

// Only the first child of that name is asked: when its value is missing or of another type, a
// later child of the same name does not replace it.
const char *ChildText(const CParserElement *pParent, const char *pszName) {
  return LeafText(FirstChildElement(pParent, pszName));
}

bool ChildInteger(const CParserElement *pParent, const char *pszName, int &nValue) {
  return LeafInteger(FirstChildElement(pParent, pszName), nValue);
}

// Calls add with the folded form of every text a lookup by text value would
// match on the leaf: each of its text value attributes that is not empty.
template <typename Add> void ForEachMatchedText(const CParserElement *pLeaf, Add add) {
  // Goes through every attribute, where LeafValue stops at the first value: a leaf with the values
  // "A" and "B" shows "A" as its text but is entered under both.
  for (int i = 0, n = pLeaf ? pLeaf->AttributeCount() : 0; i < n; ++i) {
    const CParserAttribute *pAttribute = pLeaf->Attribute(i);
    if (pAttribute->ValueType() == PARSER_VALUE_TEXT && pAttribute->IsText("value", 0) &&
        *pAttribute->Value())
      add(FoldedText(pAttribute->Value()));
  }
}

CHistoryView ReadHistory(const CParserElement *pElement) {
  CHistoryView history;
  history.pElement = pElement;
  // The element is kept beside the number read from it, because FindHistory searches the element
  // itself.
  history.pColNum = FirstChildElement(pElement, "ColNum");
  history.bHasCollection = LeafInteger(history.pColNum, history.nCollection);
  history.pszTitleLocation = ChildText(pElement, "TitleLocation");
  history.pszIndexLocation = ChildText(pElement, "IndexLocation");
  history.pszLocationRef = ChildText(pElement, "LocationRef");
  history.bHasVersion = ChildInteger(pElement, "Version", history.nVersion);
  return history;
}

} // namespace

// Starts from a new view, so a second Read keeps nothing of the earlier document, and a null root
// leaves empty lists and a default of -1.
void CRegistryFileView::Read(const CParserElement *pRoot) {
  *this = CRegistryFileView();
  if (!pRoot)
    return;
  m_pCollections = pRoot->FindElement("XML\\HTMLHelpDocInfo\\Collections", 0);
  m_pDocCompilations = pRoot->FindElement("XML\\HTMLHelpDocInfo\\DocCompilations", 0);
  m_pLocations = pRoot->FindElement("XML\\HTMLHelpDocInfo\\Locations", 0);

  // Holds the listed rows alone, for choosing the default; m_Collections takes every Collection
  // element, with bListed telling them apart.
  std::vector<CCollectionInfo> rows;
  ForEachEntry(m_pCollections, "Collection", [&](const CParserElement *pElement) {
    CCollectionView collection;
    collection.pElement = pElement;
    collection.pszFile = ChildText(pElement, "ColName");
    collection.bHasNumber = ChildInteger(pElement, "ColNum", collection.nNumber);
    CCollectionInfo row;
    collection.bListed = ReadCollectionRow(pElement, row, nullptr) != 0;
    if (collection.bListed)
      rows.push_back(row);
    m_Collections.push_back(collection);
  });
  m_nDefault = DefaultCollectionOf(rows.data(), static_cast<int>(rows.size()));

  ForEachEntry(m_pDocCompilations, "DocCompilation", [&](const CParserElement *pElement) {
    CTitleView title;
    title.pElement = pElement;
    const CParserElement *pId = FirstChildElement(pElement, "DocCompId");
    title.pszKey = LeafText(pId);
    title.bHasLanguage = ChildInteger(pElement, "DocCompLanguage", title.nLanguage);
    ForEachEntry(pElement, "LocationHistory", [&](const CParserElement *pHistory) {
      title.histories.push_back(ReadHistory(pHistory));
    });
    // The position this title takes when it is pushed below. The index stores positions, not
    // pointers, because the vector moves its elements as it grows.
    const size_t nIndex = m_Titles.size();
    // emplace leaves an existing key alone, so the first title in document order wins: if titles 0
    // and 3 hold the same key, it stays at 0.
    ForEachMatchedText(pId,
                       [&](std::string &&key) { m_TitleIndex.emplace(key, nIndex); });
    // Only the first LocationHistory of a title holds its Location in use.
    ForEachMatchedText(
        FirstChildElement(FirstChildElement(pElement, "LocationHistory"), "LocationRef"),
        [&](std::string &&name) { m_LocationsInUse.insert(name); });
    m_Titles.push_back(std::move(title));
  });

  ForEachEntry(m_pLocations, "Location", [&](const CParserElement *pElement) {
    CLocationView location;
    location.pElement = pElement;
    const CParserElement *pName = FirstChildElement(pElement, "LocName");
    location.pszName = LeafText(pName);
    location.bHasCollection = ChildInteger(pElement, "LocColNum", location.nCollection);
    location.pszTitle = ChildText(pElement, "TitleString");
    location.pszPath = ChildText(pElement, "LocPath");
    location.pszVolume = ChildText(pElement, "Volume");
    // As for titles, the position is taken before the push, and the first Location to hold a name
    // keeps it.
    const size_t nIndex = m_Locations.size();
    ForEachMatchedText(
        pName, [&](std::string &&name) { m_LocationIndex.emplace(name, nIndex); });
    m_Locations.push_back(location);
  });
}

const CCollectionView *CRegistryFileView::FindCollection(int nNumber) const {
  if (nNumber == -1)
    nNumber = m_nDefault;
  // Rows without a number hold -1 too, and never stand in for the default.
  if (nNumber == -1)
    return nullptr;
  // An unlisted row is passed over even when its number matches, so a later listed row of that
  // number can still be found.
  for (const CCollectionView &collection : m_Collections) {
    const int nRowNumber = collection.bHasNumber ? collection.nNumber : -1;
    if (collection.bListed && nRowNumber == nNumber)
      return &collection;
  }
  return nullptr;
}

// The key is folded as the index entries were, so letter case does not matter. The result points
// into m_Titles and holds until the next Read.
const CTitleView *CRegistryFileView::FindTitle(const char *pszKey) const {
  if (!pszKey)
    return nullptr;
  auto it = m_TitleIndex.find(FoldedText(pszKey));
  return it == m_TitleIndex.end() ? nullptr : &m_Titles[it->second];
}

const CHistoryView *CRegistryFileView::FindHistory(const CTitleView &title,
                                                   int nColNum) const {
  // Unlike in FindCollection, -1 does not stand for the default here; a caller must turn it into a
  // real number first.
  if (nColNum < 0)
    return nullptr;
  // Asks the ColNum element for a value equal to nColNum instead of comparing nCollection, which
  // comes from the first value attribute alone.
  for (const CHistoryView &history : title.histories)
    if (history.pColNum && history.pColNum->FindAttributeInt("value", nColNum, 0))
      return &history;
  return nullptr;
}

const CLocationView *CRegistryFileView::FindLocation(const char *pszName) const {
  if (!pszName)
    return nullptr;
  auto it = m_LocationIndex.find(FoldedText(pszName));
  return it == m_LocationIndex.end() ? nullptr : &m_Locations[it->second];
}

// If a title's first LocationHistory refers to "A" and its second to "B", that title puts "A" in
// use but not "B". A null or empty name is never in use.
bool CRegistryFileView::IsLocationInUse(const char *pszName) const {
  return pszName && *pszName && m_LocationsInUse.count(FoldedText(pszName)) != 0;
}
