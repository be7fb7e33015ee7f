// SystemBackend.h - how each backend keeps the system's own machine.
//
// The machine is made on first use and freed when the module is unloaded
// (dlclose, FreeLibrary), instead of leaking one per load. A host's static
// destructor that calls an operation after ours ran (at process exit) gets
// a machine of its own, left to the exit.
#pragma once

#include "platform/Machine.h"

#include <atomic>

// TBackend implements every part of the seam and offers Machine(); make()
// creates one.
template <typename TBackend, TBackend *(*make)()> const CMachine &OwnedSystemMachine() {
  struct COwner {
    TBackend *const pBackend;
    const CMachine machine;
    std::atomic<bool> &bGone;
    explicit COwner(std::atomic<bool> &gone)
        : pBackend(make()), machine(pBackend->Machine()), bGone(gone) {}
    ~COwner() {
      bGone.store(true, std::memory_order_release);
      delete pBackend;
    }
    COwner(const COwner &) = delete;
    COwner &operator=(const COwner &) = delete;
  };
  static std::atomic<bool> s_bGone{false};
  static COwner s_Owner(s_bGone);
  if (s_bGone.load(std::memory_order_acquire)) {
    static TBackend *const s_pLate = make();
    static const CMachine s_LateMachine = s_pLate->Machine();
    return s_LateMachine;
  }
  return s_Owner.machine;
}
