/* flathost.c - a host in C89 that calls the flat interface by name, as a
 * set-up program without an import library would.
 *
 *   flathost LIBRARY HOST_HELP_DIR WIN_HELP_DIR EXAMPLE_HELP_DIR
 *
 * LIBRARY is loaded with LoadLibrary or dlopen and every function found by
 * name. HOST_HELP_DIR is the HTML Help folder as this process opens it,
 * WIN_HELP_DIR the same folder as the library names it, EXAMPLE_HELP_DIR
 * the example environment's help folder (all ending in a separator). The
 * host copies the example's hhcolreg.dat and .col files into the help
 * folder, installs, checks, lists and removes a title through the W and the
 * A forms, checks the refusals change nothing, and deletes what it made.
 * Exit status 0 when every check held.
 */
#include "shelver/ShelverApi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#define LOAD(name) ((void *)LoadLibraryA(name))
#define FIND(lib, name) ((void *)GetProcAddress((HMODULE)(lib), name))
#else
#include <dlfcn.h>
#define LOAD(name) dlopen(name, RTLD_NOW)
#define FIND(lib, name) dlsym(lib, name)
#endif

enum { PATH_SIZE = 1024, TEXT_SIZE = 512 };

#define KEY "{0C1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5}"
#define CONTENTS "Widget SDK\\Reference"

typedef int(SHELVERAPI *VersionFn)(void);
typedef int(SHELVERAPI *SetCallbackWFn)(ShelverMessageCallbackW, void *);
typedef int(SHELVERAPI *SetCallbackAFn)(ShelverMessageCallbackA, void *);
typedef int(SHELVERAPI *SetLogFileAFn)(const char *);
typedef int(SHELVERAPI *SetLogFileWFn)(const ShelverWChar *);
typedef int(SHELVERAPI *LastFailureAFn)(int *, char *, int, int *);
typedef int(SHELVERAPI *LastFailureWFn)(int *, ShelverWChar *, int, int *);
typedef int(SHELVERAPI *InstallWFn)(const ShelverWChar *, const ShelverWChar *,
                                    const ShelverWChar *, const ShelverWChar *,
                                    const ShelverWChar *, int, int, int, int, int,
                                    ShelverWChar *, int, int *, int *);
typedef int(SHELVERAPI *InstallAFn)(const char *, const char *, const char *,
                                    const char *, const char *, int, int, int, int, int,
                                    char *, int, int *, int *);
typedef int(SHELVERAPI *RemoveWFn)(const ShelverWChar *, const ShelverWChar *, int, int,
                                   int, int);
typedef int(SHELVERAPI *RemoveAFn)(const char *, const char *, int, int, int, int);
typedef int(SHELVERAPI *CheckTitleWFn)(const ShelverWChar *, int, int);
typedef int(SHELVERAPI *CheckTitleAFn)(const char *, int, int);
typedef int(SHELVERAPI *CheckContentsWFn)(const ShelverWChar *, const ShelverWChar *, int,
                                          int, int *, ShelverWChar *, int, int *);
typedef int(SHELVERAPI *CheckContentsAFn)(const char *, const char *, int, int, int *,
                                          char *, int, int *);
typedef int(SHELVERAPI *InstallLocationWFn)(const ShelverWChar *, const ShelverWChar *,
                                            const ShelverWChar *, const ShelverWChar *,
                                            int, int, int, int);
typedef int(SHELVERAPI *InstallLocationAFn)(const char *, const char *, const char *,
                                            const char *, int, int, int, int);
typedef int(SHELVERAPI *LocationWFn)(const ShelverWChar *, int);
typedef int(SHELVERAPI *LocationAFn)(const char *, int);
typedef int(SHELVERAPI *ReadEnvironmentFn)(int, int *);
typedef int(SHELVERAPI *HelpDirWFn)(ShelverWChar *, int, int *);
typedef int(SHELVERAPI *HelpDirAFn)(char *, int, int *);
typedef int(SHELVERAPI *DefaultCollectionFn)(int *);
typedef int(SHELVERAPI *CollectionWFn)(int, int *, ShelverWChar *, int, int *,
                                       ShelverWChar *, int, int *);
