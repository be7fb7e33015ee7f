// Reasons.cpp - failure reasons from the session's outcome and the disk.
#include "host/Reasons.h"

#include "host/Loader.h"
#include "platform/Platform.h"

namespace {

const char kRegistryFile[] = "hhcolreg.dat";
const char kFoldersElement[] = "XML\\HTMLHelpCollection\\Folders";

// Works on its own copy, so the logged message stays as it came.
std::string TrimLineEnd(std::string text) {
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

// What a section of hhcolreg.dat that is not there has always been called
// in these reasons.
std::string MissingSection(const std::string &element) {
  const struct {
    const char *pszElement;
    const char *pszWords;
  } sections[] = {
      {"XML\\HTMLHelpDocInfo\\Collections",
       "Unable to find MSDN Collections information"},
      {"XML\\HTMLHelpDocInfo\\DocCompilations",
       "Unable to find MSDN DocCompilations information"},
      {"XML\\HTMLHelpDocInfo\\Locations", "Unable to find MSDN Locations information"},
  };
  for (const auto &section : sections)
    if (element == section.pszElement)
      return section.pszWords;
  return "it has no " + element + " element";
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

std::string UnwritableFile(CRegistrarSession &session, const std::string &path) {
  std::string problem = WriteProblem(path);
  // The writer refuses a value it cannot write back unchanged.
  if (problem.empty())
    problem = session.Report().WriteRefusal();
  return "cannot write " + Shown(path) +
         (problem.empty() ? std::string() : ": " + problem);
}

// The collection the operation worked on: the one it names, the one
// asked for, or the default.
int Collection(CRegistrarSession &session, const CRequest &request,
               const CSessionOutcome &outcome) {
  if (!outcome.collections.empty())
    return outcome.collections.front();
  return request.nCollection >= 0 ? request.nCollection : session.DefaultCollection();
}

// A .col file the session could not read or use.
std::string CollectionFileProblem(CRegistrarSession &session,
                                  const CSessionOutcome &outcome) {
  const std::string &path = outcome.failedFile;
  const std::string shown = "the collection file " + Shown(path);
  if (outcome.reason == SessionReason::FileNotParsed &&
      session.Report().FirstError().empty()) {
    if (outcome.bNoDocument)
      return shown + " holds no document";
    if (!outcome.missingElement.empty())
      return shown + " has no " + outcome.missingElement + " element";
  }
  if (outcome.reason == SessionReason::FileUnreadable ||
      outcome.reason == SessionReason::FileNotParsed)
    return UnreadableFile(session, "the collection file", path);
  return shown + " has no " + outcome.missingElement + " element";
}

std::string NotFound(CRegistrarSession &session, const CRequest &request,
                     const CSessionOutcome &outcome) {
  const std::string &op = request.operation;
  if (op == "check" && !request.contents.empty())
    return "\"" + request.contents + "\" is not in " +
           CollectionName(session, Collection(session, request, outcome)) +
           ": not even its first folder exists";
  if (op == "check")
    return request.key + " is not registered in " + RegistryPath(session);
  if (op == "location check" || op == "location remove")
    return "no Location " + request.ref + " in " + RegistryPath(session);
  return std::string();
}

// A reason that names what the outcome's facts name, or "" when they name
// nothing the command has its own words for.
std::string FromFacts(CRegistrarSession &session, const CRequest &request,
                      const CSessionOutcome &outcome) {
  const SessionReason reason = outcome.reason;
  const std::string &op = request.operation;
  // Refusals before anything was done.
  if (reason == SessionReason::RefusedInput && outcome.refusedPart == "contents path")
    return "cannot install under \"" + request.contents + "\": " + outcome.refusal;
  if (reason == SessionReason::RefusedInput && !outcome.refusedPart.empty())
    return op + " failed: " + outcome.refusedPart + " refused: it " + outcome.refusal;
  // No help environment (also when found on demand, for the default
  // collection: a file without an MSDN collection sends discovery on to the
  // Windows help folder).
  if (reason == SessionReason::NoEnvironment ||
      outcome.environment.fault != SessionDiscoveryFault::None)
    return DiscoveryReason(outcome.environment, session.Report().FirstError());
  if (reason == SessionReason::NoSuchCollection && request.nCollection < 0)
    return "there is no default collection (no MSDN collection): give --collection N "
           "(collections: " +
           CollectionList(session) + ")";
  if (reason == SessionReason::NoSuchCollection && request.nCollection >= 0 &&
      !session.Row(request.nCollection))
    return "collection " + std::to_string(request.nCollection) +
           " does not exist (collections: " + CollectionList(session) + ")";
  // Files that could not be read, used, backed up or written.
  const bool bRegistryFile = !outcome.failedFile.empty() &&
                             outcome.failedFile == outcome.environment.colRegFilePath;
  if (!outcome.failedFile.empty() && !bRegistryFile &&
      (reason == SessionReason::FileUnreadable ||
       reason == SessionReason::FileNotParsed ||
       outcome.missingElement == kFoldersElement))
    return CollectionFileProblem(session, outcome);
  if (reason == SessionReason::BackupFailed && !outcome.failedFile.empty()) {
    const std::string name = BaseName(outcome.failedFile);
    const std::string error = TrimLineEnd(outcome.systemError);
    return "cannot back up " + Shown(outcome.failedFile) + " to \"Copy of " + name +
           "\"" + (error.empty() ? std::string() : ": " + error);
  }
  if ((reason == SessionReason::FileUnwritable || reason == SessionReason::RefusedInput ||
       reason == SessionReason::HalfState) &&
      !outcome.failedFile.empty())
    return UnwritableFile(session, outcome.failedFile);
  if (reason == SessionReason::KeyNotGenerated)
    return "cannot make a new key: give one with --key";
  if (reason == SessionReason::EntryNotChanged && bRegistryFile)
    return "cannot change the help registry " + Shown(outcome.failedFile) +
           (outcome.missingElement.empty()
                ? std::string()
                : ": " + MissingSection(outcome.missingElement));
  if (reason == SessionReason::EntryNotChanged && !outcome.failedFile.empty())
    return "cannot add the title entry to " + Shown(outcome.failedFile);
  // Then what was not found.
  if (reason == SessionReason::NotFound)
    return NotFound(session, request, outcome);
  if (reason == SessionReason::InUse)
    return "Location " + request.ref +
           " is still used by a title: remove the title first";
  if (reason == SessionReason::EntryElsewhere && outcome.bEntryUnderFolders)
    return op + " failed: Title entry stands directly under the collection's Folders, " +
           "where no contents path reaches it - nothing removed";
  if (reason == SessionReason::EntryElsewhere && outcome.bEntryUnreachable)
    return op + " failed: Title entry stands under \"" + outcome.entryFoundAt +
           "\", where no search of that path reaches it - nothing removed";
  if (reason == SessionReason::EntryElsewhere && !request.contents.empty())
    return op + " failed: Title entry stands under \"" + outcome.entryFoundAt +
           "\", not under \"" + request.contents + "\" - nothing removed";
  return std::string();
}

} // namespace

std::string BaseName(const std::string &path) {
  const size_t nSlash = path.find_last_of("\\/");
  return nSlash == std::string::npos ? path : path.substr(nSlash + 1);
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

std::string DiscoveryReason(const CSessionEnvironment &environment,
                            const std::string &firstError) {
  return DiscoveryReasonFrom(environment.helpDirectory + kRegistryFile, environment.fault,
                             firstError);
}

std::string DiscoveryReasonFrom(const std::string &path, SessionDiscoveryFault fault,
                                const std::string &firstError) {
  std::string prefixProblem = WinePrefixProblem();
  if (!prefixProblem.empty())
    return "cannot use the Wine prefix " + TerminalToAnsi(ActiveWinePrefix()) + ": " +
           prefixProblem;
  if (fault == SessionDiscoveryFault::NoHelpFolder)
    return "the Windows directory is not known: no help registry (hhcolreg.dat) to use";
  if (fault == SessionDiscoveryFault::NoDocument)
    return "the help registry " + Shown(path) + " holds no document";
  if (fault == SessionDiscoveryFault::NoCollections)
    return "the help registry " + Shown(path) + " has no readable collections table: " +
           MissingSection("XML\\HTMLHelpDocInfo\\Collections");
  // Not read, or not parsed.
  std::string problem = ReadProblem(path);
  if (problem.empty())
    return "the help registry " + Shown(path) + " does not parse" +
           (firstError.empty() ? std::string() : ": " + firstError);
  // The common application data folder is looked at first; when it has
  // no usable file the registrar ends in the Windows help folder.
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
                          const CSessionOutcome &outcome) {
  std::string reason = FromFacts(session, request, outcome);
  if (!reason.empty())
    return reason;
  // The session's own sentence for the rest (another set-up's lock, memory).
  if (!outcome.sentence.empty())
    return request.operation + " failed: " + outcome.sentence;
  return request.operation + " failed, and the library said nothing about it";
}
