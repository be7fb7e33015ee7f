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

#include <mutex>
#include <string>

namespace flat {

// Held by every call for its whole length.
std::recursive_mutex &CallMutex();

void SetCallbackW(ShelverMessageCallbackW pfn, void *pUserData);
void SetCallbackA(ShelverMessageCallbackA pfn, void *pUserData);
// The log file's path, a Windows path as the library's other paths are (on
// Linux in the Wine prefix), "" for none; false when it cannot be opened
// for appending (the old setting stays).
bool SetLogFile(const std::string &path);

// The last failure: SHELVER_OK and "" after a call that succeeded.
void SetLastFailure(int nCode, const std::string &ansiReason);
int LastFailureCode();
const std::string &LastFailureReason();

// One call's delivery of messages. Each line is appended to the log file
// on its own, so that the log holds every line up to the last even when a
// set-up is killed, and a host may read or delete it between calls.
class CMessageDelivery {
public:
  CMessageDelivery() = default;
  CMessageDelivery(const CMessageDelivery &) = delete;
  CMessageDelivery &operator=(const CMessageDelivery &) = delete;

  // One line of the library's (ANSI) text.
  void Deliver(const char *pszLine);
  // The registrar's callback form: user data is the delivery.
  static void OnMessage(const char *pszLine, void *pUserData);

private:
  // A log that could not be written to is not tried again in this call.
  bool m_bLogFailed = false;
};

} // namespace flat
