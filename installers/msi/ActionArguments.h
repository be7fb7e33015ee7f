// ActionArguments.h - the custom actions and the arguments each one takes.
//
// Eight actions, two per operation: the action itself and its rollback,
// which does the inverse with the same CustomActionData (a package forms
// one text and hands it to both). Title actions take Contents, Chm, Chi,
// Key, LocationRef, Version, Collection, Backup and RebuildIndex; Location
// actions take LocationRef, Title, TitleLocation, Volume, Collection, Backup
// and RebuildIndex. Every action takes Wait, the seconds it waits for the
// machine-wide lock another set-up holds (0: not at all; absent: the
// session's two minutes). An empty value is an absent one, as everywhere in the
// library. Any other name, a name given twice, a malformed number or flag,
// or a missing required argument is refused before any file is read.
//
// The rollbacks of the title actions also take what RecordTitleState
// (TitleState.h) adds to their data: where the title was before (Before)
// and, when hhcolreg.dat held it, its values there (BeforeChm, BeforeChi,
// BeforeLocationRef, BeforeVersion), and where its .col entry stood when
// that was under another contents path (BeforeContents: the install moves
// it), so that they put back that state.
#pragma once

#include <string>

enum ECustomAction {
  CA_INSTALL_TITLE,
  CA_INSTALL_TITLE_ROLLBACK, // removes what InstallTitle installed
  CA_REMOVE_TITLE,
  CA_REMOVE_TITLE_ROLLBACK, // installs again what RemoveTitle removed
  CA_INSTALL_LOCATION,
  CA_INSTALL_LOCATION_ROLLBACK,
  CA_REMOVE_LOCATION,
  CA_REMOVE_LOCATION_ROLLBACK,
  CA_COUNT
};

// What an action does to the help files.
enum ERegistrarOperation {
  OPERATION_INSTALL_TITLE,
  OPERATION_REMOVE_TITLE,
  OPERATION_INSTALL_LOCATION,
  OPERATION_REMOVE_LOCATION
};

// The action's entry point name (as exported) and its operation.
const char *CustomActionName(ECustomAction action);
ERegistrarOperation CustomActionOperation(ECustomAction action);

struct CActionArguments {
  std::string contents, chm, chi, key, locationRef; // titles (LocationRef: both)
  std::string title, titleLocation, volume;         // Locations
  int nVersion = -1;                                // absent: none
  int nCollection = -1;                             // absent: the default one
  bool bAllCollections = false;                     // Collection=all
  bool bBackup = false;
  bool bRebuildIndex = false;
  int nWaitSeconds = -1; // absent: the session's default bound

  // Where the title was in its collection before the action (rollbacks of
  // title actions only); BEFORE_UNKNOWN when the data does not say.
  enum EBefore { BEFORE_UNKNOWN, BEFORE_NONE, BEFORE_DAT, BEFORE_COL, BEFORE_BOTH };
  EBefore before = BEFORE_UNKNOWN;
  std::string beforeChm, beforeChi, beforeLocationRef; // its hhcolreg.dat values
  int nBeforeVersion = -1;
  // Where the .col file held the title's entry when that was under another
  // contents path (an install moves it there from).
  std::string beforeContents;

  // The library's form of a text: null when absent.
  static const char *Text(const std::string &value) {
    return value.empty() ? nullptr : value.c_str();
  }
};

// The value of a Before pair ("none", "dat", "col", "both"; "" for unknown).
const char *BeforeWord(CActionArguments::EBefore before);

// Reads the CustomActionData of action into args. False with a one-line
// reason in error when it is malformed or lacks what the action needs.
bool ParseActionArguments(ECustomAction action, const std::string &data,
                          CActionArguments &args, std::string &error);
