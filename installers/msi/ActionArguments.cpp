// ActionArguments.cpp - checking the CustomActionData of each action.
#include "installers/msi/ActionArguments.h"

#include "installers/msi/CustomActionData.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// One row of the action table. The two operations differ only for rollbacks: operation is what
// gets run, dataOf picks the rules for the data. RemoveTitleRollback, for instance, runs an
// install but reads its arguments under the rules of RemoveTitle.
struct CActionDef {
  const char *pszName;
  ERegistrarOperation operation;
  // The data is that of the action whose inverse this is, so the
  // arguments are checked as that action checks them.
  ERegistrarOperation dataOf;
};

// Indexed directly by ECustomAction, so the rows must stand in the order of that enum. A row out
// of place would make an action run another one's operation under another one's name.
const CActionDef kActions[CA_COUNT] = {
    {"InstallTitle", OPERATION_INSTALL_TITLE, OPERATION_INSTALL_TITLE},
    {"InstallTitleRollback", OPERATION_REMOVE_TITLE, OPERATION_INSTALL_TITLE},
    {"RemoveTitle", OPERATION_REMOVE_TITLE, OPERATION_REMOVE_TITLE},
    {"RemoveTitleRollback", OPERATION_INSTALL_TITLE, OPERATION_REMOVE_TITLE},
    {"InstallLocation", OPERATION_INSTALL_LOCATION, OPERATION_INSTALL_LOCATION},
    {"InstallLocationRollback", OPERATION_REMOVE_LOCATION, OPERATION_INSTALL_LOCATION},
    {"RemoveLocation", OPERATION_REMOVE_LOCATION, OPERATION_REMOVE_LOCATION},
    {"RemoveLocationRollback", OPERATION_INSTALL_LOCATION, OPERATION_REMOVE_LOCATION},
};

// Text and number values are stored through the member pointers of their table row. The other
// kinds have their target fields written out in ReadValue, because they need further checks or a
// choice between fields.
enum EValueKind {
  VALUE_TEXT,
  VALUE_NUMBER,
  VALUE_COLLECTION,
  VALUE_FLAG,
  VALUE_BEFORE,
  VALUE_WAIT
};

// Who takes an argument.
enum : unsigned {
  TAKEN_BY_TITLE = 1u << 0,          // title actions
  TAKEN_BY_LOCATION = 1u << 1,       // Location actions
  TAKEN_BY_TITLE_ROLLBACK = 1u << 2, // the rollbacks of title actions only
};

// A VALUE_TEXT row must set pText and a VALUE_NUMBER row pNumber: ReadValue goes through them
// without a null test.
struct CArgumentDef {
  const char *pszName;
  EValueKind kind;
  unsigned nTakenBy;
  std::string CActionArguments::*pText; // where a text goes
  int CActionArguments::*pNumber;       // where a number goes
};

using A = CActionArguments;
const unsigned kBoth = TAKEN_BY_TITLE | TAKEN_BY_LOCATION;
// Rows are found by name, so their order is free, but names must be unique because the first match
// wins. A further VALUE_FLAG row also needs a change in ReadValue, which stores each flag not
// named Backup in bRebuildIndex.
const CArgumentDef kArguments[] = {
    {"Contents", VALUE_TEXT, TAKEN_BY_TITLE, &A::contents, nullptr},
    {"Chm", VALUE_TEXT, TAKEN_BY_TITLE, &A::chm, nullptr},
    {"Chi", VALUE_TEXT, TAKEN_BY_TITLE, &A::chi, nullptr},
    {"Key", VALUE_TEXT, TAKEN_BY_TITLE, &A::key, nullptr},
    {"LocationRef", VALUE_TEXT, kBoth, &A::locationRef, nullptr},
    {"Version", VALUE_NUMBER, TAKEN_BY_TITLE, nullptr, &A::nVersion},
    {"Title", VALUE_TEXT, TAKEN_BY_LOCATION, &A::title, nullptr},
    {"TitleLocation", VALUE_TEXT, TAKEN_BY_LOCATION, &A::titleLocation, nullptr},
    {"Volume", VALUE_TEXT, TAKEN_BY_LOCATION, &A::volume, nullptr},
    {"Collection", VALUE_COLLECTION, kBoth, nullptr, nullptr},
    {"Backup", VALUE_FLAG, kBoth, nullptr, nullptr},
    {"RebuildIndex", VALUE_FLAG, kBoth, nullptr, nullptr},
    {"Wait", VALUE_WAIT, kBoth, nullptr, &A::nWaitSeconds},
    {"Before", VALUE_BEFORE, TAKEN_BY_TITLE_ROLLBACK, nullptr, nullptr},
    {"BeforeChm", VALUE_TEXT, TAKEN_BY_TITLE_ROLLBACK, &A::beforeChm, nullptr},
    {"BeforeChi", VALUE_TEXT, TAKEN_BY_TITLE_ROLLBACK, &A::beforeChi, nullptr},
    {"BeforeLocationRef", VALUE_TEXT, TAKEN_BY_TITLE_ROLLBACK, &A::beforeLocationRef,
     nullptr},
    {"BeforeVersion", VALUE_NUMBER, TAKEN_BY_TITLE_ROLLBACK, nullptr, &A::nBeforeVersion},
    {"BeforeContents", VALUE_TEXT, TAKEN_BY_TITLE_ROLLBACK, &A::beforeContents, nullptr},
};

