// BoundRegistrar.h - one registrar of the loaded library, bound by ordinal.
//
// The object lives in memory of ours, SHELVER_REGISTRAR_SIZE bytes aligned
// to SHELVER_REGISTRAR_ALIGN, constructed by ordinal 1 and destroyed by
// ordinal 2, as any host does it.
#pragma once

#include "host/Loader.h"
#include "shelver/HelpRegistrar.h"

#include <string>

struct CRegistrarEntries {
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
};

class CBoundRegistrar {
public:
  CBoundRegistrar();
  ~CBoundRegistrar();

  CBoundRegistrar(const CBoundRegistrar &) = delete;
  CBoundRegistrar &operator=(const CBoundRegistrar &) = delete;

  // Loads the library, binds ordinals 1 to 20 and constructs the registrar.
  bool Open(std::string &error);

  const CRegistrarEntries &Call() const { return m_Entries; }
  void *Object() const { return m_pObject; }

private:
  LibraryHandle m_hLibrary;
  void *m_pObject;
  CRegistrarEntries m_Entries;
  alignas(SHELVER_REGISTRAR_ALIGN) unsigned char m_Storage[SHELVER_REGISTRAR_SIZE];
};
