// SurveyEnvironment.cpp - discovery by the library, reading by our parser.
#include "host/SurveyEnvironment.h"

#include "host/Loader.h"
#include "host/Reasons.h"
#include "host/survey/HelpDocument.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

void Unheard(int, const char *, int, int, void *) {}

// Why the library's discovery found no help environment, from what the
// accessors say and our own read of the file it ended with.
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

} // namespace

std::string LibraryDiscoveryReason(const CRegistrarEntries &call, void *p) {
  const std::string helpDirectory = Text(call.pfnGetHelpDirectory(p));
  const char *pszName = call.pfnGetColRegFileName(p);
  const std::string registryPath =
      helpDirectory + (pszName && *pszName ? pszName : "hhcolreg.dat");
  return DiscoveryReasonFrom(registryPath, DiscoveryFault(helpDirectory, registryPath),
                             std::string());
}

bool OpenSurveyedEnvironment(CBoundRegistrar &reg, CReport &report,
                             CSurveyedEnvironment &environment) {
  std::string error;
  if (!reg.Open(error)) {
    report.Failure(error);
    return false;
  }
  return LoadSurveyedEnvironment(reg, report, environment);
}

bool LoadSurveyedEnvironment(CBoundRegistrar &reg, CReport &report,
                             CSurveyedEnvironment &environment) {
  const CRegistrarEntries &call = reg.Call();
  void *p = reg.Object();
  // Our own parse reports the diagnostics of these files, under their names.
  call.pfnSetParserCallback(p, nullptr, nullptr);
  if (!call.pfnReinitialize(p)) {
    report.Failure(LibraryDiscoveryReason(call, p));
    return false;
  }
  environment.helpDirectory = Text(call.pfnGetHelpDirectory(p));
  environment.registryFileName = Text(call.pfnGetColRegFileName(p));
  environment.nDefaultCollection = call.pfnGetDefaultCollection(p);

  environment.collections.clear();
  std::set<int> numbers;
  const int nCount = call.pfnGetCollectionCount(p);
  for (int i = 0; i < nCount; ++i) {
    const int nNumber = call.pfnGetCollectionNumber(p, i);
    // A row without a number, or behind an earlier one of the same number,
    // cannot be reached by any operation.
    if (nNumber < 0 || !numbers.insert(nNumber).second)
      continue;
    const CCollectionInfo *pInfo = call.pfnGetCollectionInfo(p, nNumber);
    if (!pInfo)
      continue;
    environment.collections.emplace_back();
    CSurveyedCollection &collection = environment.collections.back();
    collection.nNumber = nNumber;
    collection.title = std::string(pInfo->szTitle, strnlen(pInfo->szTitle, 261));
    collection.path =
        std::string(pInfo->szColFilePath, strnlen(pInfo->szColFilePath, 261));
  }

  const std::string registryPath = environment.RegistryPath();
  if (!environment.registry.ReadFile(registryPath)) {
    const std::string problem = ReadProblem(registryPath);
    report.Failure("cannot read " + Shown(registryPath) +
                   (problem.empty() ? "" : ": " + problem));
    return false;
  }
  CFileDiagnostics registryDiagnostics = {&report, registryPath};
  if (!environment.registry.Parse(ForwardDiagnostic, &registryDiagnostics)) {
    report.Failure(registryPath + " does not parse");
    return false;
  }
  ReadRegistryModel(environment.registry.Root(), environment.model);
  for (CSurveyedCollection &collection : environment.collections) {
    CFileDiagnostics diagnostics = {&report, collection.path};
    ReadCollectionFile(collection, ForwardDiagnostic, &diagnostics);
  }
  return true;
}

std::string CollectionNumbers(const CSurveyedEnvironment &environment) {
  std::string numbers;
  for (const CSurveyedCollection &collection : environment.collections)
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(collection.nNumber);
  return numbers.empty() ? "none" : numbers;
}
