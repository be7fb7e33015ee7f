/* HelpRegistrar.h - the interface a host compiles against (C and C++).
 *
 * The library exports one class, CHelpRegistrar, as 20 entry points bound
 * by ordinal. A host supplies SHELVER_REGISTRAR_SIZE bytes (aligned to
 * SHELVER_REGISTRAR_ALIGN), constructs the registrar in them with ordinal 1,
 * calls members, and destroys it with ordinal 2 (which does not free the
 * memory).
 *
 * Windows: shelver.dll exports ordinals 1 to 20 and no names; bind them with
 * GetProcAddress(module, MAKEINTRESOURCEA(n)). Entry points use the member
 * call convention: on x64 the object comes first (RCX), on x86 they are
 * thiscall (object in ECX, the callee pops the rest).
 *
 * Linux: libshelver.so exports one symbol, HelpRegistrarOrdinal, which
 * answers the entry point of an ordinal (null for any other number). Entry
 * points take the object first, then the arguments.
 *
 * Strings are NUL-terminated 8-bit ANSI texts; null and "" both mean absent.
 * Operations answer 1 for success (or found) and 0 otherwise, and report
 * every step as one line through the message callback.
 */
#ifndef SHELVER_HELP_REGISTRAR_H
#define SHELVER_HELP_REGISTRAR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SHELVER_REGISTRAR_SIZE 8192
#define SHELVER_REGISTRAR_ALIGN 16

enum {
  SHELVER_ORD_CONSTRUCT = 1,
  SHELVER_ORD_DESTRUCT = 2,
  SHELVER_ORD_SET_PARSER_CALLBACK = 3,
  SHELVER_ORD_SET_MESSAGE_CALLBACK = 4,
  SHELVER_ORD_GET_COLLECTION_INFO = 5,
  SHELVER_ORD_GET_COLLECTION_NUMBER = 6,
  SHELVER_ORD_GET_DEFAULT_COLLECTION = 7,
  SHELVER_ORD_GET_COLLECTION_COUNT = 8,
  SHELVER_ORD_GET_COLLECTION_FOLDER = 9,
  SHELVER_ORD_GET_COLLECTION_FILE_NAME = 10,
  SHELVER_ORD_GET_HELP_DIRECTORY = 11,
  SHELVER_ORD_GET_COL_REG_FILE_NAME = 12,
  SHELVER_ORD_INSTALL = 13,
  SHELVER_ORD_REINITIALIZE = 14,
  SHELVER_ORD_REMOVE_LOCATION = 15,
  SHELVER_ORD_CHECK_LOCATION = 16,
  SHELVER_ORD_INSTALL_LOCATION = 17,
  SHELVER_ORD_CHECK_COL = 18,
  SHELVER_ORD_CHECK_DOC_COMPILATION = 19,
  SHELVER_ORD_REMOVE = 20
};

/* One row of the collections table (1312 bytes), read through ordinal 5. */
typedef struct CCollectionInfo {
  char szTitle[261];
  char szFileName[261];
  char szBaseName[261];
  char szFolder[261];
  char szColFilePath[261];
  int32_t nColNum;
} CCollectionInfo;

/* One message of an operation; the text is valid only during the call. */
typedef void (*MessageCallback)(const char *pszText, void *pUserData);
/* One parser diagnostic: code (101-110 error, 201 warning), text, line,
 * column, user data. */
typedef void (*ParserReportCallback)(int nCode, const char *pszText, int nLine,
                                     int nColumn, void *pUserData);

#if defined(_WIN32) && !defined(_WIN64)
#if defined(_MSC_VER)
#define SHELVER_MEMBERCALL __thiscall
#else
#define SHELVER_MEMBERCALL __attribute__((thiscall))
#endif
#else
#define SHELVER_MEMBERCALL
#endif

typedef void *(SHELVER_MEMBERCALL *ShelverConstructFn)(void *pThis);
typedef void(SHELVER_MEMBERCALL *ShelverDestructFn)(void *pThis);
typedef void(SHELVER_MEMBERCALL *ShelverSetParserCallbackFn)(void *pThis,
                                                             ParserReportCallback pfn,
                                                             void *pUserData);
