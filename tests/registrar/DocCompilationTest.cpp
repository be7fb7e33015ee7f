// DocCompilationTest.cpp - the DocCompilation entries, on trees parsed from
// small texts: find, add, update and remove, with their transcripts.
#include "TestRegistrar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Both keys have 38 characters and differ in their last hexadecimal digit alone, so a comparison
// that stopped short of it would mix up entry A and entry B.
const char *const kKeyA = "{0A1B2C3D-0000-4000-8000-00000000000A}";
const char *const kKeyB = "{0A1B2C3D-0000-4000-8000-00000000000B}";

// A registrar whose DAT document is parsed from a text, collecting messages.
class DatModel {
public:
  // The parse result is stored rather than asserted here, because a fatal gtest assertion works by
  // returning from a void function and cannot be used in a constructor. Tests therefore begin with
  // ASSERT_TRUE(m.Parsed()), before they follow pointers into the tree.
  explicit DatModel(const std::string &text) {
    // The callback goes in ahead of the parse, so that messages from the parse would reach the
    // transcript as well. It is given the address of this object, so a DatModel has to stay where
    // it was built.
    m_Registrar.SetMessageCallback(&DatModel::Collect, this);
    m_bParsed = m_Registrar.DatDocument().ParseBuffer(text.c_str()) != 0;
  }
  CTestRegistrar &Reg() { return m_Registrar; }
  CParserElement *Root() { return m_Registrar.DatDocument().Root(); }
  bool Parsed() const { return m_bParsed; }
  // The vector is handed out for writing so that a test can clear it between two calls and compare
  // the second transcript on its own.
  std::vector<std::string> &Messages() { return m_Messages; }
  CParserElement *Section(const char *pszPath) { return Root()->FindElement(pszPath, 0); }
  CParserElement *DocComps() { return Section("XML\\HTMLHelpDocInfo\\DocCompilations"); }
  // The written form of one node (at level 0), as the writer lays it out.
  std::string Written(CParserObject *pNode) {
    CMarkupOutput out;
    // Level 0 puts the node at the left margin however deep it sits in the tree, so an expected
    // text for a nested history needs no outer indentation.
    m_Registrar.DatDocument().WriteNode(out, pNode, 0);
    // A std::string must not be built from a null pointer, so an output without a buffer is
    // replaced by an empty text. Passing the size takes over exactly the bytes that were written.
    return std::string(out.Data() ? out.Data() : "", out.Size());
  }

private:
  // The callback is a plain function pointer, so this has to be static and get its object back
  // from pUserData. Storing a std::string copies the text, which keeps the transcript independent
  // of the sender's buffer.
  static void Collect(const char *pszText, void *pUserData) {
    static_cast<DatModel *>(pUserData)->m_Messages.push_back(pszText);
  }
  CTestRegistrar m_Registrar;
  std::vector<std::string> m_Messages;
  bool m_bParsed = false;
};

// Lines joined as the writer ends them.
std::string Lines(std::initializer_list<const char *> lines) {
  // The last line gets its line end too: two lines "a" and "b" give "a\r\nb\r\n". Expected texts
  // can therefore be joined with + without adding separators.
  std::string text;
  for (const char *pszLine : lines)
    text += std::string(pszLine) + "\r\n";
  return text;
}

// The argument is spliced in as the whole content of DocCompilations, with no white space around
// it, so the first entry passed is child 0 of that section. Unquoted values such as value=1 are
// read as integers, quoted ones as text, and several tests depend on that difference.
std::string Dat(const std::string &docComps) {
  return "<XML><HTMLHelpDocInfo><Collections><Collection><ColNum value=1/>"
         "<ColName value=\"C:\\Help\\msdn.col\"/></Collection></Collections>"
         "<DocCompilations>" +
         docComps + "</DocCompilations><Locations/></HTMLHelpDocInfo></XML>";
}

// History(2) yields ColNum 2, C:\t2.chm, C:\t2.chi and the reference REF, as children 0 to 3 of
// the history. The extra text comes after LocationRef, which is where a written Version element is
// expected.
std::string History(int nColNum, const std::string &extra = std::string()) {
  return "<LocationHistory><ColNum value=" + std::to_string(nColNum) +
         "/><TitleLocation value=\"C:\\t" + std::to_string(nColNum) +
         ".chm\"/><IndexLocation value=\"C:\\t" + std::to_string(nColNum) +
         ".chi\"/><LocationRef value=\"REF\"/>" + extra + "</LocationHistory>";
}

