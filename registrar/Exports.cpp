// Exports.cpp - the entry points hosts bind by ordinal.
//
// One thunk per ordinal forwards to the member. Each takes the object first;
// on 32-bit Windows they are thiscall, so a host sees the member-call
// convention. No exception may reach a host: every thunk answers the
// failure value instead. Windows exports the thunks by ordinal only
// (shelver.def); Linux exports only HelpRegistrarOrdinal, which hands them
// out by number.
#include "registrar/RUVURari.h"
#include "shelver/HelpRegistrar.h"

#include <new>
#include <type_traits>

// Gives hosts a flat C interface to one CHelpRegistrar living in memory they supply.
// ShelverConstruct has to come first and ShelverDestruct last, because the calls between them
// treat the pointer as a live registrar. Those calls hold no state of their own: arguments pass
// through unchanged and results come back as the member gave them. Compile-time checks tie the
// object to the host's buffer and each entry to the type hosts use.
static_assert(sizeof(CHelpRegistrar) <= SHELVER_REGISTRAR_SIZE,
              "a registrar must fit in the memory a host supplies");
// Placement new does not adjust the address, so an object needing stricter alignment than the host
// promises would be built at an invalid address.
static_assert(alignof(CHelpRegistrar) <= SHELVER_REGISTRAR_ALIGN,
              "a registrar must fit the alignment a host supplies");

#define THUNK SHELVER_MEMBERCALL

// The cast checks nothing: pThis must be the address ShelverConstruct answered, with the object
// not yet destroyed.
static CHelpRegistrar *Self(void *pThis) { return static_cast<CHelpRegistrar *>(pThis); }

