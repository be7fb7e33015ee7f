/* chost.c - a host written in C that drives the library through its 20
 * ordinals, as a set-up program would.
 *
 *   chost [LIBRARY HOST_HELP_DIR WIN_HELP_DIR]
 *
 * LIBRARY is the shared library to load (Windows default: shelver.dll).
 * HOST_HELP_DIR is the machine's HTML Help folder as this process opens
 * it, WIN_HELP_DIR the same folder as the library names it (both ending in
 * a separator). On Windows both default to %ProgramData%\Microsoft\HTML
 * Help\. The host writes its own hhcolreg.dat and .col file there, runs a
 * full session (accessors, install, checks, Locations, remove,
 * reinitialise) and deletes every file it made. Exit status 0 when every
 * check held.
 */
#include "shelver/HelpRegistrar.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

/* Loads the library, binds its entry points by ordinal into a Registrar, writes a small fixture
   and drives one registrar object through a fixed session. Library messages arrive through
   OnMessage and pile up in g_apszMessages until ClearMessages; the checks search that list as well
   as return values and the files on disk. Check counts failures in g_nFailures and lets the run go
   on, and the count decides the exit status. The steps of Session build on each other and cannot
   be reordered: what Install registers is what the later checks look for and Remove takes out. */
#define KEY "{0C1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5}"
/* Two folders: the fixture already holds Samples, while Linkers has to be created by Install. */
#define CONTENTS "Samples\\Linkers"
#define LOCATION_REF "CHostDisc"
#define COL_NAME "MSDNCHOST.col"
/* Sits in a markup comment of the fixture's hhcolreg.dat. It tells this host's own file from
   another, and shows after Install that the library kept the comment when it rewrote the file. */
#define MARKER "chost-fixture"

enum { MAX_MESSAGES = 400, PATH_SIZE = 1024 };

/* A C compiler lays the collections row out as the library does: five
 * 261-byte texts, then the number at offset 1308, 1312 bytes in all. */
typedef char RowIs1312Bytes[sizeof(CCollectionInfo) == 1312 ? 1 : -1];
/* Five texts end at 5 * 261 = 1305; the alignment of a 4-byte int moves the number to 1308, and it
   ends at 1312. A different layout gives the array size -1, which stops the compilation. */
typedef char RowNumberAt1308[offsetof(CCollectionInfo, nColNum) == 1308 ? 1 : -1];
/* 783 is 3 * 261, so the folder has to be the fourth text of the row. */
typedef char RowFolderAt783[offsetof(CCollectionInfo, szFolder) == 783 ? 1 : -1];

/* Slots below g_nMessages hold heap copies owned by this host; ClearMessages frees them. */
static char *g_apszMessages[MAX_MESSAGES];
/* Its address doubles as the user data registered with OnMessage, which checks that the library
   hands it back. */
static int g_nMessages;
static int g_nDiagnostics;
static int g_nFailures;
/* The same folder under two names: this one opens files from the host, g_szWinDir goes into the
   fixture and into the paths passed to the library. */
static char g_szHostDir[PATH_SIZE];
static char g_szWinDir[PATH_SIZE];

/* Keeps a copy of each message so that the checks can read it after the library call has returned.
   Messages beyond MAX_MESSAGES are dropped without a failure. */
static void OnMessage(const char *pszText, void *pUserData) {
  size_t nLength;
  if (pUserData != (void *)&g_nMessages) {
    printf("message with the wrong user data\n");
    ++g_nFailures;
  }
  if (g_nMessages >= MAX_MESSAGES)
    return;
  nLength = strlen(pszText);
  g_apszMessages[g_nMessages] = (char *)malloc(nLength + 1);
  if (g_apszMessages[g_nMessages]) {
    memcpy(g_apszMessages[g_nMessages], pszText, nLength + 1);
    /* Counted only once the copy exists, so a failed allocation leaves no null slot for strcmp to
       meet. */
    ++g_nMessages;
  }
}