// DocCompId becomes child 0 and DocCompLanguage child 1, so the histories start at index 2. The
// literal indexes 2, 3 and 4 in the tests below count on this layout.
std::string Entry(const char *pszKey, const std::string &histories) {
  return std::string("<DocCompilation><DocCompId value=\"") + pszKey +
         "\"/><DocCompLanguage value=1033/>" + histories + "</DocCompilation>";
}

// The cast is unchecked, and the index counts comments as well as elements. The caller must know
// from its own text that an element stands at that place.
CParserElement *ChildElement(CParserElement *pParent, int nIndex) {
  return static_cast<CParserElement *>(pParent->Object(nIndex));
}

using Transcript = std::vector<std::string>;

// ---- FindDocCompilation ---------------------------------------------------

TEST(DocCompilationFind, KeyMatchesWithoutRegardToLetterCase) {
  DatModel m(Dat(Entry("{abcdef00-0000-4000-8000-00000000000a}", History(1)) +
                 Entry(kKeyB, History(1))));
  ASSERT_TRUE(m.Parsed());
  // The constructor takes the index file (.chi) before the title file (.chm), then language,
  // version, collection number, key and location reference. A search by key gets by with null file
  // names and a version of -1.
  CDocCompilation doc(nullptr, nullptr, 1033, -1, 1,
                      "{ABCDEF00-0000-4000-8000-00000000000A}", nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), &doc),
            ChildElement(m.DocComps(), 0));
  // The second search guards against a lookup that simply returns the first entry: key B has to
  // lead to child 1.
  CDocCompilation docB(nullptr, nullptr, 1033, -1, 1, kKeyB, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), &docB),
            ChildElement(m.DocComps(), 1));
  EXPECT_TRUE(m.Messages().empty());
}

TEST(DocCompilationFind, FirstMatchWinsAndOnlyTheFirstDocCompIdCounts) {
  // The odd letter case matters to the result. If DOCCOMPID were not recognised as DocCompId, the
  // second identifier in child 1 would carry the wanted key and child 1 would be returned. Child 3
  // holds the same key again, so the answer 2 also shows that the search stops at its first match.
  DatModel m(Dat("<!-- note --><docCOMPILATION><DOCCOMPID VALUE=\"X\"/>"
                 "<DocCompId value=\"" +
                 std::string(kKeyA) + "\"/></docCOMPILATION>" + Entry(kKeyA, History(1)) +
                 Entry(kKeyA, History(2))));
  ASSERT_TRUE(m.Parsed());
  CDocCompilation doc(nullptr, nullptr, 1033, -1, 1, kKeyA, nullptr);
  // Child 0 is the comment, child 1 the entry whose first DocCompId is "X".
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), &doc),
            ChildElement(m.DocComps(), 2));
}

TEST(DocCompilationFind, AnIntegerDocCompIdIsNoKey) {
  // The value is unquoted and so parsed as the integer 12. The search text "12" has the same
  // digits, yet an integer value is not compared as a key, and the entry stays unfound.
  DatModel m(Dat("<DocCompilation><DocCompId value=12/></DocCompilation>"));
  ASSERT_TRUE(m.Parsed());
  CDocCompilation doc(nullptr, nullptr, 1033, -1, 1, "12", nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), &doc), nullptr);
}

TEST(DocCompilationFind, FailureRows) {
  DatModel m(Dat(Entry(kKeyA, History(1))));
  ASSERT_TRUE(m.Parsed());
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), nullptr), nullptr);
  // An empty key is answered with null and no message, while a null structure is reported. The
  // transcript checked below covers both calls and therefore holds a single line.
  CDocCompilation noKey(nullptr, nullptr, 1033, -1, 1, "", nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), &noKey), nullptr);
  EXPECT_EQ(m.Messages(), Transcript{"No CDocCompilation structure provided"});

  // Here the DocCompilations section itself is absent, which is reported, unlike a key that is
  // merely not found in an existing section.
  DatModel bare("<XML><HTMLHelpDocInfo><Locations/></HTMLHelpDocInfo></XML>");
  ASSERT_TRUE(bare.Parsed());
  CDocCompilation doc(nullptr, nullptr, 1033, -1, 1, kKeyA, nullptr);
  EXPECT_EQ(bare.Reg().m_ColRegFile.FindDocCompilation(bare.Root(), &doc), nullptr);
  EXPECT_EQ(bare.Messages(),
            Transcript{"Unable to find MSDN DocCompilations information"});
}

