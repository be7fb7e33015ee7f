// SessionRun.cpp - the span of one operation, and the outcome's facts.
#include "registrar/session/SessionRun.h"

#include "registrar/model/CollectionFileView.h"
#include "registrar/model/RegistryFile.h"
#include "registrar/session/ColWork.h"

#include <cstdlib>
#include <map>
#include <utility>

// Spans one operation and gathers what its outcome reports. Construction takes the lock and points
// the registrar's message log at the outcome; destruction puts the earlier log back, so nested
// operations unwind in order. In between, steps record facts through the bookkeeping helpers,
// where m_bFailed makes the first failure keep its reason. The environment and title queries run
// discovery, copy the registrar's fields and the parsed entries into the outcome, and release the
// registry document; a title list can also look up contents paths in the .col files.
CSessionRun::CSessionRun(CHelpRegistrar &registrar, CSessionOutcome &outcome,
                         int nLockWaitMs)
    : m_Registrar(registrar), m_Outcome(outcome), m_Lock(nLockWaitMs),
      m_Documents(registrar.m_ColRegFile, registrar.m_ColFile),
      m_pOuterLog(registrar.m_pMessageLog), m_bFailed(false) {
  // Redirected before the lock is tested, so that the message about a lock not obtained also lands
  // in the outcome.
  m_Registrar.m_pMessageLog = &m_Outcome.messages;
  // Fail closed: without the lock another set-up could be saving the same
  // files, so nothing is read or changed.
  if (!m_Lock.Held()) {
    const std::string why = m_Lock.Why();
    m_Registrar.ReportMessage("%s", why.c_str());
    // Lets the caller tell a wait that ran out from a lock that failed in another way.
    m_Outcome.bLockBusy = m_Lock.TimedOut();
    Fail(SessionReason::LockNotObtained, why);
  }
}

CSessionRun::~CSessionRun() { m_Registrar.m_pMessageLog = m_pOuterLog; }

void CSessionRun::Succeed() {
  // A success after a failure is ignored, so a step may end with Succeed without checking what
  // happened before it.
  if (m_bFailed)
    return;
  m_Outcome.nResult = 1;
  m_Outcome.reason = SessionReason::None;
  m_Outcome.sentence.clear();
}

void CSessionRun::Fail(SessionReason reason, const std::string &sentence) {
  // Cleared even for a later failure, and also after a Succeed: since that leaves m_bFailed false,
  // the failure then records its reason and sentence too.
  m_Outcome.nResult = 0;
  if (m_bFailed)
    return;
  m_bFailed = true;
  m_Outcome.reason = reason;
  m_Outcome.sentence = sentence;
}

void CSessionRun::FailOn(const std::string &path, SessionReason reason,
                         const std::string &sentence) {
  // Has to come before Fail, which sets m_bFailed; afterwards the first failure would look like a
  // later one and its path would be lost.
  if (!m_bFailed)
    m_Outcome.failedFile = path;
  Fail(reason, sentence);
}

void CSessionRun::FailOnCol(int nCollection, const std::string &path,
                            SessionReason reason, const std::string &sentence) {
  // Tested ahead of FailOn for the same reason, so the number, path and reason all describe the
  // same failure.
  if (!m_bFailed)
    m_Outcome.nFailedCollection = nCollection;
  FailOn(path, reason, sentence);
}

void CSessionRun::NoteRefusal(const std::string &part, const std::string &refusal) {
  // A refusal has to be noted before the Fail it explains, since one noted afterwards is dropped.
  if (m_bFailed)
    return;
  m_Outcome.refusedPart = part;
  m_Outcome.refusal = refusal;
}

// A null or empty root counts as no document. Otherwise Folders is named as missing only when the
// first object is the XML one; with any other first object nothing is recorded.
void CSessionRun::NoteColShape(CParserElement *pRoot) {
  if (!pRoot || pRoot->ObjectCount() == 0)
    m_Outcome.bNoDocument = true;
  else if (pRoot->Object(0)->IsText("XML", 0) &&
           !pRoot->FindElement("XML\\HTMLHelpCollection\\Folders", 0))
    m_Outcome.missingElement = "XML\\HTMLHelpCollection\\Folders";
}

