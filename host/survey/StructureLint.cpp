// StructureLint.cpp - the structure checks of both kinds of file.
#include "host/survey/StructureLint.h"

#include "host/survey/ContentsModel.h"
#include "host/survey/RegistryModel.h"

#include <algorithm>
#include <map>

// Only the 400-449 range counts: 408 gives true, while 451 and the parser's own codes, such as
// 101, give false.
bool IsLintError(int nCode) { return nCode >= 400 && nCode < 450; }

namespace {

// The one finding about a file of neither kind.
void NeitherKind(CHelpDocument &document, std::vector<CLintFinding> &findings);

// Runs the checks over one document. Registry() and Collection() are the two entry points, one for
// each kind of file; the small helpers above them report through Add(). Both the document and the
// list of findings are held by reference and must outlive the linter.
class CLinter {
public:
  CLinter(CHelpDocument &document, std::vector<CLintFinding> &findings)
      : m_Document(document), m_Findings(findings) {}

  // The position is looked up from pAt, so the element passed decides where the finding shows and,
  // after the final sort, its place in the list.
  void Add(int nCode, const CParserObject *pAt, const std::string &text) {
    CSourcePosition position = m_Document.PositionOf(pAt);
    m_Findings.push_back({nCode, position.nLine, position.nColumn, text});
  }
  std::string LineOf(const CParserObject *pAt) const {
    return std::to_string(m_Document.PositionOf(pAt).nLine);
  }

  // A leaf datum that must be there with a value of one type.
  void Required(const CParserElement *pParent, const char *pszName, bool bInteger) {
    // A missing child has no position, so the finding goes to the parent. The return keeps it to
    // one finding per datum: either missing or of the wrong type.
    const CParserElement *pChild = ChildElement(pParent, pszName);
    if (!pChild) {
      Add(LINT_MISSING_ELEMENT, pParent,
          std::string("'") + pParent->Text() + "' without '" + pszName + "'.");
      return;
    }
    Typed(pChild, bInteger);
  }
  // A datum that may be absent but, when there, has a value of one type.
  void Optional(const CParserElement *pParent, const char *pszName, bool bInteger) {
    if (const CParserElement *pChild = ChildElement(pParent, pszName))
      Typed(pChild, bInteger);
  }
  void Typed(const CParserElement *pChild, bool bInteger) {
    // An element without a value attribute gets the same finding as one with the wrong type. With
    // bInteger set, value=3 passes, while value="3" is a text and gives LINT_NOT_AN_INTEGER.
    const CParserAttribute *pValue = pChild->FindAttribute("value");
    const int nWanted = bInteger ? PARSER_VALUE_INT : PARSER_VALUE_TEXT;
    if (pValue && pValue->ValueType() == nWanted)
      return;
    const std::string name = pChild->Text();
    if (bInteger)
      Add(LINT_NOT_AN_INTEGER, pChild,
          "'" + name + "' needs an integer value (unquoted, value=N).");
    else
      Add(LINT_NOT_A_TEXT, pChild, "'" + name + "' needs a text value (value=\"...\").");
  }
  // pParent is read only when the section is missing, and must not be null then.
  void Section(const CParserElement *pSection, const CParserElement *pParent,
               const char *pszName) {
    if (!pSection)
      Add(LINT_MISSING_SECTION, pParent,
          std::string("'") + pParent->Text() + "' without '" + pszName + "'.");
  }

