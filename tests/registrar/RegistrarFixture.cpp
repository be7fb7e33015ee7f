// RegistrarFixture.cpp - the default help environment of the registrar tests.
#include "RegistrarFixture.h"

#include <climits>
#include <cstdint>

// Each path is a full literal, not built from the folder constant above it, so a changed folder
// has to be changed in every constant that contains it.
const char *const RegistrarFixture::kHelpDirRel = "ProgramData\\Microsoft\\HTML Help\\";
const char *const RegistrarFixture::kDatRel =
    "ProgramData\\Microsoft\\HTML Help\\hhcolreg.dat";
const char *const RegistrarFixture::kWinHelpDirRel = "windows\\Help\\";
const char *const RegistrarFixture::kWinHelpDatRel = "windows\\Help\\hhcolreg.dat";
const char *const RegistrarFixture::kCol1FolderRel = "Help\\MSDN98\\";
const char *const RegistrarFixture::kCol1Rel = "Help\\MSDN98\\MSDNVS98.col";
const char *const RegistrarFixture::kCol3FolderRel = "Help\\MSDN2001\\";
const char *const RegistrarFixture::kCol3Rel = "Help\\MSDN2001\\MSDNQTR.col";
const char *const RegistrarFixture::kCol1Title = "MSDN Library - Visual Studio 6.0";
const char *const RegistrarFixture::kCol3Title = "MSDN Library - October 2001";
// This key ties the default files together: DefaultDat uses it as the DocCompId, and DefaultCol1
// as a folder title with "=" in front.
const char *const RegistrarFixture::kToolsKey = "{5A1E0C3B-2D47-4F8E-9B61-0C7D3E2F4A19}";
const char *const RegistrarFixture::kToolsLocation = "ToolsDisc";

// The callbacks get the addresses of messages and diagnostics. Both are declared before reg, so
// they are destroyed after it and the pointers stay valid for as long as reg exists. Keep that
// member order.
RegistrarFixture::RegistrarFixture() {
  WriteDat(DefaultDat());
  WriteCol1(DefaultCol1());
  WriteCol3(DefaultCol3());
  // The titles are added under the same Windows paths that DefaultDat writes as ColName, which is
  // what links a table row to its title.
  machine.AddCollectionTitle(Win(kCol1Rel), kCol1Title);
  machine.AddCollectionTitle(Win(kCol3Rel), kCol3Title);
  reg.SetMessageCallback(&CollectMessage, &messages);
  reg.SetParserCallback(&CollectDiagnostic, &diagnostics);
}

RegistrarFixture::~RegistrarFixture() {}

// INT32_MIN marks a missing ColNum, so that 0 and negative numbers can still be written into a
// file. colName goes in without any escaping, which lets a test supply the exact text between the
// quotes.
std::string RegistrarFixture::CollectionXml(int nColNum, const std::string &colName) {
  std::string text = "         <Collection>\r\n";
  if (nColNum != INT32_MIN)
    text += "            <ColNum value=" + std::to_string(nColNum) + "/>\r\n";
  text += "            <ColName value=\"" + colName + "\"/>\r\n";
  text += "         </Collection>\r\n";
  return text;
}

// An element of the three sections: empty ones are written "<Name/>".
static std::string Section(const char *pszName, const std::string &body) {
  // A body must end with its own CR LF, since the closing tag is appended directly behind it.
  if (body.empty())
    return std::string("      <") + pszName + "/>\r\n";
  return std::string("      <") + pszName + ">\r\n" + body + "      </" + pszName +
         ">\r\n";
}

// Tests compare whole files with this text, so section order, indentation and line ends all
// matter. With only collections given, the other two sections come out as <DocCompilations/> and
// <Locations/>.
std::string RegistrarFixture::DatXml(const std::string &collections,
                                     const std::string &docCompilations,
                                     const std::string &locations) {
  return "<XML>\r\n"
         "   <HTMLHelpDocInfo>\r\n" +
         Section("Collections", collections) +
         Section("DocCompilations", docCompilations) + Section("Locations", locations) +
         "   </HTMLHelpDocInfo>\r\n"
         "</XML>\r\n";
}

// Tests use this both as input and as the expected result of a save. ColXml("") is, for example,
// what collection 1's file must equal once its only top folder has been removed.
std::string RegistrarFixture::ColXml(const std::string &folders) {
  std::string text = "<XML>\r\n"
                     "   <HTMLHelpCollection>\r\n";
  if (folders.empty())
    text += "      <Folders/>\r\n";
  else
    text += "      <Folders>\r\n" + folders + "      </Folders>\r\n";
  text += "   </HTMLHelpCollection>\r\n"
          "</XML>\r\n";
  return text;
}