// The reference leads into m_Outcome.files, so what the caller sets on it is reported. The path is
// taken only when the entry is made; a different path on a later call for the same file is
// ignored.
CSessionFile &CSessionRun::FileOf(SessionFileKind kind, int nCollection,
                                  const char *pszPath) {
  // Registry entries are stored under -1 whatever number is passed, so calls with 0 and 5 share
  // one entry.
  const int nWanted = kind == SessionFileKind::Registry ? -1 : nCollection;
  for (CSessionFile &file : m_Outcome.files)
    if (file.kind == kind && file.nCollection == nWanted)
      return file;
  CSessionFile file;
  file.kind = kind;
  file.nCollection = nWanted;
  file.path = pszPath ? pszPath : "";
  m_Outcome.files.push_back(file);
  return m_Outcome.files.back();
}

// Keeps the order of first mention and drops repeats: noting 3, 1, 3 leaves 3, 1.
void CSessionRun::NoteCollection(int nCollection) {
  for (int32_t n : m_Outcome.collections)
    if (n == nCollection)
      return;
  m_Outcome.collections.push_back(nCollection);
}

void CSessionRun::NoteEnvironment() {
  CHelpRegistrar &reg = m_Registrar;
  CSessionEnvironment &env = m_Outcome.environment;
  env.helpDirectory = reg.m_szHelpDir;
  env.colRegFileName = reg.m_szColRegFileName;
  env.colRegFilePath = reg.m_szColRegFilePath;
  // Emptied first, so that noting the environment again does not double the rows.
  env.collections.clear();
  env.fault = static_cast<SessionDiscoveryFault>(reg.m_nDiscoveryFault);
  // Without discovery the directory, file names and fault above are still reported, but the
  // default is -1 and the list stays empty.
  if (!reg.m_bDiscovered) {
    env.nDefaultCollection = -1;
    return;
  }
  env.nDefaultCollection = reg.GetDefaultCollection();
  for (int i = 0; i < reg.m_nCollections && reg.m_pCollections; ++i) {
    const CCollectionInfo &row = reg.m_pCollections[i];
    CSessionCollection collection;
    collection.nNumber = row.nColNum;
    collection.title = row.szTitle;
    collection.folder = row.szFolder;
    collection.fileName = row.szFileName;
    collection.colFilePath = row.szColFilePath;
    env.collections.push_back(std::move(collection));
  }
}

void CSessionRun::Environment() {
  CHelpRegistrar &reg = m_Registrar;
  if (!reg.DiscoverHelpEnvironment()) {
    Fail(SessionReason::NoEnvironment,
         std::string("Could not read the collection registry ") + reg.m_szColRegFilePath +
             "; see the messages before this one.");
    // Noted on failure as well, so the outcome carries the discovery fault and the path that was
    // tried.
    NoteEnvironment();
    return;
  }
  reg.m_ColRegFile.Release();
  NoteEnvironment();
  Succeed();
}

// The text of a value leaf of pEntry (<Name value="..."/>), or "".
static std::string LeafText(CParserElement *pEntry, const char *pszName) {
  CParserElement *pLeaf = pEntry->FindElement(pszName, 0);
  if (!pLeaf)
    return std::string();
  CParserAttribute *pValue = pLeaf->FindAttribute("value", 0);
  return pValue ? std::string(pValue->Value()) : std::string();
}

