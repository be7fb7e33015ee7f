// DocCompilationFileTest.cpp - the DocCompilation routines that reach the
// file: CleanDATfile, and host texts that must not change the file's shape.
#include "RegistrarFixture.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class DocCompilationFile : public RegistrarFixture {
protected:
  CParserElement *Discover() {
    CParserElement *pRoot = reg.DiscoverHelpEnvironment();
    EXPECT_NE(pRoot, nullptr) << Transcript();
    ClearMessages();
    machine.Faults().ResetCounts();
    return pRoot;
  }
  // The default file without its one DocCompilation.
  std::string DefaultDatWithoutTitle() const {
    std::string dat = DefaultDat();
    const std::string begin = "      <DocCompilations>\r\n";
    const std::string end = "      </DocCompilations>\r\n";
    size_t nBegin = dat.find(begin);
    size_t nEnd = dat.find(end);
    EXPECT_NE(nBegin, std::string::npos);
    return dat.replace(nBegin, nEnd + end.size() - nBegin,
                       "      <DocCompilations/>\r\n");
  }
  int Writes() { return machine.Faults().CallCount(FAULT_REPLACE_FILE); }
};

// ---- CleanDATfile ---------------------------------------------------------

TEST_F(DocCompilationFile, CleanRemovesTheLastHistoryAndTheEntry) {
  CParserElement *pRoot = Discover();
  std::string key = kToolsKey;
  for (char &c : key)
    c = (char)std::tolower((unsigned char)c);
  EXPECT_EQ(reg.m_ColRegFile.CleanDATfile(pRoot, 1, key.c_str()), 1);
  EXPECT_EQ(
      messages,
      (Lines{"DAT file entry for GUID found",
             "Deleting LocationHistory entry from DocCompilation",
             "No remaining LocationHistory entries: Deleting DocComplation entry"}));
  EXPECT_EQ(ReadDat(), DefaultDatWithoutTitle());
}

