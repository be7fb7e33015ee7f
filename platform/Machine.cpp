// Machine.cpp - the parts in force: the installed ones, else the system's.
#include "platform/Machine.h"

#include <atomic>

namespace {

// The parts installed with InstallMachine; null means the system's own.
std::atomic<CFiles *> g_pFiles{nullptr};
std::atomic<CLocks *> g_pLocks{nullptr};
std::atomic<CSystemRegistry *> g_pRegistry{nullptr};
std::atomic<CSystem *> g_pSystem{nullptr};

} // namespace

// The acquire load pairs with the exchange in InstallMachine, so a thread that sees a new pointer
// also sees the object as it was built before installing.
CFiles &Files() {
  CFiles *p = g_pFiles.load(std::memory_order_acquire);
  return p ? *p : *SystemMachine().pFiles;
}

CLocks &Locks() {
  CLocks *p = g_pLocks.load(std::memory_order_acquire);
  return p ? *p : *SystemMachine().pLocks;
}

CSystemRegistry &SystemRegistry() {
  CSystemRegistry *p = g_pRegistry.load(std::memory_order_acquire);
  return p ? *p : *SystemMachine().pRegistry;
}

// SystemMachine is asked only when the slot is null, so an installed part is reached without
// making the system's own.
CSystem &System() {
  CSystem *p = g_pSystem.load(std::memory_order_acquire);
  return p ? *p : *SystemMachine().pSystem;
}

CMachine InstallMachine(const CMachine &machine) {
  CMachine previous;
  // Each slot is swapped on its own, so a concurrent caller may meet old and new parts mixed.
  previous.pFiles = g_pFiles.exchange(machine.pFiles, std::memory_order_acq_rel);
  previous.pLocks = g_pLocks.exchange(machine.pLocks, std::memory_order_acq_rel);
  previous.pRegistry = g_pRegistry.exchange(machine.pRegistry, std::memory_order_acq_rel);
  previous.pSystem = g_pSystem.exchange(machine.pSystem, std::memory_order_acq_rel);
  return previous;
}
