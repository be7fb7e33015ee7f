// RUVURari.h - CHelpRegistrar, the one exported class.
//
// A host constructs one registrar in memory of its own and calls one
// operation at a time: install or remove a help title, check for it,
// install, check or remove a Location, or query the help environment. The
// registrar owns the two documents it edits (hhcolreg.dat and one .col
// file), the collections table, and the message sink through which every
// step is reported as one line of text.
//
// The sources stand in three layers below this header: operations/ (the
// operations hosts call, and the file preparation they share) asks the two
// file models of model/ (hhcolreg.dat and a .col file, each owning its
// document) and discovery/ (where the files are, the collections table and
// its accessors). The members are grouped by the source file that
// implements them; only the exported ones are public.
#pragma once

#include "markup/Parser.h"
#include "registrar/model/CollectionFile.h"
#include "registrar/model/HelpEnvironment.h"
#include "registrar/model/Records.h"
#include "registrar/model/RegistryFile.h"
#include "registrar/model/ReportSink.h"
#include "registrar/model/SourceName.h"
#include "shelver/HelpRegistrar.h"

#include <cstdint>
#include <string>
#include <vector>

struct CSessionOutcome;

class CHelpRegistrar {
public:
  // RUVURari.cpp: object, callbacks, message sink.
  CHelpRegistrar();
  virtual ~CHelpRegistrar();

  CHelpRegistrar(const CHelpRegistrar &) = delete;
  CHelpRegistrar &operator=(const CHelpRegistrar &) = delete;

  void SetParserCallback(ParserReportCallback pfnCallback, void *pUserData);
  void SetMessageCallback(MessageCallback pfnCallback, void *pUserData);

  // discovery/CollectionAccessors.cpp: environment and accessors;
  // Reinitialize in discovery/HelpEnvironment.cpp.
  CCollectionInfo *GetCollectionInfo(int nColNum);
  int GetCollectionNumber(int nIndex);
  int GetDefaultCollection();
  int GetCollectionCount();
  const char *GetCollectionFolder(int nColNum);
  const char *GetCollectionFileName(int nColNum);
  const char *GetHelpDirectory();
  const char *GetColRegFileName();
  CParserElement *Reinitialize();

  // operations/: Install.cpp, Remove.cpp, CheckCOL.cpp,
  // CheckDocCompilation.cpp, LocationOps.cpp.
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

private:
  // The session runs every operation (registrar/session/); the members
  // below are a face over it.
  friend class CSessionRun;
  friend class CQuietRegistrar;
  friend class CHeldMessages;
  friend class CDeferredReports;
  // The registrar as its file models see it: the message sink they report
  // through and the help environment they ask for the default collection,
  // the files' paths, the registry file's name and the language id. A
  // member of its own, since the registrar's one virtual member is its
  // destructor.
  class CModelServices final : public CReportSink, public CHelpEnvironment {
  public:
    explicit CModelServices(CHelpRegistrar &registrar) : m_Registrar(registrar) {}
    int DefaultCollection() override;
    const char *CollectionFilePath(int nColNum) override;
    const char *CollectionFileName(int nColNum) override;
    const char *ColRegFilePath() override;
    const char *ColRegFileName() override;
    int LanguageId() override;

  protected:
    void DeliverMessage(const char *pszMessage) override;

  private:
    CHelpRegistrar &m_Registrar;
  };

  // The registrar suites (tests/registrar) reach the internals through a
  // registrar of their own.
  friend class CTestRegistrar;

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

  // discovery/HelpEnvironment.cpp: finding hhcolreg.dat and loading the
  // two documents.
  CParserElement *DiscoverHelpEnvironment();
  // Discovery for the accessors, once, under the operation lock.
  void DiscoverOnDemand();
  const char *GetColRegFilePath();
  CParserElement *LoadDatFile();
  // *pbNoDocument (when given): the file was read but holds no document.
  CParserElement *LoadColFile(int nColNum, bool *pbNoDocument = nullptr);
  int BuildCollectionTable(CParserElement *pRoot);

  // discovery/CollectionAccessors.cpp: the table by collection number.
  int FindCollectionIndex(int nColNum);
  // The row of a collection number (-1: the default), or null.
  CCollectionInfo *FindRow(int nColNum);
  const char *GetCollectionBaseName(int nColNum);
  const char *GetCollectionFilePath(int nColNum);

  // operations/FilePreparation.cpp
  // pFacts (when given) learns which index file was deleted and which
  // backups were made.
  int PrepareFiles(int nColNum, int bBackup, int bRebuildIndex,
                   CSessionOutcome *pFacts = nullptr);
  // *pnError (when given): the system error of a failed copy.
  int BackupFile(const char *pszDirectory, const char *pszFileName,
                 uint32_t *pnError = nullptr);
  void ReportSystemError(uint32_t nCode);
  const char *GenerateUniqueKey();

  // Fields, in this order. The two documents belong to their models:
  // m_ColRegFile holds m_DatParser, m_ColFile holds m_ColParser; both hold
  // m_Services.
  CModelServices m_Services;
  CColRegFile m_ColRegFile;
  CColFile m_ColFile;
  int32_t m_bDiscovered;
  int32_t m_nLanguageId;
  char m_szHelpDir[261];
  char m_szColRegFileName[261];
  char m_szColRegFilePath[261];
  int32_t m_nCollections;
  CCollectionInfo *m_pCollections;
  MessageCallback m_pfnMessageCallback;
  void *m_pMessageUserData;
  // While a session runs an operation, every message is also kept here.
  std::vector<std::string> *m_pMessageLog;
  // The host's parser callback (ordinal 3), for documents the session
  // parses itself.
  ParserReportCallback m_pfnParserCallback;
  void *m_pParserUserData;
  // Why the last discovery failed (a SessionDiscoveryFault), 0 when it
  // worked: the session's outcome says it in facts.
  int32_t m_nDiscoveryFault;
};

// The process-wide buffer of the last generated unique key (40 bytes).
extern char g_szUniqueKey[40];
