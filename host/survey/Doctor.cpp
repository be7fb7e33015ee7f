// Doctor.cpp - what is registered against what is there.
#include "host/survey/Doctor.h"

#include <set>

// Compares the registry model, the surveyed collection files and the disk, and records each
// mismatch as a finding. Diagnose runs the checks in a fixed order and hands one set of duplicated
// keys to the title and entry checks, which use it to withhold a mend that works by key. Keys and
// Location names are folded before they are compared in sets. Nothing is changed here: a finding
// only names its mend, and one that deletes a second entry borrows a pointer into the surveyed
// document, so the environment must outlive the findings.
const char kDoctorNoTitleEntry[] = "no-title-entry";
const char kDoctorNoDocCompilation[] = "no-doccompilation";
const char kDoctorUnknownCollection[] = "unknown-collection";
const char kDoctorMissingChm[] = "missing-chm";
const char kDoctorMissingChi[] = "missing-chi";
const char kDoctorDuplicateKey[] = "duplicate-key";
const char kDoctorUnusedLocation[] = "unused-location";
const char kDoctorMissingCollectionFile[] = "missing-collection-file";
const char kDoctorBrokenCollectionFile[] = "broken-collection-file";
const char kDoctorDuplicateEntry[] = "duplicate-title-entry";
const char kDoctorMissingLocation[] = "missing-location";