  void Registry();
  void Collection();
  // keys: the title entries met so far in the whole file.
  void Folder(const CContentsNode &node,
              std::map<std::string, const CParserElement *> &keys);
  void Folders(const std::vector<CContentsNode> &folders,
               std::map<std::string, const CParserElement *> &keys);

private:
  CHelpDocument &m_Document;
  std::vector<CLintFinding> &m_Findings;
};

void CLinter::Registry() {
  // These two elements only give missing sections a place to be reported at; the records
  // themselves come from the model.
  const CParserElement *pXml = FirstElementChild(m_Document.Root());
  const CParserElement *pInfo = ChildElement(pXml, "HTMLHelpDocInfo");
  CRegistryModel model;
  ReadRegistryModel(m_Document.Root(), model);
  Section(model.pCollections, pInfo, "Collections");
  Section(model.pDocCompilations, pInfo, "DocCompilations");
  Section(model.pLocations, pInfo, "Locations");

  std::map<int, const CParserElement *> numbers;
  for (const CRegisteredCollection &collection : model.collections) {
    Required(collection.pElement, "ColNum", true);
    Required(collection.pElement, "ColName", false);
    // Required() has dealt with a missing or mistyped ColNum by now; without a number there is
    // nothing to compare.
    if (!collection.bHasNumber)
      continue;
    auto first = numbers.emplace(collection.nNumber, collection.pElement);
    if (!first.second)
      Add(LINT_DUPLICATE_COLLECTION, ChildElement(collection.pElement, "ColNum"),
          "ColNum " + std::to_string(collection.nNumber) + " again (first at line " +
              LineOf(first.first->second) + "): the library uses only the first.");
  }

  std::map<std::string, const CParserElement *> keys;
  for (const CRegisteredTitle &title : model.titles) {
    Required(title.pElement, "DocCompId", false);
    Optional(title.pElement, "DocCompLanguage", true);
    if (title.bHasKey && title.key.empty())
      Add(LINT_EMPTY_KEY, ChildElement(title.pElement, "DocCompId"),
          "'DocCompId' with an empty key.");
    // Empty keys stay out of the map, or a second one would also be reported as a duplicate of the
    // first.
    if (title.bHasKey && !title.key.empty()) {
      // Keys are compared in the form FoldedName() gives, while the message shows the key as the
      // file has it.
      auto first = keys.emplace(FoldedName(title.key), title.pElement);
      if (!first.second)
        Add(LINT_DUPLICATE_KEY, ChildElement(title.pElement, "DocCompId"),
            "DocCompId " + title.key + " again (first at line " +
                LineOf(first.first->second) + "): the library finds only the first.");
    }
    if (title.histories.empty())
      Add(LINT_NO_HISTORY, title.pElement,
          "'DocCompilation' without 'LocationHistory': the title is in no collection.");
    // Made anew for each title: many titles may share a collection, but one title should name it
    // only once.
    std::map<int, const CParserElement *> histories;
    for (const CTitleHistory &history : title.histories) {
      Required(history.pElement, "ColNum", true);
      Optional(history.pElement, "TitleLocation", false);
      Optional(history.pElement, "IndexLocation", false);
      Optional(history.pElement, "LocationRef", false);
      Optional(history.pElement, "Version", true);
      if (!history.bHasCollection)
        continue;
      auto first = histories.emplace(history.nCollection, history.pElement);
      if (!first.second)
        Add(LINT_DUPLICATE_HISTORY, history.pElement,
            "A second 'LocationHistory' for collection " +
                std::to_string(history.nCollection) + " (first at line " +
                LineOf(first.first->second) + "): the library uses only the first.");
      else if (model.pCollections && !model.Collection(history.nCollection))
        Add(LINT_UNLISTED_COLLECTION, history.pElement,
            "'LocationHistory' for collection " + std::to_string(history.nCollection) +
                ", which 'Collections' does not list.");
    }
  }

  std::map<std::string, const CParserElement *> names;
  for (const CRegisteredLocation &location : model.locations) {
    Required(location.pElement, "LocName", false);
    Optional(location.pElement, "LocColNum", true);
    Optional(location.pElement, "TitleString", false);
    Optional(location.pElement, "LocPath", false);
    Optional(location.pElement, "Volume", false);
    if (!location.bHasName)
      continue;
    auto first = names.emplace(FoldedName(location.name), location.pElement);
    if (!first.second)
      Add(LINT_DUPLICATE_LOCATION, ChildElement(location.pElement, "LocName"),
          "LocName \"" + location.name + "\" again (first at line " +
              LineOf(first.first->second) + "): the library finds only the first.");
  }
}

// Checks one folder, then goes down through Folders(), which calls back here for each child. keys
// is handed along by reference, so title entries are compared across the whole tree and not just
// among siblings.
void CLinter::Folder(const CContentsNode &node,
                     std::map<std::string, const CParserElement *> &keys) {
  // Kept for the later findings about the title's text, which point at this element rather than at
  // the folder.
  const CParserElement *pTitle = ChildElement(node.pElement, "TitleString");
  if (!pTitle)
    Add(LINT_MISSING_ELEMENT, node.pElement, "'Folder' without 'TitleString'.");
  else
    Typed(pTitle, false);
  if (!ChildElement(node.pElement, "FolderOrder"))
    Add(LINT_NO_FOLDER_ORDER, node.pElement, "'Folder' without 'FolderOrder'.");
  else
    Typed(ChildElement(node.pElement, "FolderOrder"), true);
  Optional(node.pElement, "LangId", true);

  // Tells only that the title begins with '=', whether or not the folder has children. bTitleEntry
  // is the contents model's own verdict, and the checks below use both.
  const bool bKeyTitle = node.bHasTitle && !node.title.empty() && node.title[0] == '=';
  if (bKeyTitle && !node.folders.empty())
    Add(LINT_ENTRY_WITH_FOLDERS, node.pElement,
        "Title entry \"" + node.title + "\" with sub-folders: the library takes it " +
            "for a folder.");
  if (node.bTitleEntry && node.key.empty())
    Add(LINT_ENTRY_WITHOUT_KEY, pTitle, "Title entry without a key (TitleString \"=\").");
  // Entries with an empty key are left out, as the check above reports them and they would
  // otherwise match each other.
  if (node.bTitleEntry && !node.key.empty()) {
    auto first = keys.emplace(FoldedName(node.key), node.pElement);
    if (!first.second)
      Add(LINT_DUPLICATE_ENTRY, node.pElement,
          "Title entry of " + node.key + " again (first at line " +
              LineOf(first.first->second) + ").");
  }
  // Titles beginning with '=' are exempt: "A\B" is reported, "=A\B" is not.
  if (!bKeyTitle && node.title.find('\\') != std::string::npos)
    Add(LINT_BACKSLASH_IN_TITLE, pTitle,
        "Folder title \"" + node.title + "\" holds a backslash: no contents path " +
            "reaches it.");

  Folders(node.folders, keys);
}

void CLinter::Folders(const std::vector<CContentsNode> &folders,
                      std::map<std::string, const CParserElement *> &keys) {
  // Local to this call, so only siblings are compared: "Tools" twice in one folder is reported,
  // "Tools" once in each of two folders is not.
  std::map<std::string, const CParserElement *> titles;
  for (const CContentsNode &child : folders) {
    // Title entries are compared by key in Folder() instead, and empty titles are not compared at
    // all.
    if (child.bHasTitle && !child.bTitleEntry && !child.title.empty()) {
      auto first = titles.emplace(FoldedName(child.title), child.pElement);
      if (!first.second)
        Add(LINT_DUPLICATE_FOLDER, child.pElement,
            "Folder \"" + child.title + "\" again in one folder (first at line " +
                LineOf(first.first->second) + "): contents paths reach only the first.");
    }
    // A repeated folder is still checked with all its children, so their findings are not lost.
    Folder(child, keys);
  }
}

void CLinter::Collection() {
  std::vector<CContentsNode> top;
  // When the contents cannot be read, Section() gets a null section and so reports it as missing,
  // at the collection element or, without one, at the first element of the file. No folder is
  // checked then.
  if (!ReadContents(m_Document.Root(), top)) {
    const CParserElement *pXml = FirstElementChild(m_Document.Root());
    const CParserElement *pCollection = ChildElement(pXml, "HTMLHelpCollection");
    Section(nullptr, pCollection ? pCollection : pXml, "Folders");
    return;
  }
  // One map for the whole file, shared by every level of the recursion.
  std::map<std::string, const CParserElement *> keys;
  Folders(top, keys);
}

} // namespace

