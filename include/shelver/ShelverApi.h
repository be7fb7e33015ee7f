/* ShelverApi.h - shelver's flat interface: plain named functions for every
 * set-up program that cannot bind ordinals or construct a C++ object (Inno
 * Setup, PowerShell, .NET, VB6, Delphi, AutoIt, Python's ctypes, C).
 *
 * Windows: shelverapi.dll (x64 and x86) exports these names undecorated,
 * each SHELVERAPI (__stdcall; on x64 the one calling convention). Link
 * shelverapi.dll.a (MinGW) or shelverapi.lib (MSVC), or bind by name with
 * GetProcAddress. The ordinal-only shelver.dll is a library of its own.
 *
 * Linux: libshelver.so exports the same names, default calling convention,
 * beside HelpRegistrarOrdinal; the machine is the Wine prefix the ordinal
 * interface uses (WINEPREFIX, else ~/.wine).
 *
 * Texts. Every function that takes or gives text comes in two forms:
 *   ...W  UTF-16 (ShelverWChar: wchar_t on Windows, 16-bit units elsewhere);
 *   ...A  Windows: the ANSI code page; Linux: UTF-8.
 * Help files are written in the ANSI code page (Windows-1252 on Linux): a
 * character it cannot hold is refused with SHELVER_E_CODE_PAGE before
 * anything is done. Null and "" both mean "not given".
 *
 * Values come back through buffers the caller owns: a capacity in
 * characters (terminator included) and, when pnNeeded is not null, the
 * capacity the whole value needs. A value that does not fit answers
 * SHELVER_E_BUFFER_TOO_SMALL, leaves the buffer "" (when its capacity is
 * at least 1) and changes nothing. No function hands out memory to free.
 *
 * Options: nCollection -1 means the default collection (for a title check
 * and the title list: any collection; for a remove: every collection); bBackup and
 * bRebuildIndex are 0 or 1; nVersion -1 means none; a null or empty LocationRef means
 * none, as in the ordinal members. nLockWaitMs bounds the wait for the machine-wide lock
 * another set-up may hold: 0 does not wait, -1 waits the default two minutes.
 *
 * Every function answers a result code: SHELVER_OK (0) or one of the
 * codes below, the same on every platform. A failed operation changes no
 * file (all or nothing); its reason, a sentence for a person, is read with
 * ShelverGetLastFailureW/A. Messages go, as each arrives, to the callback
 * and to the log file set for the process (either, both or none).
 *
 * One call runs at a time in a process: a call from another thread waits.
 * A message callback may not call back into this interface.
 */
#ifndef SHELVER_SHELVER_API_H
#define SHELVER_SHELVER_API_H

#include <stddef.h> /* wchar_t */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define SHELVERAPI __stdcall
#else
#define SHELVERAPI
#endif

#if defined(SHELVER_BUILDING_API)
#if defined(_WIN32)
#define SHELVER_API_EXPORT
#elif defined(__GNUC__)
#define SHELVER_API_EXPORT __attribute__((visibility("default")))
#else
#define SHELVER_API_EXPORT
#endif
#else
#define SHELVER_API_EXPORT
#endif

#if defined(_WIN32)
typedef wchar_t ShelverWChar;
#else
typedef unsigned short ShelverWChar;
#endif

/* The interface's version, answered by ShelverApiVersion. */
#define SHELVER_API_VERSION 1

/* Result codes. */
#define SHELVER_OK 0
/* What was asked about is not there (a check said no, nothing to remove). */
#define SHELVER_E_NOT_FOUND 1
/* Refused input: a contents path the .col search cannot walk, a text the
 * file cannot hold (a title with both quote kinds). */
#define SHELVER_E_REFUSED 2
/* A file the operation needs cannot be read (missing, a folder, in use). */
#define SHELVER_E_FILE_UNREADABLE 3
/* A file to be replaced cannot be replaced, or its save failed. */
#define SHELVER_E_FILE_UNWRITABLE 4
/* Another set-up held the machine-wide lock longer than nLockWaitMs. */
#define SHELVER_E_LOCK_NOT_OBTAINED 5
/* A value did not fit its buffer; *pnNeeded says what it needs. */
#define SHELVER_E_BUFFER_TOO_SMALL 6
/* A required argument is null or empty, or a number is out of range. */
#define SHELVER_E_INVALID_ARGUMENT 7
/* A text holds a character the ANSI code page cannot hold. */
#define SHELVER_E_CODE_PAGE 8
/* No HTML Help environment: hhcolreg.dat not found or not usable. */
#define SHELVER_E_NO_HELP_ENVIRONMENT 9
/* The collection number matches no collection, or there is no default. */
#define SHELVER_E_NO_SUCH_COLLECTION 10
/* A file was read but is not markup the library can use. */
#define SHELVER_E_FILE_NOT_PARSED 11
/* Remove: the key's title entry stands under another contents path. */
#define SHELVER_E_ENTRY_ELSEWHERE 12
/* Remove Location: a title still refers to it. */
#define SHELVER_E_IN_USE 13
/* A "Copy of" backup asked for could not be made. */
#define SHELVER_E_BACKUP_FAILED 14
/* A save failed after another succeeded and the first could not be put
 * back: the reason names both files. The only code after which a file
 * holds part of the operation. */
