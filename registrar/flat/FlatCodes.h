// FlatCodes.h - the flat interface's result codes from the session's
// reasons.
//
// The session's reason numbers are its own; the interface publishes codes
// of its own (ShelverApi.h) so that either can grow without the other
// changing meaning under a host.
#pragma once

#include "registrar/session/SessionTypes.h"

namespace flat {

int CodeOfReason(SessionReason reason);

} // namespace flat
