// LockRefusal.h - why this thread's last lock was refused, for the
// backends' LastLockRefusal.
#pragma once

#include <string>

// The text is kept in a plain per-thread buffer, never in a thread_local
// with a destructor: for such a variable MinGW's runtime pins the DLL and
// frees it again from the thread's own exit, after the destructor ran, and
// a host that loads the DLL for one thread and frees it (Windows
// Installer's custom action server does so for every action) then never
// sees that thread end. A text longer than the buffer is cut.
void SetLockRefusal(const std::string &why);
void ClearLockRefusal();
// True with the text when the last acquire on this thread left one.
bool LockRefusalOfThisThread(std::string &why);