/* Printed at once and only counted; main expects the count to be 0 after the session. */
static void OnDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                         void *pUserData) {
  (void)pUserData;
  printf("diagnostic %d at %d:%d: %s\n", nCode, nLine, nColumn, pszText);
  ++g_nDiagnostics;
}

/* Has to run before a group of checks that looks for messages, since HasMessage would otherwise be
   satisfied by one left from an earlier call. */
static void ClearMessages(void) {
  int i;
  for (i = 0; i < g_nMessages; ++i)
    free(g_apszMessages[i]);
  g_nMessages = 0;
}

static void PrintMessages(void) {
  int i;
  for (i = 0; i < g_nMessages; ++i)
    printf("  | %s\n", g_apszMessages[i]);
}

/* On a failure the messages gathered since the last ClearMessages are printed too, as the
   library's own account of what went wrong. */
static void Check(int bOk, const char *pszWhat) {
  printf("%s: %s\n", bOk ? "ok" : "FAILED", pszWhat);
  if (!bOk) {
    ++g_nFailures;
    PrintMessages();
  }
}

/* True when some message of this call equals pszText. */
static int HasMessage(const char *pszText) {
  int i;
  for (i = 0; i < g_nMessages; ++i)
    if (strcmp(g_apszMessages[i], pszText) == 0)
      return 1;
  return 0;
}

/* For messages of several lines, such as the discovery summary, where only one line is of
   interest. */
static int HasMessagePart(const char *pszText) {
  int i;
  for (i = 0; i < g_nMessages; ++i)
    if (strstr(g_apszMessages[i], pszText))
      return 1;
  return 0;
}

static void Join(char *pszOut, const char *pszDir, const char *pszName) {
  /* Paths here are short; the bound only keeps the compiler's check quiet. */
  snprintf(pszOut, PATH_SIZE, "%.*s%s", PATH_SIZE / 2, pszDir, pszName);
}

static int WriteText(const char *pszName, const char *pszText) {
  char szPath[PATH_SIZE];
  FILE *pFile;
  size_t nLength = strlen(pszText);
  Join(szPath, g_szHostDir, pszName);
  /* Binary mode keeps the \r\n of the fixture texts as they are; text mode on Windows would turn
     each into \r\r\n. */
  pFile = fopen(szPath, "wb");
  if (!pFile)
    return 0;
  if (fwrite(pszText, 1, nLength, pFile) != nLength) {
    fclose(pFile);
    return 0;
  }
  /* Buffered bytes may reach the disk only here, so a failing close counts as a failed write. */
  return fclose(pFile) == 0;
}

/* The whole file, or null; free() it. */
static char *ReadText(const char *pszName) {
  char szPath[PATH_SIZE];
  FILE *pFile;
  long nSize;
  char *pText;
  Join(szPath, g_szHostDir, pszName);
  pFile = fopen(szPath, "rb");
  if (!pFile)
    return NULL;
  /* The size comes from seeking to the end; the second seek returns to the start for the read. */
  if (fseek(pFile, 0, SEEK_END) != 0 || (nSize = ftell(pFile)) < 0 ||
      fseek(pFile, 0, SEEK_SET) != 0) {
    fclose(pFile);
    return NULL;
  }
  /* One byte more than the file, for the terminator that lets callers use strstr on the text. */
  pText = (char *)malloc((size_t)nSize + 1);
  /* A short read is treated like a missing file, so no check works on half a text. */
  if (pText && fread(pText, 1, (size_t)nSize, pFile) != (size_t)nSize) {
    free(pText);
    pText = NULL;
  }
  if (pText)
    pText[nSize] = '\0';
  fclose(pFile);
  return pText;
}

/* Existing means readable here: a file that ReadText cannot open or read whole counts as absent. */
static int FileExists(const char *pszName) {
  char *pText = ReadText(pszName);
  free(pText);
  return pText != NULL;
}

static void RemoveFile(const char *pszName) {
  char szPath[PATH_SIZE];
  Join(szPath, g_szHostDir, pszName);
  /* The result is ignored because a file may be gone already: Install deletes the .chw file during
     the session. */
  remove(szPath);
}

