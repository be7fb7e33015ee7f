// SessionTypes.h - what a door asks of a session, and what it gets back.
//
// Every operation of the registrar is one request in and one outcome out.
// The outcome holds every fact a door needs (the result, the key used, the
// collections acted on, what happened to each file, the reason of a
// failure), so that no door reads anything back from message text. The
// message log in the outcome is every line the message callback got, in
// order, for doors that show or log them.
//
// Texts are 8-bit ANSI, as everywhere in the registrar. In a request an
// empty string means the value is absent (the ordinal members' null-or-
// empty rule). Nothing here throws; allocation failure is a reason code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How an operation orders its steps.
enum class SessionPolicy : int32_t {
  // The ordinal members' order of steps, exactly: each file is saved as
  // soon as its part is done, and a later failure leaves the earlier save
  // in place. Only the 20 ordinal members use it.
  OrdinalOrder = 0,
  // Everything is read, parsed and checked before the first save; a check
  // that fails changes nothing, and a failed second save puts the first
  // file back. Every other door (the command, the flat API, the NSIS
  // plug-in, the custom actions) uses it.
  AllOrNothing = 1,
};

// Why an operation did not succeed. The values are fixed and the same on
// every platform; doors may store or pass them on as numbers. New reasons
// are only ever added at the end.
enum class SessionReason : int32_t {
  None = 0,             // success: the result is 1 (found, for the checks)
  NotFound = 1,         // what was asked about is not there (a check said
                        // no, a remove found nothing to remove)
  RefusedInput = 2,     // an argument is missing, or cannot be written into
                        // the file (a contents path the search cannot walk,
                        // a title holding both quote kinds)
  NoEnvironment = 3,    // hhcolreg.dat not found, not parsed, or its
                        // collections table could not be read
  NoSuchCollection = 4, // the collection number matches no collection, or
                        // there is no default collection
  FileUnreadable = 5,   // a file the operation needs cannot be read
                        // (missing, a folder, a link loop, in use)
  FileNotParsed = 6,    // a file was read but is not markup the registrar
                        // can use (empty, garbage, truncated, UTF-16)
  FileUnwritable = 7,   // a file to be replaced cannot be replaced (its
                        // folder, read-only) or its save failed
  EntryElsewhere = 8,   // remove: the key's title entry stands under
                        // another contents path (EntryFoundAt says where)
  InUse = 9,            // remove Location: a title still refers to it
  LockNotObtained = 10, // the machine-wide lock could not be taken: another
                        // set-up held it past the wait, or the lock file or
                        // mutex could not be made; nothing was changed
  BackupFailed = 11,    // a requested "Copy of" backup could not be made
  KeyNotGenerated = 12, // no unique key given and none could be made
  OutOfMemory = 13,     // memory ran out
  HalfState = 14,       // a save failed after another succeeded and the
                        // first could not be put back: HalfSaved and
                        // HalfFailed name the two files
  EntryNotChanged = 15, // the entry could not be added, updated or removed
                        // in the document (its reason is in the log)
};

// A short fixed name of a reason ("not-found", "file-unwritable", ...), for
// logs and JSON; never null.
const char *SessionReasonName(SessionReason reason);

// What happened to one file during the operation.
enum class SessionFileFate : int32_t {
  LeftAlone = 0, // read (or not even that) and not written
  Changed = 1,   // written with the operation's changes and left so
  PutBack = 2,   // written, then put back byte for byte after a later
                 // failure: it holds what it held before the operation
  NotPutBack = 3 // written, and putting it back failed: it holds the
                 // operation's changes while another file does not
};

// Which file a CSessionFile describes.
enum class SessionFileKind : int32_t {
  Registry = 0,   // hhcolreg.dat
  Collection = 1, // a collection's .col file
};

struct CSessionFile {
  SessionFileKind kind = SessionFileKind::Registry;
  // The collection of a .col file; -1 for hhcolreg.dat.
  int32_t nCollection = -1;
  // Full path as the registrar uses it (a Windows path).
  std::string path;
  SessionFileFate fate = SessionFileFate::LeftAlone;
  // A "Copy of" backup of it was made before anything changed.
  bool bBackedUp = false;
};

// One row of the collections table.
struct CSessionCollection {
  int32_t nNumber = -1; // -1 when its entry in hhcolreg.dat had none
  std::string title;    // display title (its file path when it has none)
  std::string folder;   // folder of the .col file, ending in a backslash
  std::string fileName; // the .col file name
  std::string colFilePath;
};

// Why discovery found no help environment to work on.
enum class SessionDiscoveryFault : int32_t {
  None = 0,          // discovery worked, or was not run
  NoHelpFolder = 1,  // the system named no folder for hhcolreg.dat
  NotLoaded = 2,     // hhcolreg.dat could not be read, or did not parse
  NoDocument = 3,    // hhcolreg.dat was read but holds no document
  NoCollections = 4, // it has no XML\HTMLHelpDocInfo\Collections element
};

