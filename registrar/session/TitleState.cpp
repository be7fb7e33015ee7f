// TitleState.cpp - where a title stands in one collection, read once.
//
// One look under the lock at both files, for a door that must know the
// state before it changes it (a rollback that is to put it back): the
// title's LocationHistory for the collection, and where the key's first
// title entry stands in the collection's .col file. Both are read through
// the read-only views of the files, by the rules the operations use.
#include "registrar/model/CollectionFileView.h"
#include "registrar/model/ContentsPath.h"
#include "registrar/model/RegistryFileView.h"
#include "registrar/session/ColWork.h"
#include "registrar/session/SessionRun.h"

namespace {

std::string TextOf(const char *pszText) { return pszText ? pszText : std::string(); }

} // namespace

void CSessionRun::TitleState(const CTitleStateRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  CQuietRegistrar quiet(reg);
  if (request.uniqueKey.empty()) {
    Fail(SessionReason::RefusedInput, "Give the unique key of the title.");
    return;
  }
  m_Outcome.uniqueKey = request.uniqueKey;
  CParserElement *pDatRoot = reg.DiscoverHelpEnvironment();
  NoteEnvironment();
  if (!pDatRoot) {
    Fail(SessionReason::NoEnvironment,
         std::string("Could not read the collection registry ") + reg.m_szColRegFilePath +
             ".");
    return;
  }
  FileOf(SessionFileKind::Registry, -1, reg.m_szColRegFilePath);
  const int nCollection =
      request.nCollection >= 0 ? request.nCollection : reg.GetDefaultCollection();
  const char *pszColPath =
      nCollection >= 0 ? reg.GetCollectionFilePath(nCollection) : nullptr;
  if (!pszColPath) {
    reg.m_ColRegFile.Release();
    Fail(SessionReason::NoSuchCollection,
         nCollection < 0 ? std::string("There is no default collection.")
                         : "Collection " + std::to_string(nCollection) +
                               " is not in the collection registry.");
    return;
  }
  NoteCollection(nCollection);
  CSessionTitleState &state = m_Outcome.titleState;
  state.nCollection = nCollection;

  CRegistryFileView registry;
  registry.Read(pDatRoot);
  const CTitleView *pTitle = registry.FindTitle(request.uniqueKey.c_str());
  const CHistoryView *pHistory =
      pTitle ? registry.FindHistory(*pTitle, nCollection) : nullptr;
  if (pHistory) {
    state.bInRegistry = true;
    state.titleLocation = TextOf(pHistory->pszTitleLocation);
    state.indexLocation = TextOf(pHistory->pszIndexLocation);
    state.locationRef = TextOf(pHistory->pszLocationRef);
    state.nVersion = pHistory->bHasVersion ? pHistory->nVersion : -1;
  }
  reg.m_ColRegFile.Release();

  FileOf(SessionFileKind::Collection, nCollection, pszColPath);
  CColWork col(nCollection, pszColPath);
  CParserElement *pColRoot = col.Load(nullptr, nullptr);
  if (pColRoot) {
    state.bColRead = true;
    CCollectionFileView view;
    view.Read(pColRoot);
    if (const CColNodeView *pEntry = view.FindEntry(request.uniqueKey.c_str())) {
      state.bInCollection = true;
      state.entryContents = view.ContentsPathOf(*pEntry);
    }
    if (state.bInCollection && !request.contents.empty()) {
      const CContentsPath contents(request.contents.c_str());
      state.bUnderContents =
          reg.m_ColFile.Search(pColRoot, contents, request.uniqueKey.c_str(), nullptr)
              .bEntryFound;
    }
  }
  Succeed();
}