// The words of Before, in the order of CActionArguments::EBefore.
const char *const kBeforeWords[] = {"", "none", "dat", "col", "both"};

bool IsTitleOperation(ERegistrarOperation operation) {
  return operation == OPERATION_INSTALL_TITLE || operation == OPERATION_REMOVE_TITLE;
}

// The match is exact, including case. The result points into kArguments itself, and
// ParseActionArguments relies on that to work out the row's index.
const CArgumentDef *FindArgument(const std::string &name) {
  for (const CArgumentDef &def : kArguments)
    if (name == def.pszName)
      return &def;
  return nullptr;
}

// A 32-bit signed decimal number, the whole text (strtoll alone would skip
// leading white space and take a '+').
bool ReadNumber(const std::string &text, int &nValue) {
  // A lone "-" puts the first digit at 1, which equals the size, so it is refused before any
  // character past it is read.
  const size_t nFirstDigit = !text.empty() && text[0] == '-' ? 1 : 0;
  if (nFirstDigit >= text.size() || text[nFirstDigit] < '0' || text[nFirstDigit] > '9')
    return false;
  // strtoll reports overflow through errno and never resets it, so a value left by an earlier call
  // would otherwise refuse a good number.
  errno = 0;
  char *pEnd = nullptr;
  const long long nRead = std::strtoll(text.c_str(), &pEnd, 10);
  // The end pointer catches trailing text such as "12x". The range test is needed because long
  // long is wider than int: 2147483648 converts without error but does not fit.
  if (errno != 0 || *pEnd != '\0' || nRead < INT_MIN || nRead > INT_MAX)
    return false;
  nValue = static_cast<int>(nRead);
  return true;
}

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

// Stores one value that the caller has already found to be non-empty. Error texts carry no
// "CustomActionData: " prefix, since the caller adds it.
bool ReadValue(const CArgumentDef &def, const std::string &value,
               ERegistrarOperation dataOf, CActionArguments &args, std::string &error) {
  const std::string name = def.pszName;
  switch (def.kind) {
  case VALUE_TEXT:
    args.*def.pText = value;
    return true;
  case VALUE_NUMBER:
    if (!ReadNumber(value, args.*def.pNumber)) {
      error = Quoted(name) + " must be a decimal number, not " + Quoted(value);
      return false;
    }
    return true;
  case VALUE_COLLECTION:
    if (value == "all") {
      // Tested against dataOf, not the operation run: RemoveTitleRollback accepts "all" although
      // it installs, while InstallTitleRollback refuses it although it removes.
      if (dataOf != OPERATION_REMOVE_TITLE) {
        error = "\"Collection=all\" is for RemoveTitle only";
        return false;
      }
      args.bAllCollections = true;
      return true;
    }
    // ReadNumber stores what it parsed before the sign is tested, so "-5" would stay in args; the
    // reset restores the value that means absent.
    if (!ReadNumber(value, args.nCollection) || args.nCollection < 0) {
      args.nCollection = -1;
      error = Quoted(name) + " must be a collection number (0 or more)" +
              (dataOf == OPERATION_REMOVE_TITLE ? " or \"all\"" : "") + ", not " +
              Quoted(value);
      return false;
    }
    return true;
  case VALUE_FLAG:
    if (value != "0" && value != "1") {
      error = Quoted(name) + " must be 0 or 1, not " + Quoted(value);
      return false;
    }
    (name == "Backup" ? args.bBackup : args.bRebuildIndex) = value == "1";
    return true;
  // The limit is 2147483: times 1000 that gives 2147483000, which fits a 32-bit int, while 2147484
  // would overflow in the runner's multiplication.
  case VALUE_WAIT:
    // Seconds the session takes in milliseconds, which an int must hold.
    if (!ReadNumber(value, args.nWaitSeconds) || args.nWaitSeconds < 0 ||
        args.nWaitSeconds > INT_MAX / 1000) {
      args.nWaitSeconds = -1;
      error = Quoted(name) + " must be a number of seconds (0 to " +
              std::to_string(INT_MAX / 1000) + "), not " + Quoted(value);
      return false;
    }
    return true;
  case VALUE_BEFORE:
    // The index doubles as the enum value, so "dat" at index 2 becomes BEFORE_DAT. Starting at
    // BEFORE_NONE keeps the empty word for the unknown state out of the search.
    for (int i = CActionArguments::BEFORE_NONE; i <= CActionArguments::BEFORE_BOTH; ++i)
      if (value == kBeforeWords[i]) {
        args.before = static_cast<CActionArguments::EBefore>(i);
        return true;
      }
    error = Quoted(name) + " must be none, dat, col or both, not " + Quoted(value);
    return false;
  }
  return false;
}

