// CollectionFile.h - CColFile, the model of a collection's .col file.
//
// A .col file holds the collection's folder tree under
// XML\HTMLHelpCollection\Folders. A title stands under the innermost
// folder of its contents path as a title entry: a Folder without
// sub-folders whose TitleString value is "=" and the title's unique key.
// The model owns the parsed document of the collection the current
// operation works on: it searches a contents path (ColSearch.cpp), adds the
// missing folders and the title entry (ColAdd.cpp) and takes a title out
// again (ColClean.cpp). It reports through the message sink it is given and
// asks the help environment for the default collection and the file paths.
#pragma once

#include "markup/Parser.h"
#include "registrar/model/ContentsPath.h"
#include "registrar/model/HelpEnvironment.h"
#include "registrar/model/ParseRecord.h"
#include "registrar/model/Records.h"
#include "registrar/model/ReportSink.h"

// What a search of a contents path found, read by everyone who acts on it.
struct CColFind {
  // The Folders element the search started from; null when no search was
  // made (no contents path, or no Folders element).
  CParserElement *pFolders = nullptr;
  // The deepest folder of the path that exists; null when not even the
  // first one does.
  CParserElement *pFolder = nullptr;
  // A title entry under the innermost folder: the one of the key, or for a
  // search without a key the first one.
  CParserElement *pEntry = nullptr;
  // How many folders of the path exist, from the outermost on.
  int nFolders = 0;
  // The title entry of the request's key is there itself.
  bool bEntryFound = false;

  bool Searched() const { return pFolders != nullptr; }
  // Folders found, plus one for the title entry of the key.
  int Levels() const { return nFolders + (bEntryFound ? 1 : 0); }
  // What the search answers: the entry, else the deepest folder found.
  CParserElement *Element() const { return pEntry ? pEntry : pFolder; }
  // Where additions start: the entry itself, else the deepest folder
  // found, else the Folders element.
  CParserElement *Start() const {
    return bEntryFound ? pEntry : (pFolder ? pFolder : pFolders);
  }
};

class CColFile {
public:
  CColFile(CReportSink &sink, CHelpEnvironment &environment)
      : m_Sink(sink), m_Environment(environment), m_ColRecord(m_ColParser) {}

  CColFile(const CColFile &) = delete;
  CColFile &operator=(const CColFile &) = delete;

  // CollectionFile.cpp: the document. Load reads the file afresh and
  // answers the Root() of the document, or null after a message; a first
  // element other than XML is reported, and the load goes on. Within one
  // operation an unchanged file is parsed once (ParseRecord.h).
  // *pbNoDocument (when given) says a failure was a file read and parsed
  // that holds no document.
  CParserElement *Load(const char *pszPath, bool *pbNoDocument = nullptr);
  int Save(const char *pszPath) {
    m_ColRecord.Forget();
    return m_ColParser.Save(pszPath);
  }
  CParserElement *Root() { return m_ColParser.Root(); }
  void SetReportCallback(ParserReportCallback pfnCallback, void *pUserData) {
    m_ColRecord.SetReportCallback(pfnCallback, pUserData);
  }
  // An operation starts and ends: between the two, loads reuse an unchanged
  // parse.
  void BeginOperation() { m_ColRecord.BeginKeeping(); }
  void EndOperation() { m_ColRecord.EndKeeping(); }

  // ColSearch.cpp
  // Walks the path from the Folders element of pRoot; pResult (when given)
  // receives the key of the title entries looked at.
  CColFind Search(CParserElement *pRoot, const CContentsPath &contents,
                  const char *pszUniqueKey, CColEntry *pResult);
  CParserElement *GetColFolders(CParserElement *pRoot);

  // ColAdd.cpp
  // 0, reported, when the path would nest a collection file deeper than
  // the reader accepts.
  int ContentsFitAColFile(const CContentsPath &contents);
  // Creates what the path lacks below where the search stopped, then the
  // title entry; or refreshes the entry the search found.
  int AddColEntry(const CColFind &found, const CContentsPath &contents,
                  const CColEntry &request);
  int TidyFolderChain(CParserElement *pStart);
  int GetMaxFolderOrder(CParserElement *pParent);
  int UpdateColEntry(CParserElement *pElement, CColEntry *pRequest, int nLevels);

  // ColClean.cpp
  // *pbWriteFailed (when given) is set when the entry was deleted but the
  // file could not be written.
  int CleanCOLfile(int nColNum, const CContentsPath &contents, const char *pszUniqueKey,
                   int *pbWriteFailed = nullptr);
  int DeleteColEntry(CParserElement *pEntry);

private:
  // The registrar suites parse and write texts of their own with the
  // document (tests/registrar/TestRegistrar.h).
  friend class CTestRegistrar;

  // Every member that changes the document says so first.
  void Changing() { m_ColRecord.Forget(); }

  CReportSink &m_Sink;
  CHelpEnvironment &m_Environment;
  CParser m_ColParser;
  CParseRecord m_ColRecord;
};

// The module-wide buffer of the key found by the last .col search that asked
// for one (261 bytes).
extern char g_szFoundKey[261];
