// ListCommand.cpp - shelver list: every registered title and where it is.
#include "host/LibraryLock.h"
#include "host/SurveyCommands.h"
#include "host/SurveyEnvironment.h"

namespace {

// Builds the title listing as text and as JSON in one pass over the surveyed titles, so both carry
// the same titles in the same order. RunList does the work inside the callback of
// RunUnderLibraryLock, where it opens the survey, refuses an unknown collection number and calls
// List. List asks Placement for the words and the JSON value of each history it keeps. The outcome
// comes back through variables the callback captures by reference.
std::string OrNone(const std::string &text) { return text.empty() ? "(none)" : text; }

// Where the title entry of the key stands in the collection, in words and
// as JSON; found tells whether there is one.
void Placement(const CSurveyedEnvironment &environment, int nCollection,
               const std::string &key, std::string &words, std::string &json) {
  // Set first, so the early returns below leave a JSON null and just a found entry turns it into a
  // string.
  json = "null";
  const CSurveyedCollection *pCollection = environment.Collection(nCollection);
  if (!pCollection) {
    words = "not a collection the library can use";
    return;
  }
  // A file that parsed but has no folders counts as unreadable too; the entry lookup is not tried
  // on it.
  if (!pCollection->bParsed || !pCollection->bHasFolders) {
    words = pCollection->FileName() + " cannot be read";
    return;
  }
  const CPlacedEntry *pEntry = pCollection->Entry(key);
  if (!pEntry) {
    words = "no title entry in " + pCollection->FileName();
    return;
  }
  words = "contents \"" + pEntry->contents + "\"";
  json = JsonString(pEntry->contents);
}

// With bOneCollection a title stays when at least one of its histories is in nCollection; without
// it, a title with no history is still listed, with an empty collections array.
void List(const CSurveyedEnvironment &environment, bool bOneCollection, int nCollection,
          CReport &report) {
  // The lines go out in one piece: a registry of thousands of titles must
  // not cost a write call per line.
  std::string text;
  std::string titles = "[";
  bool bFirstTitle = true;
  for (const CRegisteredTitle &title : environment.model.titles) {
    std::string histories = "[";
    std::vector<std::string> lines;
    bool bFirstHistory = true;
    for (const CTitleHistory &history : title.histories) {
      // The flag is tested before the number, so a history without a collection never matches a
      // requested one.
      if (bOneCollection &&
          (!history.bHasCollection || history.nCollection != nCollection))
        continue;
      std::string words, contents;
      Placement(environment, history.nCollection, title.key, words, contents);
      lines.push_back("   collection " +
                      (history.bHasCollection ? std::to_string(history.nCollection)
                                              : std::string("(none)")) +
                      ", " + words);
      lines.push_back("      chm       " + OrNone(history.chm));
      lines.push_back("      chi       " + OrNone(history.chi));
      lines.push_back("      location  " + OrNone(history.locationRef));
      lines.push_back("      version   " + (history.bHasVersion
                                                ? std::to_string(history.nVersion)
                                                : std::string("(none)")));
      histories +=
          std::string(bFirstHistory ? "" : ",") + "{\"number\":" +
          (history.bHasCollection ? std::to_string(history.nCollection) : "null") +
          ",\"chm\":" + JsonString(history.chm) + ",\"chi\":" + JsonString(history.chi) +
          ",\"locationRef\":" + JsonString(history.locationRef) + ",\"version\":" +
          (history.bHasVersion ? std::to_string(history.nVersion) : "null") +
          ",\"contents\":" + contents + "}";
      bFirstHistory = false;
    }
    // Still true when no history passed the filter: a title with histories in collections 1 and 3
    // is left out when 2 is asked for.
    if (bOneCollection && bFirstHistory)
      continue;
    text += OrNone(title.key) + "  language " +
            (title.bHasLanguage ? std::to_string(title.nLanguage) : "(none)") + "\n";
    for (const std::string &historyLine : lines)
      text += historyLine + "\n";
    titles += std::string(bFirstTitle ? "" : ",") + "{\"key\":" + JsonString(title.key) +
              ",\"language\":" +
              (title.bHasLanguage ? std::to_string(title.nLanguage) : "null") +
              ",\"collections\":" + histories + "]}";
    bFirstTitle = false;
  }
  // No title was kept, so titles is still "[" and closes below as an empty array.
  if (bFirstTitle)
    text = bOneCollection ? "No title is registered in collection " +
                                std::to_string(nCollection) + ".\n"
                          : std::string("No title is registered.\n");
  // Never empty here: a listed title adds at least its heading with a line end, and the fallback
  // texts end in one too.
  text.pop_back(); // Line ends it
  report.Line(text);
  report.Field("titles", titles + "]");
}

} // namespace

int RunList(const CCommandLine &line, CReport &report) {
  const bool bOneCollection = line.Has("collection");
  // The -1 stands in when the option is absent; bOneCollection then keeps it from being compared.
  const int nCollection = line.Number("collection", -1);
  bool bOk = false;
  std::string error;
  const bool bRan = RunUnderLibraryLock(
      report,
      [&]() {
        CSurveyedEnvironment environment;
        if (!OpenSurveyedEnvironment(report, environment))
          return;
        // Either source is enough: a collection known to the model but absent from the surveyed
        // ones is still listed, and Placement words the gap.
        if (bOneCollection && !environment.Collection(nCollection) &&
            !environment.model.Collection(nCollection)) {
          report.Failure("no collection " + std::to_string(nCollection) +
                         " (collections: " + CollectionNumbers(environment) + ")");
          return;
        }
        List(environment, bOneCollection, nCollection, report);
        bOk = true;
      },
      error);
  // Covers work that did not run or that threw; bOk is then still false, as List had not returned.
  if (!bRan)
    report.Failure(error);
  return report.Finish("list", bOk);
}
