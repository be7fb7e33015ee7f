// OrdinalChecks.cpp - the checks and the Location operations.
//
// Each reads or writes hhcolreg.dat alone (or reads one .col file), so the
// ordinal order of steps is already all or nothing: every policy runs
// these steps.
#include "registrar/session/SessionRun.h"

#include <string>

// The text of a value leaf of pEntry (<Name value="..."/>), or "".
static std::string LeafValue(CParserElement *pEntry, const char *pszName) {
  // A missing leaf, a leaf without a value attribute and an empty value all give "". The text is
  // copied because Value() shares one buffer, which a later call may overwrite.
  CParserElement *pLeaf = pEntry->FindElement(pszName, 0);
  CParserAttribute *pValue = pLeaf ? pLeaf->FindAttribute("value", 0) : nullptr;
  return pValue ? std::string(pValue->Value()) : std::string();
}

// Looks the key up in hhcolreg.dat and changes nothing. A failed discovery returns before the
// options block, so the host sees no options in that case.
void CSessionRun::OrdinalCheckTitle(const CCheckTitleRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszUniqueKey = RequestText(request.uniqueKey);
  // Discovery comes before the options block here.
  CParserElement *pRoot = DiscoverOrFail();
  if (!pRoot)
    return;
  reg.DumpOptions("CheckCOL", nullptr, nullptr, nullptr, pszUniqueKey, nullptr, -1,
                  request.nCollection, 0, 0);
  if (pszUniqueKey)
    m_Outcome.uniqueKey = pszUniqueKey;
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  // Only the language, collection and key are filled in for the search; null and -1 stand for the
  // help files, the version and the LocationRef.
  CDocCompilation doc(nullptr, nullptr, reg.m_nLanguageId, -1, request.nCollection,
                      pszUniqueKey, nullptr);
  CParserElement *pEntry = reg.m_ColRegFile.FindDocCompilation(pRoot, &doc);
  // The collections it is in come from this read too (check --collection).
  if (pEntry)
    m_Outcome.titles.push_back(SessionTitleOf(pEntry));
  AnswerFound(pEntry != nullptr, "DocCompilation entry found for supplied GUID",
              "No DocCompilation entry found for supplied GUID",
              "No title with this unique key is registered.");
}

// Reports how far a contents path can be followed in one collection's .col file. The path of that
// file comes from the collections table, so discovery has to precede GetCollectionFilePath.
void CSessionRun::OrdinalCheckContents(const CCheckContentsRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszContents = RequestText(request.contents);
  const char *pszUniqueKey = RequestText(request.uniqueKey);
  int nColNum = request.nCollection;
  reg.DumpOptions("CheckCOL", pszContents, nullptr, nullptr, pszUniqueKey, nullptr, -1,
                  nColNum, 0, 0);
  if (pszUniqueKey)
    m_Outcome.uniqueKey = pszUniqueKey;
  // A negative number asks for the default collection, while 0 and above are used as given. The
  // options block above has already shown the number as requested.
  if (nColNum < 0) {
    nColNum = reg.GetDefaultCollection();
    reg.ReportMessage("Using default collection number (%d)", nColNum);
  }
  CParserElement *pDatRoot = DiscoverOrFail();
  if (!pDatRoot)
    return;
  NoteCollection(nColNum);
  // Discovery was for the collections table, which holds copies.
  reg.m_ColRegFile.Release();
  // A null path means that the collection is not in the table. It is kept until the load has
  // failed, where it decides between NoSuchCollection and FileNotParsed.
  const char *pszColPath = reg.GetCollectionFilePath(nColNum);
  if (pszColPath)
    FileOf(SessionFileKind::Collection, nColNum, pszColPath);
  bool bNoDocument = false;
  CParserElement *pRoot = reg.LoadColFile(nColNum, &bNoDocument);
  if (!pRoot) {
    reg.ReportMessage("Unable to parse COL file :CheckCOL");
    m_Outcome.bNoDocument = bNoDocument;
    if (!pszColPath)
      Fail(SessionReason::NoSuchCollection, "Collection " + std::to_string(nColNum) +
                                                " is not in the collection registry.");
    else
      FailOn(pszColPath, SessionReason::FileNotParsed,
             std::string("Could not read or parse the collection file ") + pszColPath +
                 ".");
    return;
  }
  CColEntry result;
  const CColFind found =
      reg.m_ColFile.Search(pRoot, CContentsPath(pszContents), pszUniqueKey, &result);
  if (!found.Element()) {
    reg.ReportMessage("No COL file entry found for supplied contents string");
    // Both cases end as NotFound; the missing element is noted as well, so that a file without
    // Folders can be told from one that merely lacks the path.
    if (!found.pFolders) {
      m_Outcome.failedFile = pszColPath ? pszColPath : "";
      m_Outcome.missingElement = "XML\\HTMLHelpCollection\\Folders";
    }
    Fail(SessionReason::NotFound, "Nothing of the contents path is in the collection.");
    return;
  }
  // A partial match counts as success. If only the first 2 of 3 levels are there, the outcome
  // succeeds with nLevelFound 2, so a caller that needs the whole path must compare the level.
  m_Outcome.nLevelFound = found.Levels();
  reg.ReportMessage("COL file entry found up to level %d", found.Levels());
  if (result.pszUniqueKey) {
    m_Outcome.foundKey = result.pszUniqueKey;
    reg.ReportMessage("GUID found: %s", result.pszUniqueKey);
  }
  Succeed();
}

