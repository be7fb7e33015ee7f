// FlatExports.cpp - the named functions of the flat interface.
//
// Each W and A pair shares one body, written once over the host's
// character type: the texts are taken in (a character the code page cannot
// hold refuses the call before anything is done), the request goes to an
// all-or-nothing session, and the outcome's facts come back through the
// caller's buffers. No exception reaches a host; every failure is a code,
// and its reason is kept for ShelverGetLastFailure.
#include "shelver/ShelverApi.h"

#include "registrar/flat/FlatCodes.h"
#include "registrar/flat/FlatMessages.h"
#include "registrar/flat/FlatText.h"
#include "registrar/session/Session.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <vector>

using namespace flat;

namespace {

// The environment and the titles as the last read found them, for the
// getters.
struct CSnapshots {
  // The flags tell "not read yet" from "read and found empty": an environment without collections
  // is a valid snapshot, and the getters refuse only while the flag is false.
  bool bEnvironment = false;
  CSessionEnvironment environment;
  bool bTitles = false;
  // One row stands for one place of a title, not for one title, so a key registered in two
  // collections takes two rows that differ in nCollection.
  struct CRow {
    int nCollection;
    std::string key, chm, chi, contents;
  };
  std::vector<CRow> titles;
};

// Built on first use and shared by the W and A functions, so a read is followed by getters of
// either kind. There is no lock here: the callers run inside RunCall, whose call lock guards the
// data.
CSnapshots &Snapshots() {
  static CSnapshots snapshots;
  return snapshots;
}

// One call's failure, as the body finds it.
struct CFailure {
  std::string reason;
  // Stores the sentence and hands the code back, so that a body can leave with a single return
  // statement and no failure code goes out without its reason.
  int Fail(int nCode, const std::string &text) {
    reason = text;
    return nCode;
  }
};

// Runs one call under the call lock; keeps its failure as the last one.
template <class Body> int RunCall(Body body) {
  // The mutex is held for the whole body, which keeps the snapshots steady while a getter copies
  // from them. It is recursive, so a thread that is already inside a call can enter another one
  // without blocking on itself.
  std::lock_guard<std::recursive_mutex> guard(CallMutex());
  CFailure failure;
  int nCode;
  // An exception must not cross the extern "C" boundary into a host that may not be C++. The
  // bad_alloc handler has to stand before the catch-all, or running out of memory would be
  // reported as a general failure.
  try {
    nCode = body(failure);
  } catch (const std::bad_alloc &) {
    nCode = failure.Fail(SHELVER_E_OUT_OF_MEMORY, "memory ran out");
  } catch (...) {
    nCode = failure.Fail(SHELVER_E_FAILED, "the library failed unexpectedly");
  }
  // This runs after a success too, then with SHELVER_OK and an empty reason, so a host that wants
  // the details of a failure must ask before it makes its next call through here.
  SetLastFailure(nCode, failure.reason);
  return nCode;
}

// The overloads of TakeText, PutText and TextSize let the shared bodies be written once: the
// host's character type picks the wide or the narrow conversion at compile time. Inside the
// library the texts are narrow strings in both cases.
bool TakeText(const ShelverWChar *p, std::string &out, std::string &why) {
  return FromWide(p, out, why);
}
bool TakeText(const char *p, std::string &out, std::string &why) {
  return FromNarrow(p, out, why);
}
// Returns a result code rather than a length; callers compare it with SHELVER_OK to learn whether
// the text went into the buffer.
int PutText(const std::string &ansi, ShelverWChar *p, int nSize, int *pnNeeded) {
  return PutWide(ansi, p, nSize, pnNeeded);
}
int PutText(const std::string &ansi, char *p, int nSize, int *pnNeeded) {
  return PutNarrow(ansi, p, nSize, pnNeeded);
}
// The pointer serves only to choose the overload and is not read, so a null buffer can be passed
// to ask for the size in the host's character type.
int TextSize(const std::string &ansi, const ShelverWChar *) { return WideSize(ansi); }
int TextSize(const std::string &ansi, const char *) { return NarrowSize(ansi); }

// Takes the texts of a call in order; the first that fails names itself.
class CTexts {
public:
  // Keeps a reference to the call's CFailure, so the object must not outlive the body that made
  // it.
  explicit CTexts(CFailure &failure) : m_Failure(failure) {}
  template <class Ch>
  CTexts &Take(const char *pszName, const Ch *pText, std::string &out) {
    std::string why;
    // Once one text has failed, the later ones in the chain are skipped. The reason therefore
    // names the first bad text in argument order: when the contents path and the unique key are
    // both bad, the host hears of the contents path.
    if (m_nCode == SHELVER_OK && !TakeText(pText, out, why))
      m_nCode = m_Failure.Fail(SHELVER_E_CODE_PAGE,
                               std::string("the ") + pszName + " holds " + why);
    return *this;
  }
  // To be looked at after the chain and before the request is used, since a failed Take leaves the
  // request only partly filled.
  int Code() const { return m_nCode; }

private:
  CFailure &m_Failure;
  int m_nCode = SHELVER_OK;
};

// A caller's buffer: null with size 0 (the value is not wanted), or a
// buffer of a size of at least 0.
template <class Ch> bool BufferShapeOk(const Ch *p, int nSize) {
  // Null with size 10 and any negative size are refused. A real buffer of size 0 passes here and
  // is left for the later size checks to turn down.
  return nSize >= 0 && (p || nSize == 0);
}

// -1 is the lowest value let through and stands for the session's default wait; 0 is a bound of
// its own and is handed to the session.
bool LockWaitOk(int nLockWaitMs) { return nLockWaitMs >= -1; }

// pszName is put into the middle of the sentence, so it should read as a noun without its article,
// such as "unique key".
int Required(CFailure &failure, const char *pszName) {
  return failure.Fail(SHELVER_E_INVALID_ARGUMENT,
                      std::string("the ") + pszName + " is required");
}

int BadArgument(CFailure &failure, const char *pszWhat) {
  return failure.Fail(SHELVER_E_INVALID_ARGUMENT, pszWhat);
}

// The outcome's code; its sentence becomes the reason.
int FromOutcome(CFailure &failure, const CSessionOutcome &outcome) {
  // A success leaves the failure's reason untouched, hence empty, which is what RunCall then
  // records.
  if (outcome.Succeeded())
    return SHELVER_OK;
  // A failure without a reason is still a failure.
  const int nCode = CodeOfReason(outcome.reason);
  // CodeOfReason answers SHELVER_OK for the reason None. Passing that on would report a failed
  // request as done, so it becomes SHELVER_E_FAILED, still with the outcome's own sentence.
  return failure.Fail(nCode == SHELVER_OK ? SHELVER_E_FAILED : nCode, outcome.sentence);
}

// Runs one request through an all-or-nothing session whose messages go to
// the host. The session takes the lock itself, within the host's bound
// (-1: the session's default), so there is one lock and one bound.
template <class Request>
CSessionOutcome Ask(CSessionOutcome (CSession::*pfnOperation)(const Request &),
                    const Request &request, int nLockWaitMs) {
  // Must be declared before the session. Locals are destroyed in reverse order, so the delivery
  // object outlives the session that holds a pointer to it.
  CMessageDelivery delivery;
  // A new session serves each request, so neither the lock wait nor the callback set here carries
  // over to the next call.
  CSession session(SessionPolicy::AllOrNothing);
  // A wait of 0 is set as well; only -1 leaves the session's default in place, because LockWaitOk
  // has already turned away anything lower.
  if (nLockWaitMs >= 0)
    session.SetLockWait(nLockWaitMs);
  session.SetMessageCallback(&CMessageDelivery::OnMessage, &delivery);
  // The operation is a member function pointer, and the request type is deduced from it together
  // with the argument. A mismatch between operation and request thus fails to compile.
  return (session.*pfnOperation)(request);
}

// A collection number asked for that the environment read has no row of.
int NoSuchCollection(CFailure &failure, const CSessionOutcome &outcome, int nCollection) {
  // Works on the environment that came back with the outcome, so the answer belongs to the same
  // read as the titles it is checked along with. Despite the name, finding the row gives
  // SHELVER_OK.
  for (const CSessionCollection &row : outcome.environment.collections)
    if (row.nNumber == nCollection)
      return SHELVER_OK;
  return failure.Fail(SHELVER_E_NO_SUCH_COLLECTION,
                      "there is no collection " + std::to_string(nCollection));
}

// Arguments are checked completely before the session is asked, so a call refused for its
// arguments changes no file. The output places for the key and the collection are filled on
// success, apart from the early report of a key buffer that is too small.
template <class Ch>
int InstallBody(CFailure &failure, const Ch *pszContents, const Ch *pszChmFile,
                const Ch *pszChiFile, const Ch *pszUniqueKey, const Ch *pszLocationRef,
                int nVersion, int nCollection, int bBackup, int bRebuildIndex,
                int nLockWaitMs, Ch *pszKeyBuffer, int nKeySize, int *pnKeyNeeded,
                int *pnCollection) {
  // The two numeric checks come before the texts are converted, so a bad buffer size is reported
  // even when a text could not be taken in either.
  if (!BufferShapeOk(pszKeyBuffer, nKeySize))
    return BadArgument(failure, "the key buffer is null or its size is negative");
  if (!LockWaitOk(nLockWaitMs))
    return BadArgument(failure, "the lock wait is below -1");
  CInstallRequest request;
  CTexts texts(failure);
  texts.Take("contents path", pszContents, request.contents)
      .Take(".chm file", pszChmFile, request.chmFile)
      .Take(".chi file", pszChiFile, request.chiFile)
      .Take("unique key", pszUniqueKey, request.uniqueKey)
      .Take("LocationRef", pszLocationRef, request.locationRef);
  if (texts.Code() != SHELVER_OK)
    return texts.Code();
  // Compares two truth values, so it holds when exactly one of the files is given. Both empty is
  // allowed and means that only a contents path is to be installed.
  if (request.chmFile.empty() != request.chiFile.empty())
    return BadArgument(failure, "the .chm and the .chi file go together: give both or "
                                "neither");
  // The check above has made sure that the two files are both present or both absent, so looking
  // at the .chm file alone is enough.
  if (request.contents.empty() && request.chmFile.empty())
    return BadArgument(failure, "nothing to install: give a contents path, the help "
                                "files, or both");
  // The key comes back whole or not at all, and a buffer too small for it
  // is known before anything changes: a new key is 38 characters.
  const std::string keyShape =
      request.uniqueKey.empty() ? std::string(38, '0') : request.uniqueKey;
  // Refusing after the install would leave a title registered under a key the host never received.
  // The zeros only stand in for the length of a key still to be made; a key given by the host is
  // measured itself. A null buffer skips this test.
  if (pszKeyBuffer && nKeySize < TextSize(keyShape, pszKeyBuffer)) {
    PutText(keyShape, pszKeyBuffer, nKeySize, pnKeyNeeded);
    return failure.Fail(SHELVER_E_BUFFER_TOO_SMALL,
                        "the key buffer is too small for the key");
  }
  // Negative values fold to -1, so -7 and -1 are the same request and the session sees one single
  // value for "not given".
  request.nVersion = nVersion < 0 ? -1 : nVersion;
  request.nCollection = nCollection < 0 ? -1 : nCollection;
  request.bBackup = bBackup != 0;
  request.bRebuildIndex = bRebuildIndex != 0;
  // The first step that can change anything; what stands above only reads the arguments.
  const CSessionOutcome outcome = Ask(&CSession::Install, request, nLockWaitMs);
  const int nCode = FromOutcome(failure, outcome);
  if (nCode != SHELVER_OK)
    return nCode;
  // The outcome can list several collections, and the host gets the first. With 3 and 5 in the
  // list it gets 3, and with an empty list it gets -1.
  if (pnCollection)
    *pnCollection = outcome.collections.empty() ? -1 : outcome.collections.front();
  // The result is not looked at because the buffer was measured before the install. Without a
  // buffer the host can still learn the size of the key through pnKeyNeeded.
  if (pszKeyBuffer)
    PutText(outcome.uniqueKey, pszKeyBuffer, nKeySize, pnKeyNeeded);
  else if (pnKeyNeeded)
    *pnKeyNeeded = TextSize(outcome.uniqueKey, pszKeyBuffer);
  return SHELVER_OK;
}

// Only the unique key is required. The contents path may be empty and is passed on as such, so the
// session decides what a removal by key alone covers.
template <class Ch>
int RemoveBody(CFailure &failure, const Ch *pszContents, const Ch *pszUniqueKey,
               int nCollection, int bBackup, int bRebuildIndex, int nLockWaitMs) {
  if (!LockWaitOk(nLockWaitMs))
    return BadArgument(failure, "the lock wait is below -1");
  CRemoveRequest request;
  CTexts texts(failure);
  texts.Take("contents path", pszContents, request.contents)
      .Take("unique key", pszUniqueKey, request.uniqueKey);
  if (texts.Code() != SHELVER_OK)
    return texts.Code();
  // An empty key is caught here, before a session exists, so the host gets an invalid-argument
  // code and no lock is waited for.
  if (request.uniqueKey.empty())
    return Required(failure, "unique key");
  request.nCollection = nCollection < 0 ? -1 : nCollection;
  request.bBackup = bBackup != 0;
  request.bRebuildIndex = bRebuildIndex != 0;
  return FromOutcome(failure, Ask(&CSession::Remove, request, nLockWaitMs));
}

// Without a collection the session's answer is returned as it is. With one, the call tells apart
// three failures: the request itself failed, the collection does not exist, or the title is not in
// it.
template <class Ch>
int CheckTitleBody(CFailure &failure, const Ch *pszUniqueKey, int nCollection,
                   int nLockWaitMs) {
  if (!LockWaitOk(nLockWaitMs))
    return BadArgument(failure, "the lock wait is below -1");
  std::string key;
  CTexts texts(failure);
  texts.Take("unique key", pszUniqueKey, key);
  if (texts.Code() != SHELVER_OK)
    return texts.Code();
  if (key.empty())
    return Required(failure, "unique key");
  // The title is found by key as the registrar finds it (its first
  // DocCompilation); with a collection, the answer is whether that title is
  // in it, from the same read.
  CCheckTitleRequest request;
  request.uniqueKey = key;
  request.nCollection = nCollection < 0 ? -1 : nCollection;
  const CSessionOutcome outcome = Ask(&CSession::CheckTitle, request, nLockWaitMs);
  // NotFound is let through when a collection was given, because the collection may itself be
  // missing, and that is the more exact answer. Other failures end here, since their outcome
  // cannot be relied on for the list of collections.
  if (nCollection < 0 ||
      (!outcome.Succeeded() && outcome.reason != SessionReason::NotFound))
    return FromOutcome(failure, outcome);
  const int nCode = NoSuchCollection(failure, outcome, nCollection);
  if (nCode != SHELVER_OK)
    return nCode;
  if (!outcome.titles.empty()) {
    // Holds the numbers of the collections the title is in. For a title in 1 and 3, asking for 3
    // succeeds, while asking for an existing collection 2 goes on to the not-found answer below.
    const std::vector<int32_t> &numbers = outcome.titles.front().collections;
    if (std::find(numbers.begin(), numbers.end(), nCollection) != numbers.end())
      return SHELVER_OK;
  }
  return failure.Fail(SHELVER_E_NOT_FOUND, "no title of key " + key +
                                               " is registered in collection " +
                                               std::to_string(nCollection));
}

template <class Ch>
int CheckContentsBody(CFailure &failure, const Ch *pszContents, const Ch *pszUniqueKey,
                      int nCollection, int nLockWaitMs, int *pnLevel, Ch *pszKeyBuffer,
                      int nKeySize, int *pnKeyNeeded) {
  if (!BufferShapeOk(pszKeyBuffer, nKeySize))
    return BadArgument(failure, "the key buffer is null or its size is negative");
  if (!LockWaitOk(nLockWaitMs))
    return BadArgument(failure, "the lock wait is below -1");
  CCheckContentsRequest request;
  CTexts texts(failure);
  texts.Take("contents path", pszContents, request.contents)
      .Take("unique key", pszUniqueKey, request.uniqueKey);
  if (texts.Code() != SHELVER_OK)
    return texts.Code();
  if (request.contents.empty())
    return Required(failure, "contents path");
  request.nCollection = nCollection < 0 ? -1 : nCollection;
  // Empties the host's buffer before the search, so that a failed search leaves an empty text
  // there and not whatever the buffer held. The size test keeps a buffer of size 0 from being
  // written.
  if (pszKeyBuffer && nKeySize > 0)
    pszKeyBuffer[0] = 0;
  const CSessionOutcome outcome = Ask(&CSession::CheckContents, request, nLockWaitMs);
  const int nCode = FromOutcome(failure, outcome);
  if (nCode != SHELVER_OK)
    return nCode;
  // Written before the key is copied, so a host whose key buffer proves too small still gets the
  // level.
  if (pnLevel)
    *pnLevel = outcome.nLevelFound;
  if (!pszKeyBuffer) {
    if (pnKeyNeeded)
      *pnKeyNeeded = TextSize(outcome.foundKey, pszKeyBuffer);
    return SHELVER_OK;
  }
  // Unlike in InstallBody, the size is checked after the request. A check changes nothing, so the
  // host can simply ask again with a larger buffer.
  if (PutText(outcome.foundKey, pszKeyBuffer, nKeySize, pnKeyNeeded) != SHELVER_OK)
    return failure.Fail(SHELVER_E_BUFFER_TOO_SMALL,
                        "the key buffer is too small for the key found");
  return SHELVER_OK;
}

// The LocationRef is the one text that must be present. Title, title location and volume may be
// empty and reach the session that way.
template <class Ch>
int InstallLocationBody(CFailure &failure, const Ch *pszLocationRef, const Ch *pszTitle,
                        const Ch *pszTitleLocation, const Ch *pszVolume, int nCollection,
                        int bBackup, int bRebuildIndex, int nLockWaitMs) {
  if (!LockWaitOk(nLockWaitMs))
    return BadArgument(failure, "the lock wait is below -1");
  CInstallLocationRequest request;
  CTexts texts(failure);
  texts.Take("LocationRef", pszLocationRef, request.locationRef)
      .Take("title", pszTitle, request.title)
      .Take("title location", pszTitleLocation, request.titleLocation)
      .Take("volume", pszVolume, request.volume);
  if (texts.Code() != SHELVER_OK)
    return texts.Code();
  if (request.locationRef.empty())
    return Required(failure, "LocationRef");
  request.nCollection = nCollection < 0 ? -1 : nCollection;
  request.bBackup = bBackup != 0;
  request.bRebuildIndex = bRebuildIndex != 0;
  return FromOutcome(failure, Ask(&CSession::InstallLocation, request, nLockWaitMs));
}

// Request is deduced from the operation passed in, so one body serves both the check and the
// removal of a location. It needs only a locationRef member in the request; other members keep
// their defaults.
template <class Ch, class Request>
int LocationBody(CFailure &failure, const Ch *pszLocationRef, int nLockWaitMs,
                 CSessionOutcome (CSession::*pfnOperation)(const Request &)) {
  if (!LockWaitOk(nLockWaitMs))
    return BadArgument(failure, "the lock wait is below -1");
  Request request;
  CTexts texts(failure);
  texts.Take("LocationRef", pszLocationRef, request.locationRef);
  if (texts.Code() != SHELVER_OK)
    return texts.Code();
  if (request.locationRef.empty())
    return Required(failure, "LocationRef");
  return FromOutcome(failure, Ask(pfnOperation, request, nLockWaitMs));
}

// Shared by the getters of the environment. Asking too early counts as a wrong argument, not as a
// missing help environment, which is a different code.
int NoEnvironmentRead(CFailure &failure) {
  return failure.Fail(SHELVER_E_INVALID_ARGUMENT,
                      "the environment has not been read: call ShelverReadEnvironment");
}

// Answers from the snapshot alone: no session is opened, no lock on the help files is waited for,
// and changes made since the last ShelverReadEnvironment do not show.
template <class Ch>
int GetHelpDirectoryBody(CFailure &failure, Ch *pszBuffer, int nSize, int *pnNeeded) {
  if (!BufferShapeOk(pszBuffer, nSize))
    return BadArgument(failure, "the buffer is null or its size is negative");
  if (!Snapshots().bEnvironment)
    return NoEnvironmentRead(failure);
  if (PutText(Snapshots().environment.helpDirectory, pszBuffer, nSize, pnNeeded) !=
      SHELVER_OK)
    return failure.Fail(SHELVER_E_BUFFER_TOO_SMALL, "the buffer is too small");
  return SHELVER_OK;
}

// Gives both texts or neither. A null buffer means that text is not wanted, but its size is still
// reported when its place for the size is given.
template <class Ch>
int GetCollectionBody(CFailure &failure, int nIndex, int *pnCollection, Ch *pszTitle,
                      int nTitleSize, int *pnTitleNeeded, Ch *pszColFile,
                      int nColFileSize, int *pnColFileNeeded) {
  if (!BufferShapeOk(pszTitle, nTitleSize) || !BufferShapeOk(pszColFile, nColFileSize))
    return BadArgument(failure, "a buffer is null or its size is negative");
  if (!Snapshots().bEnvironment)
    return NoEnvironmentRead(failure);
  const std::vector<CSessionCollection> &rows = Snapshots().environment.collections;
  // The sign is tested before the cast, so a negative index is refused as such and never reaches
  // the unsigned comparison.
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= rows.size())
    return BadArgument(failure, "the index is not that of a collection");
  const CSessionCollection &row = rows[static_cast<size_t>(nIndex)];
  // Both sizes are known before either buffer is written.
  const int nTitle = TextSize(row.title, pszTitle);
  // The sizes go out before the fit is judged, so one call with buffers that are too small tells
  // the host both sizes it needs.
  const int nColFile = TextSize(row.colFilePath, pszColFile);
  if (pnTitleNeeded)
    *pnTitleNeeded = nTitle;
  if (pnColFileNeeded)
    *pnColFileNeeded = nColFile;
  const bool bTitleFits = !pszTitle || nTitleSize >= nTitle;
  const bool bColFileFits = !pszColFile || nColFileSize >= nColFile;
  if (!bTitleFits || !bColFileFits) {
    // Both texts are emptied even if one would have fitted. With room for the title but not for
    // the .col path, the host finds two empty texts, and pnCollection stays unwritten.
    if (pszTitle && nTitleSize > 0)
      pszTitle[0] = 0;
    if (pszColFile && nColFileSize > 0)
      pszColFile[0] = 0;
    return failure.Fail(SHELVER_E_BUFFER_TOO_SMALL, "a buffer is too small");
  }
  if (pnCollection)
    *pnCollection = row.nNumber;
  if (pszTitle)
    PutText(row.title, pszTitle, nTitleSize, pnTitleNeeded);
  if (pszColFile)
    PutText(row.colFilePath, pszColFile, nColFileSize, pnColFileNeeded);
  return SHELVER_OK;
}