// ---- FindLocationHistory --------------------------------------------------

TEST(DocCompilationFindHistory, ByFirstIntegerColNum) {
  // Children 0 and 1 of the entry are its key and language. The history without ColNum is child 2,
  // the one with the text "2" is child 3, and the two proper histories are children 4 and 5.
  DatModel m(
      Dat(Entry(kKeyA, "<LocationHistory><TitleLocation value=\"x\"/></LocationHistory>"
                       "<LocationHistory><ColNum value=\"2\"/></LocationHistory>" +
                           History(2) + History(2))));
  ASSERT_TRUE(m.Parsed());
  CParserElement *pEntry = ChildElement(m.DocComps(), 0);
  CDocCompilation doc(nullptr, nullptr, 1033, -1, 2, kKeyA, nullptr);
  // The history without ColNum is reported and passed over; the text "2" is
  // no number; the first of the two real histories for 2 wins.
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocationHistory(pEntry, &doc),
            ChildElement(pEntry, 4));
  EXPECT_EQ(m.Messages(), Transcript{"No Collection Number found in DAT entry"});

  // Collection 7 makes the search run through the whole entry. The history without ColNum is
  // reported once more, because the message belongs to the walk and not to the outcome.
  m.Messages().clear();
  CDocCompilation absent(nullptr, nullptr, 1033, -1, 7, kKeyA, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocationHistory(pEntry, &absent), nullptr);
  EXPECT_EQ(m.Messages(), Transcript{"No Collection Number found in DAT entry"});
}

TEST(DocCompilationFindHistory, NegativeCollectionAndWrongElement) {
  DatModel m(Dat(Entry(kKeyA, History(1))));
  ASSERT_TRUE(m.Parsed());
  // A negative collection number is refused with a message before it can be compared with a
  // history, since -1 stands for no collection in these structures.
  CDocCompilation doc(nullptr, nullptr, 1033, -1, -1, kKeyA, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocationHistory(ChildElement(m.DocComps(), 0), &doc),
            nullptr);
  EXPECT_EQ(m.Messages(),
            Transcript{"Must supply Collection Number for LocationHistory search"});

  m.Messages().clear();
  CDocCompilation one(nullptr, nullptr, 1033, -1, 1, kKeyA, nullptr);
  // The first call passes the section instead of one of its entries, and the second passes null.
  // Both give null without a message, so a caller can't tell them from an unknown collection by
  // the transcript.
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocationHistory(m.DocComps(), &one), nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocationHistory(nullptr, &one), nullptr);
  EXPECT_TRUE(m.Messages().empty());
}

// ---- AddDocCompilation ----------------------------------------------------

struct AddCase {
  // A version of -1 means that no version was given: the message leaves it out and no element is
  // written. Zero is a real version, which is why it has a row of its own.
  int nVersion;
  const char *pszMessage;
  const char *pszVersionLine; // null: no Version element
};

