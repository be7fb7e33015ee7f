// RUVURari.h - CHelpRegistrar, the one exported class.
//
// A host constructs one registrar in memory of its own and calls one
// operation at a time: install or remove a help title, check for it,
// install, check or remove a Location, or query the help environment. The
// registrar owns the two documents it edits (hhcolreg.dat and one .col
// file), the collections table, and the message sink through which every
// step is reported as one line of text.
//
// The members are grouped by the source file that implements them.
#pragma once

#include "markup/Parser.h"
#include "registrar/Records.h"
#include "shelver/HelpRegistrar.h"

#include <cstdint>

// Source name carried by the registrar's precondition reports.
#define RUVURARI_SOURCE "RUVURari"

class CHelpRegistrar {
public:
  // RUVURari.cpp: object, callbacks, message sink.
  CHelpRegistrar();
  virtual ~CHelpRegistrar();

  CHelpRegistrar(const CHelpRegistrar &) = delete;
  CHelpRegistrar &operator=(const CHelpRegistrar &) = delete;

  void SetParserCallback(ParserReportCallback pfnCallback, void *pUserData);
  void SetMessageCallback(MessageCallback pfnCallback, void *pUserData);

  // Discovery.cpp: environment and accessors.
  CCollectionInfo *GetCollectionInfo(int nColNum);
  int GetCollectionNumber(int nIndex);
  int GetDefaultCollection();
  int GetCollectionCount();
  const char *GetCollectionFolder(int nColNum);
  const char *GetCollectionFileName(int nColNum);
  const char *GetHelpDirectory();
  const char *GetColRegFileName();
  CParserElement *Reinitialize();

  // Install.cpp, Remove.cpp, Checks.cpp, LocationOps.cpp: the operations.
  int Install(const char *pszContents, const char *pszChmFile, const char *pszChiFile,
              const char *pszUniqueKey, const char *pszLocationRef, int nVersion,
              int nColNum, int bBackup, int bRebuildIndex);
  int RemoveLocation(const char *pszLocationRef);
  int CheckLocation(const char *pszLocationRef);
  int InstallLocation(const char *pszLocationRef, const char *pszTitle,
                      const char *pszTitleLocation, const char *pszVolume, int nColNum,
                      int bBackup, int bRebuildIndex);
  int CheckCOL(const char *pszContents, const char *pszUniqueKey, int nColNum,
               int *pnLevelFound, char *pszKeyBuffer, int nKeyBufferLength);
  int CheckDocCompilation(const char *pszUniqueKey, int nColNum);
  int Remove(const char *pszContents, const char *pszUniqueKey, int nColNum, int bBackup,
             int bRebuildIndex);

  // ---- Not exported; public so that the file models and tests reach them.

  // RUVURari.cpp
  void ReportMessage(const char *pszFormat, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // Delivers a text that comes from outside (a system error text) as it is,
  // never as a format.
  void ReportText(const char *pszText);
  void DumpOptions(const char *pszLabel, const char *pszContents, const char *pszChmFile,
                   const char *pszChiFile, const char *pszUniqueKey,
                   const char *pszLocationRef, int nVersion, int nColNum, int bBackup,
                   int bRebuildIndex);
  void ResetState();
  void OnMessage(const char *pszText, void *pUserData);

  // Discovery.cpp
  CParserElement *DiscoverHelpEnvironment();
  const char *GetColRegFilePath();
  int FindCollectionIndex(int nColNum);
  const char *GetCollectionBaseName(int nColNum);
  const char *GetCollectionFilePath(int nColNum);
  CParserElement *LoadDatFile();
  CParserElement *LoadColFile(int nColNum);

  // CollectionTable.cpp
  int BuildCollectionTable(CParserElement *pRoot);

  // FilePreparation.cpp
  int PrepareFiles(int nColNum, int bBackup, int bRebuildIndex);
  int BackupFile(const char *pszDirectory, const char *pszFileName);
  void ReportSystemError(uint32_t nCode);
  const char *GenerateUniqueKey();

  // DocCompilations.cpp
  CParserElement *FindDocCompilation(CParserElement *pRoot, CDocCompilation *pDocComp);
  CParserElement *FindLocationHistory(CParserElement *pEntry, CDocCompilation *pDocComp);
  int AddDocCompilation(CParserElement *pRoot, CDocCompilation *pDocComp);
  int UpdateDocCompilation(CParserElement *pEntry, CDocCompilation *pDocComp);
  int RemoveDocCompilation(CParserElement *pEntry, CDocCompilation *pDocComp);
  int CleanDATfile(CParserElement *pRoot, int nColNum, const char *pszUniqueKey);

  // Locations.cpp
  CParserElement *FindLocation(CParserElement *pRoot, CLocation *pLocation);
  int IsLocationRefInUse(CParserElement *pRoot, const char *pszName);
  int DeleteLocation(CParserElement *pRoot, const char *pszName);
  int AddLocation(CParserElement *pRoot, CLocation *pLocation);
  int UpdateLocation(CParserElement *pElement, CLocation *pLocation);

  // ColSearch.cpp
  CParserElement *FindColEntry(CParserElement *pRoot, CColEntry *pRequest,
                               CColEntry *pResult, int *pnLevels);
  CParserElement *GetColFolders(CParserElement *pRoot);

  // ColAdd.cpp
  int AddColEntry(CParserElement *pStart, CColEntry *pRequest, int nLevels);
  // 0, reported, when the entry's contents path would nest a collection
  // file deeper than the reader accepts.
  int ContentsFitAColFile(const CColEntry &entry);
  int TidyFolderChain(CParserElement *pStart);
  int GetMaxFolderOrder(CParserElement *pParent);
  int UpdateColEntry(CParserElement *pElement, CColEntry *pRequest, int nLevels);

  // ColClean.cpp
  // *pbWriteFailed (when given) is set when the entry was deleted but the
  // file could not be written.
  int CleanCOLfile(int nColNum, const char *pszContents, const char *pszUniqueKey,
                   int *pbWriteFailed = nullptr);
  int DeleteColEntry(CParserElement *pEntry);

  // Fields, in this order.
  CParser m_DatParser;
  CParser m_ColParser;
  int32_t m_bDiscovered;
  int32_t m_nLanguageId;
  char m_szHelpDir[261];
  char m_szColRegFileName[261];
  char m_szColRegFilePath[261];
  int32_t m_nCollections;
  CCollectionInfo *m_pCollections;
  MessageCallback m_pfnMessageCallback;
  void *m_pMessageUserData;
};

// The process-wide buffer of the last generated unique key (40 bytes).
extern char g_szUniqueKey[40];
// The module-wide buffer of the key found by the last .col search that asked
// for one (261 bytes).
extern char g_szFoundKey[261];
