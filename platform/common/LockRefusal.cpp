// LockRefusal.cpp - why this thread's last lock was refused.
#include "platform/common/LockRefusal.h"

#include <cstring>

namespace {

// Trivially destructible on purpose (see LockRefusal.h). Room for a
// sentence naming a full path and an account.
thread_local char t_szRefusal[2048];

} // namespace

void SetLockRefusal(const std::string &why) {
  const size_t nLength =
      why.size() < sizeof t_szRefusal ? why.size() : sizeof t_szRefusal - 1;
  memcpy(t_szRefusal, why.data(), nLength);
  t_szRefusal[nLength] = '\0';
}

void ClearLockRefusal() { t_szRefusal[0] = '\0'; }

bool LockRefusalOfThisThread(std::string &why) {
  why = t_szRefusal;
  return !why.empty();
}
