// Reasons.h - why an operation failed, in a person's words.
//
// The facts come from the session's outcome (its reason code, the file it
// names, the refused part of the request, the level found, ...) and from
// what the command can see itself (the collections table the outcome
// carries, the files on disk, the Wine prefix, the parser's first error).
// No message text is read back: the messages are the log, not the facts.
// Each reason says in one line why nothing could be done and where: which
// file or folder, which collection (and which ones exist), the system's
// error text.
#pragma once

#include "host/RegistrarSession.h"
#include "registrar/session/SessionTypes.h"

#include <string>
#include <vector>

// What the command asked of the session.
struct CRequest {
  std::string operation; // "install", "remove", "check", "location install", ...
  std::string contents;  // "" when none
  std::string key;       // the key used ("" when none)
  std::string ref;       // a Location's name
  int nCollection = -1;  // as asked (-1: the default)
  bool bCollectionGiven = false;
  bool bRebuild = false; // --rebuild-index
};

// The reason of a failed (or not found) operation, from its outcome. The
// session has the outcome's environment (TakeEnvironment).
std::string FailureReason(CRegistrarSession &session, const CRequest &request,
                          const CSessionOutcome &outcome);
// The reason when discovery found no help environment to work on.
std::string DiscoveryReason(const CSessionEnvironment &environment,
                            const std::string &firstError);
// The same from the registry path discovery ended with, why it failed,
// and the first parser error ("" when none).
std::string DiscoveryReasonFrom(const std::string &registryPath,
                                SessionDiscoveryFault fault,
                                const std::string &firstError);

// "collection 3 (MSDN Tools - Example Edition)"
std::string CollectionName(CRegistrarSession &session, int nNumber);
// "1 (MSDNEX.col), 3 (MSDNTOOLS.col)", or "none".
std::string CollectionList(CRegistrarSession &session);
// A Windows path with its host path beside it on Linux.
std::string Shown(const std::string &windowsPath);
// The last part of a path (after its last '\\' or '/').
std::string BaseName(const std::string &path);