#define SHELVER_E_HALF_DONE 15
/* Memory ran out. */
#define SHELVER_E_OUT_OF_MEMORY 16
/* A log file was named that cannot be opened for appending. */
#define SHELVER_E_LOG_FILE 17
/* Any other failure; the reason says what happened. */
#define SHELVER_E_FAILED 18

/* One message line; valid only during the call. */
typedef void(SHELVERAPI *ShelverMessageCallbackW)(const ShelverWChar *pszLine,
                                                  void *pUserData);
typedef void(SHELVERAPI *ShelverMessageCallbackA)(const char *pszLine, void *pUserData);

/* SHELVER_API_VERSION of the library. */
SHELVER_API_EXPORT int SHELVERAPI ShelverApiVersion(void);

/* The callback for the messages of every later call (null: none). Setting
 * one form replaces the other. */
SHELVER_API_EXPORT int SHELVERAPI ShelverSetMessageCallbackW(ShelverMessageCallbackW pfn,
                                                             void *pUserData);
SHELVER_API_EXPORT int SHELVERAPI ShelverSetMessageCallbackA(ShelverMessageCallbackA pfn,
                                                             void *pUserData);

/* A file every later call appends its messages to, one line each, in the A
 * form's text (null or "": none). Its name is a Windows path, as the help
 * files' are (on Linux, in the Wine prefix). SHELVER_E_LOG_FILE when it cannot be
 * opened for appending; the log stays as it was. */
SHELVER_API_EXPORT int SHELVERAPI ShelverSetLogFileW(const ShelverWChar *pszPath);
SHELVER_API_EXPORT int SHELVERAPI ShelverSetLogFileA(const char *pszPath);

/* The code and reason of the last call that failed in this process ("" and
 * SHELVER_OK when the last call succeeded). *pnCode may be null. */
SHELVER_API_EXPORT int SHELVERAPI ShelverGetLastFailureW(int *pnCode,
                                                         ShelverWChar *pszBuffer,
                                                         int nSize, int *pnNeeded);
SHELVER_API_EXPORT int SHELVERAPI ShelverGetLastFailureA(int *pnCode, char *pszBuffer,
                                                         int nSize, int *pnNeeded);

/* Registers a title: its DocCompilation in hhcolreg.dat (when both help
 * files are given) and its title entry under the contents path in the
 * collection's .col (when a contents path is given). The key used (the one
 * given, or a new one when none is) comes back in pszKeyBuffer (may be null
 * with nKeySize 0), the collection acted on in *pnCollection (may be null). */
SHELVER_API_EXPORT int SHELVERAPI ShelverInstallW(
    const ShelverWChar *pszContents, const ShelverWChar *pszChmFile,
    const ShelverWChar *pszChiFile, const ShelverWChar *pszUniqueKey,
    const ShelverWChar *pszLocationRef, int nVersion, int nCollection, int bBackup,
    int bRebuildIndex, int nLockWaitMs, ShelverWChar *pszKeyBuffer, int nKeySize,
    int *pnKeyNeeded, int *pnCollection);
SHELVER_API_EXPORT int SHELVERAPI
ShelverInstallA(const char *pszContents, const char *pszChmFile, const char *pszChiFile,
                const char *pszUniqueKey, const char *pszLocationRef, int nVersion,
                int nCollection, int bBackup, int bRebuildIndex, int nLockWaitMs,
                char *pszKeyBuffer, int nKeySize, int *pnKeyNeeded, int *pnCollection);

/* Removes a title (the key is required): from hhcolreg.dat, and its title
 * entry under the contents path from the .col (when one is given). */
SHELVER_API_EXPORT int SHELVERAPI ShelverRemoveW(const ShelverWChar *pszContents,
                                                 const ShelverWChar *pszUniqueKey,
                                                 int nCollection, int bBackup,
                                                 int bRebuildIndex, int nLockWaitMs);
SHELVER_API_EXPORT int SHELVERAPI ShelverRemoveA(const char *pszContents,
                                                 const char *pszUniqueKey,
                                                 int nCollection, int bBackup,
                                                 int bRebuildIndex, int nLockWaitMs);

/* Whether hhcolreg.dat holds the title: SHELVER_OK when it does,
 * SHELVER_E_NOT_FOUND when it does not. */
SHELVER_API_EXPORT int SHELVERAPI ShelverCheckTitleW(const ShelverWChar *pszUniqueKey,
                                                     int nCollection, int nLockWaitMs);
SHELVER_API_EXPORT int SHELVERAPI ShelverCheckTitleA(const char *pszUniqueKey,
                                                     int nCollection, int nLockWaitMs);

/* How much of a contents path the collection's .col holds: SHELVER_OK with
 * the level found (the number of its folders that exist, one more when the
 * innermost holds the entry of the key given) and the key of the title
 * entry found there ("" when none); SHELVER_E_NOT_FOUND when not even the
 * first folder exists. pnLevel and pszKeyBuffer may be null. */