// Adds a Location to hhcolreg.dat or updates the one with the same LocationRef. Input is checked
// and the collection resolved before PrepareOrFail, and the file is saved only after the tree has
// been changed.
void CSessionRun::OrdinalInstallLocation(const CInstallLocationRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  int nColNum = request.nCollection;
  CLocation location(nColNum, RequestText(request.locationRef),
                     RequestText(request.titleLocation), RequestText(request.title),
                     RequestText(request.volume));
  if (request.bKeepTitle || request.bKeepVolume) {
    // What to keep is looked up first, quietly, as a host reads a Location
    // before it updates it; the operation then finds the environment
    // discovered, in the same parse under the same lock.
    CQuietRegistrar quiet(reg);
    reg.m_ColRegFile.TrustKeptParse();
    // The result is not examined here: DiscoverOrFail below asks again with reports on and ends
    // the operation if there is no root. The quiet object goes with this block, so the refusal
    // that may follow does reach the host.
    reg.DiscoverHelpEnvironment();
  }
  if (!location.pszLocationRef || !location.pszTitleLocation) {
    reg.ReportMessage(
        "No Location entry added - please supply LocationRef and TitleLocation");
    Fail(SessionReason::RefusedInput,
         "Give both the LocationRef and the title location.");
    return;
  }
  if (!ResolveDefaultCollection(nColNum))
    return;
  // The location was built with the number as requested; it takes the resolved one before it is
  // searched for or written.
  location.nColNum = nColNum;
  NoteCollection(nColNum);
  if (!PrepareOrFail(nColNum, request.bBackup, request.bRebuildIndex))
    return;
  CParserElement *pRoot = DiscoverOrFail("Unable to Install Location");
  if (!pRoot)
    return;
  const CSessionFile &dat = FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  CParserElement *pEntry = reg.m_ColRegFile.FindLocation(pRoot, &location);
  m_Outcome.bLocationUpdated = pEntry != nullptr;
  // What the entry keeps is read in this same parse.
  if (pEntry && request.bKeepTitle && !location.pszTitle) {
    m_Outcome.keptTitle = LeafValue(pEntry, "TitleString");
    // The location holds only a pointer, so the text has to live in m_Outcome until the update is
    // done; a local string would leave it dangling. An empty title becomes null, as an empty
    // request text does.
    location.pszTitle = RequestText(m_Outcome.keptTitle);
  }
  if (pEntry && request.bKeepVolume && !location.pszVolume) {
    m_Outcome.keptVolume = LeafValue(pEntry, "Volume");
    location.pszVolume = RequestText(m_Outcome.keptVolume);
  }
  int bChanged = pEntry ? reg.m_ColRegFile.UpdateLocation(pEntry, &location)
                        : reg.m_ColRegFile.AddLocation(pRoot, &location);
  if (!bChanged) {
    reg.ReportMessage("Unable to modify %s", reg.m_szColRegFileName);
    if (!pRoot->FindElement("XML\\HTMLHelpDocInfo\\Locations", 0))
      m_Outcome.missingElement = "XML\\HTMLHelpDocInfo\\Locations";
    FailOn(dat.path, SessionReason::EntryNotChanged,
           std::string("The Location could not be written into ") +
               reg.m_szColRegFileName + "; see the messages before this one.");
    return;
  }
  // Success is declared only once the file is written, since until then the change exists in
  // memory alone.
  if (SaveDatNow())
    Succeed();
}

