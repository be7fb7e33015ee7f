/* flatthreads.c - the flat interface's DLL loaded, used and freed by one
 * thread after another, as Windows Installer's custom action server does
 * for each action: every such thread must end.
 *
 *   flatthreads LIBRARY
 *
 * Each thread loads LIBRARY, checks a title (which takes the machine-wide
 * lock, or fails to within two seconds while another test holds it, and
 * reads the help environment, if any) and frees the library. A
 * thread that has not ended after a minute fails the test: a library that
 * leaves work for the thread's exit which frees it (a thread_local with a
 * destructor does, under MinGW) keeps the thread from ending, and the
 * installer waiting for it waits for ever. Exit status 0 when every thread
 * ended and each check got as far as the lock.
 */
#include "shelver/ShelverApi.h"

#include <stdio.h>
#include <windows.h>

typedef int(SHELVERAPI *CheckTitleAFn)(const char *, int, int);

enum { THREADS = 3, WAIT_MS = 60000 };

static const char *g_pszLibrary;

/* 0 when the check got as far as the lock; 100 + the result when it did
 * not; 2 or 3 when the library or its function could not be found. */
static DWORD WINAPI Action(LPVOID pUnused) {
  HMODULE hLibrary = LoadLibraryA(g_pszLibrary);
  CheckTitleAFn check;
  int nResult;
  (void)pUnused;
  if (!hLibrary)
    return 2;
  check = (CheckTitleAFn)(void (*)(void))GetProcAddress(hLibrary, "ShelverCheckTitleA");
  if (!check) {
    FreeLibrary(hLibrary);
    return 3;
  }
  nResult = check("{5E0C3B1A-7D24-4F6B-9A38-2C1D0E9F8B7A}", -1, 2000);
  FreeLibrary(hLibrary);
  return nResult == SHELVER_E_INVALID_ARGUMENT ? (DWORD)(100 + nResult) : 0;
}

int main(int argc, char **argv) {
  int i;
  if (argc != 2) {
    fprintf(stderr, "usage: flatthreads LIBRARY\n");
    return 2;
  }
  g_pszLibrary = argv[1];
  for (i = 0; i < THREADS; i++) {
    DWORD nExit = 1;
    HANDLE hThread = CreateThread(NULL, 0, Action, NULL, 0, NULL);
    if (!hThread) {
      fprintf(stderr, "thread %d: cannot be started\n", i + 1);
      return 1;
    }
    if (WaitForSingleObject(hThread, WAIT_MS) != WAIT_OBJECT_0) {
      fprintf(stderr, "thread %d: did not end within %d seconds after freeing %s\n",
              i + 1, WAIT_MS / 1000, g_pszLibrary);
      fflush(stderr);
      /* Its exit may hold the loader's lock: end the process here. */
      TerminateProcess(GetCurrentProcess(), 1);
    }
    GetExitCodeThread(hThread, &nExit);
    CloseHandle(hThread);
    if (nExit != 0) {
      fprintf(stderr, "thread %d: ended with %lu\n", i + 1, (unsigned long)nExit);
      return 1;
    }
  }
  printf("%d threads loaded, used and freed %s, and ended\n", THREADS, g_pszLibrary);
  return 0;
}