// The four buffers share one size, and those that are null are left out. As in GetCollectionBody,
// the texts are delivered together or not at all.
template <class Ch>
int GetTitleBody(CFailure &failure, int nIndex, int *pnCollection, Ch *pszKey, Ch *pszChm,
                 Ch *pszChi, Ch *pszContents, int nSize, int *pnNeeded) {
  // BufferShapeOk does not suit this case: a single null buffer is fine here, and a positive size
  // is refused only when there is no buffer at all to go with it.
  if (nSize < 0 || (nSize > 0 && !pszKey && !pszChm && !pszChi && !pszContents))
    return BadArgument(failure, "the buffers are null or their size is negative");
  if (!Snapshots().bTitles)
    return failure.Fail(SHELVER_E_INVALID_ARGUMENT,
                        "the titles have not been read: call ShelverListTitles");
  const std::vector<CSnapshots::CRow> &rows = Snapshots().titles;
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= rows.size())
    return BadArgument(failure, "the index is not that of a title");
  const CSnapshots::CRow &row = rows[static_cast<size_t>(nIndex)];
  // The two arrays run in parallel, so their order must stay the same: a swap in one of them would
  // put a value into the wrong buffer.
  Ch *const apBuffers[] = {pszKey, pszChm, pszChi, pszContents};
  const std::string *const apValues[] = {&row.key, &row.chm, &row.chi, &row.contents};
  // Ends up as the largest size among the wanted texts: needs of 39, 24 and 70 give 70. Starting
  // from 1 means that a size of 0 is too small in every case.
  int nNeeded = 1;
  for (int i = 0; i < 4; ++i)
    if (apBuffers[i]) {
      const int n = TextSize(*apValues[i], apBuffers[i]);
      nNeeded = n > nNeeded ? n : nNeeded;
    }
  if (pnNeeded)
    *pnNeeded = nNeeded;
  // The needed size has been reported by now, so a host can pass its buffers with size 0 first and
  // call again with the size it got.
  if (nSize < nNeeded) {
    for (Ch *p : apBuffers)
      if (p && nSize > 0)
        p[0] = 0;
    return failure.Fail(SHELVER_E_BUFFER_TOO_SMALL, "the buffers are too small");
  }
  if (pnCollection)
    *pnCollection = row.nCollection;
  // The common size covers the longest text, so the single copies need no check of their own and
  // no place for a size.
  for (int i = 0; i < 4; ++i)
    if (apBuffers[i])
      PutText(*apValues[i], apBuffers[i], nSize, nullptr);
  return SHELVER_OK;
}