typedef int(SHELVERAPI *CollectionAFn)(int, int *, char *, int, int *, char *, int,
                                       int *);
typedef int(SHELVERAPI *ListTitlesFn)(int, int, int *);
typedef int(SHELVERAPI *TitleWFn)(int, int *, ShelverWChar *, ShelverWChar *,
                                  ShelverWChar *, ShelverWChar *, int, int *);
typedef int(SHELVERAPI *TitleAFn)(int, int *, char *, char *, char *, char *, int, int *);

static int g_nFailures;
static int g_nMessages;
static char g_szHostDir[PATH_SIZE];
static char g_szWinDir[PATH_SIZE];

static void Check(int bOk, const char *pszWhat) {
  printf("%s: %s\n", bOk ? "ok" : "FAILED", pszWhat);
  if (!bOk)
    ++g_nFailures;
}

static void CheckCode(int nGot, int nWanted, const char *pszWhat) {
  if (nGot != nWanted)
    printf("  got code %d, wanted %d\n", nGot, nWanted);
  Check(nGot == nWanted, pszWhat);
}

static void SHELVERAPI OnMessageW(const ShelverWChar *pszLine, void *pUser) {
  if (pUser == &g_nMessages && pszLine)
    ++g_nMessages;
}

/* ASCII or Latin-1 text (one byte a character) as UTF-16. */
static const ShelverWChar *Wide(const char *pszText, ShelverWChar *pBuffer) {
  size_t i;
  if (!pszText)
    return NULL;
  for (i = 0; pszText[i] && i + 1 < TEXT_SIZE; ++i)
    pBuffer[i] = (ShelverWChar)(unsigned char)pszText[i];
  pBuffer[i] = 0;
  return pBuffer;
}

static int SameWide(const ShelverWChar *pWide, const char *pszText) {
  size_t i;
  for (i = 0; pszText[i]; ++i)
    if (pWide[i] != (ShelverWChar)(unsigned char)pszText[i])
      return 0;
  return pWide[i] == 0;
}

static void Join(char *pszOut, const char *pszDir, const char *pszName) {
  size_t nDir = strlen(pszDir), nName = strlen(pszName);
  if (nDir > PATH_SIZE / 2)
    nDir = PATH_SIZE / 2;
  if (nName > PATH_SIZE / 2 - 1)
    nName = PATH_SIZE / 2 - 1;
  memcpy(pszOut, pszDir, nDir);
  memcpy(pszOut + nDir, pszName, nName);
  pszOut[nDir + nName] = '\0';
}

/* The whole file, or null; free() it. */
static char *ReadText(const char *pszDir, const char *pszName) {
  char szPath[PATH_SIZE];
  FILE *pFile;
  long nSize;
  char *pText;
  Join(szPath, pszDir, pszName);
  pFile = fopen(szPath, "rb");
  if (!pFile)
    return NULL;
  fseek(pFile, 0, SEEK_END);
  nSize = ftell(pFile);
  fseek(pFile, 0, SEEK_SET);
  pText = (char *)malloc((size_t)nSize + 1);
  if (pText && fread(pText, 1, (size_t)nSize, pFile) != (size_t)nSize) {
    free(pText);
    pText = NULL;
  }
  if (pText)
    pText[nSize] = '\0';
  fclose(pFile);
  return pText;
}

static int WriteText(const char *pszDir, const char *pszName, const char *pszText) {
  char szPath[PATH_SIZE];
  FILE *pFile;
  int bOk;
  Join(szPath, pszDir, pszName);
  pFile = fopen(szPath, "wb");
  if (!pFile)
    return 0;
  bOk = fwrite(pszText, 1, strlen(pszText), pFile) == strlen(pszText);
  return fclose(pFile) == 0 && bOk;
}

static const char *const s_apszFiles[] = {"hhcolreg.dat", "MSDNEX.col", "MSDNTOOLS.col"};

#ifdef _WIN32
/* Makes the help folder and those above it: a new prefix has no
   Microsoft\HTML Help folder until something puts one there. */
static void MakeFolders(const char *pszDir) {
  char szPath[PATH_SIZE];
  size_t i;
  snprintf(szPath, sizeof szPath, "%s", pszDir);
  for (i = 3; szPath[i]; ++i)
    if (szPath[i] == '\\') {
      szPath[i] = 0;
      CreateDirectoryA(szPath, NULL);
      szPath[i] = '\\';
    }
}
#endif
static char *s_apszBefore[3];