// Shared by the check and the removal, which call it before the options block and discovery. The
// host's message is the same for both; pszSentence gives the outcome its own wording.
bool CSessionRun::LocationRefGiven(const char *pszLocationRef, const char *pszSentence) {
  if (pszLocationRef)
    return true;
  m_Registrar.ReportMessage("No Location entry added - please supply LocationRef and "
                            "TitleLocation and Collection");
  Fail(SessionReason::RefusedInput, pszSentence);
  return false;
}

void CSessionRun::OrdinalCheckLocation(const CCheckLocationRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszLocationRef = RequestText(request.locationRef);
  if (!LocationRefGiven(pszLocationRef, "Give the LocationRef to look for."))
    return;
  reg.DumpOptions("CheckLocation", nullptr, nullptr, nullptr, nullptr, pszLocationRef, -1,
                  -1, 0, 0);
  CParserElement *pRoot = DiscoverOrFail();
  if (!pRoot)
    return;
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  // Only the LocationRef is filled in, as this is a search and nothing of the location gets
  // written.
  CLocation location(-1, pszLocationRef, nullptr, nullptr, nullptr);
  AnswerFound(reg.m_ColRegFile.FindLocation(pRoot, &location) != nullptr,
              "Location entry found for supplied LocationRef",
              "No Location entry found for supplied LocationRef",
              "No Location of this LocationRef is registered.");
}

// Deletes the Location from the tree, then saves. When DeleteLocation refuses, nothing is saved,
// and a second look-up finds the reason for the outcome.
void CSessionRun::OrdinalRemoveLocation(const CRemoveLocationRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  const char *pszLocationRef = RequestText(request.locationRef);
  if (!LocationRefGiven(pszLocationRef, "Give the LocationRef to remove."))
    return;
  reg.DumpOptions("RemoveLocation", nullptr, nullptr, nullptr, nullptr, pszLocationRef,
                  -1, -1, 0, 0);
  CParserElement *pRoot = DiscoverOrFail();
  if (!pRoot)
    return;
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  // Found, not in use, taken from its parent: the entry routine's steps.
  if (!reg.m_ColRegFile.DeleteLocation(pRoot, pszLocationRef)) {
    // Why it refused, asked again without a word to the host: the
    // deletion has reported what the ordinal members report.
    CLocation location(0, pszLocationRef, nullptr, nullptr, nullptr);
    // Declared outside the block so that the answer outlasts the quiet object, whose silence
    // should cover this look-up only.
    bool bExists;
    {
      CQuietRegistrar quiet(reg);
      bExists = reg.m_ColRegFile.FindLocation(pRoot, &location) != nullptr;
    }
    // The reason follows by elimination: with no such Location it is NotFound, and one that exists
    // but was not deleted counts as InUse.
    if (!bExists)
      Fail(SessionReason::NotFound, "No Location of this LocationRef is registered.");
    else
      Fail(SessionReason::InUse,
           "A registered title still refers to this Location; remove the title first.");
    return;
  }
  reg.ReportMessage("Location removed");
  if (SaveDatNow())
    Succeed();
}
