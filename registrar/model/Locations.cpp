// Locations.cpp - the Location entries of hhcolreg.dat.
//
// A Location names a folder (on some volume) from which titles are read. It
// sits under XML\HTMLHelpDocInfo\Locations, is known by the text of its first
// LocName, and is in use while the first LocationHistory of some
// DocCompilation names it in its LocationRef. The routines change the tree
// in memory only; the Location operations save.
#include "registrar/model/RegistryFile.h"
#include "registrar/model/ValueLeaves.h"

#include <cstring>
#include <string>

static const char *const s_pszLocationsPath = "XML\\HTMLHelpDocInfo\\Locations";
static const char *const s_pszDocCompilationsPath =
    "XML\\HTMLHelpDocInfo\\DocCompilations";

namespace {

// The folder of a title's file: up to and including its last backslash, or
// the whole text without one. The whole folder is kept however long it is,
// rather than cut at a fixed buffer; the texts are single-byte ANSI, as
// everywhere in the library, so a byte search finds the separator.
std::string FolderOf(const char *pszTitleLocation) {
  if (!pszTitleLocation)
    return std::string();
  const char *pszLast = std::strrchr(pszTitleLocation, '\\');
  if (!pszLast)
    return std::string(pszTitleLocation);
  return std::string(pszTitleLocation, (size_t)(pszLast - pszTitleLocation) + 1);
}

// The five children of a Location, in schema order.
int BuildLocation(CParserElement *pElement, const CLocation &location) {
  return AddIntLeaf(pElement, "LocColNum", location.nColNum) &&
         AddTextLeaf(pElement, "LocName", location.pszLocationRef) &&
         AddTextLeaf(pElement, "TitleString", location.pszTitle) &&
         AddTextLeaf(pElement, "LocPath", FolderOf(location.pszTitleLocation).c_str()) &&
         AddTextLeaf(pElement, "Volume", location.pszVolume);
}

} // namespace

CParserElement *CColRegFile::FindLocation(CParserElement *pRoot, CLocation *pLocation) {
  CParserElement *pSection = pRoot ? pRoot->FindElement(s_pszLocationsPath, 0) : nullptr;
  if (!pSection) {
    m_Sink.ReportMessage("Unable to find MSDN Locations information");
    return nullptr;
  }
  const char *pszName = pLocation ? pLocation->pszLocationRef : nullptr;
  if (!pszName)
    return nullptr;

  const int nCount = pSection->ObjectCount();
  for (int i = 0; i < nCount; ++i) {
    CParserObject *pChild = pSection->Object(i);
    if (pChild->Type() != PARSER_ELEMENT || !pChild->IsText("Location", 0))
      continue;
    CParserElement *pEntry = static_cast<CParserElement *>(pChild);
    CParserElement *pName = FirstChildElement(pEntry, "LocName");
    if (pName && pName->FindAttributeText("value", pszName, 0))
      return pEntry;
  }
  return nullptr;
}

int CColRegFile::IsLocationRefInUse(CParserElement *pRoot, const char *pszName) {
  CParserElement *pSection =
      pRoot ? pRoot->FindElement(s_pszDocCompilationsPath, 0) : nullptr;
  if (!pSection) {
    m_Sink.ReportMessage("Unable to find MSDN DocCompilations information");
    return 0;
  }
  if (!pszName || !*pszName)
    return 0;

  // Only the first LocationHistory of each title counts.
  const int nCount = pSection->ObjectCount();
  for (int i = 0; i < nCount; ++i) {
    CParserObject *pChild = pSection->Object(i);
    if (pChild->Type() != PARSER_ELEMENT || !pChild->IsText("DocCompilation", 0))
      continue;
    CParserElement *pHistory =
        FirstChildElement(static_cast<CParserElement *>(pChild), "LocationHistory");
    CParserElement *pRef = FirstChildElement(pHistory, "LocationRef");
    if (pRef && pRef->FindAttributeText("value", pszName, 0))
      return 1;
  }
  return 0;
}

int CColRegFile::DeleteLocation(CParserElement *pRoot, const char *pszName) {
  Changing();
  CLocation location(0, pszName, nullptr, nullptr, nullptr);
  CParserElement *pEntry = FindLocation(pRoot, &location);
  if (!pEntry)
    return 0;
  if (IsLocationRefInUse(pRoot, pszName)) {
    m_Sink.ReportMessage("LocationRef still in use - will not remove");
    return 0;
  }
  CParserElement *pParent = pEntry->ParentElement();
  if (!pParent)
    return 0;
  return pParent->DeleteObject(pEntry);
}

int CColRegFile::AddLocation(CParserElement *pRoot, CLocation *pLocation) {
  Changing();
  if (!pLocation || !pLocation->pszTitleLocation) {
    m_Sink.ReportMessage("No Location path specified for Location entry");
    return 0;
  }
  CParserElement *pSection = pRoot ? pRoot->FindElement(s_pszLocationsPath, 0) : nullptr;
  if (!pSection) {
    m_Sink.ReportMessage("Unable to find MSDN Locations information");
    return 0;
  }
  CParserElement *pEntry = pSection->AddElement("Location");
  if (!pEntry) {
    m_Sink.ReportMessage("Unable to add new node to Locations");
    return 0;
  }
  m_Sink.ReportMessage("Adding DAT file LocationRef entry");
  if (!BuildLocation(pEntry, *pLocation)) {
    // Out of memory half-way: leave no half-built entry behind to be saved.
    pSection->DeleteObject(pEntry);
    m_Sink.ReportMessage("Unable to add new node to Locations");
    return 0;
  }
  return 1;
}

int CColRegFile::UpdateLocation(CParserElement *pElement, CLocation *pLocation) {
  Changing();
  if (!pElement || !pLocation)
    return 0;
  m_Sink.ReportMessage("Updating DAT LocRef entry");
  // The entry is rebuilt from the record alone: whatever else it carried goes.
  pElement->DeleteAll();
  if (!pElement->SetText("Location") || !BuildLocation(pElement, *pLocation))
    return 0;
  return 1;
}
