// Platform.cpp - the seam's entry points: which backend is in force.
#include "platform/Platform.h"

#include "platform/Backends.h"

#include <atomic>

namespace {

// The backend installed with SetPlatform; null means the system's own.
std::atomic<CPlatform *> g_pInstalled{nullptr};

// Set once the owned backend below is gone.
std::atomic<bool> g_bSystemGone{false};

// Owns the system's backend, so that unloading the library (dlclose,
// FreeLibrary) frees it instead of leaking one backend per load.
struct CSystemBackend {
  CPlatform *const pPlatform;
  CSystemBackend() : pPlatform(CreateSystemPlatform()) {}
  ~CSystemBackend() {
    g_bSystemGone.store(true, std::memory_order_release);
    delete pPlatform;
  }
  CSystemBackend(const CSystemBackend &) = delete;
  CSystemBackend &operator=(const CSystemBackend &) = delete;
};

} // namespace

CPlatform &SystemPlatform() {
  // Created once, on first use (thread-safe), destroyed when the module is.
  static CSystemBackend s_System;
  if (g_bSystemGone.load(std::memory_order_acquire)) {
    // A host's static destructor that calls an operation after ours ran
    // (at process exit) gets a backend of its own, left to the exit.
    static CPlatform *const s_pLate = CreateSystemPlatform();
    return *s_pLate;
  }
  return *s_System.pPlatform;
}

CPlatform &Platform() {
  CPlatform *p = g_pInstalled.load(std::memory_order_acquire);
  return p ? *p : SystemPlatform();
}

CPlatform *SetPlatform(CPlatform *pPlatform) {
  CPlatform *pPrevious = g_pInstalled.exchange(pPlatform, std::memory_order_acq_rel);
  return pPrevious ? pPrevious : &SystemPlatform();
}
