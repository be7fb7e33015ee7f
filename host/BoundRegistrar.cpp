// BoundRegistrar.cpp - binding the 20 ordinals.
#include "host/BoundRegistrar.h"

#include <cstring>

namespace {

// T is deduced from the field, so the cast always fits the entry's declared type. bOk can only go
// from true to false: one missing ordinal is remembered while the rest are still tried.
template <typename T> void Bind(LibraryHandle hLibrary, int nOrdinal, T &pfn, bool &bOk) {
  void *pEntry = BindOrdinal(hLibrary, nOrdinal);
  pfn = reinterpret_cast<T>(pEntry);
  bOk = bOk && pEntry != nullptr;
}

} // namespace

// The null handle and object tell the destructor that there is nothing to release yet. m_Storage
// stays unfilled until the library constructs into it.
CBoundRegistrar::CBoundRegistrar() : m_hLibrary(nullptr), m_pObject(nullptr) {
  std::memset(&m_Entries, 0, sizeof(m_Entries));
}

// The object goes before the library, because pfnDestruct points into the library's code. After a
// failed Open, m_pObject is null, so an unbound pfnDestruct is not called.
CBoundRegistrar::~CBoundRegistrar() {
  if (m_pObject)
    m_Entries.pfnDestruct(m_pObject);
  if (m_hLibrary)
    UnloadRegistrarLibrary(m_hLibrary);
}

// Call it once for each instance, as a second call would overwrite the handle. On failure the
// loaded library is left for the destructor to unload.
bool CBoundRegistrar::Open(std::string &error) {
  m_hLibrary = LoadRegistrarLibrary(error);
  if (!m_hLibrary)
    return false;
  CRegistrarEntries &e = m_Entries;
  bool bOk = true;
  Bind(m_hLibrary, SHELVER_ORD_CONSTRUCT, e.pfnConstruct, bOk);
  Bind(m_hLibrary, SHELVER_ORD_DESTRUCT, e.pfnDestruct, bOk);
  Bind(m_hLibrary, SHELVER_ORD_SET_PARSER_CALLBACK, e.pfnSetParserCallback, bOk);
  Bind(m_hLibrary, SHELVER_ORD_SET_MESSAGE_CALLBACK, e.pfnSetMessageCallback, bOk);
  Bind(m_hLibrary, SHELVER_ORD_GET_COLLECTION_INFO, e.pfnGetCollectionInfo, bOk);
  Bind(m_hLibrary, SHELVER_ORD_GET_COLLECTION_NUMBER, e.pfnGetCollectionNumber, bOk);
  Bind(m_hLibrary, SHELVER_ORD_GET_DEFAULT_COLLECTION, e.pfnGetDefaultCollection, bOk);
  Bind(m_hLibrary, SHELVER_ORD_GET_COLLECTION_COUNT, e.pfnGetCollectionCount, bOk);
  Bind(m_hLibrary, SHELVER_ORD_GET_COLLECTION_FOLDER, e.pfnGetCollectionFolder, bOk);
  Bind(m_hLibrary, SHELVER_ORD_GET_COLLECTION_FILE_NAME, e.pfnGetCollectionFileName, bOk);
  Bind(m_hLibrary, SHELVER_ORD_GET_HELP_DIRECTORY, e.pfnGetHelpDirectory, bOk);
  Bind(m_hLibrary, SHELVER_ORD_GET_COL_REG_FILE_NAME, e.pfnGetColRegFileName, bOk);
  Bind(m_hLibrary, SHELVER_ORD_INSTALL, e.pfnInstall, bOk);
  Bind(m_hLibrary, SHELVER_ORD_REINITIALIZE, e.pfnReinitialize, bOk);
  Bind(m_hLibrary, SHELVER_ORD_REMOVE_LOCATION, e.pfnRemoveLocation, bOk);
  Bind(m_hLibrary, SHELVER_ORD_CHECK_LOCATION, e.pfnCheckLocation, bOk);
  Bind(m_hLibrary, SHELVER_ORD_INSTALL_LOCATION, e.pfnInstallLocation, bOk);
  Bind(m_hLibrary, SHELVER_ORD_CHECK_COL, e.pfnCheckCOL, bOk);
  Bind(m_hLibrary, SHELVER_ORD_CHECK_DOC_COMPILATION, e.pfnCheckDocCompilation, bOk);
  Bind(m_hLibrary, SHELVER_ORD_REMOVE, e.pfnRemove, bOk);
  // This must come before the construct call, which goes through one of the pointers just bound.
  if (!bOk) {
    error = "the library does not provide all of ordinals 1 to 20";
    return false;
  }
  m_pObject = e.pfnConstruct(m_Storage);
  if (!m_pObject) {
    error = "the library could not construct a registrar";
    return false;
  }
  return true;
}
