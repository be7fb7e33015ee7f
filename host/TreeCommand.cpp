// TreeCommand.cpp - shelver tree: a collection's table of contents.
#include "host/LibraryLock.h"
#include "host/Loader.h"
#include "host/Reasons.h"
#include "host/SurveyCommands.h"
#include "host/SurveyEnvironment.h"

namespace {

// The .chm of the title when it is registered in the collection; null
// when it is not.
const CTitleHistory *Registration(const CRegistryModel &model, const std::string &key,
                                  int nCollection) {
  const CRegisteredTitle *pTitle = model.Title(key);
  if (!pTitle)
    return nullptr;
  // The first history with this collection number wins; one without a number is passed over,
  // whatever its nCollection holds. The pointer leads into the model and lasts only as long as the
  // model is unchanged.
  for (const CTitleHistory &history : pTitle->histories)
    if (history.bHasCollection && history.nCollection == nCollection)
      return &history;
  return nullptr;
}

// The folders at one depth and everything below them, appended to the
// text (one line each) and to the JSON array.
class CTreePrinter {
public:
  // Holds the environment by reference, so the printer must not outlive it; RunTree uses it as a
  // temporary within one statement.
  CTreePrinter(const CSurveyedEnvironment &environment, int nCollection)
      : m_Environment(environment), m_nCollection(nCollection) {}

  // Each call appends one complete JSON array, brackets included, and recurses for sub-folders, so
  // text and JSON grow in the same document order. An empty list gives "[]" and no text.
  void Folders(const std::vector<CContentsNode> &folders, int nDepth, std::string &text,
               std::string &json) {
    json += "[";
    // Three spaces for each level: depth 1 is indented by 3, depth 2 by 6.
    const std::string indent(static_cast<size_t>(nDepth) * 3, ' ');
    for (size_t i = 0; i < folders.size(); ++i) {
      const CContentsNode &node = folders[i];
      // A missing title or order is written as null, which keeps it distinct from an empty title
      // or an order of 0.
      json += std::string(i ? "," : "") +
              "{\"title\":" + (node.bHasTitle ? JsonString(node.title) : "null") +
              ",\"order\":" + (node.bHasOrder ? std::to_string(node.nOrder) : "null");
      if (node.bTitleEntry) {
        const CTitleHistory *pHistory =
            Registration(m_Environment.model, node.key, m_nCollection);
        // Tells apart a key with no registration in this collection and a registration whose .chm
        // is empty; in JSON the second has "registered" true and "chm" as an empty string.
        const std::string where = !pHistory               ? "(not registered)"
                                  : pHistory->chm.empty() ? "(no .chm)"
                                                          : pHistory->chm;
        text += indent + "= " + node.key + "  " + where + "\n";
        // A title entry is a leaf: its object is closed here with an empty folders array, and the
        // continue skips the recursion below.
        json += ",\"key\":" + JsonString(node.key) +
                ",\"registered\":" + (pHistory ? "true" : "false") +
                ",\"chm\":" + (pHistory ? JsonString(pHistory->chm) : "null") +
                ",\"folders\":[]}";
        continue;
      }
      text += indent + (node.bHasTitle ? node.title : "(no title)") + "\n";
      json += ",\"key\":null,\"registered\":false,\"chm\":null,\"folders\":";
      // The key "folders" has just been written without a value; the nested call supplies it as a
      // whole array.
      Folders(node.folders, nDepth + 1, text, json);
      json += "}";
    }
    json += "]";
  }

private:
  const CSurveyedEnvironment &m_Environment;
  int m_nCollection;
};

} // namespace

int RunTree(const CCommandLine &line, CReport &report) {
  // Stays false through every early return of the lambda, so only a fully printed tree ends in
  // success.
  bool bOk = false;
  std::string error;
  const bool bRan = RunUnderLibraryLock(
      report,
      [&]() {
        CSurveyedEnvironment environment;
        if (!OpenSurveyedEnvironment(report, environment))
          return;
        // Without --collection the default number is used; it is negative when the table has no
        // default, which the second message below covers.
        const int nCollection = line.Number("collection", environment.nDefaultCollection);
        const CSurveyedCollection *pCollection = environment.Collection(nCollection);
        if (!pCollection) {
          report.Failure(
              line.Has("collection")
                  ? "no collection " + std::to_string(nCollection) +
                        " (collections: " + CollectionNumbers(environment) + ")"
                  : "no default collection: give --collection N (collections: " +
                        CollectionNumbers(environment) + ")");
          return;
        }
        // Set before the file checks, so that the JSON object of a failed run still names the
        // collection and its file.
        report.Field("collection", std::to_string(nCollection));
        report.Field("title", JsonString(pCollection->title));
        report.Field("file", JsonString(pCollection->path));
        if (!pCollection->bRead) {
          const std::string problem = ReadProblem(pCollection->path);
          report.Failure("cannot read " + Shown(pCollection->path) +
                         (problem.empty() ? "" : ": " + problem));
          return;
        }
        // Tested after bRead, so that an unreadable file is reported with the system's problem and
        // not as one that does not parse.
        if (!pCollection->bParsed || !pCollection->bHasFolders) {
          report.Failure(pCollection->path + (pCollection->bParsed
                                                  ? " has no Folders element"
                                                  : " does not parse"));
          return;
        }
        // One write for the whole tree, however large.
        std::string text = pCollection->title + " (collection " +
                           std::to_string(nCollection) + ", " + pCollection->path + ")\n";
        std::string json;
        // Starts at depth 1 so that the top folders stand indented under the header line, which is
        // already in text.
        CTreePrinter(environment, nCollection)
            .Folders(pCollection->folders, 1, text, json);
        text.pop_back(); // Line ends it
        report.Line(text);
        report.Field("folders", json);
        bOk = true;
      },
      error);
  // When the lambda did not run, it reported nothing itself, so the error from the lock is told
  // here.
  if (!bRan)
    report.Failure(error);
  return report.Finish("tree", bOk);
}