extern "C" {

// 1: constructs the registrar in the host's memory and answers it.
void *THUNK ShelverConstruct(void *pThis) {
  if (!pThis)
    return nullptr;
  try {
    // Placement new allocates nothing and only runs the constructor at pThis. If that throws, the
    // members already built are destroyed again, so after a null answer there is no object to pass
    // to ShelverDestruct.
    return new (pThis) CHelpRegistrar();
  } catch (...) {
    return nullptr;
  }
}

// 2: destroys it; the memory stays the host's.
void THUNK ShelverDestruct(void *pThis) {
  if (!pThis)
    return;
  try {
    // An explicit destructor call, not delete, which would try to free memory this library never
    // allocated. It releases the collections table, so row, folder and file name pointers handed
    // out earlier end here.
    Self(pThis)->~CHelpRegistrar();
  } catch (...) {
  }
}

// The callback goes to both file models, hhcolreg.dat and .col, and stays set across
// ShelverReinitialize.
void THUNK ShelverSetParserCallback(void *pThis, ParserReportCallback pfn,
                                    void *pUserData) {
  try {
    Self(pThis)->SetParserCallback(pfn, pUserData);
  } catch (...) {
  }
}

// Without a callback messages are dropped. ShelverReinitialize clears this one before it searches
// again, so a host must set it anew afterwards.
void THUNK ShelverSetMessageCallback(void *pThis, MessageCallback pfn, void *pUserData) {
  try {
    Self(pThis)->SetMessageCallback(pfn, pUserData);
  } catch (...) {
  }
}

// Answers a pointer into the registrar's own table, not a copy. It goes stale when the table is
// rebuilt, as ShelverRemove and ShelverReinitialize do. Passing -1 selects the default collection.
CCollectionInfo *THUNK ShelverGetCollectionInfo(void *pThis, int nColNum) {
  try {
    return Self(pThis)->GetCollectionInfo(nColNum);
  } catch (...) {
    return nullptr;
  }
}

// nIndex is a row position from 0 to count - 1, not a collection number; outside that range the
// member answers -1, as a caught exception does.
int THUNK ShelverGetCollectionNumber(void *pThis, int nIndex) {
  try {
    return Self(pThis)->GetCollectionNumber(nIndex);
  } catch (...) {
    return -1;
  }
}

// The default is the highest-numbered collection whose base name contains MSDN in any case: with
// MSDN rows 3 and 7 and another row 9, the answer is 7.
int THUNK ShelverGetDefaultCollection(void *pThis) {
  try {
    return Self(pThis)->GetDefaultCollection();
  } catch (...) {
    // Hosts should test for -1 before passing the result on: ShelverRemove takes a negative number
    // to mean every collection.
    return -1;
  }
}

// The first query may run discovery, which waits for the machine-wide lock and reads hhcolreg.dat.
// So 0 can mean an empty table, a failed discovery or an exception.
int THUNK ShelverGetCollectionCount(void *pThis) {
  try {
    return Self(pThis)->GetCollectionCount();
  } catch (...) {
    return 0;
  }
}

const char *THUNK ShelverGetCollectionFolder(void *pThis, int nColNum) {
  try {
    return Self(pThis)->GetCollectionFolder(nColNum);
  } catch (...) {
    return nullptr;
  }
}

const char *THUNK ShelverGetCollectionFileName(void *pThis, int nColNum) {
  try {
    return Self(pThis)->GetCollectionFileName(nColNum);
  } catch (...) {
    return nullptr;
  }
}

const char *THUNK ShelverGetHelpDirectory(void *pThis) {
  try {
    return Self(pThis)->GetHelpDirectory();
  } catch (...) {
    return nullptr;
  }
}

// Unlike the other queries this one never starts discovery; before any has run it answers the
// preset name hhcolreg.dat.
const char *THUNK ShelverGetColRegFileName(void *pThis) {
  try {
    return Self(pThis)->GetColRegFileName();
  } catch (...) {
    return nullptr;
  }
}

int THUNK ShelverInstall(void *pThis, const char *pszContents, const char *pszChmFile,
                         const char *pszChiFile, const char *pszUniqueKey,
                         const char *pszLocationRef, int nVersion, int nColNum,
                         int bBackup, int bRebuildIndex) {
  try {
    return Self(pThis)->Install(pszContents, pszChmFile, pszChiFile, pszUniqueKey,
                                pszLocationRef, nVersion, nColNum, bBackup,
                                bRebuildIndex);
  } catch (...) {
    return 0;
  }
}

// The root element comes back as a plain void pointer, which keeps the parser's type out of the
// signature; null means that discovery failed or threw.
void *THUNK ShelverReinitialize(void *pThis) {
  try {
    return Self(pThis)->Reinitialize();
  } catch (...) {
    return nullptr;
  }
}

int THUNK ShelverRemoveLocation(void *pThis, const char *pszLocationRef) {
  try {
    return Self(pThis)->RemoveLocation(pszLocationRef);
  } catch (...) {
    return 0;
  }
}

int THUNK ShelverCheckLocation(void *pThis, const char *pszLocationRef) {
  try {
    return Self(pThis)->CheckLocation(pszLocationRef);
  } catch (...) {
    return 0;
  }
}

int THUNK ShelverInstallLocation(void *pThis, const char *pszLocationRef,
                                 const char *pszTitle, const char *pszTitleLocation,
                                 const char *pszVolume, int nColNum, int bBackup,
                                 int bRebuildIndex) {
  try {
    return Self(pThis)->InstallLocation(pszLocationRef, pszTitle, pszTitleLocation,
                                        pszVolume, nColNum, bBackup, bRebuildIndex);
  } catch (...) {
    return 0;
  }
}

int THUNK ShelverCheckCOL(void *pThis, const char *pszContents, const char *pszUniqueKey,
                          int nColNum, int *pnLevelFound, char *pszKeyBuffer,
                          int nKeyBufferLength) {
  try {
    return Self(pThis)->CheckCOL(pszContents, pszUniqueKey, nColNum, pnLevelFound,
                                 pszKeyBuffer, nKeyBufferLength);
  } catch (...) {
    return 0;
  }
}

int THUNK ShelverCheckDocCompilation(void *pThis, const char *pszUniqueKey, int nColNum) {
  try {
    return Self(pThis)->CheckDocCompilation(pszUniqueKey, nColNum);
  } catch (...) {
    return 0;
  }
}

// A key is required, and empty contents leave the .col files untouched. A collection number of 0
// or more selects one collection.
int THUNK ShelverRemove(void *pThis, const char *pszContents, const char *pszUniqueKey,
                        int nColNum, int bBackup, int bRebuildIndex) {
  try {
    return Self(pThis)->Remove(pszContents, pszUniqueKey, nColNum, bBackup,
                               bRebuildIndex);
  } catch (...) {
    // The member's operation lock is a local object, so unwinding has already released it by the
    // time 0 is answered.
    return 0;
  }
}

} // extern "C"