TEST(DocCompilationAdd, BuildsTheEntryInSchemaOrder) {
  const AddCase cases[] = {
      {-1, "Adding DAT file entry (Key is {0A1B2C3D-0000-4000-8000-00000000000A})",
       nullptr},
      {3,
       "Adding DAT file entry (Key is {0A1B2C3D-0000-4000-8000-00000000000A}, Version 3)",
       "      <Version value=3/>"},
      {0,
       "Adding DAT file entry (Key is {0A1B2C3D-0000-4000-8000-00000000000A}, Version 0)",
       "      <Version value=0/>"},
  };
  for (const AddCase &c : cases) {
    SCOPED_TRACE(c.nVersion);
    // Entry B is already present, so the new entry has to be appended as child 1. An insertion at
    // the front would make the comparison of Object(1) below fail.
    DatModel m(Dat(Entry(kKeyB, History(1))));
    ASSERT_TRUE(m.Parsed());
    CDocCompilation doc("D:\\T\\a.chi", "D:\\T\\a.chm", 1033, c.nVersion, 4, kKeyA,
                        "Disk1");
    EXPECT_EQ(m.Reg().m_ColRegFile.AddDocCompilation(m.Root(), &doc), 1);
    EXPECT_EQ(m.Messages(), Transcript{c.pszMessage});
    ASSERT_EQ(m.DocComps()->ObjectCount(), 2);
    // The expected text fixes the order of the children as well as their values: key, language,
    // then the history with number, title, index and reference. Each nesting level is indented by
    // three spaces.
    std::string expected =
        Lines({"<DocCompilation>",
               "   <DocCompId value=\"{0A1B2C3D-0000-4000-8000-00000000000A}\"/>",
               "   <DocCompLanguage value=1033/>", "   <LocationHistory>",
               "      <ColNum value=4/>", "      <TitleLocation value=\"D:\\T\\a.chm\"/>",
               "      <IndexLocation value=\"D:\\T\\a.chi\"/>",
               "      <LocationRef value=\"Disk1\"/>"});
    // Version comes last inside the history, so its line is slipped in between LocationRef and the
    // closing tags.
    if (c.pszVersionLine)
      expected += Lines({c.pszVersionLine});
    expected += Lines({"   </LocationHistory>", "</DocCompilation>"});
    EXPECT_EQ(m.Written(m.DocComps()->Object(1)), expected);
  }
}

TEST(DocCompilationAdd, AbsentTextsBecomeEmptyValues) {
  DatModel m(Dat(""));
  ASSERT_TRUE(m.Parsed());
  // Null and empty texts are mixed on purpose: the missing .chi, the empty .chm and the missing
  // reference must all be written as value="". Collection number 0 is accepted, so the boundary
  // for a legal number lies between -1 and 0.
  CDocCompilation doc(nullptr, "", 1033, -1, 0, kKeyA, nullptr);
  ASSERT_EQ(m.Reg().m_ColRegFile.AddDocCompilation(m.Root(), &doc), 1);
  EXPECT_EQ(m.Written(m.DocComps()->Object(0)),
            Lines({"<DocCompilation>",
                   "   <DocCompId value=\"{0A1B2C3D-0000-4000-8000-00000000000A}\"/>",
                   "   <DocCompLanguage value=1033/>", "   <LocationHistory>",
                   "      <ColNum value=0/>", "      <TitleLocation value=\"\"/>",
                   "      <IndexLocation value=\"\"/>", "      <LocationRef value=\"\"/>",
                   "   </LocationHistory>", "</DocCompilation>"}));
}

TEST(DocCompilationAdd, FailureRowsAddNothing) {
  DatModel m(Dat(""));
  ASSERT_TRUE(m.Parsed());
  // The structure is complete except for its collection number. The refusal comes before a node is
  // attached, so the section still has no children afterwards.
  CDocCompilation doc("a.chi", "a.chm", 1033, -1, -1, kKeyA, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.AddDocCompilation(m.Root(), &doc), 0);
  EXPECT_EQ(m.DocComps()->ObjectCount(), 0);
  EXPECT_EQ(m.Messages(), Transcript{"Illegal Collection number"});

  DatModel bare("<XML><HTMLHelpDocInfo/></XML>");
  ASSERT_TRUE(bare.Parsed());
  CDocCompilation one("a.chi", "a.chm", 1033, -1, 1, kKeyA, nullptr);
  EXPECT_EQ(bare.Reg().m_ColRegFile.AddDocCompilation(bare.Root(), &one), 0);
  EXPECT_EQ(bare.Messages(),
            Transcript{"Unable to find MSDN DocCompilations information"});
  // Object(0) of the root is the XML element. Its written form shows that a missing
  // DocCompilations section is not created on the way to the failure.
  EXPECT_EQ(bare.Written(bare.Root()->Object(0)),
            Lines({"<XML>", "   <HTMLHelpDocInfo/>", "</XML>"}));
}

