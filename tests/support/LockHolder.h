// LockHolder.h - the machine-wide lock held on a thread of its own, as
// another set-up would hold it, until the holder goes.
#pragma once

#include "platform/Platform.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// A thread takes the lock and keeps it until the holder is destroyed. The constructor waits until
// that attempt is over, so Held() has its final answer as soon as the object exists, false if the
// lock was not obtained.
class CLockHolder {
public:
  explicit CLockHolder(CLocks &platform)
      : m_Thread([this, &platform] {
          PlatformLock hLock = platform.AcquireLock("hhcolreg.dat");
          std::unique_lock<std::mutex> guard(m_Mutex);
          m_bHeld = hLock != nullptr;
          m_bTaken = true;
          m_Changed.notify_all();
          // Waiting gives up m_Mutex, which lets the constructor and the destructor take it.
          m_Changed.wait(guard, [this] { return m_bRelease; });
          if (hLock)
            platform.ReleaseLock(hLock);
        }) {
    std::unique_lock<std::mutex> guard(m_Mutex);
    m_Changed.wait(guard, [this] { return m_bTaken; });
  }
  ~CLockHolder() {
    {
      std::lock_guard<std::mutex> guard(m_Mutex);
      m_bRelease = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
  }
  CLockHolder(const CLockHolder &) = delete;
  CLockHolder &operator=(const CLockHolder &) = delete;

  bool Held() const { return m_bHeld; }

private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  bool m_bTaken = false, m_bHeld = false, m_bRelease = false;
  // Declared last, so the mutex and flags exist before the thread runs.
  std::thread m_Thread;
};
