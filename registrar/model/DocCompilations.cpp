// DocCompilations.cpp - the DocCompilation entries of hhcolreg.dat.
//
// Each help title is one DocCompilation under
// XML\HTMLHelpDocInfo\DocCompilations, keyed by the text of its first
// DocCompId, with one LocationHistory per collection (keyed by the integer of
// its first ColNum). Every datum sits in the "value" attribute of a leaf
// element. The routines change the tree in memory only; the caller saves,
// except CleanDATfile, which writes the file itself.
#include "registrar/model/RegistryFile.h"
#include "registrar/model/ValueLeaves.h"

static const char *const s_pszDocCompilationsPath =
    "XML\\HTMLHelpDocInfo\\DocCompilations";

namespace {

// Appends one LocationHistory for the record's collection, children in
// schema order; Version only for a version that is not negative. On running
// out of memory the partial history is taken out again.
int AddLocationHistory(CParserElement *pEntry, const CDocCompilation &doc) {
  CParserElement *pHistory = pEntry->AddElement("LocationHistory");
  if (!pHistory)
    return 0;
  int bOk = AddIntLeaf(pHistory, "ColNum", doc.nColNum) &&
            AddTextLeaf(pHistory, "TitleLocation", doc.pszTitleLocation) &&
            AddTextLeaf(pHistory, "IndexLocation", doc.pszIndexLocation) &&
            AddTextLeaf(pHistory, "LocationRef", doc.pszLocationRef) &&
            (doc.nVersion < 0 || AddIntLeaf(pHistory, "Version", doc.nVersion));
  if (!bOk)
    pEntry->DeleteObject(pHistory);
  return bOk;
}

int HasChildElement(const CParserElement *pParent, const char *pszName) {
  return FirstChildElement(pParent, pszName) ? 1 : 0;
}

} // namespace

CParserElement *CColRegFile::FindDocCompilation(CParserElement *pRoot,
                                                CDocCompilation *pDocComp) {
  if (!pDocComp) {
    m_Sink.ReportMessage("No CDocCompilation structure provided");
    return nullptr;
  }
  CParserElement *pSection =
      pRoot ? pRoot->FindElement(s_pszDocCompilationsPath, 0) : nullptr;
  if (!pSection) {
    m_Sink.ReportMessage("Unable to find MSDN DocCompilations information");
    return nullptr;
  }
  const char *pszKey = pDocComp->pszUniqueKey;
  if (!pszKey)
    return nullptr;

  // One pass over the section; each entry costs a look at its first children.
  const int nCount = pSection->ObjectCount();
  for (int i = 0; i < nCount; ++i) {
    CParserObject *pChild = pSection->Object(i);
    if (pChild->Type() != PARSER_ELEMENT || !pChild->IsText("DocCompilation", 0))
      continue;
    CParserElement *pEntry = static_cast<CParserElement *>(pChild);
    CParserElement *pId = FirstChildElement(pEntry, "DocCompId");
    if (pId && pId->FindAttributeText("value", pszKey, 0))
      return pEntry;
  }
  return nullptr;
}

CParserElement *CColRegFile::FindLocationHistory(CParserElement *pEntry,
                                                 CDocCompilation *pDocComp) {
  if (!pDocComp)
    return nullptr;
  if (pDocComp->nColNum < 0) {
    m_Sink.ReportMessage("Must supply Collection Number for LocationHistory search");
    return nullptr;
  }
  if (!pEntry || pEntry->Type() != PARSER_ELEMENT || !pEntry->IsText("DocCompilation", 0))
    return nullptr;

  const int nCount = pEntry->ObjectCount();
  for (int i = 0; i < nCount; ++i) {
    CParserObject *pChild = pEntry->Object(i);
    if (pChild->Type() != PARSER_ELEMENT || !pChild->IsText("LocationHistory", 0))
      continue;
    CParserElement *pHistory = static_cast<CParserElement *>(pChild);
    CParserElement *pColNum = FirstChildElement(pHistory, "ColNum");
    if (!pColNum) {
      m_Sink.ReportMessage("No Collection Number found in DAT entry");
      continue;
    }
    if (pColNum->FindAttributeInt("value", pDocComp->nColNum, 0))
      return pHistory;
  }
  return nullptr;
}

