// DoctorCommand.cpp - shelver doctor [--fix]: find, and mend, titles that
// are registered only in part.
//
// Everything runs under the library's lock (LibraryLock.h): the findings
// are never a set-up's state between its two saves, and the mends, made by
// the library's own Remove and RemoveLocation, follow the very reading
// that found them. Before its first change --fix copies each file it will
// change to "Copy of NAME" beside it, the library's backup name, so that
// the copies hold the files as they were before doctor. Interrupts wait
// while it mends. A key's second title entry, which no operation of the
// library reaches, doctor deletes itself from the .col file it read under
// the lock, when hhcolreg.dat registers the key there and the first entry
// stands under a path; hhcolreg.dat is left alone.
#include "host/LibraryLock.h"
#include "host/Loader.h"
#include "host/SurveyCommands.h"
#include "host/SurveyEnvironment.h"
#include "host/survey/Doctor.h"
#include "markup/Output.h"
#include "platform/Platform.h"

#include <set>

namespace {

// Rounds of mending: removing a title can leave its Location unused.
const int kMendRounds = 3;

void OnMessage(const char *pszText, void *pUserData) {
  *static_cast<std::string *>(pUserData) = pszText ? pszText : "";
}

std::string Identity(const CDoctorFinding &finding) {
  return std::string(finding.pszCode) + "|" + FoldedName(finding.key) + "|" +
         std::to_string(finding.nCollection) + "|" + finding.contents + "|" +
         FoldedName(finding.location);
}

std::string Folder(const std::string &path) {
  size_t nSlash = path.find_last_of('\\');
  return nSlash == std::string::npos ? std::string() : path.substr(0, nSlash + 1);
}

std::string FileName(const std::string &path) {
  size_t nSlash = path.find_last_of('\\');
  return nSlash == std::string::npos ? path : path.substr(nSlash + 1);
}

class CDoctor {
public:
  explicit CDoctor(CReport &report) : m_Report(report) {}

  // False when the environment cannot be read (reported).
  bool Diagnose(std::vector<CDoctorFinding> &findings) {
    m_Environment.reset(new CSurveyedEnvironment);
    if (!OpenSurveyedEnvironment(m_Report, *m_Environment))
      return false;
    ::Diagnose(
        *m_Environment,
        [](const std::string &path) { return Files().ProbeFile(path.c_str()); },
        findings);
    return true;
  }

  // One round of mends; false when nothing new could be tried.
  bool MendRound(const std::vector<CDoctorFinding> &findings) {
    std::vector<const CDoctorFinding *> mendable;
    for (const CDoctorFinding &finding : findings)
      if (finding.mend != MEND_NONE && m_Tried.insert(Identity(finding)).second)
        mendable.push_back(&finding);
    if (mendable.empty())
      return false;
    for (const CDoctorFinding *pFinding : mendable)
      if (!BackUp(*pFinding))
        return false;
    // The stray entries first, from the documents as this round read
    // them: the library's removes after them read the files again.
    for (const CDoctorFinding *pFinding : mendable)
      if (pFinding->mend == MEND_DELETE_SECOND_ENTRY)
        DeleteSecondEntry(*pFinding);
    CBoundRegistrar reg;
    std::string error;
    if (!reg.Open(error)) {
      m_Report.Failure(error);
      return false;
    }
    for (const CDoctorFinding *pFinding : mendable)
      if (pFinding->mend != MEND_DELETE_SECOND_ENTRY)
        Mend(reg, *pFinding);
    return true;
  }