// The one DocCompilation has a single LocationHistory, for collection 1. Removing the title from
// collection 1 therefore empties the entry and takes all of it out, while removing it from
// collection 3 finds the entry but nothing to delete.
std::string RegistrarFixture::DefaultDat() const {
  const std::string titles = Win("Help\\Titles\\");
  // The leading std::string is needed because kToolsKey is a plain pointer, and a literal and a
  // pointer cannot be joined with +.
  const std::string docCompilations = std::string("         <DocCompilation>\r\n"
                                                  "            <DocCompId value=\"") +
                                      kToolsKey +
                                      "\"/>\r\n"
                                      "            <DocCompLanguage value=1033/>\r\n"
                                      "            <LocationHistory>\r\n"
                                      "               <ColNum value=1/>\r\n"
                                      "               <TitleLocation value=\"" +
                                      titles +
                                      "tools.chm\"/>\r\n"
                                      "               <IndexLocation value=\"" +
                                      titles +
                                      "tools.chi\"/>\r\n"
                                      "               <LocationRef value=\"" +
                                      kToolsLocation +
                                      "\"/>\r\n"
                                      "               <Version value=2/>\r\n"
                                      "            </LocationHistory>\r\n"
                                      "         </DocCompilation>\r\n";
  // LocName repeats the LocationRef of the history above and LocColNum its collection number, so
  // the title refers to a Location that exists. titles already ends in a backslash and serves
  // unchanged as LocPath.
  const std::string locations = std::string("         <Location>\r\n"
                                            "            <LocColNum value=1/>\r\n"
                                            "            <LocName value=\"") +
                                kToolsLocation +
                                "\"/>\r\n"
                                "            <TitleString value=\"Tools Disc\"/>\r\n"
                                "            <LocPath value=\"" +
                                titles +
                                "\"/>\r\n"
                                "            <Volume value=\"TOOLS\"/>\r\n"
                                "         </Location>\r\n";
  // Collection 1 comes before collection 3, and the tests that remove from all collections expect
  // the work to be reported in this order.
  return DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(3, Win(kCol3Rel)),
                docCompilations, locations);
}

// The title is the only child of "Visual Tools", so deleting it leaves that folder empty and the
// folder goes too. The LangId equals the DocCompLanguage in DefaultDat.
std::string RegistrarFixture::DefaultCol1() const {
  return ColXml(std::string("         <Folder>\r\n"
                            "            <TitleString value=\"Visual Tools\"/>\r\n"
                            "            <FolderOrder value=1/>\r\n"
                            "            <Folder>\r\n"
                            "               <TitleString value=\"=") +
                kToolsKey +
                "\"/>\r\n"
                "               <FolderOrder value=1/>\r\n"
                "               <LangId value=1033/>\r\n"
                "            </Folder>\r\n"
                "         </Folder>\r\n");
}

// The top folder has the same name as in collection 1, but kToolsKey is not below it. A search for
// the title here matches the first level and then stops, which gives the tests a partial match.
std::string RegistrarFixture::DefaultCol3() const {
  return ColXml("         <Folder>\r\n"
                "            <TitleString value=\"Visual Tools\"/>\r\n"
                "            <FolderOrder value=1/>\r\n"
                "            <Folder>\r\n"
                "               <TitleString value=\"Samples\"/>\r\n"
                "               <FolderOrder value=1/>\r\n"
                "            </Folder>\r\n"
                "         </Folder>\r\n");
}

// The whole summary is a single message with line breaks inside, starting with one. It counts as
// one element of messages and is compared as a whole, including the padding before the colons.
std::string RegistrarFixture::Summary(const std::string &helpDir, int nDefault,
                                      const char *pszTitle, const char *pszFolder) {
  return "\nWindows Help directory : " + helpDir +
         "\nCollection registry    : hhcolreg.dat\nDef. Collection number : " +
         std::to_string(nDefault) +
         "\nDef. Collection path   : " + (pszTitle ? pszTitle : "(null)") +
         "\nDef. Collection name   : " + (pszFolder ? pszFolder : "(null)") + "\n";
}

std::string RegistrarFixture::DefaultSummary() const {
  // The temporary behind c_str() lives until the full expression ends. That is long enough, as
  // Summary copies the text into its result.
  return Summary(Win(kHelpDirRel), 3, kCol3Title, Win(kCol3FolderRel).c_str());
}

// The parameters take the CHM file before the CHI file, but the block lists CHI first. Both are
// plain strings, so swapped arguments would compile. The closing empty string is a message of its
// own and counts towards the 12.
std::vector<std::string>
RegistrarFixture::OptionsBlock(const char *pszLabel, const char *pszContents,
                               const char *pszChm, const char *pszChi, const char *pszKey,
                               const char *pszLocationRef, int nVersion, int nColNum,
                               int bBackup, int bRebuild) {
  auto shown = [](const char *psz) { return std::string(psz && *psz ? psz : "<None>"); };
  return {"Current Options:",
          "Operation\t\t: " + shown(pszLabel),
          std::string("Backup MSDN files?\t: ") + (bBackup ? "Yes" : "No"),
          std::string("Rebuild MSDN index?\t: ") + (bRebuild ? "Yes" : "No"),
          "CHI file\t\t: " + shown(pszChi),
          "CHM file\t\t: " + shown(pszChm),
          "Location Ref\t\t: " + shown(pszLocationRef),
          "Contents\t\t: " + shown(pszContents),
          "Unique ID\t\t: " + shown(pszKey),
          "Version ID\t\t: " + std::to_string(nVersion),
          "Collection\t\t: " + std::to_string(nColNum),
          ""};
}

std::string RegistrarFixture::Transcript() const {
  std::string text;
  // A message that contains line breaks, such as the summary, takes up several lines here, so
  // lines of this text do not match indexes into messages.
  for (const std::string &line : messages)
    text += line + "\n";
  return text;
}

// pUserData must be the vector handed over in the constructor, as the cast cannot check it.
// push_back builds a std::string, so the text is kept even if the sender reuses its buffer.
// pszText must not be null here.
void RegistrarFixture::CollectMessage(const char *pszText, void *pUserData) {
  static_cast<std::vector<std::string> *>(pUserData)->push_back(pszText);
}

// The braces fill ParserDiagnostic in declaration order. nLine and nColumn are both int, so
// swapping them in the struct would swap the values without a compile error. A null text is stored
// as "".
void RegistrarFixture::CollectDiagnostic(int nCode, const char *pszText, int nLine,
                                         int nColumn, void *pUserData) {
  static_cast<std::vector<ParserDiagnostic> *>(pUserData)->push_back(
      {nCode, pszText ? pszText : "", nLine, nColumn});
}
