// TitleState.cpp - reading a title's registration for its rollback.
#include "installers/msi/TitleState.h"

#include "installers/msi/CustomActionData.h"
#include "markup/Parser.h"
#include "registrar/model/ContentsPath.h"
#include "registrar/model/ValueLeaves.h"
#include "registrar/session/KeyEntries.h"
#include "registrar/session/Session.h"

namespace {

struct CDatState {
  bool bFound = false;
  std::string chm, chi, locationRef;
  int nVersion = -1;
};

const char *LeafText(const CParserElement *pParent, const char *pszName) {
  const CParserElement *pLeaf = FirstChildElement(pParent, pszName);
  const CParserAttribute *pValue = pLeaf ? pLeaf->FindAttribute("value") : nullptr;
  const char *pszText = pValue ? pValue->Value() : nullptr;
  return pszText ? pszText : "";
}

// The title's LocationHistory for the collection, found as the registrar
// finds it (first DocCompilation of the key, first history of the number).
CDatState ReadDatState(const std::string &path, const std::string &key, int nCollection) {
  CDatState state;
  CParser document;
  if (!document.Load(path.c_str()))
    return state;
  const CParserElement *pSection =
      document.Root()->FindElement("XML\\HTMLHelpDocInfo\\DocCompilations");
  if (!pSection)
    return state;
  const CParserElement *pEntry = nullptr;
  for (int i = 0; i < pSection->ObjectCount() && !pEntry; ++i) {
    const CParserObject *pNode = pSection->Object(i);
    if (pNode->Type() != PARSER_ELEMENT || !pNode->IsText("DocCompilation"))
      continue;
    const auto *pCandidate = static_cast<const CParserElement *>(pNode);
    const CParserElement *pId = FirstChildElement(pCandidate, "DocCompId");
    if (pId && pId->FindAttributeText("value", key.c_str()))
      pEntry = pCandidate;
  }
  for (int i = 0; pEntry && i < pEntry->ObjectCount(); ++i) {
    const CParserObject *pNode = pEntry->Object(i);
    if (pNode->Type() != PARSER_ELEMENT || !pNode->IsText("LocationHistory"))
      continue;
    const auto *pHistory = static_cast<const CParserElement *>(pNode);
    const CParserElement *pNumber = FirstChildElement(pHistory, "ColNum");
    if (!pNumber || !pNumber->FindAttributeInt("value", nCollection))
      continue;
    state.bFound = true;
    state.chm = LeafText(pHistory, "TitleLocation");
    state.chi = LeafText(pHistory, "IndexLocation");
    state.locationRef = LeafText(pHistory, "LocationRef");
    const CParserElement *pVersion = FirstChildElement(pHistory, "Version");
    const CParserAttribute *pValue =
        pVersion ? pVersion->FindAttribute("value") : nullptr;
    if (pValue && pValue->ValueType() == PARSER_VALUE_INT)
      state.nVersion = pValue->IntValue();
    break;
  }
  return state;
}

// Whether the collection's .col file holds the title's own entry under the
// contents path (the search counts one level more for it).
bool InColFile(CSession &session, const std::string &contents, const std::string &key,
               int nCollection) {
  if (contents.empty())
    return false;
  CCheckContentsRequest request;
  request.contents = contents;
  request.uniqueKey = key;
  request.nCollection = nCollection;
  const CSessionOutcome found = session.CheckContents(request);
  return found.Succeeded() &&
         found.nLevelFound == CContentsPath::CountLevels(contents.c_str()) + 1;
}

// The contents path the key's first title entry stands under in the .col
// file, or "" when it holds none (or cannot be read).
std::string EntryContents(const std::string &colPath, const std::string &key) {
  CParser document;
  if (colPath.empty() || !document.Load(colPath.c_str()))
    return std::string();
  const std::vector<CKeyEntry> entries = FindKeyEntries(
      document.Root()->FindElement("XML\\HTMLHelpCollection\\Folders", 0), key.c_str());
  return entries.empty() ? std::string() : entries.front().contents;
}

} // namespace

bool AddTitleState(const char *pszLabel, const std::string &data, std::string &amended,
                   CActionLog &log) {
  auto say = [&](const std::string &text) {
    log.Line(
        ("ShelverCA: RecordTitleState: " + std::string(pszLabel) + ": " + text).c_str());
  };
  amended = data;
  // A removal's data takes everything a title action's does, and more.
  CActionArguments args;
  std::string error;
  if (!ParseActionArguments(CA_REMOVE_TITLE_ROLLBACK, data, args, error)) {
    say(error);
    say("failed");
    return false;
  }
  if (args.before != CActionArguments::BEFORE_UNKNOWN) {
    say("the data holds \"Before\" already: left as it is");
    return true;
  }
  if (args.bAllCollections) {
    say("Collection=all: nothing recorded (the rollback installs the title again in the "
        "default collection)");
    return true;
  }
  // Quiet: only the action's own lines go to the log here.
  CSession session(SessionPolicy::AllOrNothing);
  const CSessionOutcome env = session.Environment(CEnvironmentRequest());
  if (!env.Succeeded()) {
    say("the help environment cannot be read: nothing recorded");
    return true;
  }
  const int nCollection =
      args.nCollection >= 0 ? args.nCollection : env.environment.nDefaultCollection;
  if (nCollection < 0) {
    say("there is no default collection: nothing recorded");
    return true;
  }
  const CDatState dat =
      ReadDatState(env.environment.colRegFilePath, args.key, nCollection);
  const bool bInCol = InColFile(session, args.contents, args.key, nCollection);
  std::string elsewhere;
  if (!bInCol) {
    for (const CSessionCollection &row : env.environment.collections)
      if (row.nNumber == nCollection)
        elsewhere = EntryContents(row.colFilePath, args.key);
  }
  const CActionArguments::EBefore before =
      dat.bFound
          ? (bInCol ? CActionArguments::BEFORE_BOTH : CActionArguments::BEFORE_DAT)
          : (bInCol ? CActionArguments::BEFORE_COL : CActionArguments::BEFORE_NONE);

  // Written out again pair by pair, so that the new pairs follow a proper
  // separator whatever the text ended with.
  CustomActionPairs pairs;
  SplitCustomActionData(data, pairs, error);
  amended.clear();
  for (const auto &pair : pairs)
    AppendCustomActionPair(amended, pair.first, pair.second);
  AppendCustomActionPair(amended, "Before", BeforeWord(before));
  if (dat.bFound) {
    AppendCustomActionPair(amended, "BeforeChm", dat.chm);
    AppendCustomActionPair(amended, "BeforeChi", dat.chi);
    AppendCustomActionPair(amended, "BeforeLocationRef", dat.locationRef);
    if (dat.nVersion >= 0)
      AppendCustomActionPair(amended, "BeforeVersion", std::to_string(dat.nVersion));
  }
  if (!elsewhere.empty())
    AppendCustomActionPair(amended, "BeforeContents", elsewhere);
  static const char *const kWhere[] = {"", "is registered in neither file",
                                       "is registered in hhcolreg.dat only",
                                       "is registered in the .col file only",
                                       "is registered in hhcolreg.dat and the .col file"};
  say("the title " + args.key + " " + kWhere[before] + " of collection " +
      std::to_string(nCollection) + ": Before=" + BeforeWord(before));
  return true;
}