// The help environment as discovery found it.
struct CSessionEnvironment {
  std::string helpDirectory;  // ends in a backslash
  std::string colRegFileName; // "hhcolreg.dat"
  std::string colRegFilePath; // helpDirectory + colRegFileName
  int32_t nDefaultCollection = -1;
  std::vector<CSessionCollection> collections; // table order
  // Why the last discovery of the operation failed; None when it worked.
  SessionDiscoveryFault fault = SessionDiscoveryFault::None;
};

// One registered title, as hhcolreg.dat lists it.
struct CSessionTitle {
  std::string uniqueKey;
  std::string titleLocation; // the .chm file
  std::string indexLocation; // the .chi file
  std::string locationRef;
  int32_t nVersion = -1;
  std::vector<int32_t> collections; // ColNum of each LocationHistory
  // What each collection has of it, one per LocationHistory in the same
  // order: that collection's help files, and where the key's first title
  // entry stands in its .col ("" when the file cannot be read or holds none,
  // and for an entry directly under Folders).
  struct CPlace {
    int32_t nCollection = -1;
    std::string titleLocation;
    std::string indexLocation;
    std::string contents;
  };
  std::vector<CPlace> places;
};

// ---- Requests ---------------------------------------------------------

// Install a title: its DocCompilation in hhcolreg.dat (when both help files
// are given) and its title entry under the contents path in the .col file
// (when a contents path is given). Ordinal 13.
struct CInstallRequest {
  std::string contents; // folder titles joined by backslashes
  std::string chmFile;
  std::string chiFile;
  std::string uniqueKey; // empty: a new key is generated
  std::string locationRef;
  int32_t nVersion = -1;      // negative: none
  int32_t nCollection = -1;   // negative: the default collection
  bool bBackup = false;       // "Copy of" backups of both files first
  bool bRebuildIndex = false; // delete the collection's .chw index first
};

// Remove a title from one collection or from all of them. Ordinal 20.
struct CRemoveRequest {
  std::string contents;     // empty: the .col files are not touched
  std::string uniqueKey;    // required
  int32_t nCollection = -1; // negative: every collection of the table
  // All or nothing only: a negative nCollection asks for the default
  // collection instead of every one (found in the remove's own read; no
  // default collection fails with NoSuchCollection before any message).
  bool bDefaultCollection = false;
  bool bBackup = false;
  bool bRebuildIndex = false;
  // All or nothing only, with no contents path: each .col file concerned is
  // read under the same lock and the key's title entry is removed from
  // where it stands (the outcome's entriesAt says where). The ordinal order
  // ignores it.
  bool bFindContents = false;
};

// Is a title registered in hhcolreg.dat (by key, in any collection)?
// Ordinal 19. When it is, the outcome's titles holds it (the collections
// it is in among them), from the same read.
struct CCheckTitleRequest {
  std::string uniqueKey;
  int32_t nCollection = -1; // shown in the options block; does not narrow
};

// How much of a contents path a .col file holds, and the key found there.
// Ordinal 18.
struct CCheckContentsRequest {
  std::string contents;
  std::string uniqueKey;    // may be empty: the first title entry is taken
  int32_t nCollection = -1; // negative: the default collection
};

// Install or update a Location of hhcolreg.dat. Ordinal 17.
struct CInstallLocationRequest {
  std::string locationRef;
  std::string title;
  std::string titleLocation; // a file path; its folder is stored
  std::string volume;
  int32_t nCollection = -1;
  bool bBackup = false;
  bool bRebuildIndex = false;
  // An existing Location keeps its title (volume) when this is set and the
  // request gives none; otherwise every field is written as given, an
  // absent one as empty (the ordinal member's way).
  bool bKeepTitle = false;
  bool bKeepVolume = false;
};

// Is there a Location of this name? Ordinal 16.
struct CCheckLocationRequest {
  std::string locationRef;
};

// Remove a Location no title refers to. Ordinal 15.
struct CRemoveLocationRequest {
  std::string locationRef;
};

// Where a title stands in one collection: its LocationHistory there in
// hhcolreg.dat and its title entry in the collection's .col file, read
// under the lock. Writes nothing and says nothing to the message callback.
struct CTitleStateRequest {
  std::string uniqueKey;    // required
  std::string contents;     // may be empty: is the entry under this path?
  int32_t nCollection = -1; // negative: the default collection
};

// The help environment (ordinals 5 to 12). Writes nothing.
struct CEnvironmentRequest {};

// The titles hhcolreg.dat lists. Writes nothing.
struct CListTitlesRequest {
  int32_t nCollection = -1; // negative: every collection
  // Read each listed collection's .col file for the contents path of the
  // key's entry there (places[].contents); a caller that wants only the
  // collections a title is registered in leaves the files unread.
  bool bContents = true;
};

// ---- Outcome ----------------------------------------------------------

// Where a key's title entry stands in one collection's .col file.
struct CSessionEntryAt {
  int32_t nCollection = -1;
  std::string contents; // the folder titles above it, joined by backslashes
};

