// Tests of loading and saving documents through the platform, with the
// in-memory machine and, last, with real files of the system's backend.
#include "MarkupTestUtil.h"
#include "MemoryPlatform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Key of the file in the machine's map. Tests seed machine.files under it, and compare the same
// entry after a save.
const char kPath[] = "C:\\Help\\hhcolreg.dat";

// A realistic collection registry: declaration, nesting, integers, texts
// with paths, a comment and a text node.
const char kRegistry[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<XML>\r\n"
    "   <HTMLHelpDocInfo>\r\n"
    "      <Collections>\r\n"
    "         <Collection>\r\n"
    "            <ColNum value=1/>\r\n"
    "            <ColName value=\"MSDN Library - July 2001\"/>\r\n"
    "            <ColFile value=\"C:\\Program "
    "Files\\MSDN\\2001JUL\\1033\\MSDN010.COL\"/>\r\n"
    "         </Collection>\r\n"
    "      </Collections>\r\n"
    "      <!-- titles below -->\r\n"
    "      <DocCompilations>\r\n"
    "         <DocCompilation>\r\n"
    "            <DocCompId value=\"{0A1B2C3D-0000-4E5F-8899-AABBCCDDEEFF}\"/>\r\n"
    "            <DocCompLanguage value=1033/>\r\n"
    "            <LocationHistory>\r\n"
    "               <ColNum value=-1/>\r\n"
    "               <TitleLocation value=\"C:\\Help\\it's.chm\"/>\r\n"
    "               <Quoted value='say \"hi\"'/>\r\n"
    "            </LocationHistory>\r\n"
    "         </DocCompilation>\r\n"
    "      </DocCompilations>\r\n"
    "      <Note>\r\n"
    "         Fish &amp; chips &lt;cheap&gt;\r\n"
    "      </Note>\r\n"
    "   </HTMLHelpDocInfo>\r\n"
    "</XML>\r\n";

// Each test gets a new set of these members. They are built in the order declared and destroyed in
// reverse, so the log, which is bound to the parser, must stay below it, and the machine outlives
// both.
class FilesFixture : public ::testing::Test {
protected:
  CMemoryPlatform machine;
  CParser parser;
  CDiagnosticLog log{parser};
};

// The comparison is byte for byte, so it covers the three-space indent, the CR LF line ends,
// integers written without quotes, the value kept in single quotes because it holds double ones,
// and the entities in the note.
TEST_F(FilesFixture, SaveWritesTheDocumentAsItWasRead) {
  machine.files[kPath] = kRegistry;
  ASSERT_EQ(1, parser.Load(kPath));
  EXPECT_TRUE(log.items.empty());
  // Load has to give back the file buffer it read once the tree is built.
  EXPECT_EQ(0, machine.nOpenBuffers);
  ASSERT_EQ(1, parser.Save("C:\\Help\\copy.dat"));
  EXPECT_EQ(kRegistry, machine.files["C:\\Help\\copy.dat"]);
  // And again: saving does not change the document.
  ASSERT_EQ(1, parser.Save("C:\\Help\\copy2.dat"));
  EXPECT_EQ(kRegistry, machine.files["C:\\Help\\copy2.dat"]);
  ASSERT_EQ(1, parser.Load("C:\\Help\\copy.dat"));
  // Reading the copy back shows that the single-quoted form still yields the double quotes inside
  // the value.
  EXPECT_STREQ("say \"hi\"", parser.Root()
                                 ->FindElement("XML\\HTMLHelpDocInfo\\DocCompilations\\"
                                               "DocCompilation\\LocationHistory\\Quoted")
                                 ->Attribute(0)
                                 ->Value());
}

// This tree never came from a file, so the writer must choose each form itself. The first save is
// compared with a second one made after reading it back, which catches a form that changes on the
// way through.
TEST_F(FilesFixture, ABuiltTreeRoundTripsThroughSaveAndLoad) {
  CParserElement *pXml = parser.Root()->AddElement("XML");
  CParserElement *pEntry = pXml->AddElement("Entry");
  pEntry->AddAttribute("value", "C:\\x\\\"quoted\" name");
  pEntry->AddAttribute("n", -7);
  pXml->AddElement("Empty");
  // Both nodes are made without a parent and handed to AddObject, and the test does not delete
  // them. The text holds characters that need entities, while the CDATA node carries the same kind
  // of characters raw.
  pXml->AddObject(new CParserObject(nullptr, PARSER_TEXT, "a < b & it's"));
  pXml->AddObject(new CParserObject(nullptr, PARSER_CDATA, "raw <&>"));
  ASSERT_EQ(1, parser.Save(kPath));
  const std::string first = machine.files[kPath];
  ASSERT_EQ(1, parser.Load(kPath));
  EXPECT_TRUE(log.items.empty());
  CParserElement *pRead = parser.Root()->FindElement("XML\\Entry");
  ASSERT_NE(nullptr, pRead);
  EXPECT_STREQ("C:\\x\\\"quoted\" name", pRead->FindAttribute("value")->Value());
  // The search matches on name and integer value together, so a value read back as text would not
  // be found here.
  EXPECT_EQ(-7, pRead->FindAttributeInt("n", -7)->IntValue());
  CParserElement *pReadXml = parser.Root()->FindElement("XML");
  // The four are Entry, Empty, the text and the CDATA node, in the order they were added, hence
  // the indexes 2 and 3 below.
  ASSERT_EQ(4, pReadXml->ObjectCount());
  EXPECT_STREQ("a < b & it's", pReadXml->Object(2)->Text());
  EXPECT_STREQ("raw <&>", pReadXml->Object(3)->Text());
  ASSERT_EQ(1, parser.Save(kPath));
  EXPECT_EQ(first, machine.files[kPath]);
}

// The sizes are meant to exceed any modest fixed buffer: a name or value cut short on writing or
// on reading would fail the comparison with the full string.
TEST_F(FilesFixture, LongNamesAndValuesRoundTrip) {
  const std::string name(10000, 'n');
  const std::string value(100000, 'v');
  parser.Root()->AddElement(name.c_str())->AddAttribute("value", value.c_str());
  ASSERT_EQ(1, parser.Save(kPath));
  ASSERT_EQ(1, parser.Load(kPath));
  CParserElement *pElement = static_cast<CParserElement *>(parser.Root()->Object(0));
  EXPECT_EQ(name, pElement->Text());
  EXPECT_EQ(value, pElement->Attribute(0)->Value());
}

// The failed save must harm neither side: the file keeps its old bytes, and the tree stays
// complete enough for the second Save to write it.
TEST_F(FilesFixture, AFailedReplaceLeavesTheOldFileAndAnswersFalse) {
  machine.files[kPath] = "old bytes";
  parser.Root()->AddElement("XML");
  machine.bFailReplace = true;
  EXPECT_EQ(0, parser.Save(kPath));
  EXPECT_EQ("old bytes", machine.files[kPath]);
  // Once the machine mends, the same document saves.
  machine.bFailReplace = false;
  EXPECT_EQ(1, parser.Save(kPath));
  EXPECT_EQ("<XML/>\r\n", machine.files[kPath]);
}

// A node with no form that reads back unchanged: the save fails, the file
// stays, and the reason reaches the callback without a position.
TEST_F(FilesFixture, AnUnwritableNodeFailsTheSaveWithItsReason) {
  struct Case {
    const char *pszValue; // of attribute "value" on element "b"; null: a text node
    const char *pszText;
    const char *pszReason;
  };
  // A value with both kinds of quotes fits inside neither, and entities in attribute values are
  // not decoded on reading, so they offer no way out. A carriage return would not come back as
  // one, because line ends are read as line feeds. A text that begins with '=' is a syntax error
  // when parsed, as in "<a>=1</a>".
  const Case cases[] = {
      {"it's \"x\"", nullptr,
       "Cannot write attribute 'value' of element 'b': its value holds both quote "
       "characters."},
      {"one\rtwo", nullptr,
       "Cannot write attribute 'value' of element 'b': its value holds a carriage "
       "return."},
      {nullptr, "=x", "Cannot write a text that begins with '=': =x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszReason);
    // The cases share one parser, so the tree, the log, the file and the call count are all put
    // back before each. A leftover would spoil the exact counts below.
    parser.Reset();
    log.items.clear();
    machine.files[kPath] = "old bytes";
    machine.nReplaceCalls = 0;
    CParserElement *pXml = parser.Root()->AddElement("XML");
    // The refused node stands between two writable siblings, so the writer meets it midway, with
    // part of the document already produced.
    pXml->AddElement("a");
    CParserElement *pB = pXml->AddElement("b");
    if (c.pszValue)
      pB->AddAttribute("value", c.pszValue);
    else
      pB->AddObject(new CParserObject(nullptr, PARSER_TEXT, c.pszText));
    pXml->AddElement("c");
    EXPECT_EQ(0, parser.Save(kPath));
    // The refusal comes before the platform is asked to replace the file, which is why the old
    // bytes need no restoring.
    EXPECT_EQ(0, machine.nReplaceCalls);
    EXPECT_EQ("old bytes", machine.files[kPath]);
    ASSERT_EQ(1u, log.items.size());
    EXPECT_EQ(PARSER_MSG_WRITE_REFUSED, log.items[0].nCode);
    EXPECT_EQ(c.pszReason, log.items[0].text);
    // A node in a tree has no place in a source text, so line and column are both 0.
    EXPECT_EQ(0, log.items[0].nLine);
    EXPECT_EQ(0, log.items[0].nColumn);
  }
}

// A file without content loads successfully into a root without nodes, but such a root cannot be
// saved: Save answers 0 and does not ask for a replacement, so the file that is there survives.
TEST_F(FilesFixture, AnEmptyDocumentIsNotSaved) {
  machine.files[kPath] = "";
  ASSERT_EQ(1, parser.Load(kPath));
  EXPECT_EQ(0, parser.Root()->ObjectCount());
  machine.files[kPath] = "keep";
  EXPECT_EQ(0, parser.Save(kPath));
  EXPECT_EQ("keep", machine.files[kPath]);
  EXPECT_EQ(0, machine.nReplaceCalls);
}

TEST_F(FilesFixture, LoadingAMissingFileKeepsTheTree) {
  machine.files[kPath] = "<?xml?><XML/>";
  ASSERT_EQ(1, parser.Load(kPath));
  ASSERT_EQ(2, parser.Root()->ObjectCount());
  EXPECT_EQ(PARSER_PI, parser.Root()->Object(0)->Type());
  // A missing file and a null path both fail before the tree is touched, and neither raises a
  // diagnostic. The return value is the only sign of failure.
  EXPECT_EQ(0, parser.Load("C:\\missing.dat"));
  EXPECT_EQ(0, parser.Load(nullptr));
  EXPECT_EQ(2, parser.Root()->ObjectCount());
  EXPECT_TRUE(log.items.empty());
}

// Unlike a missing file, a malformed one does replace the tree: the completed XML element stays,
// and the unclosed b is dropped with code 107. The file buffer must be released on this path too.
TEST_F(FilesFixture, MalformedFilesFailAndTheBufferIsReleased) {
  machine.files[kPath] = "<XML/><b>";
  EXPECT_EQ(0, parser.Load(kPath));
  EXPECT_EQ(1, parser.Root()->ObjectCount());
  EXPECT_EQ(0, machine.nOpenBuffers);
  ASSERT_EQ(1u, log.items.size());
  EXPECT_EQ(107, log.items[0].nCode);
}

TEST_F(FilesFixture, AZeroByteInTheFileEndsTheDocument) {
  // The explicit length 8 counts four bytes of "<a/>", the zero and three of "<b>". Without it the
  // string would end at the zero and the case would test nothing. Had the parser read on, the
  // unclosed b would have failed the load.
  machine.files[kPath] = std::string("<a/>\0<b>", 8);
  EXPECT_EQ(1, parser.Load(kPath));
  EXPECT_EQ(1, parser.Root()->ObjectCount());
}

// The size counts the file's own bytes, zeros included. One more zero follows them, so the buffer
// can also be read as a C string. A buffer handed out stays counted in nOpenBuffers until
// FreeFileBuffer takes it.
TEST_F(FilesFixture, ReadFileToBufferHandsOutTheBytesAndTheirSize) {
  machine.files[kPath] = std::string("ab\0c", 4);
  size_t nSize = 0;
  char *pBuffer = CParser::ReadFileToBuffer(kPath, &nSize);
  ASSERT_NE(nullptr, pBuffer);
  EXPECT_EQ(4u, nSize);
  EXPECT_EQ(std::string("ab\0c", 4), std::string(pBuffer, 4));
  EXPECT_EQ('\0', pBuffer[4]);
  CParser::FreeFileBuffer(pBuffer);
  EXPECT_EQ(0, machine.nOpenBuffers);
  // nSize still holds 4 from the first call, so the 0 below shows that a failed read resets it.
  EXPECT_EQ(nullptr, CParser::ReadFileToBuffer("C:\\none", &nSize));
  EXPECT_EQ(0u, nSize);
}

TEST_F(FilesFixture, DiagnosticsWithoutACallbackGoToTheDebugOutput) {
  // Removing the callback also cuts off the log, so it must still be empty at the end, when every
  // message has gone to the debug output.
  parser.SetReportCallback(nullptr, nullptr);
  EXPECT_EQ(1, parser.ParseBuffer("\n\n <b/></x>"));
  // Column 9 is the '>' of the stray tag: the third line is a space, five characters less one for
  // "<b/>", then "</x" up to column 8.
  EXPECT_EQ("CParser: Warning (201) at line 3, col 9: Unexpected end tag 'x'.\n",
            machine.debugLog);
  machine.debugLog.clear();
  EXPECT_EQ(0, parser.ParseBuffer("<a>"));
  EXPECT_EQ("CParser: Error (107) at line 1, col 4: Missing end tag 'a'.\n",
            machine.debugLog);
  machine.debugLog.clear();
  // Report formats in the manner of printf. Code 300 is not a known one, so the line carries
  // neither severity nor code, and its position is where the last parse stopped, just after "<a>".
  parser.Report(300, "plain %d", 7);
  EXPECT_EQ("CParser: line 1, col 4: plain 7\n", machine.debugLog);
  machine.debugLog.clear();
  const std::string longText(2000, 'L');
  // The 2000 characters are cut so that the whole line stays below 700, yet the line feed must
  // still come last, or the next message would run on from it.
  parser.OnReport(101, longText.c_str(), 1, 2, nullptr);
  EXPECT_EQ('\n', machine.debugLog.back());
  EXPECT_LT(machine.debugLog.size(), 700u);
  EXPECT_EQ(0u, log.items.size());
}

// These texts depend on the code alone and need no parse. Codes outside the list, here 0 and 300,
// fall back to one common text.
TEST(ErrorText, GenericTexts) {
  CParser parser;
  const std::pair<int, const char *> kTexts[] = {
      {101, "NULL buffer passed in"},
      {102, "Unexpected end of buffer"},
      {103, "Out of memory"},
      {104, "Unable to retrieve a token"},
      {105, "Illegal characters encountered in token"},
      {106, "Unexpected token type"},
      {107, "Missing end tag"},
      {108, "Bad entity string"},
      {109, "Bad integer value"},
      {110, "Missing end bracket in tag"},
      {201, "Unexpected end tag"},
      {0, "Unknown Error"},
      {300, "Unknown Error"},
  };
  for (const auto &entry : kTexts)
    EXPECT_STREQ(entry.second, parser.ErrorText(entry.first)) << entry.first;
}

} // namespace
