// Reasons.cpp - failure reasons from the library's messages and the disk.
#include "host/Reasons.h"

#include "host/Loader.h"
#include "platform/Platform.h"

namespace {

const char kRegistryFile[] = "hhcolreg.dat";

bool StartsWith(const std::string &text, const std::string &prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The text after prefix in the last message that begins with it.
std::string After(const std::vector<std::string> &messages, const std::string &prefix) {
  int i = LastStartingWith(messages, prefix);
  return i < 0 ? std::string() : messages[(size_t)i].substr(prefix.size());
}

std::string TrimLineEnd(std::string text) {
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

// The message before the last one that begins with prefix ("" when none):
// the library reports the cause of a step's failure first.
std::string Before(const std::vector<std::string> &messages, const std::string &prefix) {
  int i = LastStartingWith(messages, prefix);
  return i > 0 ? messages[(size_t)i - 1] : std::string();
}

// hhcolreg.dat in the common application data folder, or "" when the
// system cannot say where that folder is.
std::string CommonRegistryPath() {
  char szFolder[261] = "";
  if (!System().CommonAppDataFolder(szFolder) || !*szFolder)
    return std::string();
  std::string folder = szFolder;
  if (folder.back() != '\\')
    folder += '\\';
  return folder + "Microsoft\\HTML Help\\" + kRegistryFile;
}

std::string RegistryPath(CRegistrarSession &session) {
  return session.HelpDirectory() + kRegistryFile;
}

// Why a file named in a failure cannot be read, or does not parse.
std::string UnreadableFile(CRegistrarSession &session, const std::string &what,
                           const std::string &path) {
  std::string problem = ReadProblem(path);
  if (!problem.empty())
    return "cannot read " + what + " " + Shown(path) + ": " + problem;
  const std::string &error = session.Report().FirstError();
  return what + " " + Shown(path) + " does not parse" +
         (error.empty() ? std::string() : ": " + error);
}

std::string UnwritableFile(CRegistrarSession &session, const std::string &path) {
  std::string problem = WriteProblem(path);
  // The writer refuses a value it cannot write back unchanged.
  if (problem.empty())
    problem = session.Report().WriteRefusal();
  return "cannot write " + Shown(path) +
         (problem.empty() ? std::string() : ": " + problem);
}

// The number the operation worked on: the one asked for, or the default.
int EffectiveCollection(CRegistrarSession &session, const CRequest &request) {
  return request.nCollection >= 0 ? request.nCollection : session.DefaultCollection();
}

std::string CollectionFilePath(CRegistrarSession &session, const CRequest &request) {
  const CCollectionRow *pRow = session.Row(EffectiveCollection(session, request));
  return pRow ? pRow->Path() : std::string();
}

// What a failure reason is made from: the request, the messages of the
// call, and the one of them the case matched (-1 for none).
struct CReasonContext {
  CRegistrarSession &session;
  const CRequest &request;
  const std::vector<std::string> &messages;
  int iMessage;

  const std::string &Matched() const { return messages[(size_t)iMessage]; }
  std::string Where() {
    return CollectionName(session, EffectiveCollection(session, request));
  }
  std::string ColFile() { return Shown(CollectionFilePath(session, request)); }
};

enum EReasonMatch {
  MATCH_EXACT,  // a message that is the text
  MATCH_PREFIX, // a message that begins with it (the last one)
  MATCH_ALWAYS, // the case decides in its reason (empty: not this case)
};

struct CReasonCase {
  EReasonMatch match;
  const char *pszText;
  const char *pszOperation; // null: every operation
  std::string (*pfnReason)(CReasonContext &context);
};

std::string Discovery(CReasonContext &c) { return DiscoveryReason(c.session); }

std::string Refused(CReasonContext &c) {
  return "cannot install under \"" + c.request.contents + "\": " + c.Matched().substr(23);
}

std::string TooDeep(CReasonContext &c) {
  return "cannot install under \"" + c.request.contents + "\": " + c.Matched().substr(14);
}

std::string NoDefault(CReasonContext &c) {
  return "there is no default collection (no MSDN collection): give --collection N "
         "(collections: " +
         CollectionList(c.session) + ")";
}

std::string NoSuchCollection(CReasonContext &c) {
  if (!c.request.bCollectionGiven || c.request.nCollection < 0 ||
      c.session.Row(c.request.nCollection))
    return std::string();
  return "collection " + std::to_string(c.request.nCollection) +
         " does not exist (collections: " + CollectionList(c.session) + ")";
}

std::string ColUnreadable(CReasonContext &c) {
  return UnreadableFile(c.session, "the collection file", c.Matched().substr(27));
}

std::string ColEmpty(CReasonContext &c) {
  return "the collection file " + c.ColFile() + " holds no document";
}

std::string ColNoFolders(CReasonContext &c) {
  return "the collection file " + c.ColFile() +
         " has no XML\\HTMLHelpCollection\\Folders element";
}

std::string BackupFailed(CReasonContext &c) {
  std::string name = c.Matched().substr(18);
  std::string folder = After(c.messages, "Backup: path - ");
  std::string systemText = (size_t)c.iMessage + 1 < c.messages.size()
                               ? TrimLineEnd(c.messages[(size_t)c.iMessage + 1])
                               : std::string();
  return "cannot back up " + Shown(folder + name) + " to \"Copy of " + name + "\"" +
         (systemText.empty() ? std::string() : ": " + systemText);
}

std::string WriteFailed(CReasonContext &c) {
  std::string written = c.Matched().substr(16);
  std::string path = written == kRegistryFile ? RegistryPath(c.session)
                                              : CollectionFilePath(c.session, c.request);
  return UnwritableFile(c.session, path.empty() ? written : path);
}

std::string NoKey(CReasonContext &) {
  return "cannot make a new key: give one with --key";
}

std::string DatUnchangeable(CReasonContext &c) {
  return "cannot change the help registry " + Shown(RegistryPath(c.session)) + ": " +
         Before(c.messages, "Unable to modify ");
}

std::string EntryNotAdded(CReasonContext &c) {
  return "cannot add the title entry to " + c.ColFile() + ": " +
         Before(c.messages, "Unable to add new entry to ");
}

std::string PartOfPath(CReasonContext &c) {
  const std::string &level = c.Matched();
  return "no title entry of " + c.request.key + " under \"" + c.request.contents +
         "\" in " + c.Where() + ": the path exists down to level " +
         level.substr(29, level.find(' ', 29) - 29);
}

std::string NoFirstFolder(CReasonContext &c) {
  return "no title entry of " + c.request.key + " under \"" + c.request.contents +
         "\" in " + c.Where() + ": not even its first folder exists";
}

std::string NotRegistered(CReasonContext &c) {
  return c.request.key + " is not registered in " + RegistryPath(c.session);
}

std::string PathAbsent(CReasonContext &c) {
  return "\"" + c.request.contents + "\" is not in " + c.Where() +
         ": not even its first folder exists";
}

std::string NoLocation(CReasonContext &c) {
  return "no Location " + c.request.ref + " in " + RegistryPath(c.session);
}

std::string LocationUsed(CReasonContext &c) {
  return "Location " + c.request.ref +
         " is still used by a title: remove the title first";
}

// The last message the library gave on its own line (not the discovery
// summary, which spans several).
std::string LastWord(CReasonContext &c) {
  const std::string &op = c.request.operation;
  for (size_t i = c.messages.size(); i-- > 0;) {
    std::string last = TrimLineEnd(c.messages[i]);
    if (!last.empty() && last.find('\n') == std::string::npos)
      return op + " failed: " + last;
  }
  return op + " failed, and the library said nothing about it";
}

// In order: refusals before anything was done, a discovery that failed
// (also one on demand, for the default collection), files that could not
// be read, backed up or written, then what was not found.
const CReasonCase kReasonCases[] = {
    {MATCH_PREFIX, "Contents path refused: ", nullptr, Refused},
    {MATCH_PREFIX, "Contents path too deep", nullptr, TooDeep},
    {MATCH_EXACT, "Unable to Install help contents", nullptr, Discovery},
    {MATCH_EXACT, "Unable to Install Location", nullptr, Discovery},
    {MATCH_EXACT, "Unable to parse DAT file", nullptr, Discovery},
    {MATCH_EXACT, "DAT file not parsed correctly", nullptr, Discovery},
    {MATCH_EXACT, "Unable to query the main MSDN help collections", nullptr, Discovery},
    {MATCH_EXACT, "Windows directory not found - unable to locate help files", nullptr,
     Discovery},
    {MATCH_EXACT, "Unable to find default collection number", nullptr, NoDefault},
    {MATCH_ALWAYS, "", nullptr, NoSuchCollection},
    {MATCH_PREFIX, "Unable to parse COL file - ", nullptr, ColUnreadable},
    {MATCH_EXACT, "COL file not parsed correctly", nullptr, ColEmpty},
    {MATCH_EXACT, "Unable to find Help Folders", nullptr, ColNoFolders},
    {MATCH_PREFIX, "Unable to back up ", nullptr, BackupFailed},
    {MATCH_PREFIX, "Unable to write ", nullptr, WriteFailed},
    {MATCH_EXACT, "Unable to generate unique key", nullptr, NoKey},
    {MATCH_PREFIX, "Unable to modify ", nullptr, DatUnchangeable},
    {MATCH_PREFIX, "Unable to add new entry to ", nullptr, EntryNotAdded},
    {MATCH_PREFIX, "Only Found entry up to level ", nullptr, PartOfPath},
    {MATCH_EXACT, "Entry not found", "remove", NoFirstFolder},
    {MATCH_EXACT, "No DocCompilation entry found for supplied GUID", nullptr,
     NotRegistered},
    {MATCH_EXACT, "No COL file entry found for supplied contents string", nullptr,
     PathAbsent},
    {MATCH_EXACT, "No Location entry found for supplied LocationRef", nullptr,
     NoLocation},
    {MATCH_EXACT, "LocationRef still in use - will not remove", nullptr, LocationUsed},
    // RemoveLocation says nothing when the name is not there.
    {MATCH_ALWAYS, "", "location remove", NoLocation},
    {MATCH_ALWAYS, "", nullptr, LastWord},
};

// The message a case matches: its index, -1 for none (MATCH_ALWAYS: 0).
int MatchCase(const CReasonCase &reasonCase, const std::vector<std::string> &messages) {
  if (reasonCase.match == MATCH_PREFIX)
    return LastStartingWith(messages, reasonCase.pszText);
  if (reasonCase.match == MATCH_ALWAYS)
    return 0;
  for (size_t i = 0; i < messages.size(); ++i)
    if (messages[i] == reasonCase.pszText)
      return (int)i;
  return -1;
}

} // namespace

bool HasMessage(const std::vector<std::string> &messages, const std::string &text) {
  for (const std::string &message : messages)
    if (message == text)
      return true;
  return false;
}

int LastStartingWith(const std::vector<std::string> &messages,
                     const std::string &prefix) {
  for (size_t i = messages.size(); i-- > 0;)
    if (StartsWith(messages[i], prefix))
      return (int)i;
  return -1;
}

int CountStartingWith(const std::vector<std::string> &messages,
                      const std::string &prefix) {
  int n = 0;
  for (const std::string &message : messages)
    n += StartsWith(message, prefix) ? 1 : 0;
  return n;
}

std::string Shown(const std::string &windowsPath) {
  std::string host = HostPathOf(windowsPath);
  return host.empty() ? windowsPath : windowsPath + " (" + host + ")";
}

std::string CollectionName(CRegistrarSession &session, int nNumber) {
  const CCollectionRow *pRow = session.Row(nNumber);
  std::string name = "collection " + std::to_string(pRow ? pRow->nNumber : nNumber);
  if (pRow && !pRow->title.empty())
    name += " (" + pRow->title + ")";
  return name;
}

std::string CollectionList(CRegistrarSession &session) {
  std::string list;
  for (const CCollectionRow &row : session.Collections()) {
    if (row.nNumber < 0)
      continue;
    list += (list.empty() ? "" : ", ") + std::to_string(row.nNumber) + " (" +
            row.fileName + ")";
  }
  return list.empty() ? "none" : list;
}

std::string DiscoveryReason(CRegistrarSession &session) {
  return DiscoveryReasonFrom(RegistryPath(session), session.Report().Messages(),
                             session.Report().FirstError());
}

std::string DiscoveryReasonFrom(const std::string &path,
                                const std::vector<std::string> &messages,
                                const std::string &firstError) {
  std::string prefixProblem = WinePrefixProblem();
  if (!prefixProblem.empty())
    return "cannot use the Wine prefix " + TerminalToAnsi(ActiveWinePrefix()) + ": " +
           prefixProblem;
  if (HasMessage(messages, "Windows directory not found - unable to locate help files"))
    return "the Windows directory is not known: no help registry (hhcolreg.dat) to use";
  if (HasMessage(messages, "DAT file not parsed correctly"))
    return "the help registry " + Shown(path) + " holds no document";
  if (HasMessage(messages, "Unable to query the main MSDN help collections"))
    return "the help registry " + Shown(path) + " has no readable collections table: " +
           Before(messages, "Unable to query the main MSDN help collections");
  // "Unable to parse DAT file", or a discovery without messages.
  std::string problem = ReadProblem(path);
  if (problem.empty())
    return "the help registry " + Shown(path) + " does not parse" +
           (firstError.empty() ? std::string() : ": " + firstError);
  // The common application data folder is looked at first; when it has
  // no usable file the library ends in the Windows help folder.
  if (path.find("\\Microsoft\\HTML Help\\") != std::string::npos)
    return "no help registry: cannot read " + Shown(path) + ": " + problem;
  // Something that is no file there (a folder, a link loop) is named.
  const std::string common = CommonRegistryPath();
  if (!common.empty() && PathTaken(common))
    return "no help registry: cannot read " + Shown(common) + ": " + ReadProblem(common) +
           " (nor " + Shown(path) + ": " + problem + ")";
  return "no help registry: cannot read " + Shown(path) + ": " + problem +
         " (nor is there one in Microsoft\\HTML Help\\ of the common "
         "application data folder" +
         (common.empty() ? std::string() : ", " + Shown(common)) + ")";
}

std::string FailureReason(CRegistrarSession &session, const CRequest &request,
                          const std::vector<std::string> &messages) {
  for (const CReasonCase &reasonCase : kReasonCases) {
    if (reasonCase.pszOperation && request.operation != reasonCase.pszOperation)
      continue;
    CReasonContext context = {session, request, messages,
                              MatchCase(reasonCase, messages)};
    if (context.iMessage < 0)
      continue;
    std::string reason = reasonCase.pfnReason(context);
    if (!reason.empty())
      return reason;
  }
  return request.operation + " failed, and the library said nothing about it";
}
