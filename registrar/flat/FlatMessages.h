// FlatMessages.h - where the flat interface's messages go, and the last
// failure.
//
// A host sets, for the whole process, a message callback (in the W or the
// A form) and a log file; each call hands every message line to both as it
// arrives. The code and reason of the last failed call are kept for
// ShelverGetLastFailure. Hosts such as Inno Setup and VB6 call from one
// thread, but nothing stops two threads: one call runs at a time.
#pragma once

#include "shelver/ShelverApi.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace flat {

// Held by every call for its whole length.
std::recursive_mutex &CallMutex();

void SetCallbackW(ShelverMessageCallbackW pfn, void *pUserData);
void SetCallbackA(ShelverMessageCallbackA pfn, void *pUserData);
// The log file's path in the host's own form ("" for none); false when it
// cannot be opened for appending (the old setting stays).
#ifdef _WIN32
bool SetLogFile(const std::wstring &path);
#else
bool SetLogFile(const std::string &path);
#endif

// The last failure: SHELVER_OK and "" after a call that succeeded.
void SetLastFailure(int nCode, const std::string &ansiReason);
int LastFailureCode();
const std::string &LastFailureReason();

// One call's delivery of messages: opens the log file at the first line
// and closes it when the call ends, so that a host may read or delete the
// log between calls.
class CMessageDelivery {
public:
  CMessageDelivery() = default;
  ~CMessageDelivery();
  CMessageDelivery(const CMessageDelivery &) = delete;
  CMessageDelivery &operator=(const CMessageDelivery &) = delete;

  // One line of the library's (ANSI) text.
  void Deliver(const char *pszLine);
  // The registrar's callback form: user data is the delivery.
  static void OnMessage(const char *pszLine, void *pUserData);

private:
  std::FILE *m_pLog = nullptr;
  bool m_bLogTried = false;
};

} // namespace flat
