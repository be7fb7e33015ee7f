// RegistrarFixture.h - the help environment every registrar suite starts from.
//
// Each test gets a fresh scratch Windows machine (CTestMachine) holding:
//   ProgramData\Microsoft\HTML Help\hhcolreg.dat  two MSDN collections,
//       numbers 1 and 3 (3 is the default), one DocCompilation (kToolsKey,
//       registered in collection 1, LocationRef kToolsLocation) and one
//       Location (kToolsLocation);
//   Help\MSDN98\MSDNVS98.col    collection 1: folder "Visual Tools" holding
//       the title entry of kToolsKey;
//   Help\MSDN2001\MSDNQTR.col   collection 3: folder "Visual Tools" holding
//       an empty folder "Samples";
// and registry titles for both collections (kCol1Title, kCol3Title). All
// files are in the writer's own layout (three-space indent, CR LF), so a
// load followed by a save gives back the same bytes.
//
// `reg` collects every message into `messages` and every parser diagnostic
// into `diagnostics`. Paths named "...Rel" are machine-relative (see
// TestMachine.h); Win() turns them into the Windows path the registrar sees.
#pragma once

#include "TestRegistrar.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// The text value of pElement's child pszName ("<missing>" when there is
// none, or when its value is not a text).
inline std::string ChildText(const CParserElement *pElement, const char *pszName) {
  const CParserElement *pChild = pElement ? pElement->FindElement(pszName, 0) : nullptr;
  const CParserAttribute *pValue = pChild ? pChild->FindAttribute("value", 0) : nullptr;
  return pValue && pValue->ValueType() == PARSER_VALUE_TEXT ? pValue->Value()
                                                            : "<missing>";
}

// How many children of pElement are elements.
inline int ElementChildren(const CParserElement *pElement) {
  int n = 0;
  for (int i = 0; pElement && i < pElement->ObjectCount(); ++i)
    n += pElement->Object(i)->Type() == PARSER_ELEMENT;
  return n;
}

struct ParserDiagnostic {
  int nCode;
  std::string text;
  int nLine;
  int nColumn;
};

class RegistrarFixture : public ::testing::Test {
public:
  // Machine-relative paths of the default environment.
  static const char *const kHelpDirRel;    // "ProgramData\\Microsoft\\HTML Help\\"
  static const char *const kDatRel;        // kHelpDirRel + "hhcolreg.dat"
  static const char *const kWinHelpDirRel; // "windows\\Help\\"
  static const char *const kWinHelpDatRel; // kWinHelpDirRel + "hhcolreg.dat"
  static const char *const kCol1FolderRel; // "Help\\MSDN98\\"
  static const char *const kCol1Rel;       // kCol1FolderRel + "MSDNVS98.col"
  static const char *const kCol3FolderRel; // "Help\\MSDN2001\\"
  static const char *const kCol3Rel;       // kCol3FolderRel + "MSDNQTR.col"
  // Registry titles of the two collections.
  static const char *const kCol1Title;
  static const char *const kCol3Title;
  // The title already registered in collection 1, and its Location.
  static const char *const kToolsKey;
  static const char *const kToolsLocation;

protected:
  // Writes the default environment and installs both callbacks.
  RegistrarFixture();
  ~RegistrarFixture() override;

  // The Windows path of a machine-relative path.
  std::string Win(const std::string &rel) const { return machine.WinPath(rel); }

  // --- Building files -------------------------------------------------------
  // One <Collection> element (at the indentation of the default file) with
  // ColNum (omitted when nColNum is INT32_MIN) and ColName texts as given.
  static std::string CollectionXml(int nColNum, const std::string &colName);
  // A whole hhcolreg.dat whose Collections section holds `collections`
  // (text as made by CollectionXml) and whose DocCompilations and Locations
  // sections hold the given bodies (may be empty).
  static std::string DatXml(const std::string &collections,
                            const std::string &docCompilations = std::string(),
                            const std::string &locations = std::string());
  // A whole .col file whose Folders element holds `folders` (its text at
  // the indentation of a Folders child). An empty text gives <Folders/>.
  static std::string ColXml(const std::string &folders);
  // The default files.
  std::string DefaultDat() const;
  std::string DefaultCol1() const;
  std::string DefaultCol3() const;

  // Writes files of the environment (creating folders on the way).
  void WriteDat(const std::string &bytes) { machine.WriteFile(kDatRel, bytes); }
  void WriteCol1(const std::string &bytes) { machine.WriteFile(kCol1Rel, bytes); }
  void WriteCol3(const std::string &bytes) { machine.WriteFile(kCol3Rel, bytes); }
  void WriteFile(const std::string &rel, const std::string &bytes) {
    machine.WriteFile(rel, bytes);
  }

  // --- Reading back ---------------------------------------------------------
  std::string ReadDat() const { return machine.ReadFile(kDatRel); }
  std::string ReadCol1() const { return machine.ReadFile(kCol1Rel); }
  std::string ReadCol3() const { return machine.ReadFile(kCol3Rel); }
  std::string ReadFile(const std::string &rel) const { return machine.ReadFile(rel); }
  bool Exists(const std::string &rel) const { return machine.Exists(rel); }

  // --- Messages -------------------------------------------------------------
  // How many times text was reported, and where it was first (the number
  // of messages when never).
  int Count(const std::string &text) const {
    return (int)std::count(messages.begin(), messages.end(), text);
  }
  std::ptrdiff_t At(const std::string &text) const {
    return std::find(messages.begin(), messages.end(), text) - messages.begin();
  }
  // The discovery summary message, as discovery reports it for a help
  // folder (Windows path, with its trailing backslash), a default number,
  // and that row's title and folder (null shows "(null)").
  static std::string Summary(const std::string &helpDir, int nDefault,
                             const char *pszTitle, const char *pszFolder);
  // The summary of the default environment.
  std::string DefaultSummary() const;
  // The "Current Options:" block as DumpOptions sends it (12 messages);
  // null or empty strings show "<None>".
  static std::vector<std::string>
  OptionsBlock(const char *pszLabel, const char *pszContents, const char *pszChm,
               const char *pszChi, const char *pszKey, const char *pszLocationRef,
               int nVersion, int nColNum, int bBackup, int bRebuild);
  void ClearMessages() { messages.clear(); }
  // The messages joined with "\n", for a readable failure output.
  std::string Transcript() const;

  static void CollectMessage(const char *pszText, void *pUserData);
  static void CollectDiagnostic(int nCode, const char *pszText, int nLine, int nColumn,
                                void *pUserData);

  CTestMachine machine;
  std::vector<std::string> messages;
  std::vector<ParserDiagnostic> diagnostics;
  CTestRegistrar reg;
};