void LintStructure(CHelpDocument &document, std::vector<CLintFinding> &findings) {
  CLinter linter(document, findings);
  // The caller's list may already hold findings. Only those added from this index on are sorted;
  // earlier ones keep their places.
  const size_t nFirst = findings.size();
  switch (document.Kind()) {
  case HELP_FILE_REGISTRY:
    linter.Registry();
    break;
  case HELP_FILE_COLLECTION:
    linter.Collection();
    break;
  case HELP_FILE_NEITHER:
    NeitherKind(document, findings);
    // Returns before the sort, as there is just one new finding.
    return;
  }
  // The checks go section by section; a reader wants the file's order.
  std::stable_sort(findings.begin() + static_cast<std::ptrdiff_t>(nFirst), findings.end(),
                   [](const CLintFinding &a, const CLintFinding &b) {
                     // Line first, then column: 12:5, 12:9, 13:1. Findings at the same position
                     // keep the order they were added in, so a collection lacking both ColNum and
                     // ColName reports ColNum first.
                     return a.nLine != b.nLine ? a.nLine < b.nLine
                                               : a.nColumn < b.nColumn;
                   });
}

namespace {

void NeitherKind(CHelpDocument &document, std::vector<CLintFinding> &findings) {
  const CParserElement *pFirst = FirstElementChild(document.Root());
  CLintFinding finding{LINT_NOT_A_HELP_FILE, 1, 1, ""};
  if (pFirst) {
    CSourcePosition position = document.PositionOf(pFirst);
    finding.nLine = position.nLine;
    finding.nColumn = position.nColumn;
    finding.text = std::string("Neither a registry file (hhcolreg.dat) nor a collection "
                               "file (.col): the first element is '") +
                   pFirst->Text() + "'.";
    // Naming 'XML' as the first element would not help, as a proper file starts with it too. The
    // text is replaced by one that names the missing children; the position stays.
    if (pFirst->IsText("XML"))
      finding.text = "Neither a registry file (hhcolreg.dat) nor a collection file "
                     "(.col): 'XML' holds neither 'HTMLHelpDocInfo' nor "
                     "'HTMLHelpCollection'.";
  } else {
    finding.text = "Neither a registry file (hhcolreg.dat) nor a collection file (.col): "
                   "no element.";
  }
  findings.push_back(finding);
}

} // namespace