int CColRegFile::AddDocCompilation(CParserElement *pRoot, CDocCompilation *pDocComp) {
  Changing();
  if (!pDocComp)
    return 0;
  if (pDocComp->nColNum < 0) {
    m_Sink.ReportMessage("Illegal Collection number");
    return 0;
  }
  CParserElement *pSection =
      pRoot ? pRoot->FindElement(s_pszDocCompilationsPath, 0) : nullptr;
  if (!pSection) {
    m_Sink.ReportMessage("Unable to find MSDN DocCompilations information");
    return 0;
  }
  CParserElement *pEntry = pSection->AddElement("DocCompilation");
  if (!pEntry) {
    m_Sink.ReportMessage("Unable to add new node to DocCompilations");
    return 0;
  }
  // printf shows an absent key as "(null)"; say so without relying on it.
  const char *pszKey = pDocComp->pszUniqueKey ? pDocComp->pszUniqueKey : "(null)";
  if (pDocComp->nVersion < 0)
    m_Sink.ReportMessage("Adding DAT file entry (Key is %s)", pszKey);
  else
    m_Sink.ReportMessage("Adding DAT file entry (Key is %s, Version %d)", pszKey,
                         pDocComp->nVersion);

  int bOk = AddTextLeaf(pEntry, "DocCompId", pDocComp->pszUniqueKey) &&
            AddIntLeaf(pEntry, "DocCompLanguage", pDocComp->nLanguageId) &&
            AddLocationHistory(pEntry, *pDocComp);
  if (!bOk) {
    // Out of memory half-way: leave no half-built entry behind to be saved.
    pSection->DeleteObject(pEntry);
    m_Sink.ReportMessage("Unable to add new node to DocCompilations");
    return 0;
  }
  return 1;
}

int CColRegFile::UpdateDocCompilation(CParserElement *pEntry, CDocCompilation *pDocComp) {
  Changing();
  if (!pEntry || !pDocComp)
    return 0;
  m_Sink.ReportMessage("Updating DAT DocComp entry");

  // A language held as text becomes an integer value.
  if (!SetIntLeaf(pEntry, "DocCompLanguage", pDocComp->nLanguageId))
    return 0;

  CParserElement *pHistory = FindLocationHistory(pEntry, pDocComp);
  if (!pHistory)
    return AddLocationHistory(pEntry, *pDocComp);

  m_Sink.ReportMessage("Updating existing LocationHistory entry");
  if (!SetTextLeaf(pHistory, "LocationRef", pDocComp->pszLocationRef) ||
      !SetTextLeaf(pHistory, "TitleLocation", pDocComp->pszTitleLocation) ||
      !SetTextLeaf(pHistory, "IndexLocation", pDocComp->pszIndexLocation))
    return 0;

  CParserElement *pVersion = FirstChildElement(pHistory, "Version");
  if (pVersion && pDocComp->nVersion < 0)
    pHistory->DeleteObject(pVersion);
  else if (pDocComp->nVersion >= 0 &&
           !SetIntLeaf(pHistory, "Version", pDocComp->nVersion))
    return 0;
  return 1;
}

int CColRegFile::RemoveDocCompilation(CParserElement *pEntry, CDocCompilation *pDocComp) {
  Changing();
  if (!pEntry || !pDocComp)
    return 0;
  CParserElement *pParent = pEntry->ParentElement();

  if (pDocComp->nColNum < 0) {
    if (!pParent)
      return 0;
    pParent->DeleteObject(pEntry);
    m_Sink.ReportMessage("Deleting DocComplation entry");
    return 1;
  }

  CParserElement *pHistory = FindLocationHistory(pEntry, pDocComp);
  if (!pHistory)
    return 1;
  pEntry->DeleteObject(pHistory);
  m_Sink.ReportMessage("Deleting LocationHistory entry from DocCompilation");

  if (HasChildElement(pEntry, "LocationHistory"))
    return 1;
  m_Sink.ReportMessage(
      "No remaining LocationHistory entries: Deleting DocComplation entry");
  if (pParent)
    pParent->DeleteObject(pEntry);
  return 1;
}

int CColRegFile::CleanDATfile(CParserElement *pRoot, int nColNum,
                              const char *pszUniqueKey) {
  if (!pszUniqueKey || !*pszUniqueKey)
    return 0;
  if (nColNum < 0) {
    nColNum = m_Environment.DefaultCollection();
    m_Sink.ReportMessage("Using default collection number (%d)", nColNum);
  }

  CDocCompilation doc(nullptr, nullptr, m_Environment.LanguageId(), -1, nColNum,
                      pszUniqueKey, nullptr);
  CParserElement *pEntry = FindDocCompilation(pRoot, &doc);
  if (!pEntry) {
    m_Sink.ReportMessage("No previous help entry found");
    return 1;
  }
  m_Sink.ReportMessage("DAT file entry for GUID found");
  RemoveDocCompilation(pEntry, &doc);

  if (!Save(m_Environment.ColRegFilePath())) {
    m_Sink.ReportMessage("Unable to write %s", m_Environment.ColRegFileName());
    return 0;
  }
  return 1;
}