/* Both files of the operation exactly as the snapshot holds them. */
static int Unchanged(void) {
  int i, bSame = 1;
  for (i = 0; i < 3; ++i) {
    char *pNow = ReadText(g_szHostDir, s_apszFiles[i]);
    bSame = bSame && pNow && s_apszBefore[i] && strcmp(pNow, s_apszBefore[i]) == 0;
    free(pNow);
  }
  return bSame;
}

static void Snapshot(void) {
  int i;
  for (i = 0; i < 3; ++i) {
    free(s_apszBefore[i]);
    s_apszBefore[i] = ReadText(g_szHostDir, s_apszFiles[i]);
  }
}

static int FileHas(const char *pszName, const char *pszText) {
  char *pText = ReadText(g_szHostDir, pszName);
  int bHas = pText && strstr(pText, pszText) != NULL;
  free(pText);
  return bHas;
}

static void RemoveMade(void) {
  static const char *const apszMade[] = {"hhcolreg.dat", "MSDNEX.col",  "MSDNTOOLS.col",
                                         "widgets.chm",  "widgets.chi", "flathost.log"};
  char szPath[PATH_SIZE];
  size_t i;
  for (i = 0; i < sizeof(apszMade) / sizeof(apszMade[0]); ++i) {
    Join(szPath, g_szHostDir, apszMade[i]);
    remove(szPath);
  }
}

static void *g_pLibrary;
static int g_nMissing;

static void *Find(const char *pszName) {
  void *p = FIND(g_pLibrary, pszName);
  if (!p) {
    printf("FAILED: no function %s\n", pszName);
    ++g_nMissing;
  }
  return p;
}

