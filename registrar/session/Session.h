// Session.h - CSession, one truth under every door.
//
// A session runs the registrar's operations as requests in and outcomes
// out (SessionTypes.h). Each call is one operation: it takes the
// machine-wide lock (OperationLock.h), runs discovery, reads hhcolreg.dat
// and each .col file it needs once under that lock, does its work, and
// gives the lock back before it answers. Nothing is kept between calls.
//
// The policy decides the order of steps:
// - SessionPolicy::OrdinalOrder is the order of the 20 ordinal members:
//   every message, result and written byte is theirs; each file is saved
//   as soon as its part is done. The ordinal members are a face over a
//   session of this policy and nothing else uses it.
// - SessionPolicy::AllOrNothing (every other door): before anything
//   changes the operation has read and parsed hhcolreg.dat and every .col
//   file concerned (a file the parser reported an error in counts as not
//   parsed), searched the contents path in it, and checked every text it
//   will write against the writer's quote rule. A failed check changes no
//   file (index deletion and backups included) and the outcome says which
//   check failed. Then the preparation runs, the .col files are saved
//   first and hhcolreg.dat last: when a save fails (a read-only file, a
//   full disk), the files saved before it are put back byte for byte from
//   the bytes the session read; only when that fails too does the outcome
//   report a half state. A remove refuses when the key's entry stands
//   under another contents path or a .col file cannot be read or parsed,
//   but goes ahead with hhcolreg.dat when a .col file holds no entry of the
//   key at all (an uninstaller must be able to finish), and says so in
//   colHadNoEntry. An install of a key whose entry stands elsewhere in the
//   collection moves it in the same save (bMoved, movedFrom, movedTo).
// With bFindContents and no contents path, an all-or-nothing remove finds
// the key's entry in each .col file itself, in the same read under the same
// lock as the rest of the operation, and removes it from there: a .col file
// that cannot be read or parsed refuses the remove, one without an entry of
// the key lets the hhcolreg.dat part go ahead (colHadNoEntry), and an entry
// no contents path reaches (directly under Folders, or behind a folder the
// search cannot pass) refuses it with EntryElsewhere rather than leave the
// entry orphaned. With bDefaultCollection and no collection number, an
// all-or-nothing remove works on the default collection, found in the same
// read, and its messages are those of a remove from that number.
// Messages are the same under both policies wherever the operation
// succeeds; a refusal up front has its own message.
//
// Messages go to the message callback as they are made (the host may call
// the registrar's accessors from inside it) and are also collected in the
// outcome's message log. Parser diagnostics go to the parser callback only.
//
// A session is used from one thread at a time. No call throws.
//
//   CSession session(SessionPolicy::AllOrNothing);
//   session.SetMessageCallback(OnMessage, &log);
//   CInstallRequest request;
//   request.contents = "Widget SDK\\Reference";
//   request.chmFile = "C:\\Widgets\\widgets.chm";
//   request.chiFile = "C:\\Widgets\\widgets.chi";
//   CSessionOutcome outcome = session.Install(request);
//   if (!outcome.Succeeded()) show(outcome.sentence, outcome.reason);
//   else remember(outcome.uniqueKey);
#pragma once

#include "registrar/OperationLock.h"
#include "registrar/session/SessionTypes.h"
#include "shelver/HelpRegistrar.h"

class CHelpRegistrar;

class CSession {
public:
  // A session with a registrar of its own (the doors other than the
  // ordinal face). When memory for it runs out, every operation answers
  // SessionReason::OutOfMemory.
  explicit CSession(SessionPolicy policy = SessionPolicy::AllOrNothing);
  // A session over a host's registrar: its callbacks, its documents and
  // its collections table (the ordinal face, and its suites).
  CSession(CHelpRegistrar &registrar, SessionPolicy policy);
  ~CSession();

  CSession(const CSession &) = delete;
  CSession &operator=(const CSession &) = delete;

  SessionPolicy Policy() const { return m_Policy; }

  // How long each operation waits for the machine-wide lock another set-up
  // holds, in milliseconds (0: not at all); by default two minutes. Past it
  // the operation fails with SessionReason::LockNotObtained and changes
  // nothing.
  void SetLockWait(int nMilliseconds) {
    m_nLockWaitMs = nMilliseconds < 0 ? 0 : nMilliseconds;
  }
  int LockWait() const { return m_nLockWaitMs; }

  // The message and parser callbacks, as ordinals 4 and 3 set them. With a
  // host's registrar these are that registrar's callbacks.
  void SetMessageCallback(MessageCallback pfnCallback, void *pUserData);
  void SetParserCallback(ParserReportCallback pfnCallback, void *pUserData);

  CSessionOutcome Install(const CInstallRequest &request);
  CSessionOutcome Remove(const CRemoveRequest &request);
  CSessionOutcome CheckTitle(const CCheckTitleRequest &request);
  CSessionOutcome CheckContents(const CCheckContentsRequest &request);
  CSessionOutcome InstallLocation(const CInstallLocationRequest &request);
  CSessionOutcome CheckLocation(const CCheckLocationRequest &request);
  CSessionOutcome RemoveLocation(const CRemoveLocationRequest &request);
  CSessionOutcome Environment(const CEnvironmentRequest &request);
  CSessionOutcome ListTitles(const CListTitlesRequest &request);
  CSessionOutcome TitleState(const CTitleStateRequest &request);

private:
  CHelpRegistrar *m_pRegistrar; // null when memory ran out
  bool m_bOwnsRegistrar;
  SessionPolicy m_Policy;
  int m_nLockWaitMs = kDefaultLockWaitMs;
};
