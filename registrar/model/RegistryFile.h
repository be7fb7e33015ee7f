// RegistryFile.h - CColRegFile, the model of hhcolreg.dat.
//
// The registry file lists the installed collections, the help titles
// (DocCompilations, each with one LocationHistory per collection) and the
// Locations titles are read from. The model owns the file's parsed document
// for the registrar: the operations ask it to find, add, change and remove
// entries and to save, and never reach the parser themselves. It reports
// through the message sink it is given and asks the help environment for the
// default collection and the file's path.
#pragma once

#include "markup/Parser.h"
#include "registrar/model/HelpEnvironment.h"
#include "registrar/model/ParseRecord.h"
#include "registrar/model/Records.h"
#include "registrar/model/ReportSink.h"
#include "shelver/HelpRegistrar.h"

#include <cstdint>

class CColRegFile {
public:
  CColRegFile(CReportSink &sink, CHelpEnvironment &environment)
      : m_Sink(sink), m_Environment(environment), m_DatRecord(m_DatParser) {}

  CColRegFile(const CColRegFile &) = delete;
  CColRegFile &operator=(const CColRegFile &) = delete;

  // RegistryFile.cpp: the document.
  // Reads the file afresh; the Root() of the document, or null after a
  // message. A first element other than XML is reported, and the load goes
  // on. Within one operation an unchanged file is parsed once (ParseRecord.h).
  // *pbNoDocument (when given) says a failure was a file read and parsed
  // that holds no document.
  CParserElement *Load(const char *pszPath, bool *pbNoDocument = nullptr);
  int Save(const char *pszPath) {
    m_DatRecord.Forget();
    return m_DatParser.Save(pszPath);
  }
  // Save's writing without its rename (CParser::Stage).
  std::unique_ptr<CStagedFile> Stage(const char *pszPath) {
    m_DatRecord.Forget();
    return m_DatParser.Stage(pszPath);
  }
  CParserElement *Root() { return m_DatParser.Root(); }
  void SetReportCallback(ParserReportCallback pfnCallback, void *pUserData) {
    m_DatRecord.SetReportCallback(pfnCallback, pUserData);
  }
  // The operation is done with the document (it has saved it, or only
  // needed the collections table): its memory goes back before the
  // operation builds the .col file's, and the next load parses afresh.
  void Release() {
    m_DatRecord.Forget();
    m_DatParser.ReleaseDocument();
  }
  // An operation starts and ends: between the two, loads reuse an unchanged
  // parse.
  void BeginOperation() { m_DatRecord.BeginKeeping(); }
  void EndOperation() { m_DatRecord.EndKeeping(); }
  // For the rest of the operation an unchanged parse is given again without
  // a look at the file (ParseRecord.h, TrustKept).
  void TrustKeptParse() { m_DatRecord.TrustKept(); }

  // CollectionTable.cpp: reads the Collections section into a new array of
  // rows (freed with std::free), giving each its registry title. 1 when it
  // was read (it may be empty), 0 after a message or when memory ran out.
  int ReadCollectionTable(CParserElement *pRoot, CCollectionInfo *&pTable,
                          int32_t &nTableRows);

  // DocCompilations.cpp
  CParserElement *FindDocCompilation(CParserElement *pRoot, CDocCompilation *pDocComp);
  CParserElement *FindLocationHistory(CParserElement *pEntry, CDocCompilation *pDocComp);
  int AddDocCompilation(CParserElement *pRoot, CDocCompilation *pDocComp);
  int UpdateDocCompilation(CParserElement *pEntry, CDocCompilation *pDocComp);
  int RemoveDocCompilation(CParserElement *pEntry, CDocCompilation *pDocComp);
  // Removes the title from one collection and writes the file.
  int CleanDATfile(CParserElement *pRoot, int nColNum, const char *pszUniqueKey);

  // Locations.cpp
  CParserElement *FindLocation(CParserElement *pRoot, CLocation *pLocation);
  int IsLocationRefInUse(CParserElement *pRoot, const char *pszName);
  int DeleteLocation(CParserElement *pRoot, const char *pszName);
  int AddLocation(CParserElement *pRoot, CLocation *pLocation);
  int UpdateLocation(CParserElement *pElement, CLocation *pLocation);

private:
  // The registrar suites parse and write texts of their own with the
  // document (tests/registrar/TestRegistrar.h).
  friend class CTestRegistrar;

  // Every member that changes the document says so first.
  void Changing() { m_DatRecord.Forget(); }

  CReportSink &m_Sink;
  CHelpEnvironment &m_Environment;
  CParser m_DatParser;
  CParseRecord m_DatRecord;
};