  const std::string &Mended() const { return m_MendedJson; }

private:
  // The library's backup of one file, taken once per run.
  bool BackUpFile(const std::string &path) {
    if (!m_BackedUp.insert(FoldedName(path)).second)
      return true;
    const std::string copy = Folder(path) + "Copy of " + FileName(path);
    // The bytes into a new file rather than a copy of the file: a copy of a
    // read-only file would be read-only too, and every later backup over it
    // would fail.
    CHelpDocument original;
    if (original.ReadFile(path) &&
        Files().ReplaceWholeFile(copy.c_str(), original.Bytes().data(),
                                 original.Bytes().size()))
      return true;
    std::string problem = ReadProblem(path);
    if (problem.empty())
      problem = WriteProblem(copy);
    m_Report.Failure("cannot back up " + path + " to " + copy +
                     (problem.empty() ? "" : ": " + problem) + "; nothing mended");
    return false;
  }

  bool BackUp(const CDoctorFinding &finding) {
    // Deleting a stray entry leaves hhcolreg.dat as it is.
    if (finding.mend != MEND_DELETE_SECOND_ENTRY &&
        !BackUpFile(m_Environment->RegistryPath()))
      return false;
    if (finding.mend != MEND_REMOVE_ENTRY && finding.mend != MEND_DELETE_SECOND_ENTRY)
      return true;
    const CSurveyedCollection *pCollection =
        m_Environment->Collection(finding.nCollection);
    return !pCollection || BackUpFile(pCollection->path);
  }

  // Deletes the entry from the surveyed document and writes the file: no
  // operation of the library reaches a key's second entry.
  void DeleteSecondEntry(const CDoctorFinding &finding) {
    CSurveyedCollection *pCollection = nullptr;
    for (CSurveyedCollection &collection : m_Environment->collections)
      if (collection.nNumber == finding.nCollection)
        pCollection = &collection;
    std::string problem;
    CParserElement *pEntry = const_cast<CParserElement *>(finding.pEntry);
    CParserObject *pParent = pEntry ? pEntry->Parent() : nullptr;
    CMarkupOutput out;
    if (!pCollection || !pCollection->document || !pParent ||
        pParent->Type() != PARSER_ELEMENT ||
        !static_cast<CParserElement *>(pParent)->DeleteObject(pEntry))
      problem = "the entry is no longer where it was read";
    else if (!pCollection->document->Parser().WriteDocument(out))
      problem = "the file cannot be written back faithfully";
    else if (!Files().ReplaceWholeFile(pCollection->path.c_str(), out.Data(), out.Size()))
      problem = WriteProblem(pCollection->path);
    const bool bDone = problem.empty();
    const std::string change =
        "deleted the second title entry of " + finding.key + " under \"" +
        finding.contents + "\" from " +
        (pCollection ? pCollection->FileName()
                     : "collection " + std::to_string(finding.nCollection));
    Said(finding, bDone, change, bDone ? std::string() : problem);
  }

  void Mend(CBoundRegistrar &reg, const CDoctorFinding &finding) {
    const CRegistrarEntries &call = reg.Call();
    void *p = reg.Object();
    std::string last;
    call.pfnSetMessageCallback(p, OnMessage, &last);
    int bDone = 0;
    std::string change;
    const std::string collection = "collection " + std::to_string(finding.nCollection);
    switch (finding.mend) {
    case MEND_UNREGISTER:
      bDone = call.pfnRemove(p, nullptr, finding.key.c_str(), finding.nCollection, 0, 0);
      change = "removed " + finding.key + "'s registration in " + collection + " from " +
               m_Environment->registryFileName;
      break;
    case MEND_REMOVE_ENTRY: {
      bDone = call.pfnRemove(p, finding.contents.c_str(), finding.key.c_str(),
                             finding.nCollection, 0, 0);
      const CSurveyedCollection *pCollection =
          m_Environment->Collection(finding.nCollection);
      change = "removed the title entry of " + finding.key + " under \"" +
               finding.contents + "\" from " +
               (pCollection ? pCollection->FileName() : collection);
      break;
    }
    case MEND_REMOVE_LOCATION:
      bDone = call.pfnRemoveLocation(p, finding.location.c_str());
      change = "removed the Location \"" + finding.location + "\" from " +
               m_Environment->registryFileName;
      break;
    case MEND_DELETE_SECOND_ENTRY: // DeleteSecondEntry
    case MEND_NONE:
      call.pfnSetMessageCallback(p, nullptr, nullptr);
      return;
    }
    call.pfnSetMessageCallback(p, nullptr, nullptr);
    Said(finding, bDone != 0, change, last);
  }

