// LibraryLock.cpp - the work inside the callback of a harmless operation.
#include "host/LibraryLock.h"

#include "host/BoundRegistrar.h"
#include "host/WaitNote.h"

namespace {

struct CLockedWork {
  const std::function<void()> *pWork;
  CWaitNote *pWait;
  bool bRan;
  bool bFailed;
};

void OnLockedMessage(const char * /*pszText*/, void *pUserData) {
  CLockedWork *pLocked = static_cast<CLockedWork *>(pUserData);
  if (pLocked->bRan)
    return;
  pLocked->bRan = true;
  {
    std::lock_guard<std::mutex> guard(pLocked->pWait->Mutex());
    pLocked->pWait->MessageCame();
  }
  // Nothing may unwind through the library's frames.
  try {
    (*pLocked->pWork)();
  } catch (...) {
    pLocked->bFailed = true;
  }
}

} // namespace

bool RunUnderLibraryLock(CReport &report, const std::function<void()> &work,
                         std::string &error) {
  CBoundRegistrar holder;
  if (!holder.Open(error))
    return false;
  CWaitNote wait(report, CALL_LOCK_FIRST);
  CLockedWork locked = {&work, &wait, false, false};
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
