// TestRegistrar.h - a registrar whose internals the registrar suites reach.
//
// CHelpRegistrar keeps everything but its exported members private; this
// class, its friend, makes them public again for tests that check a file
// model, the discovery or the message sink on their own. It adds no state:
// it is the registrar itself.
#pragma once

#include "registrar/RUVURari.h"

class CTestRegistrar : public CHelpRegistrar {
public:
  using CHelpRegistrar::DumpOptions;
  using CHelpRegistrar::OnMessage;
  using CHelpRegistrar::ReportMessage;
  using CHelpRegistrar::ReportText;
  using CHelpRegistrar::ResetState;

  using CHelpRegistrar::BuildCollectionTable;
  using CHelpRegistrar::DiscoverHelpEnvironment;
  using CHelpRegistrar::FindCollectionIndex;
  using CHelpRegistrar::GetCollectionBaseName;
  using CHelpRegistrar::GetCollectionFilePath;
  using CHelpRegistrar::GetColRegFilePath;
  using CHelpRegistrar::LoadColFile;
  using CHelpRegistrar::LoadDatFile;

  using CHelpRegistrar::BackupFile;
  using CHelpRegistrar::GenerateUniqueKey;
  using CHelpRegistrar::PrepareFiles;
  using CHelpRegistrar::ReportSystemError;

  using CHelpRegistrar::m_bDiscovered;
  using CHelpRegistrar::m_ColFile;
  using CHelpRegistrar::m_ColRegFile;
  using CHelpRegistrar::m_nCollections;
  using CHelpRegistrar::m_nLanguageId;
  using CHelpRegistrar::m_pCollections;
  using CHelpRegistrar::m_pfnMessageCallback;
  using CHelpRegistrar::m_pMessageUserData;
  using CHelpRegistrar::m_szColRegFileName;
  using CHelpRegistrar::m_szColRegFilePath;
  using CHelpRegistrar::m_szHelpDir;

  // The two documents, as their models hold them; what a test does to one
  // is not known, so the next load parses.
  CParser &DatDocument() {
    m_ColRegFile.m_DatRecord.Forget();
    return m_ColRegFile.m_DatParser;
  }
  CParser &ColDocument() {
    m_ColFile.m_ColRecord.Forget();
    return m_ColFile.m_ColParser;
  }
};

static_assert(sizeof(CTestRegistrar) == sizeof(CHelpRegistrar),
              "the test registrar is the registrar itself");
