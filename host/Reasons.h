// Reasons.h - what an operation did, and why it failed, in a person's words.
//
// The library reports every step as a message meant for a log. These
// functions read those messages, together with what the command can see
// itself (the collections through the accessors, the files on disk, the
// Wine prefix), and say in one line what changed, or why nothing could be
// done and where: which file or folder, which collection (and which ones
// exist), the system's error text. They never claim more than the
// messages and the files show.
#pragma once

#include "host/RegistrarSession.h"

#include <string>
#include <vector>

// What the command asked of the library.
struct CRequest {
  std::string operation; // "install", "remove", "check", "location install", ...
  std::string contents;  // "" when none
  std::string key;       // the key used ("" when none)
  std::string ref;       // a Location's name
  int nCollection = -1;  // as asked (-1: the default)
  bool bCollectionGiven = false;
  bool bRebuild = false; // --rebuild-index
};

// The reason of a failed (or not found) operation.
std::string FailureReason(CRegistrarSession &session, const CRequest &request,
                          const std::vector<std::string> &messages);
// The reason when discovery failed (no help registry to work on).
std::string DiscoveryReason(CRegistrarSession &session);
// The same from the registry path the library ended with, the messages of
// the discovery, and the first parser error ("" when none).
std::string DiscoveryReasonFrom(const std::string &registryPath,
                                const std::vector<std::string> &messages,
                                const std::string &firstError);

// "collection 3 (MSDN Tools - Example Edition)"
std::string CollectionName(CRegistrarSession &session, int nNumber);
// "1 (MSDNEX.col), 3 (MSDNTOOLS.col)", or "none".
std::string CollectionList(CRegistrarSession &session);
// A Windows path with its host path beside it on Linux.
std::string Shown(const std::string &windowsPath);

// Helpers over a message log.
bool HasMessage(const std::vector<std::string> &messages, const std::string &text);
// Index of the last message that begins with prefix, or -1.
int LastStartingWith(const std::vector<std::string> &messages, const std::string &prefix);
int CountStartingWith(const std::vector<std::string> &messages,
                      const std::string &prefix);