// ---- UpdateDocCompilation -------------------------------------------------

TEST(DocCompilationUpdate, ANewCollectionAppendsAHistoryAndLeavesTheOthers) {
  // The entry starts with four children: key, language and the histories for collections 1 and 2.
  // The structure asks for collection 3, so the new history must become child 4 and the count must
  // rise to five.
  DatModel m(Dat(Entry(kKeyA, History(1) + History(2, "<Version value=2/>"))));
  ASSERT_TRUE(m.Parsed());
  CParserElement *pEntry = ChildElement(m.DocComps(), 0);
  // Both histories are written out before the call, because afterwards there would be nothing left
  // to compare them with.
  const std::string before1 = m.Written(pEntry->Object(2));
  const std::string before2 = m.Written(pEntry->Object(3));
  CDocCompilation doc("E:\\n.chi", "E:\\n.chm", 1033, 6, 3,
                      "{0a1b2c3d-0000-4000-8000-00000000000a}", nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.UpdateDocCompilation(pEntry, &doc), 1);
  // The second message, about an existing history, is absent because no history for collection 3
  // was found.
  EXPECT_EQ(m.Messages(), Transcript{"Updating DAT DocComp entry"});
  ASSERT_EQ(pEntry->ObjectCount(), 5);
  EXPECT_EQ(m.Written(pEntry->Object(2)), before1);
  EXPECT_EQ(m.Written(pEntry->Object(3)), before2);
  EXPECT_EQ(
      m.Written(pEntry->Object(4)),
      Lines({"<LocationHistory>", "   <ColNum value=3/>",
             "   <TitleLocation value=\"E:\\n.chm\"/>",
             "   <IndexLocation value=\"E:\\n.chi\"/>", "   <LocationRef value=\"\"/>",
             "   <Version value=6/>", "</LocationHistory>"}));
  // The key keeps its own letter case.
  EXPECT_EQ(m.Written(pEntry->Object(0)),
            Lines({"<DocCompId value=\"{0A1B2C3D-0000-4000-8000-00000000000A}\"/>"}));
}

// The rows pair what a history holds with the version asked for. With 2 stored, -1 removes the
// element and 5 replaces its value; with nothing stored, -1 changes nothing and 5 adds the
// element.
struct VersionCase {
  const char *pszExtra; // what the history holds after LocationRef
  int nVersion;
  const char *pszAfter; // the history's written tail after LocationRef
};

TEST(DocCompilationUpdate, VersionIsDeletedSetOrAdded) {
  // The third and fourth rows hold a Version that is not an integer: one has text, one has no
  // value at all. Both must end as value=5, with no second Version element beside the first. The
  // last row checks that deletion spares a neighbouring element.
  const VersionCase cases[] = {
      {"<Version value=2/>", -1, ""},
      {"<Version value=2/>", 5, "   <Version value=5/>\r\n"},
      {"<Version value=\"2\"/>", 5, "   <Version value=5/>\r\n"},
      {"<Version/>", 5, "   <Version value=5/>\r\n"},
      {"", 5, "   <Version value=5/>\r\n"},
      {"", -1, ""},
      {"<Version value=2/><Extra value=\"kept\"/>", -1, "   <Extra value=\"kept\"/>\r\n"},
  };
  for (const VersionCase &c : cases) {
    SCOPED_TRACE(std::string(c.pszExtra) + " / " + std::to_string(c.nVersion));
    DatModel m(Dat(Entry(kKeyA, History(1) + History(2, c.pszExtra))));
    ASSERT_TRUE(m.Parsed());
    CParserElement *pEntry = ChildElement(m.DocComps(), 0);
    // File names and reference repeat what History(2) wrote, so the Version is the only part of
    // the history that can differ after the update.
    CDocCompilation doc("C:\\t2.chi", "C:\\t2.chm", 1033, c.nVersion, 2, kKeyA, "REF");
    EXPECT_EQ(m.Reg().m_ColRegFile.UpdateDocCompilation(pEntry, &doc), 1);
    EXPECT_EQ(m.Messages(), (Transcript{"Updating DAT DocComp entry",
                                        "Updating existing LocationHistory entry"}));
    // History(1) is child 2 of the entry and History(2) is child 3, so this is the history
    // selected by collection number 2.
    EXPECT_EQ(m.Written(pEntry->Object(3)),
              Lines({"<LocationHistory>", "   <ColNum value=2/>",
                     "   <TitleLocation value=\"C:\\t2.chm\"/>",
                     "   <IndexLocation value=\"C:\\t2.chi\"/>",
                     "   <LocationRef value=\"REF\"/>"}) +
                  c.pszAfter + "</LocationHistory>\r\n");
  }
}

