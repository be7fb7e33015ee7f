// FlatCodes.cpp - one code per reason of the session.
#include "registrar/flat/FlatCodes.h"

#include "shelver/ShelverApi.h"

namespace flat {

// The switch has no default label, so a compiler that checks enum switches can point out a reason
// without a case. None gives SHELVER_OK even for an outcome that failed; FromOutcome in
// FlatExports.cpp turns that into a failure.
int CodeOfReason(SessionReason reason) {
  switch (reason) {
  case SessionReason::None:
    return SHELVER_OK;
  case SessionReason::NotFound:
    return SHELVER_E_NOT_FOUND;
  case SessionReason::RefusedInput:
    return SHELVER_E_REFUSED;
  case SessionReason::NoEnvironment:
    return SHELVER_E_NO_HELP_ENVIRONMENT;
  case SessionReason::NoSuchCollection:
    return SHELVER_E_NO_SUCH_COLLECTION;
  case SessionReason::FileUnreadable:
    return SHELVER_E_FILE_UNREADABLE;
  case SessionReason::FileNotParsed:
    return SHELVER_E_FILE_NOT_PARSED;
  case SessionReason::FileUnwritable:
    return SHELVER_E_FILE_UNWRITABLE;
  case SessionReason::EntryElsewhere:
    return SHELVER_E_ENTRY_ELSEWHERE;
  case SessionReason::InUse:
    return SHELVER_E_IN_USE;
  case SessionReason::LockNotObtained:
    return SHELVER_E_LOCK_NOT_OBTAINED;
  case SessionReason::BackupFailed:
    return SHELVER_E_BACKUP_FAILED;
  case SessionReason::OutOfMemory:
    return SHELVER_E_OUT_OF_MEMORY;
  case SessionReason::HalfState:
    return SHELVER_E_HALF_DONE;
  // These two reasons have no code of their own here and share the general failure below, so a
  // host can tell them apart only by the sentence kept with the code.
  case SessionReason::KeyNotGenerated:
  case SessionReason::EntryNotChanged:
    break;
  }
  // A reason added to the session after this interface: still a failure.
  return SHELVER_E_FAILED;
}

} // namespace flat
