// OperationDocumentsTest.cpp - one operation's loads of its files: an
// unchanged file is parsed once, and every load still gives what a fresh
// parse of the file on disk would give.
#include "RegistrarFixture.h"

#include "registrar/model/OperationDocuments.h"

#include <functional>
#include <string>
#include <vector>

namespace {

const char *const kNewKey = "{6B2F1D4E-3C58-4A9F-8E72-1D0C9B8A7F65}";
const char *const kOtherKey = "{2C9A7E51-0B3D-4F68-9A1E-7D5C3B2F8E40}";

class OperationDocuments : public RegistrarFixture {
protected:
  // The DocCompilation of a key in the model's document, or null.
  CParserElement *Registered(const char *pszKey) {
    CDocCompilation doc(nullptr, nullptr, 1033, -1, 3, pszKey, nullptr);
    return reg.m_ColRegFile.FindDocCompilation(reg.m_ColRegFile.Root(), &doc);
  }
  CDocCompilation Title(const char *pszKey) const {
    return CDocCompilation(chi.c_str(), chm.c_str(), 1033, 1, 3, pszKey, nullptr);
  }

  std::string chm = Win("Help\\Titles\\new.chm");
  std::string chi = Win("Help\\Titles\\new.chi");
};

// Runs another registrar's Install from inside the outer operation's
// callback, once, at the message named: another set-up's change that lands
// between two of the outer operation's loads.
struct CNested {
  const char *pszAt;
  const char *pszKey;
  std::string chm, chi;
  std::vector<std::string> *pMessages;
  int nResult = -1;

  static void OnMessage(const char *pszText, void *pUserData) {
    CNested &nested = *static_cast<CNested *>(pUserData);
    nested.pMessages->push_back(pszText);
    if (nested.nResult != -1 || std::string(pszText) != nested.pszAt)
      return;
    CHelpRegistrar other;
    nested.nResult = other.Install(nullptr, nested.chm.c_str(), nested.chi.c_str(),
                                   nested.pszKey, nullptr, 1, 3, 0, 0);
  }
};

} // namespace

TEST_F(OperationDocuments, EachLoadReportsTheDiagnosticsOfAFreshParse) {
  // A stray end tag after the document: a warning, and the load goes on.
  WriteDat(DefaultDat() + "</Stray>\r\n");
  ASSERT_EQ(reg.Install(nullptr, chm.c_str(), chi.c_str(), kNewKey, nullptr, 1, -1, 0, 0),
            1)
      << Transcript();
  // Discovery on demand for the default collection, then the operation's
  // own discovery: four loads, each reporting the warning at its place.
  ASSERT_EQ(diagnostics.size(), 4u);
  for (const ParserDiagnostic &diagnostic : diagnostics) {
    EXPECT_EQ(diagnostic.nCode, PARSER_WARN_UNEXPECTED_END_TAG);
    EXPECT_EQ(diagnostic.text, diagnostics[0].text);
    EXPECT_EQ(diagnostic.nLine, diagnostics[0].nLine);
    EXPECT_EQ(diagnostic.nColumn, diagnostics[0].nColumn);
  }
  // The written file is the one the same Install writes into the file
  // without the stray tag, which the parse leaves out of the document.
  const std::string written = ReadDat();
  WriteDat(DefaultDat());
  CHelpRegistrar fresh;
  ASSERT_EQ(
      fresh.Install(nullptr, chm.c_str(), chi.c_str(), kNewKey, nullptr, 1, -1, 0, 0), 1);
  EXPECT_EQ(written, ReadDat());
}

TEST_F(OperationDocuments, AChangeAnotherSetUpMakesBetweenTwoLoadsIsRead) {
  // The nested Install lands after the outer one's discovery on demand and
  // before its own discovery; the outer one's save must keep it.
  CNested nested{"No backup requested", kOtherKey, chm, chi, &messages};
  reg.SetMessageCallback(&CNested::OnMessage, &nested);
  ASSERT_EQ(reg.Install(nullptr, chm.c_str(), chi.c_str(), kNewKey, nullptr, 1, -1, 0, 0),
            1)
      << Transcript();
  ASSERT_EQ(nested.nResult, 1);
  const std::string dat = ReadDat();
  EXPECT_NE(dat.find(kOtherKey), std::string::npos) << dat;
  EXPECT_NE(dat.find(kNewKey), std::string::npos) << dat;
}

