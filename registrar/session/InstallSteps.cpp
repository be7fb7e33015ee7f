// InstallSteps.cpp - the named steps of Install, shared by both orders.
//
// Inputs: the options block, the contents path, the collection and the
// key. TitleEntry: the DocCompilation in hhcolreg.dat's document.
// ColEntry: the title entry in a .col document. None of them saves.
#include "registrar/model/CollectionFileView.h"
#include "registrar/model/ContentsPathCheck.h"
#include "registrar/session/AtomicCommon.h"
#include "registrar/session/InstallPlan.h"

#include <string>

// Carries one install request from its raw texts to changed documents in memory, leaving the
// saving to the caller. The steps share a CInstallPlan: the contents checks read it, the key step
// completes its collection number, key and entry, and the two entry steps then apply it to
// hhcolreg.dat's tree and the .col tree. The plan keeps a reference to the request, which must
// outlive it. A step that returns false ends the install, and the facts gathered on the way go
// into m_Outcome.
CInstallPlan::CInstallPlan(const CInstallRequest &request, int nLanguageId)
    : request(request), contents(RequestText(request.contents)),
      docComp(RequestText(request.chiFile), RequestText(request.chmFile), nLanguageId,
              request.nVersion, request.nCollection, RequestText(request.uniqueKey),
              RequestText(request.locationRef)),
      nColNum(request.nCollection) {}

void CSessionRun::DumpInstallOptions(const CInstallRequest &request) {
  m_Registrar.DumpOptions("Install", RequestText(request.contents),
                          RequestText(request.chmFile), RequestText(request.chiFile),
                          RequestText(request.uniqueKey),
                          RequestText(request.locationRef), request.nVersion,
                          request.nCollection, request.bBackup, request.bRebuildIndex);
}

// The folder check runs for every caller, the text check only when bTextRule is set;
// OrdinalInstall passes false. It must run before InstallPrepare and the entry steps, since its
// refusals say that nothing was changed.
bool CSessionRun::InstallContentsChecks(const CInstallPlan &plan, bool bTextRule) {
  CHelpRegistrar &reg = m_Registrar;
  // A path whose folders the search cannot walk would be placed elsewhere
  // and could not be removed again: refused before anything changes.
  int nFolder = 0;
  if (const char *pszFault = ContentsPathFault(plan.contents, nFolder)) {
    reg.ReportMessage("Contents path refused: folder %d %s", nFolder, pszFault);
    NoteRefusal("contents path", "folder " + std::to_string(nFolder) + " " + pszFault);
    Fail(SessionReason::RefusedInput,
         "Folder " + std::to_string(nFolder) + " of the contents path " + pszFault + ".");
    return false;
  }
  if (!bTextRule)
    return true;
  // Levels count from 0 here but from 1 in the messages, so a fault in Level(0) is reported as
  // folder 1.
  for (int i = 0, n = plan.contents.LevelCount(); i < n; ++i) {
    if (const char *pszFault = TextFault(plan.contents.Level(i))) {
      reg.ReportMessage("Contents path refused: folder %d %s", i + 1, pszFault);
      NoteRefusal("contents path", "folder " + std::to_string(i + 1) + " " + pszFault);
      Fail(SessionReason::RefusedInput, "Folder " + std::to_string(i + 1) +
                                            " of the contents path " + pszFault +
                                            ", which a collection file cannot hold; "
                                            "nothing was changed.");
      return false;
    }
  }
  // The key may still be null at this point: InstallCollectionAndKey generates a missing one
  // later, so this loop tests only a key that the request gave.
  const CDocCompilation &doc = plan.docComp;
  const struct {
    const char *pszText;
    const char *pszName;
  } texts[] = {{doc.pszTitleLocation, "CHM file"},
               {doc.pszIndexLocation, "CHI file"},
               {doc.pszUniqueKey, "unique key"},
               {doc.pszLocationRef, "LocationRef"}};
  for (const auto &text : texts) {
    if (const char *pszFault = TextFault(text.pszText)) {
      reg.ReportMessage("%s refused: it %s", text.pszName, pszFault);
      NoteRefusal(text.pszName, pszFault);
      Fail(SessionReason::RefusedInput, std::string("The ") + text.pszName + " " +
                                            pszFault +
                                            ", which the files cannot hold; nothing was "
                                            "changed.");
      return false;
    }
  }
  return true;
}