/* Holds the library's backup copies as well as the files written by the fixture. A new file made
   by the session has to be added here, or it stays behind. */
static const char *const s_apszFixtureFiles[] = {"hhcolreg.dat", COL_NAME,
                                                 "Copy of hhcolreg.dat",
                                                 "Copy of " COL_NAME, "MSDNCHOST.chw"};

static void RemoveFixture(void) {
  size_t i;
  for (i = 0; i < sizeof(s_apszFixtureFiles) / sizeof(s_apszFixtureFiles[0]); ++i)
    RemoveFile(s_apszFixtureFiles[i]);
}

/* Writes hhcolreg.dat (one MSDN collection, number 2) and its .col file. */
static int WriteFixture(void) {
  char szDat[4 * PATH_SIZE];
  char *pOld = ReadText("hhcolreg.dat");
  if (pOld && !strstr(pOld, MARKER)) {
    printf("refusing to replace an hhcolreg.dat that this host did not write\n");
    free(pOld);
    return 0;
  }
  free(pOld);
  snprintf(szDat, sizeof(szDat),
           "<XML>\r\n"
           "   <!-- " MARKER " -->\r\n"
           "   <HTMLHelpDocInfo>\r\n"
           "      <Collections>\r\n"
           "         <Collection>\r\n"
           "            <ColNum value=2/>\r\n"
           "            <ColName value=\"%s" COL_NAME "\"/>\r\n"
           "         </Collection>\r\n"
           "      </Collections>\r\n"
           "      <DocCompilations/>\r\n"
           "      <Locations/>\r\n"
           "   </HTMLHelpDocInfo>\r\n"
           "</XML>\r\n",
           g_szWinDir);
  /* Stops at the first file that cannot be written. The .chw text is arbitrary, since the session
     only tests whether the file is still there. */
  return WriteText("hhcolreg.dat", szDat) &&
         WriteText(COL_NAME, "<XML>\r\n"
                             "   <HTMLHelpCollection>\r\n"
                             "      <Folders>\r\n"
                             "         <Folder>\r\n"
                             "            <TitleString value=\"Samples\"/>\r\n"
                             "            <FolderOrder value=1/>\r\n"
                             "         </Folder>\r\n"
                             "      </Folders>\r\n"
                             "   </HTMLHelpCollection>\r\n"
                             "</XML>\r\n") &&
         WriteText("MSDNCHOST.chw", "index");
}

/* The entry points, bound by ordinal. */
typedef struct {
  /* Bind fills the fields only when every ordinal gave an entry point of its own, so Session and
     main call them without testing for null. */
  ShelverConstructFn pfnConstruct;
  ShelverDestructFn pfnDestruct;
  ShelverSetParserCallbackFn pfnSetParserCallback;
  ShelverSetMessageCallbackFn pfnSetMessageCallback;
  ShelverGetCollectionInfoFn pfnGetCollectionInfo;
  ShelverGetCollectionNumberFn pfnGetCollectionNumber;
  ShelverGetDefaultCollectionFn pfnGetDefaultCollection;
  ShelverGetCollectionCountFn pfnGetCollectionCount;
  ShelverGetCollectionFolderFn pfnGetCollectionFolder;
  ShelverGetCollectionFileNameFn pfnGetCollectionFileName;
  ShelverGetHelpDirectoryFn pfnGetHelpDirectory;
  ShelverGetColRegFileNameFn pfnGetColRegFileName;
  ShelverInstallFn pfnInstall;
  ShelverReinitializeFn pfnReinitialize;
  ShelverRemoveLocationFn pfnRemoveLocation;
  ShelverCheckLocationFn pfnCheckLocation;
  ShelverInstallLocationFn pfnInstallLocation;
  ShelverCheckCOLFn pfnCheckCOL;
  ShelverCheckDocCompilationFn pfnCheckDocCompilation;
  ShelverRemoveFn pfnRemove;
} Registrar;