int main(int argc, char **argv) {
  ShelverWChar w1[TEXT_SIZE], w2[TEXT_SIZE], w3[TEXT_SIZE], wOut[TEXT_SIZE];
  char szOut[TEXT_SIZE], szChm[PATH_SIZE], szChi[PATH_SIZE], szGeneratedKey[64];
  char szChm2[PATH_SIZE], szChi2[PATH_SIZE];
  int i, nCode, nNeeded, nCount, nCollection, nLevel;
  char *pText;
  VersionFn pfnVersion;
  SetCallbackWFn pfnSetCallbackW;
  SetCallbackAFn pfnSetCallbackA;
  SetLogFileAFn pfnSetLogFileA;
  SetLogFileWFn pfnSetLogFileW;
  LastFailureAFn pfnLastFailureA;
  LastFailureWFn pfnLastFailureW;
  InstallWFn pfnInstallW;
  InstallAFn pfnInstallA;
  RemoveWFn pfnRemoveW;
  RemoveAFn pfnRemoveA;
  CheckTitleWFn pfnCheckTitleW;
  CheckTitleAFn pfnCheckTitleA;
  CheckContentsWFn pfnCheckContentsW;
  CheckContentsAFn pfnCheckContentsA;
  InstallLocationWFn pfnInstallLocationW;
  InstallLocationAFn pfnInstallLocationA;
  LocationWFn pfnCheckLocationW, pfnRemoveLocationW;
  LocationAFn pfnCheckLocationA, pfnRemoveLocationA;
  ReadEnvironmentFn pfnReadEnvironment;
  HelpDirWFn pfnHelpDirW;
  HelpDirAFn pfnHelpDirA;
  DefaultCollectionFn pfnDefaultCollection;
  CollectionWFn pfnCollectionW;
  CollectionAFn pfnCollectionA;
  ListTitlesFn pfnListTitles;
  TitleWFn pfnTitleW;
  TitleAFn pfnTitleA;

  if (argc != 5) {
    printf("usage: flathost LIBRARY HOST_HELP_DIR WIN_HELP_DIR EXAMPLE_HELP_DIR\n");
    return 2;
  }
  sprintf(g_szHostDir, "%.*s", PATH_SIZE - 1, argv[2]);
  sprintf(g_szWinDir, "%.*s", PATH_SIZE - 1, argv[3]);
  g_pLibrary = LOAD(argv[1]);
  if (!g_pLibrary) {
    printf("FAILED: cannot load %s\n", argv[1]);
    return 1;
  }
  pfnVersion = (VersionFn)Find("ShelverApiVersion");
  pfnSetCallbackW = (SetCallbackWFn)Find("ShelverSetMessageCallbackW");
  pfnSetCallbackA = (SetCallbackAFn)Find("ShelverSetMessageCallbackA");
  pfnSetLogFileA = (SetLogFileAFn)Find("ShelverSetLogFileA");
  pfnSetLogFileW = (SetLogFileWFn)Find("ShelverSetLogFileW");
  pfnLastFailureA = (LastFailureAFn)Find("ShelverGetLastFailureA");
  pfnLastFailureW = (LastFailureWFn)Find("ShelverGetLastFailureW");
  pfnInstallW = (InstallWFn)Find("ShelverInstallW");
  pfnInstallA = (InstallAFn)Find("ShelverInstallA");
  pfnRemoveW = (RemoveWFn)Find("ShelverRemoveW");
  pfnRemoveA = (RemoveAFn)Find("ShelverRemoveA");
  pfnCheckTitleW = (CheckTitleWFn)Find("ShelverCheckTitleW");
  pfnCheckTitleA = (CheckTitleAFn)Find("ShelverCheckTitleA");
  pfnCheckContentsW = (CheckContentsWFn)Find("ShelverCheckContentsW");
  pfnCheckContentsA = (CheckContentsAFn)Find("ShelverCheckContentsA");
  pfnInstallLocationW = (InstallLocationWFn)Find("ShelverInstallLocationW");
  pfnInstallLocationA = (InstallLocationAFn)Find("ShelverInstallLocationA");
  pfnCheckLocationW = (LocationWFn)Find("ShelverCheckLocationW");
  pfnCheckLocationA = (LocationAFn)Find("ShelverCheckLocationA");
  pfnRemoveLocationW = (LocationWFn)Find("ShelverRemoveLocationW");
  pfnRemoveLocationA = (LocationAFn)Find("ShelverRemoveLocationA");
  pfnReadEnvironment = (ReadEnvironmentFn)Find("ShelverReadEnvironment");
  pfnHelpDirW = (HelpDirWFn)Find("ShelverGetHelpDirectoryW");
  pfnHelpDirA = (HelpDirAFn)Find("ShelverGetHelpDirectoryA");
  pfnDefaultCollection = (DefaultCollectionFn)Find("ShelverGetDefaultCollectionNumber");
  pfnCollectionW = (CollectionWFn)Find("ShelverGetCollectionW");
  pfnCollectionA = (CollectionAFn)Find("ShelverGetCollectionA");
  pfnListTitles = (ListTitlesFn)Find("ShelverListTitles");
  pfnTitleW = (TitleWFn)Find("ShelverGetTitleW");
  pfnTitleA = (TitleAFn)Find("ShelverGetTitleA");
  if (g_nMissing)
    return 1;

    /* The example environment, copied into the help folder. */
#ifdef _WIN32
  MakeFolders(g_szHostDir);
#endif
  for (i = 0; i < 3; ++i) {
    pText = ReadText(g_szHostDir, s_apszFiles[i]);
    if (pText) {
      printf("FAILED: %s%s exists; this host only works on a help folder of its own\n",
             g_szHostDir, s_apszFiles[i]);
      free(pText);
      return 1;
    }
    pText = ReadText(argv[4], s_apszFiles[i]);
    if (!pText || !WriteText(g_szHostDir, s_apszFiles[i], pText)) {
      printf("FAILED: cannot copy %s\n", s_apszFiles[i]);
      return 1;
    }
    free(pText);
  }
  WriteText(g_szHostDir, "widgets.chm", "chm");
  WriteText(g_szHostDir, "widgets.chi", "chi");
  Join(szChm, g_szWinDir, "widgets.chm");
  Join(szChi, g_szWinDir, "widgets.chi");

  Check(pfnVersion() == SHELVER_API_VERSION, "the interface's version");
  CheckCode(pfnSetCallbackW(OnMessageW, &g_nMessages), SHELVER_OK, "W callback set");
  /* A Windows path, as the help files' are. */
  Join(szOut, g_szWinDir, "flathost.log");
  CheckCode(pfnSetLogFileA(szOut), SHELVER_OK, "log file set");

  /* The environment: two collections, the default 1. */
  nCount = -1;
  CheckCode(pfnReadEnvironment(-1, &nCount), SHELVER_OK, "environment read");
  Check(nCount == 2, "two collections");
  CheckCode(pfnHelpDirA(szOut, sizeof szOut, &nNeeded), SHELVER_OK, "help directory (A)");
  Check(strcmp(szOut, g_szWinDir) == 0 && nNeeded == (int)strlen(g_szWinDir) + 1,
        "help directory and its size");
  CheckCode(pfnHelpDirW(wOut, 4, &nNeeded), SHELVER_E_BUFFER_TOO_SMALL,
            "help directory in a buffer too small (W)");
  Check(wOut[0] == 0 && nNeeded == (int)strlen(g_szWinDir) + 1, "empty, with the size");
  CheckCode(pfnHelpDirW(wOut, nNeeded, NULL), SHELVER_OK, "help directory (W)");
  Check(SameWide(wOut, g_szWinDir), "the same folder in UTF-16");
  CheckCode(pfnDefaultCollection(&nCollection), SHELVER_OK, "default collection");
  Check(nCollection == 3, "the default collection is 3");
  CheckCode(pfnCollectionA(1, &nCollection, NULL, 0, NULL, szOut, sizeof szOut, NULL),
            SHELVER_OK, "second collection (A)");
  Check(nCollection == 3 && strstr(szOut, "MSDNTOOLS.col") != NULL,
        "number 3, MSDNTOOLS.col");
  CheckCode(pfnCollectionW(0, &nCollection, wOut, TEXT_SIZE, NULL, NULL, 0, NULL),
            SHELVER_OK, "first collection (W)");
  Check(nCollection == 1 && wOut[0] != 0, "number 1 with a title");
  CheckCode(pfnCollectionA(2, NULL, NULL, 0, NULL, NULL, 0, NULL),
            SHELVER_E_INVALID_ARGUMENT, "no third collection");

  /* Refusals change nothing. */
  Snapshot();
  CheckCode(pfnInstallW(Wide("Widget SDK\\Caf\xe9", w1), NULL, NULL, NULL, NULL, -1, -1,
                        0, 0, -1, NULL, 0, NULL, NULL),
            SHELVER_OK, "a Latin-1 contents path is taken (W)");
  Snapshot();
  w1[0] = 'X';
  w1[1] = 0x0100; /* A with macron: not in the code page */
  w1[2] = 0;
  CheckCode(pfnInstallW(w1, Wide(szChm, w2), Wide(szChi, w3), NULL, NULL, -1, -1, 0, 0,
                        -1, NULL, 0, NULL, NULL),
            SHELVER_E_CODE_PAGE, "a character outside the code page (W)");
  Check(Unchanged(), "nothing changed");
  CheckCode(pfnInstallA("Widget SDK\\\xc4\x80", NULL, NULL, NULL, NULL, -1, -1, 0, 0, -1,
                        NULL, 0, NULL, NULL),
#ifdef _WIN32
            SHELVER_OK, "ANSI bytes are the ANSI code page's (A)");
  Snapshot();
#else
            SHELVER_E_CODE_PAGE, "a character outside the code page (A, UTF-8)");
  Check(Unchanged(), "nothing changed");
