// Doctor.h - cross-checks of hhcolreg.dat, the collection files and the disk.
//
// Each finding has a stable code (scripts test for them) and says, when
// one of the library's operations can mend it, which one.
#pragma once

#include "host/survey/Environment.h"

#include <functional>
#include <string>
#include <vector>

// How a finding can be mended through the library.
enum EDoctorMend {
  MEND_NONE,
  // Remove(no contents, key, collection): the title's LocationHistory of
  // that collection leaves hhcolreg.dat (the whole entry with its last one).
  MEND_UNREGISTER,
  // Remove(contents, key, collection): the title entry leaves the .col file.
  MEND_REMOVE_ENTRY,
  // RemoveLocation(name).
  MEND_REMOVE_LOCATION,
  // A key's second title entry (pEntry) leaves the .col file, and nothing
  // else: hhcolreg.dat and the first entry, which it registers, stay.
  MEND_DELETE_SECOND_ENTRY
};

struct CDoctorFinding {
  const char *pszCode;
  std::string text;
  EDoctorMend mend = MEND_NONE;
  std::string key;
  int nCollection = -1;
  std::string contents;
  std::string location;
  // MEND_DELETE_SECOND_ENTRY: the entry's element in the surveyed document.
  const CParserElement *pEntry = nullptr;
};

// Codes, one per kind of finding.
extern const char kDoctorNoTitleEntry[];      // registered, no title entry in the .col
extern const char kDoctorNoDocCompilation[];  // a title entry nobody registered
extern const char kDoctorUnknownCollection[]; // a LocationHistory for no collection
extern const char kDoctorMissingChm[];        // the .chm file is not there
extern const char kDoctorMissingChi[];        // the .chi file is not there
extern const char kDoctorDuplicateKey[];      // two DocCompilations of one key
extern const char kDoctorUnusedLocation[];    // a Location no title refers to
extern const char kDoctorMissingCollectionFile[];
extern const char kDoctorBrokenCollectionFile[]; // does not parse, or no Folders
extern const char kDoctorDuplicateEntry[];       // a key's second title entry in a .col
extern const char kDoctorMissingLocation[];      // a LocationRef naming no Location

// The findings about the environment; fileExists answers for a Windows path.
void Diagnose(const CSurveyedEnvironment &environment,
              const std::function<bool(const std::string &)> &fileExists,
              std::vector<CDoctorFinding> &findings);
