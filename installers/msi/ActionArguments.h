// ActionArguments.h - the custom actions and the arguments each one takes.
//
// Eight actions, two per operation: the action itself and its rollback,
// which does the inverse with the same CustomActionData (a package forms
// one text and hands it to both). Title actions take Contents, Chm, Chi,
// Key, LocationRef, Version, Collection, Backup and RebuildIndex; Location
// actions take LocationRef, Title, TitleLocation, Volume, Collection, Backup
// and RebuildIndex. An empty value is an absent one, as everywhere in the
// library. Any other name, a name given twice, a malformed number or flag,
// or a missing required argument is refused before any file is read.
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

  // The library's form of a text: null when absent.
  static const char *Text(const std::string &value) {
    return value.empty() ? nullptr : value.c_str();
  }
};

// Reads the CustomActionData of action into args. False with a one-line
// reason in error when it is malformed or lacks what the action needs.
bool ParseActionArguments(ECustomAction action, const std::string &data,
                          CActionArguments &args, std::string &error);