// Builds one place for each LocationHistory, with collections and places in step. An entry with
// histories for collections 3 and 5 gives collections {3, 5} and two places, while its own
// locations and version come from the history for 3.
CSessionTitle SessionTitleOf(CParserElement *pEntry) {
  CSessionTitle title;
  title.uniqueKey = LeafText(pEntry, "DocCompId");
  for (int j = 0, n = pEntry->ObjectCount(); j < n; ++j) {
    CParserObject *pObject = pEntry->Object(j);
    // The type test also guards the cast below, as only an element may be treated as
    // CParserElement.
    if (pObject->Type() != PARSER_ELEMENT || !pObject->IsText("LocationHistory", 0))
      continue;
    CParserElement *pHistory = static_cast<CParserElement *>(pObject);
    const std::string number = LeafText(pHistory, "ColNum");
    // A missing or empty ColNum becomes -1, keeping it apart from a real 0. Text that is not a
    // number becomes 0, as atoi gives.
    const int nNumber = number.empty() ? -1 : std::atoi(number.c_str());
    title.collections.push_back(nNumber);
    CSessionTitle::CPlace place;
    place.nCollection = nNumber;
    place.titleLocation = LeafText(pHistory, "TitleLocation");
    place.indexLocation = LeafText(pHistory, "IndexLocation");
    // Pushed before the size test below, which therefore holds for the first history only.
    title.places.push_back(std::move(place));
    // The title's files are those of its first LocationHistory, as the
    // registrar's look-ups take it, even when that one names none.
    if (title.places.size() == 1) {
      title.titleLocation = LeafText(pHistory, "TitleLocation");
      title.indexLocation = LeafText(pHistory, "IndexLocation");
      title.locationRef = LeafText(pHistory, "LocationRef");
      const std::string version = LeafText(pHistory, "Version");
      title.nVersion = version.empty() ? -1 : std::atoi(version.c_str());
    }
  }
  return title;
}

void CSessionRun::ListTitles(const CListTitlesRequest &request) {
  CHelpRegistrar &reg = m_Registrar;
  CParserElement *pRoot = reg.DiscoverHelpEnvironment();
  NoteEnvironment();
  if (!pRoot) {
    Fail(SessionReason::NoEnvironment,
         std::string("Could not read the collection registry ") + reg.m_szColRegFilePath +
             "; see the messages before this one.");
    return;
  }
  CParserElement *pSection =
      pRoot->FindElement("XML\\HTMLHelpDocInfo\\DocCompilations", 0);
  // A registry without the section gives an empty list and still succeeds.
  const int nCount = pSection ? pSection->ObjectCount() : 0;
  for (int i = 0; i < nCount; ++i) {
    CParserObject *pChild = pSection->Object(i);
    if (pChild->Type() != PARSER_ELEMENT || !pChild->IsText("DocCompilation", 0))
      continue;
    CSessionTitle title = SessionTitleOf(static_cast<CParserElement *>(pChild));
    // A negative number asks for every title. For 3, a title in collections 1 and 3 is kept, while
    // one whose only number is -1 is left out.
    bool bInCollection = request.nCollection < 0;
    for (int32_t nNumber : title.collections)
      bInCollection = bInCollection || nNumber == request.nCollection;
    if (bInCollection)
      m_Outcome.titles.push_back(std::move(title));
  }
  // Runs once the list is complete, because it keeps pointers into m_Outcome.titles that adding
  // titles could invalidate.
  if (request.bContents)
    ListTitlesContents();
  reg.m_ColRegFile.Release();
  Succeed();
}

// Each collection's .col is read once, whatever number of titles it has;
// a file that cannot be read leaves its titles without a contents path
// rather than failing the list.
void CSessionRun::ListTitlesContents() {
  CHelpRegistrar &reg = m_Registrar;
  CQuietRegistrar quiet(reg);
  // Pairs a title's key with the place to fill in. Both are pointers into m_Outcome.titles, so
  // that list must not change while the map is in use.
  typedef std::pair<const std::string *, CSessionTitle::CPlace *> CKeyPlace;
  std::map<int32_t, std::vector<CKeyPlace>> byCollection;
  for (CSessionTitle &title : m_Outcome.titles)
    for (CSessionTitle::CPlace &place : title.places)
      if (place.nCollection >= 0)
        byCollection[place.nCollection].push_back({&title.uniqueKey, &place});
  // Twenty titles in collection 3 cost one Load and twenty look-ups. A skipped file or a key
  // without an entry leaves the place's contents as it was.
  for (auto &entry : byCollection) {
    const char *pszColPath = reg.GetCollectionFilePath(entry.first);
    if (!pszColPath)
      continue;
    CColWork col(entry.first, pszColPath);
    CParserElement *pColRoot = col.Load(nullptr, nullptr);
    if (!pColRoot)
      continue;
    CCollectionFileView view;
    view.Read(pColRoot);
    for (const CKeyPlace &keyPlace : entry.second)
      if (const CColNodeView *pEntry = view.FindEntry(keyPlace.first->c_str()))
        keyPlace.second->contents = view.ContentsPathOf(*pEntry);
  }
}