// Each thunk has exactly the type hosts call it through.
#define SHELVER_CHECK_TYPE(fn, type)                                                     \
  static_assert(std::is_same<decltype(&fn), type>::value, #fn " has the wrong type")
// is_same accepts no conversions, so changing a thunk's parameter or result without its Fn type
// stops the build.
SHELVER_CHECK_TYPE(ShelverConstruct, ShelverConstructFn);
SHELVER_CHECK_TYPE(ShelverDestruct, ShelverDestructFn);
SHELVER_CHECK_TYPE(ShelverSetParserCallback, ShelverSetParserCallbackFn);
SHELVER_CHECK_TYPE(ShelverSetMessageCallback, ShelverSetMessageCallbackFn);
SHELVER_CHECK_TYPE(ShelverGetCollectionInfo, ShelverGetCollectionInfoFn);
SHELVER_CHECK_TYPE(ShelverGetCollectionNumber, ShelverGetCollectionNumberFn);
SHELVER_CHECK_TYPE(ShelverGetDefaultCollection, ShelverGetDefaultCollectionFn);
SHELVER_CHECK_TYPE(ShelverGetCollectionCount, ShelverGetCollectionCountFn);
SHELVER_CHECK_TYPE(ShelverGetCollectionFolder, ShelverGetCollectionFolderFn);
SHELVER_CHECK_TYPE(ShelverGetCollectionFileName, ShelverGetCollectionFileNameFn);
SHELVER_CHECK_TYPE(ShelverGetHelpDirectory, ShelverGetHelpDirectoryFn);
SHELVER_CHECK_TYPE(ShelverGetColRegFileName, ShelverGetColRegFileNameFn);
SHELVER_CHECK_TYPE(ShelverInstall, ShelverInstallFn);
SHELVER_CHECK_TYPE(ShelverReinitialize, ShelverReinitializeFn);
SHELVER_CHECK_TYPE(ShelverRemoveLocation, ShelverRemoveLocationFn);
SHELVER_CHECK_TYPE(ShelverCheckLocation, ShelverCheckLocationFn);
SHELVER_CHECK_TYPE(ShelverInstallLocation, ShelverInstallLocationFn);
SHELVER_CHECK_TYPE(ShelverCheckCOL, ShelverCheckCOLFn);
SHELVER_CHECK_TYPE(ShelverCheckDocCompilation, ShelverCheckDocCompilationFn);
SHELVER_CHECK_TYPE(ShelverRemove, ShelverRemoveFn);

#if defined(_WIN32)

// The DLL entry point does no work. The few Win32 types it needs are
// spelled out here rather than taken from <windows.h>.
extern "C" int __stdcall DllMain(void *hInstance, unsigned long dwReason,
                                 void *pReserved) {
  (void)hInstance;
  (void)dwReason;
  (void)pReserved;
  // Zero would make Windows fail the load when the process attaches.
  return 1;
}

#else

#define SHELVER_ENTRY(fn) reinterpret_cast<void *>(&fn)

// The entry points in ordinal order, from ordinal 1.
static void *const s_EntryPoints[SHELVER_ORD_COUNT] = {
    SHELVER_ENTRY(ShelverConstruct),
    SHELVER_ENTRY(ShelverDestruct),
    SHELVER_ENTRY(ShelverSetParserCallback),
    SHELVER_ENTRY(ShelverSetMessageCallback),
    SHELVER_ENTRY(ShelverGetCollectionInfo),
    SHELVER_ENTRY(ShelverGetCollectionNumber),
    SHELVER_ENTRY(ShelverGetDefaultCollection),
    SHELVER_ENTRY(ShelverGetCollectionCount),
    SHELVER_ENTRY(ShelverGetCollectionFolder),
    SHELVER_ENTRY(ShelverGetCollectionFileName),
    SHELVER_ENTRY(ShelverGetHelpDirectory),
    SHELVER_ENTRY(ShelverGetColRegFileName),
    SHELVER_ENTRY(ShelverInstall),
    SHELVER_ENTRY(ShelverReinitialize),
    SHELVER_ENTRY(ShelverRemoveLocation),
    SHELVER_ENTRY(ShelverCheckLocation),
    SHELVER_ENTRY(ShelverInstallLocation),
    SHELVER_ENTRY(ShelverCheckCOL),
    SHELVER_ENTRY(ShelverCheckDocCompilation),
    SHELVER_ENTRY(ShelverRemove),
};

// Callers cast the result to the Fn type of that ordinal, so the table order is part of the
// interface: moving an entry would call the wrong function.
extern "C" SHELVER_API void *HelpRegistrarOrdinal(int nOrdinal) {
  if (nOrdinal < 1 || nOrdinal > SHELVER_ORD_COUNT)
    return nullptr;
  // Ordinals start at 1 and the array at 0: ordinal 6 reads index 5, ShelverGetCollectionNumber.
  return s_EntryPoints[nOrdinal - 1];
}

#endif