#endif
  CheckCode(
      pfnInstallA(NULL, NULL, NULL, NULL, NULL, -1, -1, 0, 0, -1, NULL, 0, NULL, NULL),
      SHELVER_E_INVALID_ARGUMENT, "install with nothing to install");
  CheckCode(pfnInstallA(CONTENTS, szChm, NULL, NULL, NULL, -1, -1, 0, 0, -1, NULL, 0,
                        NULL, NULL),
            SHELVER_E_INVALID_ARGUMENT, "a .chm without its .chi");
  CheckCode(pfnRemoveA(CONTENTS, NULL, -1, 0, 0, -1), SHELVER_E_INVALID_ARGUMENT,
            "remove without a key");
  CheckCode(pfnCheckTitleW(NULL, -1, -1), SHELVER_E_INVALID_ARGUMENT,
            "check without a key");
  CheckCode(pfnInstallA(CONTENTS, szChm, szChi, NULL, NULL, -1, 1, 0, 0, -1, szOut, 10,
                        &nNeeded, NULL),
            SHELVER_E_BUFFER_TOO_SMALL, "a key buffer too small for a new key");
  Check(nNeeded == 39 && szOut[0] == 0, "39 needed, the buffer empty");
  CheckCode(pfnInstallA(CONTENTS, szChm, szChi, NULL, NULL, -1, 1, 0, 0, -1, NULL, 5,
                        NULL, NULL),
            SHELVER_E_INVALID_ARGUMENT, "a size without a buffer");
  CheckCode(pfnInstallA(CONTENTS, szChm, szChi, NULL, NULL, -1, 1, 0, 0, -2, NULL, 0,
                        NULL, NULL),
            SHELVER_E_INVALID_ARGUMENT, "a lock wait below -1");
  Check(Unchanged(), "nothing changed by any of them");
  CheckCode(pfnLastFailureA(&nCode, szOut, sizeof szOut, NULL), SHELVER_OK,
            "last failure read");
  Check(nCode == SHELVER_E_INVALID_ARGUMENT && szOut[0] != 0, "its code and a reason");

  /* Install with a new key (W), check, list, remove (A). */
  g_nMessages = 0;
  nCollection = -5;
  CheckCode(pfnInstallW(Wide(CONTENTS, w1), Wide(szChm, w2), Wide(szChi, w3), NULL, NULL,
                        -1, -1, 0, 0, 5000, wOut, TEXT_SIZE, &nNeeded, &nCollection),
            SHELVER_OK, "install with a new key (W)");
  for (i = 0; i < 38 && wOut[i]; ++i)
    szGeneratedKey[i] = (char)wOut[i];
  szGeneratedKey[i] = 0;
  Check(nNeeded == 39 && strlen(szGeneratedKey) == 38 && szGeneratedKey[0] == '{',
        "the generated key came back");
  Check(nCollection == 3, "in the default collection");
  Check(g_nMessages > 0, "messages reached the W callback");
  Check(FileHas("hhcolreg.dat", szGeneratedKey), "hhcolreg.dat holds the key");
  sprintf(szOut, "=%s", szGeneratedKey);
  Check(FileHas("MSDNTOOLS.col", szOut), "MSDNTOOLS.col holds the title entry");
  Check(FileHas("flathost.log", szGeneratedKey), "the log file holds the messages");
  CheckCode(pfnCheckTitleA(szGeneratedKey, -1, -1), SHELVER_OK,
            "found in any collection");
  CheckCode(pfnCheckTitleA(szGeneratedKey, 3, -1), SHELVER_OK, "found in collection 3");
  CheckCode(pfnCheckTitleW(Wide(szGeneratedKey, w1), 1, -1), SHELVER_E_NOT_FOUND,
            "not in collection 1 (W)");
  nLevel = -1;
  CheckCode(pfnCheckContentsA(CONTENTS, szGeneratedKey, -1, -1, &nLevel, szOut,
                              sizeof szOut, NULL),
            SHELVER_OK, "contents check (A)");
  Check(nLevel == 3 && strcmp(szOut, szGeneratedKey) == 0, "level 3 and the key found");
  CheckCode(
      pfnCheckContentsW(Wide(CONTENTS, w1), NULL, 3, -1, &nLevel, wOut, 8, &nNeeded),
      SHELVER_E_BUFFER_TOO_SMALL, "the key found in a buffer too small (W)");
  Check(nNeeded == 39 && wOut[0] == 0, "39 needed, the buffer empty");
  CheckCode(pfnCheckContentsA("No Such Folder", NULL, 1, -1, &nLevel, NULL, 0, NULL),
            SHELVER_E_NOT_FOUND, "a contents path not there");

  CheckCode(pfnListTitles(-1, -1, &nCount), SHELVER_OK, "titles listed");
  if (nCount != 5)
    printf("  %d titles\n", nCount);
  Check(nCount == 5, "five titles");
  nCode = -1;
  for (i = 0; i < nCount; ++i) {
    int nTitleCollection = -1;
    szChm2[0] = szChi2[0] = 0;
    if (pfnTitleA(i, &nTitleCollection, szOut, szChm2, szChi2, NULL, sizeof szChm2,
                  NULL) == SHELVER_OK &&
        strcmp(szOut, szGeneratedKey) == 0)
      nCode = nTitleCollection == 3 && strcmp(szChm2, szChm) == 0 &&
              strcmp(szChi2, szChi) == 0;
  }
  Check(nCode == 1, "the new title is listed with its collection and files");
  CheckCode(pfnTitleW(0, NULL, wOut, NULL, NULL, NULL, 2, &nNeeded),
            SHELVER_E_BUFFER_TOO_SMALL, "a title in a buffer too small (W)");
  Check(nNeeded == 39, "39 needed for a key");

  /* Locations. */
  CheckCode(
      pfnInstallLocationA("FLATHOST", "Flat host disc", szChm, "FLAT_1", 1, 0, 0, -1),
      SHELVER_OK, "Location installed (A)");
  Check(FileHas("hhcolreg.dat", "FLATHOST"), "hhcolreg.dat holds it");
  CheckCode(pfnCheckLocationW(Wide("FLATHOST", w1), -1), SHELVER_OK,
            "Location found (W)");
  CheckCode(pfnRemoveLocationW(Wide("FLATHOST", w1), -1), SHELVER_OK,
            "Location removed (W)");
  CheckCode(pfnCheckLocationA("FLATHOST", -1), SHELVER_E_NOT_FOUND, "Location gone (A)");
  CheckCode(pfnInstallLocationW(Wide("FLATHOST2", w1), Wide("Disc", w2), Wide(szChm, w3),
                                NULL, 1, 0, 0, -1),
            SHELVER_OK, "Location installed (W)");
  CheckCode(pfnRemoveLocationA("FLATHOST2", -1), SHELVER_OK, "Location removed (A)");

  CheckCode(pfnRemoveA(CONTENTS, szGeneratedKey, 3, 0, 0, -1), SHELVER_OK, "removed (A)");
  Check(!FileHas("hhcolreg.dat", szGeneratedKey) &&
            !FileHas("MSDNTOOLS.col", szGeneratedKey),
        "no trace of the key in either file");
  CheckCode(pfnCheckTitleA(szGeneratedKey, -1, -1), SHELVER_E_NOT_FOUND,
            "no longer found");

  /* A given key (A), removed through the W form. */
  CheckCode(pfnSetCallbackA(NULL, NULL), SHELVER_OK, "callback cleared");
  CheckCode(pfnInstallA(CONTENTS, szChm, szChi, KEY, NULL, -1, 1, 1, 1, -1, szOut, 39,
                        NULL, &nCollection),
            SHELVER_OK, "install with a key, backup and index rebuild (A)");
  Check(strcmp(szOut, KEY) == 0 && nCollection == 1, "the key and collection 1");
  Check(FileHas("MSDNEX.col", "=" KEY), "MSDNEX.col holds the entry");
  CheckCode(pfnRemoveW(Wide(CONTENTS, w1), Wide(KEY, w2), 1, 0, 0, -1), SHELVER_OK,
            "removed (W)");
  Check(!FileHas("hhcolreg.dat", KEY) && !FileHas("MSDNEX.col", KEY), "no trace of it");
  CheckCode(pfnLastFailureW(&nCode, wOut, TEXT_SIZE, &nNeeded), SHELVER_OK,
            "last failure read (W)");
  Check(nCode == SHELVER_OK && wOut[0] == 0 && nNeeded == 1, "none after a success");
  CheckCode(pfnSetLogFileW(NULL), SHELVER_OK, "log file cleared");

  RemoveMade();
  {
    char szCopy[PATH_SIZE];
    Join(szCopy, g_szHostDir, "Copy of hhcolreg.dat");
    remove(szCopy);
    Join(szCopy, g_szHostDir, "Copy of MSDNEX.col");
    remove(szCopy);
  }
  for (i = 0; i < 3; ++i)
    free(s_apszBefore[i]);
  printf("%s: %d failed\n", g_nFailures ? "FAILED" : "passed", g_nFailures);
  return g_nFailures ? 1 : 0;
}