typedef void(SHELVER_MEMBERCALL *ShelverSetMessageCallbackFn)(void *pThis,
                                                              MessageCallback pfn,
                                                              void *pUserData);
typedef CCollectionInfo *(SHELVER_MEMBERCALL *ShelverGetCollectionInfoFn)(void *pThis,
                                                                          int nColNum);
typedef int(SHELVER_MEMBERCALL *ShelverGetCollectionNumberFn)(void *pThis, int nIndex);
typedef int(SHELVER_MEMBERCALL *ShelverGetDefaultCollectionFn)(void *pThis);
typedef int(SHELVER_MEMBERCALL *ShelverGetCollectionCountFn)(void *pThis);
typedef const char *(SHELVER_MEMBERCALL *ShelverGetCollectionFolderFn)(void *pThis,
                                                                       int nColNum);
typedef const char *(SHELVER_MEMBERCALL *ShelverGetCollectionFileNameFn)(void *pThis,
                                                                         int nColNum);
typedef const char *(SHELVER_MEMBERCALL *ShelverGetHelpDirectoryFn)(void *pThis);
typedef const char *(SHELVER_MEMBERCALL *ShelverGetColRegFileNameFn)(void *pThis);
typedef int(SHELVER_MEMBERCALL *ShelverInstallFn)(
    void *pThis, const char *pszContents, const char *pszChmFile, const char *pszChiFile,
    const char *pszUniqueKey, const char *pszLocationRef, int nVersion, int nColNum,
    int bBackup, int bRebuildIndex);
/* Answers the Root() element of the reloaded hhcolreg.dat document (opaque
 * to hosts), or null. */
typedef void *(SHELVER_MEMBERCALL *ShelverReinitializeFn)(void *pThis);
typedef int(SHELVER_MEMBERCALL *ShelverRemoveLocationFn)(void *pThis,
                                                         const char *pszLocationRef);
typedef int(SHELVER_MEMBERCALL *ShelverCheckLocationFn)(void *pThis,
                                                        const char *pszLocationRef);
typedef int(SHELVER_MEMBERCALL *ShelverInstallLocationFn)(
    void *pThis, const char *pszLocationRef, const char *pszTitle,
    const char *pszTitleLocation, const char *pszVolume, int nColNum, int bBackup,
    int bRebuildIndex);
/* pszKeyBuffer must hold nKeyBufferLength + 1 bytes. */
typedef int(SHELVER_MEMBERCALL *ShelverCheckCOLFn)(void *pThis, const char *pszContents,
                                                   const char *pszUniqueKey, int nColNum,
                                                   int *pnLevelFound, char *pszKeyBuffer,
                                                   int nKeyBufferLength);
typedef int(SHELVER_MEMBERCALL *ShelverCheckDocCompilationFn)(void *pThis,
                                                              const char *pszUniqueKey,
                                                              int nColNum);
typedef int(SHELVER_MEMBERCALL *ShelverRemoveFn)(void *pThis, const char *pszContents,
                                                 const char *pszUniqueKey, int nColNum,
                                                 int bBackup, int bRebuildIndex);

/* Number of entry points: ordinals 1 to SHELVER_ORD_COUNT. */
#define SHELVER_ORD_COUNT 20

#if !defined(_WIN32)
/* The one export of the Linux library. */
typedef void *(*ShelverOrdinalFn)(int nOrdinal);
#define SHELVER_ORDINAL_SYMBOL "HelpRegistrarOrdinal"
#if defined(__GNUC__)
#define SHELVER_API __attribute__((visibility("default")))
#else
#define SHELVER_API
#endif
SHELVER_API void *HelpRegistrarOrdinal(int nOrdinal);
#endif

#ifdef __cplusplus
}
#endif

#endif /* SHELVER_HELP_REGISTRAR_H */