bool CSessionRun::InstallCollectionAndKey(CInstallPlan &plan) {
  CHelpRegistrar &reg = m_Registrar;
  if (!ResolveDefaultCollection(plan.nColNum))
    return false;
  // The constructor copied the request's collection number into docComp. ResolveDefaultCollection
  // may have replaced plan.nColNum since, and without this line the title's entry would be looked
  // up under the old number.
  plan.docComp.nColNum = plan.nColNum;
  NoteCollection(plan.nColNum);
  if (!plan.docComp.pszUniqueKey) {
    plan.docComp.pszUniqueKey = reg.GenerateUniqueKey();
    if (!plan.docComp.pszUniqueKey) {
      reg.ReportMessage("Unable to generate unique key");
      Fail(SessionReason::KeyNotGenerated, "No unique key could be generated; give one.");
      return false;
    }
    m_Outcome.bKeyGenerated = true;
  }
  m_Outcome.uniqueKey = plan.docComp.pszUniqueKey;
  // The entry can be built only now, because it needs the final key, given or generated. ColPart()
  // reads this entry, so it has its proper answer only after this step.
  plan.entry = CColEntry(plan.contents, plan.docComp.pszUniqueKey, reg.m_nLanguageId);
  // A path no collection file could hold is refused before either file
  // changes.
  if (plan.entry.pszUniqueKey && !reg.m_ColFile.ContentsFitAColFile(plan.contents)) {
    NoteRefusal("contents path", "too deep for a COL file (" +
                                     std::to_string(plan.contents.LevelCount()) +
                                     " levels)");
    Fail(SessionReason::RefusedInput,
         "The contents path has more levels than a collection file can hold.");
    return false;
  }
  return true;
}

// Needs the collection number that InstallCollectionAndKey settled. OrdinalInstall calls it before
// its first save, so that a requested backup is made before the install changes a file.
bool CSessionRun::InstallPrepare(const CInstallPlan &plan) {
  return PrepareOrFail(plan.nColNum, plan.request.bBackup, plan.request.bRebuildIndex);
}

bool CSessionRun::InstallTitleEntry(CParserElement *pDatRoot, CInstallPlan &plan) {
  CHelpRegistrar &reg = m_Registrar;
  // Lacking a help file is no failure, since the .col part may still be wanted. With a CHM file
  // but no CHI file, DatPart() is false, the tree stays as it is, and OrdinalInstall skips the
  // save but goes on.
  if (!plan.DatPart()) {
    reg.ReportMessage("No DocCompilation entry added (must supply help files)");
    return true;
  }
  CParserElement *pEntry = reg.m_ColRegFile.FindDocCompilation(pDatRoot, &plan.docComp);
  // Noted before the change is tried, so it tells that an entry existed, not that the update
  // succeeded.
  m_Outcome.bTitleUpdated = pEntry != nullptr;
  const int bChanged = pEntry
                           ? reg.m_ColRegFile.UpdateDocCompilation(pEntry, &plan.docComp)
                           : reg.m_ColRegFile.AddDocCompilation(pDatRoot, &plan.docComp);
  if (bChanged)
    return true;
  reg.ReportMessage("Unable to modify %s", reg.m_szColRegFileName);
  // Looked up only after a failure, to tell a document without its DocCompilations element from
  // other causes.
  if (!pDatRoot->FindElement("XML\\HTMLHelpDocInfo\\DocCompilations", 0))
    m_Outcome.missingElement = "XML\\HTMLHelpDocInfo\\DocCompilations";
  FailOn(reg.m_szColRegFilePath, SessionReason::EntryNotChanged,
         std::string("The title's entry could not be written into ") +
             reg.m_szColRegFileName + "; see the messages before this one.");
  return false;
}