/* A neutral type for the look-up. C allows converting between function pointer types, but a call
   has to go through the real type, which Bind restores. */
typedef void (*AnyFn)(void);

#ifdef _WIN32
static HMODULE g_hLibrary;
static int OpenLibrary(const char *pszPath) {
  g_hLibrary = LoadLibraryA(pszPath);
  return g_hLibrary != NULL;
}
static AnyFn Ordinal(int n) {
  /* The ordinal travels in place of a name, in the form GetProcAddress takes for numbers. */
  return (AnyFn)GetProcAddress(g_hLibrary, MAKEINTRESOURCEA(n));
}
static void CloseLibrary(void) { FreeLibrary(g_hLibrary); }
#else
static void *g_hLibrary;
static ShelverOrdinalFn g_pfnOrdinal;
static int OpenLibrary(const char *pszPath) {
  /* RTLD_NOW resolves every symbol at load time, so an unresolved one fails here and not in the
     middle of the session. */
  g_hLibrary = dlopen(pszPath, RTLD_NOW | RTLD_LOCAL);
  if (!g_hLibrary) {
    printf("%s\n", dlerror());
    return 0;
  }
  *(void **)&g_pfnOrdinal = dlsym(g_hLibrary, SHELVER_ORDINAL_SYMBOL);
  /* Off Windows there are no export ordinals to ask for, so a library without this look-up
     function is unusable here. */
  return g_pfnOrdinal != NULL;
}
static AnyFn Ordinal(int n) {
  AnyFn pfn;
  void *p = g_pfnOrdinal(n);
  /* Copies the bytes because ISO C defines no cast from an object pointer to a function pointer. */
  memcpy(&pfn, &p, sizeof(pfn));
  return pfn;
}
static void CloseLibrary(void) { dlclose(g_hLibrary); }
#endif

static int Bind(Registrar *r) {
  /* One slot more than there are ordinals: they count from 1, and slot 0 stays unused. */
  AnyFn apfn[SHELVER_ORD_COUNT + 1];
  int n, bAll = 1;
  for (n = 1; n <= SHELVER_ORD_COUNT; ++n) {
    apfn[n] = Ordinal(n);
    if (!apfn[n]) {
      printf("ordinal %d is not bound\n", n);
      bAll = 0;
    }
  }
  /* Compares each pair once, to catch two ordinals that lead to the same function. The null test
     keeps two unbound ordinals from being reported as equal. */
  for (n = 1; n <= SHELVER_ORD_COUNT; ++n) {
    int m;
    for (m = n + 1; m <= SHELVER_ORD_COUNT; ++m)
      if (apfn[n] && apfn[n] == apfn[m]) {
        printf("ordinals %d and %d are one entry point\n", n, m);
        bAll = 0;
      }
  }
  Check(Ordinal(0) == NULL && Ordinal(SHELVER_ORD_COUNT + 1) == NULL,
        "no entry point outside ordinals 1 to 20");
  /* Left until here so that one run lists all the unbound and doubled ordinals. */
  if (!bAll)
    return 0;
  r->pfnConstruct = (ShelverConstructFn)apfn[SHELVER_ORD_CONSTRUCT];
  r->pfnDestruct = (ShelverDestructFn)apfn[SHELVER_ORD_DESTRUCT];
  r->pfnSetParserCallback =
      (ShelverSetParserCallbackFn)apfn[SHELVER_ORD_SET_PARSER_CALLBACK];
  r->pfnSetMessageCallback =
      (ShelverSetMessageCallbackFn)apfn[SHELVER_ORD_SET_MESSAGE_CALLBACK];
  r->pfnGetCollectionInfo =
      (ShelverGetCollectionInfoFn)apfn[SHELVER_ORD_GET_COLLECTION_INFO];
  r->pfnGetCollectionNumber =
      (ShelverGetCollectionNumberFn)apfn[SHELVER_ORD_GET_COLLECTION_NUMBER];
  r->pfnGetDefaultCollection =
      (ShelverGetDefaultCollectionFn)apfn[SHELVER_ORD_GET_DEFAULT_COLLECTION];
  r->pfnGetCollectionCount =
      (ShelverGetCollectionCountFn)apfn[SHELVER_ORD_GET_COLLECTION_COUNT];
  r->pfnGetCollectionFolder =
      (ShelverGetCollectionFolderFn)apfn[SHELVER_ORD_GET_COLLECTION_FOLDER];
  r->pfnGetCollectionFileName =
      (ShelverGetCollectionFileNameFn)apfn[SHELVER_ORD_GET_COLLECTION_FILE_NAME];
  r->pfnGetHelpDirectory =
      (ShelverGetHelpDirectoryFn)apfn[SHELVER_ORD_GET_HELP_DIRECTORY];
  r->pfnGetColRegFileName =
      (ShelverGetColRegFileNameFn)apfn[SHELVER_ORD_GET_COL_REG_FILE_NAME];
  r->pfnInstall = (ShelverInstallFn)apfn[SHELVER_ORD_INSTALL];
  r->pfnReinitialize = (ShelverReinitializeFn)apfn[SHELVER_ORD_REINITIALIZE];
  r->pfnRemoveLocation = (ShelverRemoveLocationFn)apfn[SHELVER_ORD_REMOVE_LOCATION];
  r->pfnCheckLocation = (ShelverCheckLocationFn)apfn[SHELVER_ORD_CHECK_LOCATION];
  r->pfnInstallLocation = (ShelverInstallLocationFn)apfn[SHELVER_ORD_INSTALL_LOCATION];
  r->pfnCheckCOL = (ShelverCheckCOLFn)apfn[SHELVER_ORD_CHECK_COL];
  r->pfnCheckDocCompilation =
      (ShelverCheckDocCompilationFn)apfn[SHELVER_ORD_CHECK_DOC_COMPILATION];
  r->pfnRemove = (ShelverRemoveFn)apfn[SHELVER_ORD_REMOVE];
  return 1;
}