namespace {

// Needed for the LocationRef check alone; the other checks skip an empty key before they build a
// text.
std::string OrNoKey(const std::string &key) {
  return key.empty() ? std::string("a title without a key") : key;
}

// Only collections whose file was read whole can say what they lack.
bool Readable(const CSurveyedCollection *pCollection) {
  // The null test serves CheckTitles: the model may list a number for which the environment holds
  // no collection.
  return pCollection && pCollection->bParsed && pCollection->bHasFolders;
}

// A history without a collection number never matches, whatever its nCollection holds.
bool RegisteredIn(const CRegisteredTitle &title, int nCollection) {
  for (const CTitleHistory &history : title.histories)
    if (history.bHasCollection && history.nCollection == nCollection)
      return true;
  return false;
}

// The flags are tested in the order ReadCollectionFile sets them. It returns at the first failed
// step and leaves the later flags false, so the first false one is the cause; testing bHasFolders
// earlier would blame an unreadable file for lacking Folders.
void CheckCollectionFiles(const CSurveyedEnvironment &environment,
                          std::vector<CDoctorFinding> &findings) {
  for (const CSurveyedCollection &collection : environment.collections) {
    CDoctorFinding finding;
    finding.nCollection = collection.nNumber;
    const std::string which = "collection " + std::to_string(collection.nNumber);
    if (!collection.bRead) {
      finding.pszCode = kDoctorMissingCollectionFile;
      finding.text = which + ": its file " + collection.path + " cannot be read";
    } else if (!collection.bParsed) {
      finding.pszCode = kDoctorBrokenCollectionFile;
      finding.text = which + ": " + collection.path + " does not parse";
    } else if (!collection.bHasFolders) {
      finding.pszCode = kDoctorBrokenCollectionFile;
      finding.text = which + ": " + collection.path + " has no Folders element";
    } else {
      continue;
    }
    findings.push_back(finding);
  }
}

// The folded keys of more than one DocCompilation.
std::set<std::string> DuplicateKeys(const CRegistryModel &model) {
  // The insert fails from a key's second appearance on, so titles keyed "Abc", "ABC" and "abc"
  // leave a single folded key in the result.
  std::set<std::string> keys, duplicates;
  for (const CRegisteredTitle &title : model.titles)
    if (title.bHasKey && !keys.insert(FoldedName(title.key)).second)
      duplicates.insert(FoldedName(title.key));
  return duplicates;
}

// The library's operations reach only the first DocCompilation of a key:
// for a duplicate, what they would change is not what was found.
void CheckTitles(const CSurveyedEnvironment &environment,
                 const std::function<bool(const std::string &)> &fileExists,
                 const std::set<std::string> &duplicates,
                 std::vector<CDoctorFinding> &findings) {
  const CRegistryModel &model = environment.model;
  std::set<std::string> keys;
  for (const CRegisteredTitle &title : model.titles) {
    if (!title.bHasKey || title.key.empty())
      continue; // lint's to report: nothing can be done by key
    // Asked of the complete set, not of the keys met so far, so that the first DocCompilation of a
    // duplicated key is denied a mend as well as the later ones.
    const bool bMendable = !duplicates.count(FoldedName(title.key));
    // This set grows with the walk, so the first DocCompilation passes and each later one is
    // reported: three of one key give two findings.
    if (!keys.insert(FoldedName(title.key)).second) {
      CDoctorFinding finding;
      finding.pszCode = kDoctorDuplicateKey;
      finding.key = title.key;
      finding.text = title.key + " has more than one DocCompilation in " +
                     environment.registryFileName + "; the library sees only the first";
      findings.push_back(finding);
    }
    // Starts afresh for each title: of several histories naming the same collection only the first
    // is checked, which keeps its findings from repeating.
    std::set<int> seen;
    for (const CTitleHistory &history : title.histories) {
      if (!history.bHasCollection || !seen.insert(history.nCollection).second)
        continue;
      // One object serves up to three findings for this history. Each push stores a copy, then
      // code and text are overwritten while key and collection stay. The mend is set only before
      // the last push, so the missing-file findings keep MEND_NONE.
      CDoctorFinding finding;
      finding.key = title.key;
      finding.nCollection = history.nCollection;
      const std::string which = "collection " + std::to_string(history.nCollection);
      // With the collection unknown the history's other checks are skipped too, its .chm and .chi
      // included.
      if (!model.Collection(history.nCollection)) {
        finding.pszCode = kDoctorUnknownCollection;
        finding.text = title.key + " is registered in " + which + ", which " +
                       environment.registryFileName + " does not list";
        findings.push_back(finding);
        continue;
      }
      if (!history.chm.empty() && !fileExists(history.chm)) {
        finding.pszCode = kDoctorMissingChm;
        finding.text = title.key + " in " + which + ": " + history.chm + " is missing";
        findings.push_back(finding);
      }
      if (!history.chi.empty() && !fileExists(history.chi)) {
        finding.pszCode = kDoctorMissingChi;
        finding.text = title.key + " in " + which + ": " + history.chi + " is missing";
        findings.push_back(finding);
      }
      const CSurveyedCollection *pCollection =
          environment.Collection(history.nCollection);
      // Readable must come first: it rejects the null pointer that Entry, and FileName below,
      // would otherwise be called on.
      if (!Readable(pCollection) || pCollection->Entry(title.key))
        continue;
      finding.pszCode = kDoctorNoTitleEntry;
      finding.mend = bMendable ? MEND_UNREGISTER : MEND_NONE;
      finding.text = title.key + " is registered in " + which + " (" +
                     environment.registryFileName + ") but " + pCollection->FileName() +
                     " has no title entry for it";
      findings.push_back(finding);
    }
  }
}

// Where a title entry stands, in words: under its folders, or at the top.
std::string Placed(const std::string &contents) {
  return contents.empty() ? std::string("at the top") : "under \"" + contents + "\"";
}

// The library's operations reach the first title entry of a key; a second
// one stays behind every remove. When hhcolreg.dat registers the key in the
// collection (one DocCompilation of it) and the first entry stands under a
// path, the second is a stray that can go alone.
void CheckDuplicateEntries(const CSurveyedEnvironment &environment,
                           const CSurveyedCollection &collection,
                           const std::set<std::string> &duplicates,
                           std::vector<CDoctorFinding> &findings) {
  for (const CPlacedEntry &entry : collection.entries) {
    if (entry.key.empty())
      continue;
    // Entry returns a pointer into this same vector, so comparing addresses tells the first entry
    // from the later ones. The loop must therefore go by reference; a copy would never equal
    // pFirst.
    const CPlacedEntry *pFirst = collection.Entry(entry.key);
    if (!pFirst || pFirst == &entry)
      continue;
    CDoctorFinding finding;
    finding.pszCode = kDoctorDuplicateEntry;
    finding.key = entry.key;
    finding.nCollection = collection.nNumber;
    finding.contents = entry.contents;
    const CRegisteredTitle *pTitle = environment.model.Title(entry.key);
    // With the key registered here once and its first entry under "Tools", a second entry gets the
    // mend even when it stands at the top. With the first entry at the top, the finding is
    // reported without one.
    if (pTitle && RegisteredIn(*pTitle, collection.nNumber) &&
        !duplicates.count(FoldedName(entry.key)) && !pFirst->contents.empty()) {
      finding.mend = MEND_DELETE_SECOND_ENTRY;
      finding.pEntry = entry.pElement;
    }
    finding.text = collection.FileName() + " has a second title entry for " + entry.key +
                   " " + Placed(entry.contents) + " (the first is " +
                   Placed(pFirst->contents) + ")";
    findings.push_back(finding);
  }
}

// Looks the opposite way from CheckTitles: from the entries in the files to the registry. A key
// that is unregistered and placed twice yields a finding here for both entries, and one more
// without a mend from CheckDuplicateEntries.
void CheckTitleEntries(const CSurveyedEnvironment &environment,
                       const std::set<std::string> &duplicates,
                       std::vector<CDoctorFinding> &findings) {
  for (const CSurveyedCollection &collection : environment.collections) {
    if (!Readable(&collection))
      continue;
    for (const CPlacedEntry &entry : collection.entries) {
      if (entry.key.empty())
        continue;
      const CRegisteredTitle *pTitle = environment.model.Title(entry.key);
      if (pTitle && RegisteredIn(*pTitle, collection.nNumber))
        continue;
      CDoctorFinding finding;
      finding.pszCode = kDoctorNoDocCompilation;
      finding.key = entry.key;
      finding.nCollection = collection.nNumber;
      finding.contents = entry.contents;
      // A path the library's search can follow; a title entry at the top
      // (no folder above it) cannot be named by one.
      finding.mend = entry.contents.empty() || duplicates.count(FoldedName(entry.key))
                         ? MEND_NONE
                         : MEND_REMOVE_ENTRY;
      finding.text = collection.FileName() + " has a title entry for " + entry.key + " " +
                     Placed(entry.contents) + " but " + environment.registryFileName +
                     " does not register it in collection " +
                     std::to_string(collection.nNumber);
      findings.push_back(finding);
    }
    // Inside the loop, past the Readable test, because the callee does not test the collection
    // itself.
    CheckDuplicateEntries(environment, collection, duplicates, findings);
  }
}

// A title's LocationRef that names no Location: nothing tells where its
// files are to be found when the volume is not there.
void CheckLocationRefs(const CSurveyedEnvironment &environment,
                       std::vector<CDoctorFinding> &findings) {
  std::set<std::string> names;
  for (const CRegisteredLocation &location : environment.model.locations)
    if (location.bHasName)
      names.insert(FoldedName(location.name));
  for (const CRegisteredTitle &title : environment.model.titles)
    for (const CTitleHistory &history : title.histories) {
      // An empty reference asks for no Location. Histories are judged one by one, so two that name
      // the same absent Location give two findings.
      if (history.locationRef.empty() || names.count(FoldedName(history.locationRef)))
        continue;
      CDoctorFinding finding;
      finding.pszCode = kDoctorMissingLocation;
      finding.key = title.key;
      // Without a collection number the finding carries -1, the field's own default.
      finding.nCollection = history.bHasCollection ? history.nCollection : -1;
      finding.location = history.locationRef;
      finding.text = OrNoKey(title.key) + " refers to the Location \"" +
                     history.locationRef + "\", which " + environment.registryFileName +
                     " does not have";
      findings.push_back(finding);
    }
}

void CheckLocations(const CSurveyedEnvironment &environment,
                    std::vector<CDoctorFinding> &findings) {
  CheckLocationRefs(environment, findings);
  // References are gathered from all titles before any Location is judged, those without a key
  // included, since they too keep a Location in use.
  std::set<std::string> referred;
  for (const CRegisteredTitle &title : environment.model.titles)
    for (const CTitleHistory &history : title.histories)
      if (!history.locationRef.empty())
        referred.insert(FoldedName(history.locationRef));
  for (const CRegisteredLocation &location : environment.model.locations) {
    // Empty references were not gathered, so a Location with an empty name would otherwise always
    // be reported as unused.
    if (!location.bHasName || location.name.empty() ||
        referred.count(FoldedName(location.name)))
      continue;
    CDoctorFinding finding;
    finding.pszCode = kDoctorUnusedLocation;
    finding.mend = MEND_REMOVE_LOCATION;
    finding.location = location.name;
    finding.text = "the Location \"" + location.name + "\" is referred to by no title";
    findings.push_back(finding);
  }
}

} // namespace

// Expects the model filled and the collection files already read. Earlier findings are dropped,
// and the duplicates are computed before the two checks that need them.
void Diagnose(const CSurveyedEnvironment &environment,
              const std::function<bool(const std::string &)> &fileExists,
              std::vector<CDoctorFinding> &findings) {
  findings.clear();
  CheckCollectionFiles(environment, findings);
  const std::set<std::string> duplicates = DuplicateKeys(environment.model);
  CheckTitles(environment, fileExists, duplicates, findings);
  CheckTitleEntries(environment, duplicates, findings);
  CheckLocations(environment, findings);
}