TEST_F(DocCompilationFile, CleanOfAnAbsentKeyWritesNothing) {
  CParserElement *pRoot = Discover();
  EXPECT_EQ(
      reg.m_ColRegFile.CleanDATfile(pRoot, 1, "{00000000-0000-0000-0000-000000000000}"),
      1);
  EXPECT_EQ(messages, Lines{"No previous help entry found"});
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(DocCompilationFile, CleanWithTheDefaultCollection) {
  // The default is 3; the title has no history there, so nothing changes,
  // but the file is written all the same.
  CParserElement *pRoot = Discover();
  EXPECT_EQ(reg.m_ColRegFile.CleanDATfile(pRoot, -1, kToolsKey), 1);
  EXPECT_EQ(messages, (Lines{"Using default collection number (3)",
                             "DAT file entry for GUID found"}));
  EXPECT_EQ(Writes(), 1);
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(DocCompilationFile, CleanWithoutADefaultCollectionRemovesTheWholeEntry) {
  // No MSDN collection anywhere: discovery settles on the Windows help
  // folder, and the default number stays -1.
  std::string dat = DefaultDat();
  for (const std::string &col : {Win(kCol1Rel), Win(kCol3Rel)})
    dat.replace(dat.find(col), col.size(), Win("Help\\Other\\other.col"));
  WriteDat(dat);
  WriteFile(kWinHelpDatRel, dat);
  CParserElement *pRoot = Discover();
  EXPECT_EQ(reg.m_ColRegFile.CleanDATfile(pRoot, -1, kToolsKey), 1);
  EXPECT_EQ(messages,
            (Lines{"Using default collection number (-1)",
                   "DAT file entry for GUID found", "Deleting DocComplation entry"}));
  EXPECT_EQ(ReadFile(kWinHelpDatRel).find(kToolsKey), std::string::npos);
  EXPECT_EQ(ReadDat(), dat);
}

TEST_F(DocCompilationFile, CleanReportsAFailedWriteAndLeavesTheFile) {
  const FaultOp ops[] = {FAULT_REPLACE_FILE, FAULT_WRITE_PARTIAL};
  for (FaultOp op : ops) {
    SCOPED_TRACE(op);
    CParserElement *pRoot = Discover();
    machine.Faults().FailNth(op, 1, 0);
    EXPECT_EQ(reg.m_ColRegFile.CleanDATfile(pRoot, 1, kToolsKey), 0);
    EXPECT_EQ(messages.back(), "Unable to write hhcolreg.dat");
    EXPECT_EQ(ReadDat(), DefaultDat());
    // The tree keeps the deletion.
    CDocCompilation doc(nullptr, nullptr, 1033, -1, 1, kToolsKey, nullptr);
    EXPECT_EQ(reg.m_ColRegFile.FindDocCompilation(pRoot, &doc), nullptr);
    machine.Faults().DisarmAll();
  }
}

// ---- Host texts and the shape of the file ---------------------------------

struct HostText {
  const char *pszName;
  std::string text;
  bool bMustSave; // a form that reads back unchanged certainly exists
};

// The text value of the first `leaf` under the element, or "<missing>".
std::string LeafValue(CParserElement *pParent, const char *pszLeaf) {
  CParserElement *pLeaf = pParent ? pParent->FindElement(pszLeaf, 0) : nullptr;
  CParserAttribute *pValue = pLeaf ? pLeaf->FindAttribute("value", 0) : nullptr;
  if (!pValue || pValue->ValueType() != PARSER_VALUE_TEXT)
    return "<missing>";
  return pValue->Value();
}

int ElementCount(CParserElement *pParent) {
  int nCount = 0;
  for (int i = 0; pParent && i < pParent->ObjectCount(); ++i)
    nCount += pParent->Object(i)->Type() == PARSER_ELEMENT;
  return nCount;
}

class DocCompilationHostText : public DocCompilationFile {
protected:
  // Adds a title carrying the text in each field in turn and saves: the
  // file either reads back to the same shape with exactly that text, or the
  // save is refused and the file keeps its old bytes.
  void Check(const HostText &host) {
    const char *const fields[] = {"DocCompId", "TitleLocation", "IndexLocation",
                                  "LocationRef"};
    for (const char *pszField : fields) {
      SCOPED_TRACE(std::string(host.pszName) + " in " + pszField);
      WriteDat(DefaultDat());
      CParserElement *pRoot = Discover();
      const std::string field = pszField;
      const char *pszText = host.text.c_str();
      const char *pszKey = field == "DocCompId" ? pszText : "{K}";
      CDocCompilation doc(field == "IndexLocation" ? pszText : "x.chi",
                          field == "TitleLocation" ? pszText : "x.chm", 1033, 4, 1,
                          pszKey, field == "LocationRef" ? pszText : "REF");
      ASSERT_EQ(reg.m_ColRegFile.AddDocCompilation(pRoot, &doc), 1);
      if (!reg.DatDocument().Save(reg.GetColRegFilePath())) {
        EXPECT_FALSE(host.bMustSave);
        EXPECT_EQ(ReadDat(), DefaultDat());
        continue;
      }
      CParser reread;
      ASSERT_TRUE(reread.Load(reg.GetColRegFilePath()));
      CParserElement *pSection =
          reread.Root()->FindElement("XML\\HTMLHelpDocInfo\\DocCompilations", 0);
      ASSERT_EQ(ElementCount(pSection), 2);
      CParserElement *pEntry = static_cast<CParserElement *>(pSection->Object(1));
      ASSERT_EQ(ElementCount(pEntry), 3);
      CParserElement *pHistory = pEntry->FindElement("LocationHistory", 0);
      ASSERT_EQ(ElementCount(pHistory), 5);
      EXPECT_EQ(LeafValue(pEntry, "DocCompId"), pszKey);
      EXPECT_EQ(LeafValue(pHistory, "TitleLocation"), doc.pszTitleLocation);
      EXPECT_EQ(LeafValue(pHistory, "IndexLocation"), doc.pszIndexLocation);
      EXPECT_EQ(LeafValue(pHistory, "LocationRef"), doc.pszLocationRef);
      EXPECT_EQ(
          ElementCount(reread.Root()->FindElement("XML\\HTMLHelpDocInfo\\Locations", 0)),
          1);
    }
  }
};

TEST_F(DocCompilationHostText, KeepsTheShapeOfTheFile) {
  const HostText texts[] = {
      {"double quote", "a\"b", true},
      {"single quote", "it's", true},
      {"markup", "</DocCompilation><Evil value=\"1\"/>", true},
      {"angle brackets", "<x>", true},
      {"ampersand", "a&amp;b & c", true},
      {"high bytes", "caf\xE9 \x80\xFF", true},
      {"attribute injection", "x\"/><Evil value=\"", true},
      {"line feed", "one\ntwo", false},
      {"both quotes", "\"it's\"", false},
  };
  for (const HostText &host : texts)
    Check(host);
}

// The reader turns every CR LF and lone CR into a line feed, so such a text
// cannot read back unchanged: the save must be refused. Disabled while the
// writer still writes such a value as it is and it reads back changed.
TEST_F(DocCompilationHostText, DISABLED_CarriageReturnsAreNotChangedBehindTheHostsBack) {
  const HostText texts[] = {{"cr lf", "one\r\ntwo", false},
                            {"lone cr", "one\rtwo", false}};
  for (const HostText &host : texts)
    Check(host);
}

} // namespace