// Searches for the longest part of the path already there, collects old entries of the key if
// bMove is set, adds the new entry, and only then deletes the old ones. When the addition fails,
// the old entries are therefore still in place.
bool CSessionRun::InstallColEntry(CParserElement *pColRoot, CInstallPlan &plan,
                                  const std::string &colPath, bool bMove) {
  CHelpRegistrar &reg = m_Registrar;
  const CColEntry &entry = plan.entry;
  reg.ReportMessage("Searching COL file for \"%s\"", entry.pszContents);
  CColFind found =
      reg.m_ColFile.Search(pColRoot, plan.contents, entry.pszUniqueKey, nullptr);
  if (found.Element()) {
    // Depth alone picks the message: for a path of 3 levels, Levels() of 3 gives the first one and
    // 2 gives "up to level 2".
    if (found.Levels() == entry.nLevels)
      reg.ReportMessage("Found complete folder entry with different GUID");
    else
      reg.ReportMessage("Found entry up to level %d", found.Levels());
    m_Outcome.nLevelFound = found.Levels();
  } else {
    reg.ReportMessage("Entry not found");
    m_Outcome.nLevelFound = 0;
    // Everything goes under the Folders element; when there is none, the
    // look-up says so again, and the addition below fails.
    found = CColFind();
    found.pFolders = reg.m_ColFile.GetColFolders(pColRoot);
  }
  // Entries of the key elsewhere, found before the addition so that the
  // new one is not among them.
  struct COldEntry {
    CParserElement *pEntry;
    std::string contents;
  };
  std::vector<COldEntry> elsewhere;
  // HasEntryOf comes first so that the view of the whole tree is built only when there is
  // something to move. An entry already found under the requested path is left out here and in the
  // loop below, or it would be deleted as an old one.
  if (bMove && found.pFolders &&
      CCollectionFileView::HasEntryOf(pColRoot, entry.pszUniqueKey,
                                      found.bEntryFound ? found.pEntry : nullptr)) {
    // The view lasts only for this block. What is kept from it is a pointer into the document and
    // a copy of the path text, and both remain usable after it is gone.
    CCollectionFileView view;
    view.Read(pColRoot);
    for (const CColNodeView *pOther : view.EntriesOf(entry.pszUniqueKey))
      if (!found.bEntryFound || pOther->pElement != found.pEntry)
        // The view only reads; the document is this operation's to change.
        elsewhere.push_back({const_cast<CParserElement *>(pOther->pElement),
                             view.ContentsPathOf(*pOther)});
  }
  // A path of 3 levels with 2 folders already present gives 1 folder created. The figure is set
  // back to 0 if the addition fails.
  m_Outcome.nFoldersCreated = entry.nLevels - found.nFolders;
  if (!reg.m_ColFile.AddColEntry(found, plan.contents, entry)) {
    reg.ReportMessage("Unable to add new entry to %s",
                      Shown(reg.GetCollectionFileName(plan.nColNum)));
    m_Outcome.nFoldersCreated = 0;
    if (!found.pFolders)
      m_Outcome.missingElement = "XML\\HTMLHelpCollection\\Folders";
    FailOn(colPath, SessionReason::EntryNotChanged,
           "The title entry could not be added to " + colPath +
               "; see the messages before this one.");
    return false;
  }
  reg.m_ColFile.TidyFolderChain(found.Start());
  // The addition leaves every ancestor of the new entry with a Folder
  // child, so deleting an old entry and the folders it empties cannot
  // reach the new one.
  for (const COldEntry &other : elsewhere) {
    reg.ReportMessage("Moving the entry of %s from \"%s\" to \"%s\"", entry.pszUniqueKey,
                      other.contents.c_str(), entry.pszContents);
    reg.m_ColFile.DeleteColEntry(other.pEntry);
    // Each old entry is deleted, but the outcome has room for one move: with two old entries,
    // movedFrom names the first.
    if (!m_Outcome.bMoved) {
      m_Outcome.bMoved = true;
      m_Outcome.movedFrom = other.contents;
      m_Outcome.movedTo = entry.pszContents;
    }
  }
  return true;
}