// A path that cannot be converted is refused before SetLogFile is reached, so the log setting is
// not touched in that case.
template <class Ch> int SetLogFileBody(CFailure &failure, const Ch *pszPath) {
  std::string path;
  CTexts texts(failure);
  texts.Take("log file's name", pszPath, path);
  if (texts.Code() != SHELVER_OK)
    return texts.Code();
  if (!SetLogFile(path))
    return failure.Fail(SHELVER_E_LOG_FILE,
                        "the log file " + path + " cannot be opened for appending");
  return SHELVER_OK;
}

// It takes the call lock itself because it does not go through RunCall, which would record this
// call's own result over the failure the host wants to read.
template <class Ch>
int GetLastFailureBody(int *pnCode, Ch *pszBuffer, int nSize, int *pnNeeded) {
  // Reading the last failure is not a call that fails or succeeds: it
  // leaves the last failure as it is.
  std::lock_guard<std::recursive_mutex> guard(CallMutex());
  if (!BufferShapeOk(pszBuffer, nSize))
    return SHELVER_E_INVALID_ARGUMENT;
  try {
    // The code is delivered before the text, so a buffer too small for the reason still leaves the
    // host with the code.
    if (pnCode)
      *pnCode = LastFailureCode();
    if (!pszBuffer) {
      if (pnNeeded)
        *pnNeeded = TextSize(LastFailureReason(), pszBuffer);
      return SHELVER_OK;
    }
    return PutText(LastFailureReason(), pszBuffer, nSize, pnNeeded);
  } catch (...) {
    // Converting the reason may allocate, and the exception must not reach the host. The code is
    // returned directly and not recorded, so the earlier failure can be asked for again.
    return SHELVER_E_OUT_OF_MEMORY;
  }
}

} // namespace

