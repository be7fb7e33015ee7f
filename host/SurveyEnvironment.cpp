// SurveyEnvironment.cpp - discovery's rules over one read of hhcolreg.dat.
#include "host/SurveyEnvironment.h"

#include "host/Loader.h"
#include "host/Reasons.h"
#include "host/survey/HelpDocument.h"
#include "platform/Platform.h"
#include "registrar/discovery/HelpFolder.h"
#include "registrar/model/CollectionRows.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

const char kRegistryFile[] = "hhcolreg.dat";

void Unheard(int, const char *, int, int, void *) {}

// Why a help folder's hhcolreg.dat cannot be used, from our own read of it:
// what the library's discovery answers for the same file.
SessionDiscoveryFault DiscoveryFault(const std::string &helpDirectory,
                                     const std::string &registryPath) {
  if (helpDirectory.empty())
    return SessionDiscoveryFault::NoHelpFolder;
  CHelpDocument document;
  if (!document.ReadFile(registryPath) || !document.Parse(Unheard, nullptr))
    return SessionDiscoveryFault::NotLoaded;
  if (document.Root()->ObjectCount() == 0)
    return SessionDiscoveryFault::NoDocument;
  if (!document.Root()->FindElement("XML\\HTMLHelpDocInfo\\Collections", 0))
    return SessionDiscoveryFault::NoCollections;
  return SessionDiscoveryFault::NotLoaded;
}

std::string Text(const char *psz) { return psz ? psz : ""; }

// The table's own lines (a refused row, a missing section) belong to the
// library's log, which the survey has never shown.
class CUnheardSink : public CReportSink {
protected:
  void DeliverMessage(const char *) override {}
};

// One diagnostic of a parse, kept until the parse is known to be the one
// the survey works on.
struct CKeptDiagnostic {
  int nCode;
  int nLine;
  int nColumn;
  std::string text;
};

void Keep(int nCode, const char *pszText, int nLine, int nColumn, void *pUserData) {
  static_cast<std::vector<CKeptDiagnostic> *>(pUserData)->push_back(
      {nCode, nLine, nColumn, pszText ? pszText : ""});
}

// The collections table of one candidate file, freed with it.
struct CCandidateTable {
  CCollectionInfo *pRows = nullptr;
  int32_t nRows = 0;
  CCandidateTable() = default;
  CCandidateTable(const CCandidateTable &) = delete;
  CCandidateTable &operator=(const CCandidateTable &) = delete;
  ~CCandidateTable() { std::free(pRows); }
  void Clear() {
    std::free(pRows);
    pRows = nullptr;
    nRows = 0;
  }
};

// Reads and parses the file at path into document, once, and builds its
// collections table; the fault the library's load of it answers.
SessionDiscoveryFault LoadCandidate(const char *pszPath, CHelpDocument &document,
                                    std::vector<CKeptDiagnostic> &diagnostics,
                                    CCandidateTable &table) {
  diagnostics.clear();
  table.Clear();
  if (!document.ReadFile(pszPath) || !document.Parse(Keep, &diagnostics))
    return SessionDiscoveryFault::NotLoaded;
  if (document.Root()->ObjectCount() == 0)
    return SessionDiscoveryFault::NoDocument;
  CUnheardSink sink;
  if (!ReadCollectionTable(document.Root(), sink, table.pRows, table.nRows))
    return SessionDiscoveryFault::NoCollections;
  return SessionDiscoveryFault::None;
}

// The steps of the library's discovery (registrar/discovery/
// HelpEnvironment.cpp): the common folder's file when it exists and has a
// default collection, else the Windows help folder's. Answers the fault,
// with szFolder and szPath where it ended.
SessionDiscoveryFault Discover(char (&szFolder)[PATH_FIELD_SIZE],
                               char (&szPath)[PATH_FIELD_SIZE], CHelpDocument &document,
                               std::vector<CKeptDiagnostic> &diagnostics,
                               CCandidateTable &table) {
  bool bFound = System().MajorVersion() >= 5 &&
                ProbeCommonHelpFolder(szFolder, szPath, kRegistryFile);
  if (bFound) {
    const SessionDiscoveryFault fault =
        LoadCandidate(szPath, document, diagnostics, table);
    if (fault != SessionDiscoveryFault::None)
      return fault;
    // A common file without an MSDN collection is not the one in use.
    if (DefaultCollectionOf(table.pRows, table.nRows) < 0)
      bFound = false;
  }
  if (bFound)
    return SessionDiscoveryFault::None;
  if (!FormWindowsHelpFolder(szFolder, szPath, kRegistryFile))
    return SessionDiscoveryFault::NoHelpFolder;
  return LoadCandidate(szPath, document, diagnostics, table);
}