/* Works on an object whose callbacks are already set and expects an empty message list on entry.
   Failed checks do not end it, so one early failure can bring others after it. */
static void Session(const Registrar *r, void *pThis) {
  char szFolder[PATH_SIZE];
  char szChi[PATH_SIZE];
  char szKey[64];
  char szExpected[PATH_SIZE];
  const CCollectionInfo *pRow;
  const char *psz;
  int nLevel = -5, nCount, nResult;
  char *pDat;

  /* Accessors. The file name needs no discovery. */
  psz = r->pfnGetColRegFileName(pThis);
  /* No message yet means that this accessor did not set off discovery, which reports when it runs. */
  Check(psz && strcmp(psz, "hhcolreg.dat") == 0 && g_nMessages == 0,
        "GetColRegFileName answers at once");
  psz = r->pfnGetHelpDirectory(pThis);
  Check(psz && strcmp(psz, g_szWinDir) == 0, "GetHelpDirectory is the help folder");
  /* The summary is one message of several lines, hence the count of 1 and the search for a part
     enclosed in line breaks. */
  Check(g_nMessages == 1 && HasMessagePart("\nDef. Collection number : 2\n"),
        "discovery reports its summary once");
  Check(r->pfnGetCollectionCount(pThis) == 1, "GetCollectionCount");
  Check(r->pfnGetDefaultCollection(pThis) == 2, "GetDefaultCollection");
  /* Index 0 is the only row; index 1 lies just past the end and answers -1. */
  Check(r->pfnGetCollectionNumber(pThis, 0) == 2 &&
            r->pfnGetCollectionNumber(pThis, 1) == -1,
        "GetCollectionNumber");
  pRow = r->pfnGetCollectionInfo(pThis, -1);
  Join(szExpected, g_szWinDir, COL_NAME);
  /* -1 asks for the default collection, number 2 here. The fixture gives no title, and the row
     then carries the .col path as its title. */
  Check(pRow && pRow->nColNum == 2 && strcmp(pRow->szFileName, COL_NAME) == 0 &&
            strcmp(pRow->szBaseName, "MSDNCHOST") == 0 &&
            strcmp(pRow->szFolder, g_szWinDir) == 0 &&
            strcmp(pRow->szColFilePath, szExpected) == 0 &&
            strcmp(pRow->szTitle, szExpected) == 0,
        "GetCollectionInfo(-1) row read field by field");
  /* Only -1 stands for the default; another negative number finds no row. */
  Check(r->pfnGetCollectionInfo(pThis, -2) == NULL, "GetCollectionInfo(-2) is null");
  psz = r->pfnGetCollectionFolder(pThis, 2);
  Check(psz && strcmp(psz, g_szWinDir) == 0, "GetCollectionFolder");
  psz = r->pfnGetCollectionFileName(pThis, -1);
  Check(psz && strcmp(psz, COL_NAME) == 0, "GetCollectionFileName");
  Check(r->pfnGetCollectionFolder(pThis, 5) == NULL,
        "GetCollectionFolder of no collection");

  /* Install under a new folder, with backups and index deletion. */
  ClearMessages();
  /* At most 1004 bytes of the folder, 15 for the rest and a terminator make 1020, within
     PATH_SIZE. The host creates neither help file; it only passes their names. */
  snprintf(szFolder, sizeof(szFolder), "%.*sTitles\\link.chm", PATH_SIZE - 20,
           g_szWinDir);
  snprintf(szChi, sizeof(szChi), "%.*sTitles\\link.chi", PATH_SIZE - 20, g_szWinDir);
  /* Version 3, default collection, backup and index deletion both on. The Location named here does
     not exist yet, but the title's reference to it is what later blocks RemoveLocation. */
  nResult =
      r->pfnInstall(pThis, CONTENTS, szFolder, szChi, KEY, LOCATION_REF, 3, -1, 1, 1);
  Check(nResult == 1, "Install answers 1");
  /* The count guards the fixed indexes up to 10. The label "CHI file\t\t: " is 12 characters long,
     so the path starts at offset 12. The collection still reads -1 because the options are
     reported before the default is looked up. */
  Check(g_nMessages > 12 && strcmp(g_apszMessages[0], "Current Options:") == 0 &&
            strcmp(g_apszMessages[1], "Operation\t\t: Install") == 0 &&
            strncmp(g_apszMessages[4], "CHI file\t\t: ", 12) == 0 &&
            strcmp(g_apszMessages[4] + 12, szChi) == 0 &&
            strcmp(g_apszMessages[10], "Collection\t\t: -1") == 0,
        "Install starts with its options block");
  Check(
      HasMessage("File deletion complete") &&
          HasMessage("\"" COL_NAME "\" has been backed up to \"Copy of " COL_NAME "\"") &&
          HasMessage("\"hhcolreg.dat\" has been backed up to \"Copy of hhcolreg.dat\"") &&
          HasMessage("File backup complete"),
      "Install deletes the index and backs up both files");
  /* The disk is checked too, because the library reports "File deletion complete" even when the
     deletion failed. */
  Check(!FileExists("MSDNCHOST.chw") && FileExists("Copy of " COL_NAME) &&
            FileExists("Copy of hhcolreg.dat"),
        "index deleted, copies made");
  pDat = ReadText("hhcolreg.dat");
  Check(pDat && strstr(pDat, KEY) && strstr(pDat, MARKER),
        "hhcolreg.dat holds the title");
  free(pDat);

  /* Checks. */
  ClearMessages();
  Check(r->pfnCheckDocCompilation(pThis, KEY, 2) == 1 &&
            HasMessage("DocCompilation entry found for supplied GUID"),
        "CheckDocCompilation finds the title");
  Check(r->pfnCheckDocCompilation(pThis, "{00000000-0000-0000-0000-000000000000}", 2) ==
            0,
        "CheckDocCompilation of another key");
  ClearMessages();
  /* Filled with x so that a missing terminator or an untouched buffer fails the comparison. The
     length 40 excludes the terminator, so 41 of the 64 bytes may be written. */
  memset(szKey, 'x', sizeof(szKey));
  nResult = r->pfnCheckCOL(pThis, CONTENTS, KEY, -1, &nLevel, szKey, 40);
  /* Samples and Linkers are levels 1 and 2, and the title entry with the matching key is level 3. */
  Check(nResult == 1 && nLevel == 3 && strcmp(szKey, KEY) == 0 &&
            HasMessage("COL file entry found up to level 3") &&
            HasMessage("GUID found: " KEY),
        "CheckCOL finds the title entry at level 3");
  /* CheckCOL writes the level only when it finds something; the reset keeps the earlier 3 from
     passing for an answer. */
  nLevel = -5;
  nResult = r->pfnCheckCOL(pThis, CONTENTS, NULL, 2, &nLevel, szKey, 8);
  /* Without a key the search ends at the folders, level 2, yet still reports the key found there.
     Length 8 keeps the first eight characters, "{0C1D2E3", and the terminator goes into the ninth
     byte. */
  Check(nResult == 1 && nLevel == 2 && strcmp(szKey, "{0C1D2E3") == 0,
        "CheckCOL without a key cuts the found key to the buffer");

  /* Locations. */
  ClearMessages();
  Check(r->pfnInstallLocation(pThis, LOCATION_REF, "CHost Disc", szFolder, "CHOST", -1, 0,
                              0) == 1,
        "InstallLocation");
  Check(r->pfnCheckLocation(pThis, LOCATION_REF) == 1, "CheckLocation finds it");
  /* The title installed above still refers to this Location, so the removal has to be refused. */
  Check(r->pfnRemoveLocation(pThis, LOCATION_REF) == 0,
        "RemoveLocation refuses while in use");
  Check(r->pfnCheckLocation(pThis, "NoSuchDisc") == 0, "CheckLocation of another name");

  /* Remove from every collection, then the Location. */
  ClearMessages();
  /* -1 means every collection here, not the default one. It also takes away the last reference to
     the Location, which the removal below depends on. */
  Check(r->pfnRemove(pThis, CONTENTS, KEY, -1, 0, 0) == 1, "Remove answers 1");
  Check(r->pfnCheckDocCompilation(pThis, KEY, 2) == 0,
        "the title is gone from hhcolreg.dat");
  nLevel = -5;
  nResult = r->pfnCheckCOL(pThis, CONTENTS, KEY, -1, &nLevel, szKey, 40);
  /* Two outcomes are accepted: nothing found, or only part of the path. In both the key buffer has
     to be empty, since CheckCOL clears it before it searches. */
  Check(!(nResult == 1 && nLevel == 3) && szKey[0] == '\0',
        "the title entry is gone from the .col file");
  Check(r->pfnRemoveLocation(pThis, LOCATION_REF) == 1, "RemoveLocation once unused");
  Check(r->pfnCheckLocation(pThis, LOCATION_REF) == 0, "the Location is gone");
  pDat = ReadText("hhcolreg.dat");
  /* The reference must be gone in both places, the title's entry and the Location's own. */
  Check(pDat && !strstr(pDat, KEY) && !strstr(pDat, LOCATION_REF),
        "hhcolreg.dat holds neither the title nor the Location");
  free(pDat);

  /* Reinitialize drops the callback. */
  ClearMessages();
  Check(r->pfnReinitialize(pThis) != NULL, "Reinitialize answers the document");
  nCount = r->pfnGetCollectionCount(pThis);
  /* CheckLocation reports something whether or not it finds the entry, so a count still at 0 after
     it shows that the callback is gone. */
  Check(nCount == 1 && g_nMessages == 0 &&
            r->pfnCheckLocation(pThis, LOCATION_REF) == 0 && g_nMessages == 0,
        "after Reinitialize no message reaches the host");
  r->pfnSetMessageCallback(pThis, OnMessage, &g_nMessages);
  r->pfnCheckLocation(pThis, LOCATION_REF);
  Check(g_nMessages > 0, "messages flow again once the callback is set");
}

