// TitleState.cpp - reading a title's registration for its rollback.
#include "installers/msi/TitleState.h"

#include "installers/msi/CustomActionData.h"
#include "registrar/session/Session.h"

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
  // One quiet look at both files under the lock: only the action's own
  // lines go to the log here.
  CSession session(SessionPolicy::AllOrNothing);
  if (args.nWaitSeconds >= 0)
    session.SetLockWait(args.nWaitSeconds * 1000);
  CTitleStateRequest request;
  request.uniqueKey = args.key;
  request.contents = args.contents;
  request.nCollection = args.nCollection;
  const CSessionOutcome found = session.TitleState(request);
  if (found.reason == SessionReason::NoEnvironment) {
    say("the help environment cannot be read: nothing recorded");
    return true;
  }
  if (found.reason == SessionReason::NoSuchCollection && args.nCollection < 0) {
    say("there is no default collection: nothing recorded");
    return true;
  }
  if (!found.Succeeded() && found.reason != SessionReason::NoSuchCollection) {
    // Without a state the rollback would remove the title, also one that
    // was registered before: the install stops here, before any change.
    say(found.sentence.empty() ? "the title's state cannot be read (" +
                                     std::string(SessionReasonName(found.reason)) + ")"
                               : found.sentence);
    say("failed");
    return false;
  }
  const CSessionTitleState &state = found.titleState;
  const int nCollection = found.Succeeded() ? state.nCollection : args.nCollection;
  if (found.Succeeded() && !state.bColRead && !args.contents.empty()) {
    // Where the entry stands is unknown: a state without it could make
    // the rollback take away an entry that was there before.
    const CSessionFile *pCol = found.File(SessionFileKind::Collection, nCollection);
    say("the .col file " + (pCol ? pCol->path + " " : std::string()) + "of collection " +
        std::to_string(nCollection) + " cannot be read: the title's state is unknown");
    say("failed");
    return false;
  }
  const bool bInDat = state.bInRegistry;
  const bool bInCol = state.bUnderContents;
  // An entry under another contents path: an install moves it, and its
  // rollback moves it back.
  const std::string elsewhere =
      state.bInCollection && !bInCol ? state.entryContents : std::string();
  const CActionArguments::EBefore before =
      bInDat ? (bInCol ? CActionArguments::BEFORE_BOTH : CActionArguments::BEFORE_DAT)
             : (bInCol ? CActionArguments::BEFORE_COL : CActionArguments::BEFORE_NONE);

  // Written out again pair by pair, so that the new pairs follow a proper
  // separator whatever the text ended with.
  CustomActionPairs pairs;
  SplitCustomActionData(data, pairs, error);
  amended.clear();
  for (const auto &pair : pairs)
    AppendCustomActionPair(amended, pair.first, pair.second);
  AppendCustomActionPair(amended, "Before", BeforeWord(before));
  if (bInDat) {
    AppendCustomActionPair(amended, "BeforeChm", state.titleLocation);
    AppendCustomActionPair(amended, "BeforeChi", state.indexLocation);
    AppendCustomActionPair(amended, "BeforeLocationRef", state.locationRef);
    if (state.nVersion >= 0)
      AppendCustomActionPair(amended, "BeforeVersion", std::to_string(state.nVersion));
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