TEST(DocCompilationUpdate, FieldsAreSetInPlaceOrAppendedInOrder) {
  // LocationRef present (to be emptied), TitleLocation held as an integer,
  // IndexLocation missing, an unknown child that must stay.
  DatModel m(
      Dat("<DocCompilation><DocCompId value=\"" + std::string(kKeyA) +
          "\"/><DocCompLanguage value=\"1033\"/><LocationHistory><Note value=\"n\"/>"
          "<LocationRef value=\"OLD\"/><TitleLocation value=5/><ColNum value=2/>"
          "</LocationHistory></DocCompilation>"));
  ASSERT_TRUE(m.Parsed());
  CParserElement *pEntry = ChildElement(m.DocComps(), 0);
  // The null reference has to empty the stored "OLD" rather than leave it alone: an update writes
  // the fields of the structure, including those without a text.
  CDocCompilation doc("F:\\i.chi", "F:\\t.chm", 1033, -1, 2, kKeyA, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.UpdateDocCompilation(pEntry, &doc), 1);
  // Existing elements keep their places, even though ColNum comes last in the source.
  // IndexLocation was missing and is therefore appended after ColNum, not inserted behind
  // TitleLocation.
  EXPECT_EQ(
      m.Written(pEntry),
      Lines({"<DocCompilation>",
             "   <DocCompId value=\"{0A1B2C3D-0000-4000-8000-00000000000A}\"/>",
             "   <DocCompLanguage value=1033/>", "   <LocationHistory>",
             "      <Note value=\"n\"/>", "      <LocationRef value=\"\"/>",
             "      <TitleLocation value=\"F:\\t.chm\"/>", "      <ColNum value=2/>",
             "      <IndexLocation value=\"F:\\i.chi\"/>", "   </LocationHistory>",
             "</DocCompilation>"}));
  // The language came in as the quoted text "1033". The update has to change the type of the value
  // along with the value, which the attribute shows directly and the written form shows by the
  // missing quotes.
  CParserAttribute *pLanguage = ChildElement(pEntry, 1)->FindAttribute("value", 0);
  EXPECT_EQ(pLanguage->ValueType(), PARSER_VALUE_INT);
  EXPECT_EQ(pLanguage->IntValue(), 1033);
  // The path is history (child 2 of the entry), then TitleLocation (child 2 of the history). Its
  // value went the other way, from the integer 5 to a text.
  CParserAttribute *pTitle =
      ChildElement(ChildElement(pEntry, 2), 2)->FindAttribute("value", 0);
  EXPECT_EQ(pTitle->ValueType(), PARSER_VALUE_TEXT);
}

TEST(DocCompilationUpdate, LanguageMissingOrWithoutValueIsSupplied) {
  DatModel m(Dat("<DocCompilation><DocCompId value=\"" + std::string(kKeyA) + "\"/>" +
                 History(1) + "</DocCompilation>" +
                 "<DocCompilation><DocCompId value=\"" + kKeyB +
                 "\"/><DocCompLanguage other=1/>" + History(1) + "</DocCompilation>"));
  ASSERT_TRUE(m.Parsed());
  CParserElement *pFirst = ChildElement(m.DocComps(), 0);
  CParserElement *pSecond = ChildElement(m.DocComps(), 1);
  CDocCompilation docA("C:\\t1.chi", "C:\\t1.chm", 1033, -1, 1, kKeyA, "REF");
  CDocCompilation docB("C:\\t1.chi", "C:\\t1.chm", 1033, -1, 1, kKeyB, "REF");
  EXPECT_EQ(m.Reg().m_ColRegFile.UpdateDocCompilation(pFirst, &docA), 1);
  EXPECT_EQ(m.Reg().m_ColRegFile.UpdateDocCompilation(pSecond, &docB), 1);
  ASSERT_EQ(pFirst->ObjectCount(), 3);
  // A missing language element is appended behind the history, as child 2, not placed in front of
  // it as a newly built entry would have it.
  EXPECT_EQ(m.Written(pFirst->Object(2)), Lines({"<DocCompLanguage value=1033/>"}));
  // Here the element exists without a value attribute, so the attribute is added after the
  // unrelated one, which stays.
  EXPECT_EQ(m.Written(pSecond->Object(1)),
            Lines({"<DocCompLanguage other=1 value=1033/>"}));
}