extern "C" {

// Needs neither the lock nor a snapshot and leaves the last failure alone, so a host can call it
// at any time.
SHELVER_API_EXPORT int SHELVERAPI ShelverApiVersion(void) { return SHELVER_API_VERSION; }

SHELVER_API_EXPORT int SHELVERAPI ShelverSetMessageCallbackW(ShelverMessageCallbackW pfn,
                                                             void *pUserData) {
  // Setting the callback has no failure of its own to report, but it still goes through RunCall:
  // the lock keeps another thread from changing the callback in the middle of a call.
  return RunCall([&](CFailure &) {
    SetCallbackW(pfn, pUserData);
    return SHELVER_OK;
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverSetMessageCallbackA(ShelverMessageCallbackA pfn,
                                                             void *pUserData) {
  return RunCall([&](CFailure &) {
    SetCallbackA(pfn, pUserData);
    return SHELVER_OK;
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverSetLogFileW(const ShelverWChar *pszPath) {
  return RunCall([&](CFailure &failure) { return SetLogFileBody(failure, pszPath); });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverSetLogFileA(const char *pszPath) {
  return RunCall([&](CFailure &failure) { return SetLogFileBody(failure, pszPath); });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverGetLastFailureW(int *pnCode,
                                                         ShelverWChar *pszBuffer,
                                                         int nSize, int *pnNeeded) {
  // Called directly and not through RunCall; the body does its own locking and catching.
  return GetLastFailureBody(pnCode, pszBuffer, nSize, pnNeeded);
}

SHELVER_API_EXPORT int SHELVERAPI ShelverGetLastFailureA(int *pnCode, char *pszBuffer,
                                                         int nSize, int *pnNeeded) {
  return GetLastFailureBody(pnCode, pszBuffer, nSize, pnNeeded);
}

SHELVER_API_EXPORT int SHELVERAPI ShelverInstallW(
    const ShelverWChar *pszContents, const ShelverWChar *pszChmFile,
    const ShelverWChar *pszChiFile, const ShelverWChar *pszUniqueKey,
    const ShelverWChar *pszLocationRef, int nVersion, int nCollection, int bBackup,
    int bRebuildIndex, int nLockWaitMs, ShelverWChar *pszKeyBuffer, int nKeySize,
    int *pnKeyNeeded, int *pnCollection) {
  // The lambda captures by reference, which is sound because RunCall runs it before returning,
  // while the parameters still exist. The other exports rely on the same order.
  return RunCall([&](CFailure &failure) {
    return InstallBody(failure, pszContents, pszChmFile, pszChiFile, pszUniqueKey,
                       pszLocationRef, nVersion, nCollection, bBackup, bRebuildIndex,
                       nLockWaitMs, pszKeyBuffer, nKeySize, pnKeyNeeded, pnCollection);
  });
}

SHELVER_API_EXPORT int SHELVERAPI
ShelverInstallA(const char *pszContents, const char *pszChmFile, const char *pszChiFile,
                const char *pszUniqueKey, const char *pszLocationRef, int nVersion,
                int nCollection, int bBackup, int bRebuildIndex, int nLockWaitMs,
                char *pszKeyBuffer, int nKeySize, int *pnKeyNeeded, int *pnCollection) {
  return RunCall([&](CFailure &failure) {
    return InstallBody(failure, pszContents, pszChmFile, pszChiFile, pszUniqueKey,
                       pszLocationRef, nVersion, nCollection, bBackup, bRebuildIndex,
                       nLockWaitMs, pszKeyBuffer, nKeySize, pnKeyNeeded, pnCollection);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverRemoveW(const ShelverWChar *pszContents,
                                                 const ShelverWChar *pszUniqueKey,
                                                 int nCollection, int bBackup,
                                                 int bRebuildIndex, int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    return RemoveBody(failure, pszContents, pszUniqueKey, nCollection, bBackup,
                      bRebuildIndex, nLockWaitMs);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverRemoveA(const char *pszContents,
                                                 const char *pszUniqueKey,
                                                 int nCollection, int bBackup,
                                                 int bRebuildIndex, int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    return RemoveBody(failure, pszContents, pszUniqueKey, nCollection, bBackup,
                      bRebuildIndex, nLockWaitMs);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverCheckTitleW(const ShelverWChar *pszUniqueKey,
                                                     int nCollection, int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    return CheckTitleBody(failure, pszUniqueKey, nCollection, nLockWaitMs);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverCheckTitleA(const char *pszUniqueKey,
                                                     int nCollection, int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    return CheckTitleBody(failure, pszUniqueKey, nCollection, nLockWaitMs);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverCheckContentsW(const ShelverWChar *pszContents,
                                                        const ShelverWChar *pszUniqueKey,
                                                        int nCollection, int nLockWaitMs,
                                                        int *pnLevel,
                                                        ShelverWChar *pszKeyBuffer,
                                                        int nKeySize, int *pnKeyNeeded) {
  return RunCall([&](CFailure &failure) {
    return CheckContentsBody(failure, pszContents, pszUniqueKey, nCollection, nLockWaitMs,
                             pnLevel, pszKeyBuffer, nKeySize, pnKeyNeeded);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverCheckContentsA(const char *pszContents,
                                                        const char *pszUniqueKey,
                                                        int nCollection, int nLockWaitMs,
                                                        int *pnLevel, char *pszKeyBuffer,
                                                        int nKeySize, int *pnKeyNeeded) {
  return RunCall([&](CFailure &failure) {
    return CheckContentsBody(failure, pszContents, pszUniqueKey, nCollection, nLockWaitMs,
                             pnLevel, pszKeyBuffer, nKeySize, pnKeyNeeded);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverInstallLocationW(
    const ShelverWChar *pszLocationRef, const ShelverWChar *pszTitle,
    const ShelverWChar *pszTitleLocation, const ShelverWChar *pszVolume, int nCollection,
    int bBackup, int bRebuildIndex, int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    return InstallLocationBody(failure, pszLocationRef, pszTitle, pszTitleLocation,
                               pszVolume, nCollection, bBackup, bRebuildIndex,
                               nLockWaitMs);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverInstallLocationA(
    const char *pszLocationRef, const char *pszTitle, const char *pszTitleLocation,
    const char *pszVolume, int nCollection, int bBackup, int bRebuildIndex,
    int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    return InstallLocationBody(failure, pszLocationRef, pszTitle, pszTitleLocation,
                               pszVolume, nCollection, bBackup, bRebuildIndex,
                               nLockWaitMs);
  });
}

SHELVER_API_EXPORT int SHELVERAPI
ShelverCheckLocationW(const ShelverWChar *pszLocationRef, int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    // The member function passed here settles the request type as well as the operation.
    return LocationBody(failure, pszLocationRef, nLockWaitMs, &CSession::CheckLocation);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverCheckLocationA(const char *pszLocationRef,
                                                        int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    return LocationBody(failure, pszLocationRef, nLockWaitMs, &CSession::CheckLocation);
  });
}

SHELVER_API_EXPORT int SHELVERAPI
ShelverRemoveLocationW(const ShelverWChar *pszLocationRef, int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    // Differs from the check above only in the operation, so a rule added to LocationBody applies
    // to checking and removing alike.
    return LocationBody(failure, pszLocationRef, nLockWaitMs, &CSession::RemoveLocation);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverRemoveLocationA(const char *pszLocationRef,
                                                         int nLockWaitMs) {
  return RunCall([&](CFailure &failure) {
    return LocationBody(failure, pszLocationRef, nLockWaitMs, &CSession::RemoveLocation);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverReadEnvironment(int nLockWaitMs, int *pnCount) {
  return RunCall([&](CFailure &failure) {
    if (!LockWaitOk(nLockWaitMs))
      return BadArgument(failure, "the lock wait is below -1");
    // Dropped before the read, so that after a failure or an exception the getters refuse instead
    // of answering from an older read. A bad lock wait is turned away earlier and leaves the old
    // snapshot usable.
    Snapshots().bEnvironment = false;
    // Not const, unlike the outcomes elsewhere, so that the environment can be moved into the
    // snapshot instead of copied.
    CSessionOutcome outcome =
        Ask(&CSession::Environment, CEnvironmentRequest(), nLockWaitMs);
    const int nCode = FromOutcome(failure, outcome);
    if (nCode != SHELVER_OK)
      return nCode;
    Snapshots().environment = std::move(outcome.environment);
    // Set only after the new environment is in place. The count that follows is the upper bound
    // for the index of ShelverGetCollectionW and ShelverGetCollectionA, which runs from 0 to count
    // - 1.
    Snapshots().bEnvironment = true;
    if (pnCount)
      *pnCount = static_cast<int>(Snapshots().environment.collections.size());
    return SHELVER_OK;
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverGetHelpDirectoryW(ShelverWChar *pszBuffer,
                                                           int nSize, int *pnNeeded) {
  return RunCall([&](CFailure &failure) {
    return GetHelpDirectoryBody(failure, pszBuffer, nSize, pnNeeded);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverGetHelpDirectoryA(char *pszBuffer, int nSize,
                                                           int *pnNeeded) {
  return RunCall([&](CFailure &failure) {
    return GetHelpDirectoryBody(failure, pszBuffer, nSize, pnNeeded);
  });
}

// Has no W and A pair because no text is involved. It answers from the snapshot, so
// ShelverReadEnvironment must have succeeded first.
SHELVER_API_EXPORT int SHELVERAPI ShelverGetDefaultCollectionNumber(int *pnCollection) {
  return RunCall([&](CFailure &failure) {
    if (!pnCollection)
      return Required(failure, "collection number's place");
    if (!Snapshots().bEnvironment)
      return NoEnvironmentRead(failure);
    *pnCollection = Snapshots().environment.nDefaultCollection;
    // The negative number has already been written to the host's place by now, so the host sees it
    // along with the not-found code.
    if (*pnCollection < 0)
      return failure.Fail(SHELVER_E_NOT_FOUND, "there is no default collection");
    return SHELVER_OK;
  });
}

SHELVER_API_EXPORT int SHELVERAPI
ShelverGetCollectionW(int nIndex, int *pnCollection, ShelverWChar *pszTitle,
                      int nTitleSize, int *pnTitleNeeded, ShelverWChar *pszColFile,
                      int nColFileSize, int *pnColFileNeeded) {
  return RunCall([&](CFailure &failure) {
    return GetCollectionBody(failure, nIndex, pnCollection, pszTitle, nTitleSize,
                             pnTitleNeeded, pszColFile, nColFileSize, pnColFileNeeded);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverGetCollectionA(
    int nIndex, int *pnCollection, char *pszTitle, int nTitleSize, int *pnTitleNeeded,
    char *pszColFile, int nColFileSize, int *pnColFileNeeded) {
  return RunCall([&](CFailure &failure) {
    return GetCollectionBody(failure, nIndex, pnCollection, pszTitle, nTitleSize,
                             pnTitleNeeded, pszColFile, nColFileSize, pnColFileNeeded);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverListTitles(int nCollection, int nLockWaitMs,
                                                    int *pnCount) {
  return RunCall([&](CFailure &failure) {
    if (!LockWaitOk(nLockWaitMs))
      return BadArgument(failure, "the lock wait is below -1");
    // The old rows go before the new read starts, so a failed listing leaves no titles to get. The
    // environment snapshot is separate and stays as it is.
    Snapshots().bTitles = false;
    Snapshots().titles.clear();
    CListTitlesRequest request;
    request.nCollection = nCollection < 0 ? -1 : nCollection;
    const CSessionOutcome outcome = Ask(&CSession::ListTitles, request, nLockWaitMs);
    int nCode = FromOutcome(failure, outcome);
    // A listing can succeed for a collection that does not exist and just come back without
    // matches. This check turns that case into its own failure; an existing collection without
    // titles still succeeds with a count of 0.
    if (nCode == SHELVER_OK && request.nCollection >= 0)
      nCode = NoSuchCollection(failure, outcome, request.nCollection);
    if (nCode != SHELVER_OK)
      return nCode;
    std::vector<CSnapshots::CRow> &rows = Snapshots().titles;
    // Flattens titles and their places into rows. A title placed in collections 1 and 2 gives two
    // rows when no collection is asked for, and one row when the request names 2. The row order is
    // the index order of the title getters.
    for (const CSessionTitle &title : outcome.titles)
      for (const CSessionTitle::CPlace &place : title.places)
        if (request.nCollection < 0 || place.nCollection == request.nCollection)
          rows.push_back({place.nCollection, title.uniqueKey, place.titleLocation,
                          place.indexLocation, place.contents});
    // Comes after the last row, so that running out of memory while the rows are added leaves the
    // list marked as not read.
    Snapshots().bTitles = true;
    if (pnCount)
      *pnCount = static_cast<int>(rows.size());
    return SHELVER_OK;
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverGetTitleW(
    int nIndex, int *pnCollection, ShelverWChar *pszKey, ShelverWChar *pszChm,
    ShelverWChar *pszChi, ShelverWChar *pszContents, int nSize, int *pnNeeded) {
  // The index refers to the rows of the last ShelverListTitles, so a new listing may put a
  // different title behind the same index.
  return RunCall([&](CFailure &failure) {
    return GetTitleBody(failure, nIndex, pnCollection, pszKey, pszChm, pszChi,
                        pszContents, nSize, pnNeeded);
  });
}

SHELVER_API_EXPORT int SHELVERAPI ShelverGetTitleA(int nIndex, int *pnCollection,
                                                   char *pszKey, char *pszChm,
                                                   char *pszChi, char *pszContents,
                                                   int nSize, int *pnNeeded) {
  return RunCall([&](CFailure &failure) {
    return GetTitleBody(failure, nIndex, pnCollection, pszKey, pszChm, pszChi,
                        pszContents, nSize, pnNeeded);
  });
}

} // extern "C"