  // The line and the JSON record of one mend.
  void Said(const CDoctorFinding &finding, bool bDone, const std::string &change,
            const std::string &last) {
    if (bDone) {
      m_Report.Line("fixed " + std::string(finding.pszCode) + ": " + change);
    } else {
      m_Report.Line("not fixed " + std::string(finding.pszCode) + ": " + finding.text +
                    (last.empty() ? std::string() : " (" + last + ")"));
    }
    m_MendedJson += std::string(m_MendedJson.empty() ? "" : ",") +
                    "{\"code\":" + JsonString(finding.pszCode) +
                    ",\"done\":" + (bDone ? "true" : "false") +
                    ",\"change\":" + JsonString(change) +
                    ",\"reason\":" + (bDone ? "null" : JsonString(last)) + "}";
  }

  CReport &m_Report;
  std::unique_ptr<CSurveyedEnvironment> m_Environment;
  std::set<std::string> m_Tried;
  std::set<std::string> m_BackedUp;
  std::string m_MendedJson;
};

std::string FindingJson(const CDoctorFinding &finding) {
  auto text = [](const std::string &s) { return s.empty() ? "null" : JsonString(s); };
  return "{\"code\":" + JsonString(finding.pszCode) +
         ",\"text\":" + JsonString(finding.text) + ",\"key\":" + text(finding.key) +
         ",\"collection\":" +
         (finding.nCollection >= 0 ? std::to_string(finding.nCollection) : "null") +
         ",\"contents\":" + text(finding.contents) +
         ",\"location\":" + text(finding.location) +
         ",\"mendable\":" + (finding.mend != MEND_NONE ? "true" : "false") + "}";
}

} // namespace

int RunDoctor(const CCommandLine &line, CReport &report) {
  const bool bFix = line.Flag("fix");
  bool bRead = false;
  std::vector<CDoctorFinding> findings;
  std::string mended;
  std::string error;
  const bool bRan = RunUnderLibraryLock(
      report,
      [&]() {
        CDoctor doctor(report);
        if (!doctor.Diagnose(findings))
          return;
        // An interrupt while mending waits for the last save: a Remove cut
        // short between its two files would leave what doctor mends.
        if (bFix)
          HoldInterrupts();
        for (int nRound = 0; bFix && nRound < kMendRounds; ++nRound) {
          if (!doctor.MendRound(findings))
            break;
          if (!doctor.Diagnose(findings))
            return;
        }
        mended = doctor.Mended();
        bRead = true;
      },
      error);
  if (bFix)
    ReleaseInterrupts();
  if (!bRan)
    report.Failure(error);
  if (!bRead)
    return report.Finish("doctor", false);

  size_t nMendable = 0;
  std::string json = "[";
  for (size_t i = 0; i < findings.size(); ++i) {
    const CDoctorFinding &finding = findings[i];
    // Under --quiet the findings are the reason of the failure, and so
    // are shown; only the remarks around them are not.
    report.Problem(std::string(finding.pszCode) + ": " + finding.text);
    nMendable += finding.mend != MEND_NONE;
    json += (i ? "," : "") + FindingJson(finding);
  }
  if (findings.empty())
    report.Line("No problems found.");
  else if (!bFix && nMendable)
    report.Line(std::to_string(nMendable) + " of " + std::to_string(findings.size()) +
                " can be mended with 'shelver doctor --fix'.");
  report.Field("findings", json + "]");
  if (!findings.empty())
    report.JsonReason(std::to_string(findings.size()) +
                      (findings.size() == 1 ? " problem found" : " problems found"));
  if (bFix)
    report.Field("mended", "[" + mended + "]");
  return report.Finish("doctor", findings.empty());
}