TEST(DocCompilationUpdate, OnlyTheFirstOfTwoHistoriesWithOneColNumChanges) {
  DatModel m(Dat(Entry(kKeyA, History(2) + History(2))));
  ASSERT_TRUE(m.Parsed());
  CParserElement *pEntry = ChildElement(m.DocComps(), 0);
  // Both histories start out identical. The saved text of the second is what tells an update of
  // the first alone from an update of both.
  const std::string second = m.Written(pEntry->Object(3));
  CDocCompilation doc("N.chi", "N.chm", 1033, 1, 2, kKeyA, "NEW");
  EXPECT_EQ(m.Reg().m_ColRegFile.UpdateDocCompilation(pEntry, &doc), 1);
  EXPECT_EQ(
      m.Written(pEntry->Object(2)),
      Lines({"<LocationHistory>", "   <ColNum value=2/>",
             "   <TitleLocation value=\"N.chm\"/>", "   <IndexLocation value=\"N.chi\"/>",
             "   <LocationRef value=\"NEW\"/>", "   <Version value=1/>",
             "</LocationHistory>"}));
  EXPECT_EQ(m.Written(pEntry->Object(3)), second);
}

// ---- RemoveDocCompilation -------------------------------------------------

TEST(DocCompilationRemove, CollectionByCollectionUntilTheEntryGoes) {
  DatModel m(Dat(Entry(kKeyA, History(1) + History(2)) + Entry(kKeyB, History(1))));
  ASSERT_TRUE(m.Parsed());
  CParserElement *pEntry = ChildElement(m.DocComps(), 0);
  // Removal picks the history by collection number, and the entry survives as long as another
  // history remains. Of the four children, three are left: key, language and the history for
  // collection 2.
  CDocCompilation one(nullptr, nullptr, 1033, -1, 1, kKeyA, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.RemoveDocCompilation(pEntry, &one), 1);
  EXPECT_EQ(m.Messages(),
            Transcript{"Deleting LocationHistory entry from DocCompilation"});
  ASSERT_EQ(m.DocComps()->ObjectCount(), 2);
  ASSERT_EQ(pEntry->ObjectCount(), 3);
  EXPECT_NE(m.Written(pEntry->Object(2)).find("<ColNum value=2/>"), std::string::npos);

  m.Messages().clear();
  // A collection that the entry does not hold counts as success: the result is 1, nothing is
  // reported and nothing is removed.
  CDocCompilation absent(nullptr, nullptr, 1033, -1, 9, kKeyA, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.RemoveDocCompilation(pEntry, &absent), 1);
  EXPECT_TRUE(m.Messages().empty());
  EXPECT_EQ(pEntry->ObjectCount(), 3);

  // This takes the last history, so the entry goes with it. From here on pEntry must not be used,
  // and the checks go through the section instead.
  CDocCompilation two(nullptr, nullptr, 1033, -1, 2, kKeyA, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.RemoveDocCompilation(pEntry, &two), 1);
  EXPECT_EQ(
      m.Messages(),
      (Transcript{"Deleting LocationHistory entry from DocCompilation",
                  "No remaining LocationHistory entries: Deleting DocComplation entry"}));
  ASSERT_EQ(m.DocComps()->ObjectCount(), 1);
  CDocCompilation docB(nullptr, nullptr, 1033, -1, 1, kKeyB, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), &docB),
            m.DocComps()->Object(0));
}

