// LibraryLock.cpp - the work inside the callback of a harmless operation.
#include "host/LibraryLock.h"

#include "host/BoundRegistrar.h"

namespace {

struct CLockedWork {
  const std::function<void()> *pWork;
  bool bRan;
  bool bFailed;
};

void OnLockedMessage(const char * /*pszText*/, void *pUserData) {
  CLockedWork *pLocked = static_cast<CLockedWork *>(pUserData);
  if (pLocked->bRan)
    return;
  pLocked->bRan = true;
  // Nothing may unwind through the library's frames.
  try {
    (*pLocked->pWork)();
  } catch (...) {
    pLocked->bFailed = true;
  }
}

} // namespace

bool RunUnderLibraryLock(const std::function<void()> &work, std::string &error) {
  CBoundRegistrar holder;
  if (!holder.Open(error))
    return false;
  CLockedWork locked = {&work, false, false};
  holder.Call().pfnSetMessageCallback(holder.Object(), OnLockedMessage, &locked);
  // CheckLocation without a name takes the lock, reports that it needs a
  // name and answers: it reads and changes nothing.
  holder.Call().pfnCheckLocation(holder.Object(), nullptr);
  holder.Call().pfnSetMessageCallback(holder.Object(), nullptr, nullptr);
  if (!locked.bRan) {
    error = "the library gave no chance to work under its lock";
    return false;
  }
  if (locked.bFailed) {
    error = "out of memory";
    return false;
  }
  return true;
}