int main(int argc, char **argv) {
  const char *pszLibrary;
  Registrar r;
  unsigned char *pMemory, *pAligned;
  void *pThis;

  /* Unbuffered, so that the lines printed before a crash inside the library are not lost. */
  setvbuf(stdout, NULL, _IONBF, 0);
  if (argc == 4) {
    pszLibrary = argv[1];
    snprintf(g_szHostDir, sizeof(g_szHostDir), "%s", argv[2]);
    snprintf(g_szWinDir, sizeof(g_szWinDir), "%s", argv[3]);
  } else if (argc == 1) {
#ifdef _WIN32
    /* An unset or empty variable falls back to C:\ProgramData. */
    const char *pszData = getenv("ProgramData");
    pszLibrary = "shelver.dll";
    snprintf(g_szWinDir, sizeof(g_szWinDir), "%s\\Microsoft",
             pszData && *pszData ? pszData : "C:\\ProgramData");
    /* CreateDirectory makes only the last part of a path, so the two folders are created one after
       the other. The results are ignored, as the folders may exist already. */
    CreateDirectoryA(g_szWinDir, NULL);
    strcat(g_szWinDir, "\\HTML Help");
    CreateDirectoryA(g_szWinDir, NULL);
    strcat(g_szWinDir, "\\");
    strcpy(g_szHostDir, g_szWinDir);
#else
    printf("usage: chost LIBRARY HOST_HELP_DIR WIN_HELP_DIR\n");
    return 2;
#endif
  } else {
    printf("usage: chost [LIBRARY HOST_HELP_DIR WIN_HELP_DIR]\n");
    /* Status 2 marks wrong usage, apart from 1 for a failed run. */
    return 2;
  }

  if (!OpenLibrary(pszLibrary)) {
    printf("FAILED: cannot load %s\n", pszLibrary);
    return 1;
  }
  if (!Bind(&r)) {
    printf("FAILED: cannot bind every ordinal\n");
    return 1;
  }
  if (!WriteFixture()) {
    printf("FAILED: cannot write the fixture into %s\n", g_szHostDir);
    RemoveFixture();
    return 1;
  }

  /* The host supplies the memory, aligned as the header asks. */
  pMemory = (unsigned char *)malloc(SHELVER_REGISTRAR_SIZE + SHELVER_REGISTRAR_ALIGN);
  if (!pMemory)
    return 1;
  /* Moves forward by 1 to SHELVER_REGISTRAR_ALIGN bytes. With an alignment of 16, a remainder of 8
     adds 8, and a remainder of 0 adds the full 16; the extra bytes allocated above cover that
     largest step. */
  pAligned = pMemory + (SHELVER_REGISTRAR_ALIGN -
                        (size_t)((uintptr_t)pMemory % SHELVER_REGISTRAR_ALIGN));
  pThis = r.pfnConstruct(pAligned);
  Check(pThis == (void *)pAligned, "ordinal 1 constructs in the host's memory");
  r.pfnSetParserCallback(pThis, OnDiagnostic, NULL);
  r.pfnSetMessageCallback(pThis, OnMessage, &g_nMessages);
  Session(&r, pThis);
  Check(g_nDiagnostics == 0, "no parser diagnostics");
  /* The object ends before its memory is freed, and both come before the library is closed,
     because the destructor's code lives there. free takes pMemory, the address malloc gave, not
     the aligned one. */
  r.pfnDestruct(pThis);
  free(pMemory);
  ClearMessages();
  CloseLibrary();

  /* Runs after the library is closed, so nothing of it can still write to the files. */
  RemoveFixture();
  Check(!FileExists("hhcolreg.dat") && !FileExists(COL_NAME), "fixture files removed");
  printf("%s: %d failure(s)\n", g_nFailures ? "FAILED" : "passed", g_nFailures);
  return g_nFailures ? 1 : 0;
}