// The reason of a failed discovery, as LibraryDiscoveryReason gives it for
// the library's: the file at the folder it ended in, and what is wrong.
std::string DiscoveryFailure(const std::string &helpDirectory,
                             SessionDiscoveryFault fault) {
  const std::string registryPath = helpDirectory + kRegistryFile;
  // A folder discovery named but could not form the path in (a Windows
  // directory too long for it) is told by the file there, as before.
  if (fault == SessionDiscoveryFault::NoHelpFolder && !helpDirectory.empty())
    fault = DiscoveryFault(helpDirectory, registryPath);
  // A file that does not parse is told without the parser's first error.
  return DiscoveryReasonFrom(registryPath, fault, std::string());
}

} // namespace

std::string LibraryDiscoveryReason(const CRegistrarEntries &call, void *p) {
  const std::string helpDirectory = Text(call.pfnGetHelpDirectory(p));
  const char *pszName = call.pfnGetColRegFileName(p);
  const std::string registryPath =
      helpDirectory + (pszName && *pszName ? pszName : kRegistryFile);
  return DiscoveryReasonFrom(registryPath, DiscoveryFault(helpDirectory, registryPath),
                             std::string());
}

bool OpenSurveyedEnvironment(CReport &report, CSurveyedEnvironment &environment) {
  char szFolder[PATH_FIELD_SIZE] = "";
  char szPath[PATH_FIELD_SIZE] = "";
  std::vector<CKeptDiagnostic> diagnostics;
  CCandidateTable table;
  const SessionDiscoveryFault fault =
      Discover(szFolder, szPath, environment.registry, diagnostics, table);
  if (fault != SessionDiscoveryFault::None) {
    report.Failure(DiscoveryFailure(szFolder, fault));
    return false;
  }
  environment.helpDirectory = szFolder;
  environment.registryFileName = kRegistryFile;
  environment.nDefaultCollection = DefaultCollectionOf(table.pRows, table.nRows);

  environment.collections.clear();
  std::set<int> numbers;
  for (int i = 0; i < table.nRows; ++i) {
    const CCollectionInfo &row = table.pRows[i];
    // A row without a number, or behind an earlier one of the same number,
    // cannot be reached by any operation.
    if (row.nColNum < 0 || !numbers.insert(row.nColNum).second)
      continue;
    environment.collections.emplace_back();
    CSurveyedCollection &collection = environment.collections.back();
    collection.nNumber = row.nColNum;
    collection.title = std::string(row.szTitle, strnlen(row.szTitle, 261));
    collection.path = std::string(row.szColFilePath, strnlen(row.szColFilePath, 261));
  }

  const std::string registryPath = environment.RegistryPath();
  for (const CKeptDiagnostic &diagnostic : diagnostics)
    report.Diagnostic(registryPath, diagnostic.nCode, diagnostic.text.c_str(),
                      diagnostic.nLine, diagnostic.nColumn);
  ReadRegistryModel(environment.registry.Root(), environment.model);
  for (CSurveyedCollection &collection : environment.collections) {
    CFileDiagnostics collectionDiagnostics = {&report, collection.path};
    ReadCollectionFile(collection, ForwardDiagnostic, &collectionDiagnostics);
  }
  return true;
}

std::string CollectionNumbers(const CSurveyedEnvironment &environment) {
  std::string numbers;
  for (const CSurveyedCollection &collection : environment.collections)
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(collection.nNumber);
  // The word stands in for an empty list, so a message ends in "(collections: none)".
  return numbers.empty() ? "none" : numbers;
}