// A title in one collection (CTitleStateRequest).
struct CSessionTitleState {
  int32_t nCollection = -1; // the collection answered for (default resolved)
  // hhcolreg.dat holds a LocationHistory of the title for the collection,
  // with these values ("" where a leaf is absent; version -1 when none).
  bool bInRegistry = false;
  std::string titleLocation;
  std::string indexLocation;
  std::string locationRef;
  int32_t nVersion = -1;
  // The .col file was read and parsed; when not, the entry facts are unknown.
  bool bColRead = false;
  // The .col file holds the key's first title entry, under entryContents.
  bool bInCollection = false;
  std::string entryContents;
  // The search of the request's contents path finds the key's entry there.
  bool bUnderContents = false;
};

struct CSessionOutcome {
  // The ordinal answer: 1 for success (found, for the checks), else 0.
  int32_t nResult = 0;
  // None when nResult is 1; else why not.
  SessionReason reason = SessionReason::None;
  // On failure, one sentence a person can act on (it names the file, the
  // path or the argument); empty on success.
  std::string sentence;

  // The unique key the operation used: the request's, or the generated one
  // (bKeyGenerated). Empty when the operation has no key.
  std::string uniqueKey;
  bool bKeyGenerated = false;
  // The collections acted on, in the order they were handled (the default
  // collection resolved; every row for a remove from all collections).
  std::vector<int32_t> collections;

  // Contents checks, installs and removes: how many levels of the contents
  // path were found (folders, plus one when the key's own title entry is
  // there), and the key of the title entry found there. -1 / empty when no
  // search was made or nothing of the path exists.
  int32_t nLevelFound = -1;
  std::string foundKey;
  // Install: the title's DocCompilation was updated (true) or added (false).
  bool bTitleUpdated = false;
  // Install Location: the Location was there and is updated (true) or added,
  // and the title and volume it kept (bKeepTitle, bKeepVolume; "" when none).
  bool bLocationUpdated = false;
  std::string keptTitle;
  std::string keptVolume;
  // Install: the key already had a title entry elsewhere in the collection
  // and it was moved: "moved from MovedFrom to MovedTo" (contents paths).
  bool bMoved = false;
  std::string movedFrom;
  std::string movedTo;
  // Remove: a .col file held no title entry of the key at all; the
  // hhcolreg.dat part went ahead. One number per such collection.
  std::vector<int32_t> colHadNoEntry;
  // Remove: the collections whose LocationHistory of the title hhcolreg.dat
  // lost, in the order they were cleaned.
  std::vector<int32_t> historyRemovedFrom;
  // Remove (EntryElsewhere): the contents path the key's entry stands under.
  std::string entryFoundAt;
  // Remove (EntryElsewhere): no contents path reaches that entry, so giving
  // one cannot remove it; bEntryUnderFolders when it stands directly under
  // the Folders element (entryFoundAt "").
  bool bEntryUnreachable = false;
  bool bEntryUnderFolders = false;
  // Install: the number of folders created under the contents path.
  int32_t nFoldersCreated = 0;
  // Remove with bFindContents: where the entry of each collection that had
  // one stood, and was removed from.
  std::vector<CSessionEntryAt> entriesAt;
  // CTitleStateRequest: the answer.
  CSessionTitleState titleState;

  // The facts behind a failure, for a door's own words:
  // - RefusedInput: the part of the request refused ("contents path",
  //   "CHM file", "CHI file", "unique key", "LocationRef") and why, as words
  //   that follow it ("folder 2 has an empty title", "holds both quote
  //   characters", "too deep for a COL file (300 levels)").
  std::string refusedPart;
  std::string refusal;
  // - The file a failure is about: one that could not be read, parsed,
  //   written or backed up, or that lacks the element the operation needs
  //   (full path, "" when none).
  std::string failedFile;
  // - The collection whose .col file a failure is about (failedFile, or the
  //   one whose entry stands elsewhere); -1 when none.
  int32_t nFailedCollection = -1;
  // - FileNotParsed: the file was read and parsed but holds no document.
  bool bNoDocument = false;
  // - The element path failedFile lacks ("XML\HTMLHelpCollection\Folders").
  std::string missingElement;
  // - LockNotObtained: another set-up held the lock past the wait (false:
  //   the lock could not be made at all, as where its folder is missing).
  bool bLockBusy = false;
  // - BackupFailed: the system's text of the error of the copy ("" when it
  //   has none).
  std::string systemError;

  // Every file the operation read or touched, hhcolreg.dat first.
  std::vector<CSessionFile> files;
  // The .chw index files deleted (full paths).
  std::vector<std::string> deletedIndexFiles;
  // A save failed after an earlier one succeeded, and the earlier file was
  // put back byte for byte (its fate is PutBack).
  bool bPutBack = false;
  // Putting it back failed too (reason HalfState): the file that holds the
  // operation's changes and the one that does not.
  std::string halfSaved;
  std::string halfFailed;

  // The environment (CEnvironmentRequest; filled by every operation that
  // ran discovery) and the titles (CListTitlesRequest; the one found, for
  // CCheckTitleRequest).
  CSessionEnvironment environment;
  std::vector<CSessionTitle> titles;

  // Every message line, exactly as the message callback got them.
  std::vector<std::string> messages;

  bool Succeeded() const { return nResult == 1; }
  // The entry of a file in files, or null.
  const CSessionFile *File(SessionFileKind kind, int32_t nCollection = -1) const;
};
