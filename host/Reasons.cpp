// Reasons.cpp - failure reasons from the library's messages and the disk.
#include "host/Reasons.h"

#include "host/Loader.h"

namespace {

// Turns the message log of a failed library call into one line that says why, by matching known
// message texts and adding what the disk, the Wine prefix and the session's collections table
// show. FailureReason runs a chain of tests in which the first match wins, so their order decides
// the answer: refusals, discovery, the collection asked for, files, then things not found. Failed
// discovery goes to DiscoveryReason, which reads the session's own report instead of the list
// handed in. The matched texts, and the numeric offsets that cut them, must agree with the
// library's wording to the letter.
const char kRegistryFile[] = "hhcolreg.dat";

bool StartsWith(const std::string &text, const std::string &prefix) {
  // A text shorter than prefix is compared over its own length and comes out unequal, so short
  // messages need no check of their own.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The text after prefix in the last message that begins with it.
std::string After(const std::vector<std::string> &messages, const std::string &prefix) {
  // The result is "" both when no message matches and when nothing follows the prefix; callers
  // take either as "not reported".
  int i = LastStartingWith(messages, prefix);
  return i < 0 ? std::string() : messages[(size_t)i].substr(prefix.size());
}

// Works on its own copy, so the logged message stays as it came.
std::string TrimLineEnd(std::string text) {
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

// The message before the last one that begins with prefix ("" when none):
// the library reports the cause of a step's failure first.
std::string Before(const std::vector<std::string> &messages, const std::string &prefix) {
  // One test covers both empty cases: -1 means no match, and 0 means the match is the first
  // message and has none before it.
  int i = LastStartingWith(messages, prefix);
  return i > 0 ? messages[(size_t)i - 1] : std::string();
}

// The name is appended without a separator, so the help directory has to end in a backslash.
std::string RegistryPath(CRegistrarSession &session) {
  return session.HelpDirectory() + kRegistryFile;
}

// Why a file named in a failure cannot be read, or does not parse.
std::string UnreadableFile(CRegistrarSession &session, const std::string &what,
                           const std::string &path) {
  // An empty problem means the file can be read, so the failure must lie in its content and the
  // parser's first error is quoted instead.
  std::string problem = ReadProblem(path);
  if (!problem.empty())
    return "cannot read " + what + " " + Shown(path) + ": " + problem;
  const std::string &error = session.Report().FirstError();
  return what + " " + Shown(path) + " does not parse" +
         (error.empty() ? std::string() : ": " + error);
}

std::string UnwritableFile(const std::string &path) {
  std::string problem = WriteProblem(path);
  return "cannot write " + Shown(path) +
         (problem.empty() ? std::string() : ": " + problem);
}

// The number the operation worked on: the one asked for, or the default.
int EffectiveCollection(CRegistrarSession &session, const CRequest &request) {
  // Any negative number stands for the default, while 0 counts as a number that was asked for. The
  // default is asked from the library on each call.
  return request.nCollection >= 0 ? request.nCollection : session.DefaultCollection();
}

std::string CollectionFilePath(CRegistrarSession &session, const CRequest &request) {
  // The row belongs to the session's table, which is filled only once, so the pointer stays good
  // during later session calls. Without a row the path is "".
  const CCollectionRow *pRow = session.Row(EffectiveCollection(session, request));
  return pRow ? pRow->Path() : std::string();
}

} // namespace

bool HasMessage(const std::vector<std::string> &messages, const std::string &text) {
  // The whole message must be equal; one with a line end or a detail after the text needs
  // LastStartingWith.
  for (const std::string &message : messages)
    if (message == text)
      return true;
  return false;
}

int LastStartingWith(const std::vector<std::string> &messages,
                     const std::string &prefix) {
  // The test comes before the decrement, so the unsigned index never wraps: with three messages it
  // visits 2, 1, 0, and with none it goes straight to -1.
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
  // Row turns a negative number into the default collection, so the name shows the row's number:
  // -1 with default 3 gives "collection 3". Without a row the number is printed as it was given.
  const CCollectionRow *pRow = session.Row(nNumber);
  std::string name = "collection " + std::to_string(pRow ? pRow->nNumber : nNumber);
  if (pRow && !pRow->title.empty())
    name += " (" + pRow->title + ")";
  return name;
}

std::string CollectionList(CRegistrarSession &session) {
  std::string list;
  for (const CCollectionRow &row : session.Collections()) {
    // Rows without a number cannot be chosen with --collection, so they are left out; a table of
    // nothing but such rows reads "none".
    if (row.nNumber < 0)
      continue;
    list += (list.empty() ? "" : ", ") + std::to_string(row.nNumber) + " (" +
            row.fileName + ")";
  }
  return list.empty() ? "none" : list;
}

std::string DiscoveryReason(CRegistrarSession &session) {
  // Asked before the log is read, because an unusable prefix explains the messages that follow
  // from it. The prefix is converted to ANSI since the report converts its texts back for the
  // terminal when it prints.
  std::string prefixProblem = WinePrefixProblem();
  if (!prefixProblem.empty())
    return "cannot use the Wine prefix " + TerminalToAnsi(ActiveWinePrefix()) + ": " +
           prefixProblem;
  // This is the log of the whole session. The reference may be held across RegistryPath because
  // the accessors run with the message callback off and add nothing to it.
  const std::vector<std::string> &messages = session.Report().Messages();
  std::string path = RegistryPath(session);
  if (HasMessage(messages, "Windows directory not found - unable to locate help files"))
    return "the Windows directory is not known: no help registry (hhcolreg.dat) to use";
  if (HasMessage(messages, "DAT file not parsed correctly"))
    return "the help registry " + Shown(path) + " holds no document";
  if (HasMessage(messages, "Unable to query the main MSDN help collections"))
    return "the help registry " + Shown(path) + " has no readable collections table: " +
           Before(messages, "Unable to query the main MSDN help collections");
  // "Unable to parse DAT file", or a discovery without messages.
  std::string problem = ReadProblem(path);
  if (!problem.empty()) {
    // The common application data folder is looked at first; when it has
    // no usable file the library ends in the Windows help folder.
    bool bFallback = path.find("\\Microsoft\\HTML Help\\") == std::string::npos;
    // With C:\WINDOWS\Help\hhcolreg.dat the search finds no HTML Help part, so the reason also
    // names the common folder; with a path inside that folder it ends at the system's text.
    return "no help registry: cannot read " + Shown(path) + ": " + problem +
           (bFallback ? " (nor is there one in Microsoft\\HTML Help\\ of the common "
                        "application data folder)"
                      : "");
  }
  // The file can be read at this point, so this normally ends in "does not parse" with the first
  // parser error.
  return UnreadableFile(session, "the help registry", path);
}

std::string FailureReason(CRegistrarSession &session, const CRequest &request,
                          const std::vector<std::string> &messages) {
  const std::string &op = request.operation;
  // Refused before anything was done.
  int iRefused = LastStartingWith(messages, "Contents path refused: ");
  // 23 is the length of the prefix just matched, so the cut cannot run past the end and leaves
  // only the cause.
  if (iRefused >= 0)
    return "cannot install under \"" + request.contents +
           "\": " + messages[(size_t)iRefused].substr(23);
  int iDeep = LastStartingWith(messages, "Contents path too deep");
  // Only the 14 characters of "Contents path " are cut here, so "too deep" stays in the reason.
  if (iDeep >= 0)
    return "cannot install under \"" + request.contents +
           "\": " + messages[(size_t)iDeep].substr(14);
  // A discovery that failed, also one on demand (the default collection).
  for (const char *pszDiscovery :
       {"Unable to Install help contents", "Unable to Install Location",
        "Unable to parse DAT file", "DAT file not parsed correctly",
        "Unable to query the main MSDN help collections",
        "Windows directory not found - unable to locate help files"})
    if (HasMessage(messages, pszDiscovery))
      return DiscoveryReason(session);
  if (HasMessage(messages, "Unable to find default collection number"))
    return "there is no default collection (no MSDN collection): give --collection N "
           "(collections: " +
           CollectionList(session) + ")";
  // Checked against the table, not the log. The test for 0 or more matters because Row would
  // answer a negative number with the default collection.
  if (request.bCollectionGiven && request.nCollection >= 0 &&
      !session.Row(request.nCollection))
    return "collection " + std::to_string(request.nCollection) +
           " does not exist (collections: " + CollectionList(session) + ")";

  // Files that could not be read, backed up or written.
  std::string colFile = After(messages, "Unable to parse COL file - ");
  // The path comes from the message, not from the request, so the file named is the one the
  // library tried to parse.
  if (!colFile.empty())
    return UnreadableFile(session, "the collection file", colFile);
  if (HasMessage(messages, "COL file not parsed correctly"))
    return "the collection file " + Shown(CollectionFilePath(session, request)) +
           " holds no document";
  if (HasMessage(messages, "Unable to find Help Folders"))
    return "the collection file " + Shown(CollectionFilePath(session, request)) +
           " has no XML\\HTMLHelpCollection\\Folders element";
  int iBackup = LastStartingWith(messages, "Unable to back up ");
  if (iBackup >= 0) {
    // 18 is the length of "Unable to back up ", which leaves the bare file name. The folder comes
    // from an earlier message and is joined without a separator.
    std::string name = messages[(size_t)iBackup].substr(18);
    std::string folder = After(messages, "Backup: path - ");
    // Here the system's text is the message after the failure, unlike the steps read through
    // Before. The bounds test covers a log that ends with the failure itself.
    std::string systemText = (size_t)iBackup + 1 < messages.size()
                                 ? TrimLineEnd(messages[(size_t)iBackup + 1])
                                 : std::string();
    return "cannot back up " + Shown(folder + name) + " to \"Copy of " + name + "\"" +
           (systemText.empty() ? std::string() : ": " + systemText);
  }
  std::string written = After(messages, "Unable to write ");
  if (!written.empty()) {
    // The message gives only a file name: hhcolreg.dat is the registry, and any other name is
    // taken as the collection's file. If that collection has no row, the name itself is shown.
    std::string path = written == kRegistryFile ? RegistryPath(session)
                                                : CollectionFilePath(session, request);
    return UnwritableFile(path.empty() ? written : path);
  }
  if (HasMessage(messages, "Unable to generate unique key"))
    return "cannot make a new key: give one with --key";
  if (LastStartingWith(messages, "Unable to modify ") >= 0)
    return "cannot change the help registry " + Shown(RegistryPath(session)) + ": " +
           Before(messages, "Unable to modify ");
  if (LastStartingWith(messages, "Unable to add new entry to ") >= 0)
    return "cannot add the title entry to " +
           Shown(CollectionFilePath(session, request)) + ": " +
           Before(messages, "Unable to add new entry to ");

  // Not found.
  std::string where = CollectionName(session, EffectiveCollection(session, request));
  int iLevel = LastStartingWith(messages, "Only Found entry up to level ");
  // The prefix is 29 characters long, and the level runs to the next space: "12 of 15" after it
  // gives "12". Without a space the count becomes huge and substr stops at the end of the message.
  if (iLevel >= 0)
    return "no title entry of " + request.key + " under \"" + request.contents +
           "\" in " + where + ": the path exists down to level " +
           messages[(size_t)iLevel].substr(29,
                                           messages[(size_t)iLevel].find(' ', 29) - 29);
  // Limited to "remove"; for another operation the same text falls through to the tests below.
  if (op == "remove" && HasMessage(messages, "Entry not found"))
    return "no title entry of " + request.key + " under \"" + request.contents +
           "\" in " + where + ": not even its first folder exists";
  if (HasMessage(messages, "No DocCompilation entry found for supplied GUID"))
    return request.key + " is not registered in " + RegistryPath(session);
  if (HasMessage(messages, "No COL file entry found for supplied contents string"))
    return "\"" + request.contents + "\" is not in " + where +
           ": not even its first folder "
           "exists";
  if (HasMessage(messages, "No Location entry found for supplied LocationRef"))
    return "no Location " + request.ref + " in " + RegistryPath(session);
  // Has to stay ahead of the "location remove" case below, which would report a Location still in
  // use as missing.
  if (HasMessage(messages, "LocationRef still in use - will not remove"))
    return "Location " + request.ref +
           " is still used by a title: remove the title first";
  // RemoveLocation says nothing when the name is not there.
  if (op == "location remove")
    return "no Location " + request.ref + " in " + RegistryPath(session);
  // The last message the library gave on its own line (not the discovery
  // summary, which spans several).
  for (size_t i = messages.size(); i-- > 0;) {
    // Trimming comes first so that a closing line break does not make a message look like several
    // lines. Blank messages are passed over and the search goes on to older ones.
    std::string last = TrimLineEnd(messages[i]);
    if (!last.empty() && last.find('\n') == std::string::npos)
      return op + " failed: " + last;
  }
  // Reached with an empty log, or one holding only blank and multi-line messages, so the caller
  // never gets an empty reason.
  return op + " failed, and the library said nothing about it";
}