// The arguments the data of an operation cannot do without: a title is
// found again (for its removal and for every rollback) by its key only.
bool CheckRequired(ERegistrarOperation dataOf, const CActionArguments &args,
                   std::string &error) {
  // Only the first missing argument is reported: an InstallLocation lacking both of its required
  // ones names LocationRef.
  const char *pszMissing = nullptr;
  if (IsTitleOperation(dataOf)) {
    if (args.key.empty())
      pszMissing = "Key";
  } else if (args.locationRef.empty()) {
    pszMissing = "LocationRef";
  } else if (dataOf == OPERATION_INSTALL_LOCATION && args.titleLocation.empty()) {
    pszMissing = "TitleLocation";
  }
  if (pszMissing) {
    error = std::string("\"") + pszMissing + "\" is missing";
    return false;
  }
  return true;
}

// The arguments an action's data may hold.
unsigned TakenBy(ECustomAction action) {
  // Location rollbacks fall under the default with their forward actions, as they take no extra
  // arguments.
  switch (action) {
  case CA_INSTALL_TITLE:
  case CA_REMOVE_TITLE:
    return TAKEN_BY_TITLE;
  case CA_INSTALL_TITLE_ROLLBACK:
  case CA_REMOVE_TITLE_ROLLBACK:
    return TAKEN_BY_TITLE | TAKEN_BY_TITLE_ROLLBACK;
  default:
    return TAKEN_BY_LOCATION;
  }
}

} // namespace

const char *BeforeWord(CActionArguments::EBefore before) { return kBeforeWords[before]; }

const char *CustomActionName(ECustomAction action) { return kActions[action].pszName; }

// Gives the operation to run, not the one whose data rules apply; for a rollback the two are
// inverses.
ERegistrarOperation CustomActionOperation(ECustomAction action) {
  return kActions[action].operation;
}

// Starts from fresh defaults, so nothing of an earlier parse survives. After a failure args may be
// partly filled and must not be used.
bool ParseActionArguments(ECustomAction action, const std::string &data,
                          CActionArguments &args, std::string &error) {
  args = CActionArguments();
  const ERegistrarOperation dataOf = kActions[action].dataOf;
  if (data.empty()) {
    error = "CustomActionData is empty: run the action deferred, after a "
            "property-setting action that sets the property of its name";
    return false;
  }
  CustomActionPairs pairs;
  if (!SplitCustomActionData(data, pairs, error)) {
    error = "CustomActionData: " + error;
    return false;
  }
  bool abSeen[sizeof kArguments / sizeof kArguments[0]] = {};
  for (const auto &pair : pairs) {
    const CArgumentDef *pDef = FindArgument(pair.first);
    // A known name given to the wrong action is refused like an unknown one, for example Before in
    // the data of InstallTitle.
    if (!pDef || !(pDef->nTakenBy & TakenBy(action))) {
      error = "CustomActionData: unknown argument " + Quoted(pair.first);
      return false;
    }
    bool &bSeen = abSeen[pDef - kArguments];
    if (bSeen) {
      error = "CustomActionData: " + Quoted(pair.first) + " given twice";
      return false;
    }
    // Set before the empty value is skipped, so an empty Key followed by a filled one still counts
    // as given twice.
    bSeen = true;
    if (pair.second.empty())
      continue; // absent
    if (!ReadValue(*pDef, pair.second, dataOf, args, error)) {
      error = "CustomActionData: " + error;
      return false;
    }
  }
  // A rollback needs what its own operation needs too (RemoveLocationRollback
  // installs the Location again, from its TitleLocation).
  if (!CheckRequired(dataOf, args, error) ||
      !CheckRequired(kActions[action].operation, args, error)) {
    // With only LocationRef given, RemoveLocationRollback passes the first check as a removal,
    // then fails the second as an install because TitleLocation is missing.
    error = "CustomActionData: " + error;
    return false;
  }
  return true;
}
