// Platform.cpp - the seam's entry points: which backend is in force.
#include "platform/Platform.h"

#include "platform/Backends.h"

#include <atomic>

namespace {

// The backend installed with SetPlatform; null means the system's own.
std::atomic<CPlatform *> g_pInstalled{nullptr};

} // namespace

CPlatform &SystemPlatform() {
  // Created once, on first use, and kept for the life of the process: callers
  // may hold on to it from static destructors.
  static CPlatform *const s_pSystem = CreateSystemPlatform();
  return *s_pSystem;
}

CPlatform &Platform() {
  CPlatform *p = g_pInstalled.load(std::memory_order_acquire);
  return p ? *p : SystemPlatform();
}

CPlatform *SetPlatform(CPlatform *pPlatform) {
  CPlatform *pPrevious = g_pInstalled.exchange(pPlatform, std::memory_order_acq_rel);
  return pPrevious ? pPrevious : &SystemPlatform();
}