TEST(DocCompilationRemove, NoCollectionDeletesTheWholeEntry) {
  DatModel m(Dat(Entry(kKeyA, History(1) + History(2)) + Entry(kKeyB, History(1))));
  ASSERT_TRUE(m.Parsed());
  // Collection number -1 asks for the entry as a whole, so both histories go in one step and the
  // transcript has a single line. The same structure serves for the search afterwards, because
  // that looks at the key alone.
  CDocCompilation all(nullptr, nullptr, 1033, -1, -1, kKeyA, nullptr);
  EXPECT_EQ(
      m.Reg().m_ColRegFile.RemoveDocCompilation(ChildElement(m.DocComps(), 0), &all), 1);
  EXPECT_EQ(m.Messages(), Transcript{"Deleting DocComplation entry"});
  ASSERT_EQ(m.DocComps()->ObjectCount(), 1);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), &all), nullptr);
}

TEST(DocCompilationRemove, TwoHistoriesWithOneColNumLoseOnlyTheFirst) {
  // Version 9 marks the second history, since the two would otherwise look the same and the test
  // could not tell which one was left.
  DatModel m(Dat(Entry(kKeyA, History(2) + History(2, "<Version value=9/>"))));
  ASSERT_TRUE(m.Parsed());
  CParserElement *pEntry = ChildElement(m.DocComps(), 0);
  CDocCompilation two(nullptr, nullptr, 1033, -1, 2, kKeyA, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.RemoveDocCompilation(pEntry, &two), 1);
  EXPECT_EQ(m.Messages(),
            Transcript{"Deleting LocationHistory entry from DocCompilation"});
  ASSERT_EQ(m.DocComps()->ObjectCount(), 1);
  ASSERT_EQ(pEntry->ObjectCount(), 3);
  EXPECT_NE(m.Written(pEntry->Object(2)).find("<Version value=9/>"), std::string::npos);
}

TEST(DocCompilationRemove, NullEntry) {
  DatModel m(Dat(""));
  ASSERT_TRUE(m.Parsed());
  CDocCompilation doc(nullptr, nullptr, 1033, -1, 1, kKeyA, nullptr);
  // A null entry gives 0, unlike a collection that is not in the entry, which gives 1. Neither is
  // reported.
  EXPECT_EQ(m.Reg().m_ColRegFile.RemoveDocCompilation(nullptr, &doc), 0);
  EXPECT_TRUE(m.Messages().empty());
}

// ---- CleanDATfile (the parts that need no file) ---------------------------

TEST(DocCompilationClean, AbsentKeyDoesNothing) {
  DatModel m(Dat(Entry(kKeyA, History(1))));
  ASSERT_TRUE(m.Parsed());
  // Both ways of leaving out the key are tried, once with a real collection number and once with
  // -1. The number must not matter: without a key the result is 0 and the entry stays.
  EXPECT_EQ(m.Reg().m_ColRegFile.CleanDATfile(m.Root(), 1, nullptr), 0);
  EXPECT_EQ(m.Reg().m_ColRegFile.CleanDATfile(m.Root(), -1, ""), 0);
  EXPECT_TRUE(m.Messages().empty());
  EXPECT_EQ(m.DocComps()->ObjectCount(), 1);
}

// ---- Scale ----------------------------------------------------------------

TEST(DocCompilationFind, LargeSectionFindsTheLastEntry) {
  std::string entries;
  const int nEntries = 20000;
  for (int i = 0; i < nEntries; ++i) {
    // The key takes 25 leading characters, 12 digits and a closing brace, 38 in all, so with the
    // terminator 39 of the 40 bytes are used.
    char szKey[40];
    std::snprintf(szKey, sizeof szKey, "{00000000-0000-4000-8000-%012d}", i);
    entries += Entry(szKey, History(1));
  }
  DatModel m(Dat(entries));
  ASSERT_TRUE(m.Parsed());
  CDocCompilation doc(nullptr, nullptr, 1033, -1, 1,
                      "{00000000-0000-4000-8000-000000019999}", nullptr);
  // Keys are numbered from 0, so the last of 20000 entries ends in 19999 and is child 19999. The
  // keys share their first 25 characters, which makes every comparison run deep into the text
  // before it fails.
  EXPECT_EQ(m.Reg().m_ColRegFile.FindDocCompilation(m.Root(), &doc),
            m.DocComps()->Object(nEntries - 1));
}

} // namespace