TEST_F(OperationDocuments, AChangedDocumentIsParsedAgainFromTheFile) {
  // Within one operation: a change not saved, a save that fails, and a save
  // that works; the next load gives the file's document each time.
  COperationDocuments documents(reg.m_ColRegFile, reg.m_ColFile);
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  CDocCompilation added = Title(kNewKey);
  ASSERT_EQ(reg.m_ColRegFile.AddDocCompilation(reg.m_ColRegFile.Root(), &added), 1);
  ASSERT_NE(reg.LoadDatFile(), nullptr);
  EXPECT_EQ(Registered(kNewKey), nullptr);

  ASSERT_EQ(reg.m_ColRegFile.AddDocCompilation(reg.m_ColRegFile.Root(), &added), 1);
  machine.Faults().FailNth(FAULT_WRITE_PARTIAL, 1, PLATFORM_ERROR_DISK_FULL);
  EXPECT_EQ(reg.m_ColRegFile.Save(reg.GetColRegFilePath()), 0);
  ASSERT_NE(reg.LoadDatFile(), nullptr);
  EXPECT_EQ(Registered(kNewKey), nullptr);

  ASSERT_EQ(reg.m_ColRegFile.AddDocCompilation(reg.m_ColRegFile.Root(), &added), 1);
  ASSERT_EQ(reg.m_ColRegFile.Save(reg.GetColRegFilePath()), 1);
  // Another set-up removes the title again, leaving the file of the first
  // load: the bytes the model parsed first, but not the document it holds.
  WriteDat(DefaultDat());
  ASSERT_NE(reg.LoadDatFile(), nullptr);
  EXPECT_EQ(Registered(kNewKey), nullptr);
  EXPECT_NE(Registered(kToolsKey), nullptr);
}

TEST_F(OperationDocuments, AChangedCollectionFileIsParsedAgainFromTheFile) {
  COperationDocuments documents(reg.m_ColRegFile, reg.m_ColFile);
  ASSERT_NE(reg.DiscoverHelpEnvironment(), nullptr);
  const std::string col = ReadCol3();
  CParserElement *pRoot = reg.LoadColFile(3);
  ASSERT_NE(pRoot, nullptr);
  const CContentsPath contents("Widget SDK\\Reference");
  CColFind found;
  found.pFolders = reg.m_ColFile.GetColFolders(pRoot);
  CColEntry entry(contents, kNewKey, 1033);
  ASSERT_EQ(reg.m_ColFile.AddColEntry(found, contents, entry), 1);
  pRoot = reg.LoadColFile(3);
  ASSERT_NE(pRoot, nullptr);
  EXPECT_FALSE(reg.m_ColFile.Search(pRoot, contents, kNewKey, nullptr).Element());
  CMarkupOutput out;
  ASSERT_TRUE(reg.ColDocument().WriteDocument(out));
  EXPECT_EQ(std::string(out.Data(), out.Size()), col);
}

namespace {

// At the first message an operation gives once its .col file is loaded,
// notes what the two documents hold.
struct CAfterColLoad {
  CTestRegistrar *pReg;
  std::vector<std::string> *pMessages;
  int nDatObjects = -1;
  int nColObjects = -1;

  static void OnMessage(const char *pszText, void *pUserData) {
    CAfterColLoad &probe = *static_cast<CAfterColLoad *>(pUserData);
    probe.pMessages->push_back(pszText);
    const std::string text = pszText;
    if (probe.nDatObjects == -1 && (text.rfind("Searching COL file for", 0) == 0 ||
                                    text.rfind("COL file entry found", 0) == 0)) {
      probe.nDatObjects = probe.pReg->m_ColRegFile.Root()->ObjectCount();
      probe.nColObjects = probe.pReg->m_ColFile.Root()->ObjectCount();
    }
  }
};

} // namespace

TEST_F(OperationDocuments, HhcolregDatsDocumentIsGoneBeforeTheColFileLoads) {
  // The operations that go on to a .col file are done with hhcolreg.dat's
  // document by then: its memory is given back first.
  const struct {
    const char *pszName;
    int nResult;
    std::function<int(CHelpRegistrar &)> run;
  } operations[] = {
      {"Install", 1,
       [&](CHelpRegistrar &r) {
         return r.Install("Widget SDK\\Reference", chm.c_str(), chi.c_str(), kNewKey,
                          nullptr, 1, 3, 0, 0);
       }},
      {"Remove from one collection", 1,
       [&](CHelpRegistrar &r) { return r.Remove("Visual Tools", kToolsKey, 1, 0, 0); }},
      // The last collection's cleaning answers, and collection 3 does not
      // hold the title.
      {"Remove from every collection", 0,
       [&](CHelpRegistrar &r) { return r.Remove("Visual Tools", kToolsKey, -2, 0, 0); }},
      {"CheckCOL", 1,
       [&](CHelpRegistrar &r) {
         int nLevel = 0;
         return r.CheckCOL("Visual Tools", kToolsKey, 1, &nLevel, nullptr, 0);
       }},
  };
  const std::string dat = ReadDat(), col1 = ReadCol1(), col3 = ReadCol3();
  for (const auto &operation : operations) {
    SCOPED_TRACE(operation.pszName);
    WriteDat(dat);
    WriteCol1(col1);
    WriteCol3(col3);
    CTestRegistrar fresh;
    CAfterColLoad probe{&fresh, &messages};
    fresh.SetMessageCallback(&CAfterColLoad::OnMessage, &probe);
    ClearMessages();
    EXPECT_EQ(operation.run(fresh), operation.nResult) << Transcript();
    EXPECT_EQ(probe.nDatObjects, 0) << Transcript();
    EXPECT_GT(probe.nColObjects, 0) << Transcript();
    // The table answers on without it.
    EXPECT_EQ(fresh.GetCollectionCount(), 2);
    EXPECT_STREQ(fresh.GetCollectionFileName(1), "MSDNVS98.col");
  }
}