SHELVER_API_EXPORT int SHELVERAPI ShelverCheckContentsW(const ShelverWChar *pszContents,
                                                        const ShelverWChar *pszUniqueKey,
                                                        int nCollection, int nLockWaitMs,
                                                        int *pnLevel,
                                                        ShelverWChar *pszKeyBuffer,
                                                        int nKeySize, int *pnKeyNeeded);
SHELVER_API_EXPORT int SHELVERAPI ShelverCheckContentsA(const char *pszContents,
                                                        const char *pszUniqueKey,
                                                        int nCollection, int nLockWaitMs,
                                                        int *pnLevel, char *pszKeyBuffer,
                                                        int nKeySize, int *pnKeyNeeded);

/* Locations: a named place titles are read from (a disc, a folder). */
SHELVER_API_EXPORT int SHELVERAPI ShelverInstallLocationW(
    const ShelverWChar *pszLocationRef, const ShelverWChar *pszTitle,
    const ShelverWChar *pszTitleLocation, const ShelverWChar *pszVolume, int nCollection,
    int bBackup, int bRebuildIndex, int nLockWaitMs);
SHELVER_API_EXPORT int SHELVERAPI
ShelverInstallLocationA(const char *pszLocationRef, const char *pszTitle,
                        const char *pszTitleLocation, const char *pszVolume,
                        int nCollection, int bBackup, int bRebuildIndex, int nLockWaitMs);
/* SHELVER_OK when the Location exists, SHELVER_E_NOT_FOUND when not. */
SHELVER_API_EXPORT int SHELVERAPI
ShelverCheckLocationW(const ShelverWChar *pszLocationRef, int nLockWaitMs);
SHELVER_API_EXPORT int SHELVERAPI ShelverCheckLocationA(const char *pszLocationRef,
                                                        int nLockWaitMs);
SHELVER_API_EXPORT int SHELVERAPI
ShelverRemoveLocationW(const ShelverWChar *pszLocationRef, int nLockWaitMs);
SHELVER_API_EXPORT int SHELVERAPI ShelverRemoveLocationA(const char *pszLocationRef,
                                                         int nLockWaitMs);

/* The environment: reads it once (under the lock) and keeps it for the
 * getters below, until the next call of ShelverReadEnvironment. *pnCount
 * gets the number of collections (may be null). */
SHELVER_API_EXPORT int SHELVERAPI ShelverReadEnvironment(int nLockWaitMs, int *pnCount);
/* The HTML Help folder holding hhcolreg.dat. */
SHELVER_API_EXPORT int SHELVERAPI ShelverGetHelpDirectoryW(ShelverWChar *pszBuffer,
                                                           int nSize, int *pnNeeded);
SHELVER_API_EXPORT int SHELVERAPI ShelverGetHelpDirectoryA(char *pszBuffer, int nSize,
                                                           int *pnNeeded);
/* The default collection's number; SHELVER_E_NOT_FOUND when there is none. */
SHELVER_API_EXPORT int SHELVERAPI ShelverGetDefaultCollectionNumber(int *pnCollection);
/* Collection nIndex (0 to count - 1): its number, title and .col path
 * (each pointer may be null). */
SHELVER_API_EXPORT int SHELVERAPI ShelverGetCollectionW(
    int nIndex, int *pnCollection, ShelverWChar *pszTitle, int nTitleSize,
    int *pnTitleNeeded, ShelverWChar *pszColFile, int nColFileSize, int *pnColFileNeeded);
SHELVER_API_EXPORT int SHELVERAPI ShelverGetCollectionA(
    int nIndex, int *pnCollection, char *pszTitle, int nTitleSize, int *pnTitleNeeded,
    char *pszColFile, int nColFileSize, int *pnColFileNeeded);

/* The titles: reads them once (under the lock), one entry per title and
 * collection, for the getter below (nCollection -1: every collection). */
SHELVER_API_EXPORT int SHELVERAPI ShelverListTitles(int nCollection, int nLockWaitMs,
                                                    int *pnCount);
/* Entry nIndex: its key, collection number, that collection's .chm and .chi
 * paths, and the contents path of the key's first title entry in that
 * collection's .col ("" when the .col cannot be read or holds no entry).
 * Each pointer may be null; one size rule for all of them: the buffers are
 * all nSize characters, and *pnNeeded is what the longest needs. */
SHELVER_API_EXPORT int SHELVERAPI ShelverGetTitleW(
    int nIndex, int *pnCollection, ShelverWChar *pszKey, ShelverWChar *pszChm,
    ShelverWChar *pszChi, ShelverWChar *pszContents, int nSize, int *pnNeeded);
SHELVER_API_EXPORT int SHELVERAPI ShelverGetTitleA(int nIndex, int *pnCollection,
                                                   char *pszKey, char *pszChm,
                                                   char *pszChi, char *pszContents,
                                                   int nSize, int *pnNeeded);

#ifdef __cplusplus
}
#endif

#endif /* SHELVER_SHELVER_API_H */
