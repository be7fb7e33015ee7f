// LocationTest.cpp - the Location entries, on trees parsed from small texts:
// find, add, update, the in-use rule and delete, with their transcripts.
#include "TestRegistrar.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Runs the Location functions of m_ColRegFile on documents parsed from strings and compares three
// things: the return value, the resulting tree and the exact list of messages. A test assembles
// its text with Dat, Location and Title, gives it to a DatModel and asserts Parsed() before it
// touches the tree. The model owns the registrar and collects what it reports, so the message list
// covers every call since construction or the last clear. Written turns a node back into text,
// which is matched against what Entry or Lines builds.
class DatModel {
public:
  explicit DatModel(const std::string &text) {
    // The registrar gets this object's address as user data, so a DatModel has to stay where it
    // was built. Setting the callback before the parse lets messages from the parse be collected
    // too.
    m_Registrar.SetMessageCallback(&DatModel::Collect, this);
    m_bParsed = m_Registrar.DatDocument().ParseBuffer(text.c_str()) != 0;
  }
  CTestRegistrar &Reg() { return m_Registrar; }
  CParserElement *Root() { return m_Registrar.DatDocument().Root(); }
  bool Parsed() const { return m_bParsed; }
  std::vector<std::string> &Messages() { return m_Messages; }
  // Root() is the level above the XML element, so the path has to name XML itself. Tests use the
  // result unchecked, and only on texts that contain a Locations section.
  CParserElement *Locations() {
    return Root()->FindElement("XML\\HTMLHelpDocInfo\\Locations", 0);
  }
  std::string Written(CParserObject *pNode) {
    CMarkupOutput out;
    m_Registrar.DatDocument().WriteNode(out, pNode, 0);
    // A std::string must not be built from a null pointer, so output without data is replaced by
    // an empty text.
    return std::string(out.Data() ? out.Data() : "", out.Size());
  }

private:
  // Static, to fit a plain function pointer; the model comes back through pUserData. The text is
  // copied into the list, so it need not outlive the call.
  static void Collect(const char *pszText, void *pUserData) {
    static_cast<DatModel *>(pUserData)->m_Messages.push_back(pszText);
  }
  CTestRegistrar m_Registrar;
  std::vector<std::string> m_Messages;
  bool m_bParsed = false;
};

using Transcript = std::vector<std::string>;

// Ends each line with CR LF, the last one included, because the results are compared with the
// writer's output byte for byte.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string &line : lines)
    text += line + "\r\n";
  return text;
}

std::string Dat(const std::string &docComps, const std::string &locations) {
  return "<XML><HTMLHelpDocInfo><Collections/><DocCompilations>" + docComps +
         "</DocCompilations><Locations>" + locations +
         "</Locations></HTMLHelpDocInfo></XML>";
}

std::string Location(const std::string &name, const std::string &extra = std::string()) {
  return "<Location><LocColNum value=1/><LocName value=\"" + name +
         "\"/><TitleString value=\"T\"/><LocPath value=\"D:\\\"/><Volume value=\"V\"/>" +
         extra + "</Location>";
}

// A title whose histories name the given LocationRefs, in order.
std::string Title(const std::string &key, std::initializer_list<const char *> refs) {
  std::string text = "<DocCompilation><DocCompId value=\"" + key + "\"/>";
  // Numbers the histories from 1 in list order: {"First", "Second"} gives ColNum 1 for First and 2
  // for Second. An empty list leaves a title with only its DocCompId.
  int nColNum = 1;
  for (const char *pszRef : refs)
    text += "<LocationHistory><ColNum value=" + std::to_string(nColNum++) +
            "/><LocationRef value=\"" + pszRef + "\"/></LocationHistory>";
  return text + "</DocCompilation>";
}

// The whole entry as written: five children in this order, indented by three spaces, the number
// without quotes. A leftover child, an attribute or another order makes the comparison fail.
std::string Entry(int nColNum, const std::string &name, const std::string &title,
                  const std::string &path, const std::string &volume) {
  return Lines({"<Location>", "   <LocColNum value=" + std::to_string(nColNum) + "/>",
                "   <LocName value=\"" + name + "\"/>",
                "   <TitleString value=\"" + title + "\"/>",
                "   <LocPath value=\"" + path + "\"/>",
                "   <Volume value=\"" + volume + "\"/>", "</Location>"});
}

// ---- FindLocation ---------------------------------------------------------

TEST(LocationFind, ByFirstLocNameWithoutRegardToLetterCase) {
  // Entry 0 has Disc1 only as its second LocName and must be passed over. Entries 1 and 2 both
  // match when case is ignored, and the earlier one wins.
  DatModel m(Dat(
      "", "<Location><LocName value=\"Other\"/><LocName value=\"Disc1\"/></Location>" +
              Location("disc1") + Location("DISC1")));
  ASSERT_TRUE(m.Parsed());
  CLocation loc(0, "Disc1", nullptr, nullptr, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocation(m.Root(), &loc), m.Locations()->Object(1));
  CLocation absent(0, "Disc2", nullptr, nullptr, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocation(m.Root(), &absent), nullptr);
  CLocation noName(0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocation(m.Root(), &noName), nullptr);
  EXPECT_TRUE(m.Messages().empty());
}

TEST(LocationFind, MissingSection) {
  DatModel m("<XML><HTMLHelpDocInfo><DocCompilations/></HTMLHelpDocInfo></XML>");
  ASSERT_TRUE(m.Parsed());
  CLocation loc(0, "Disc1", nullptr, nullptr, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocation(m.Root(), &loc), nullptr);
  EXPECT_EQ(m.Messages(), Transcript{"Unable to find MSDN Locations information"});
}

// ---- AddLocation ----------------------------------------------------------

struct FolderCase {
  std::string titleLocation;
  std::string locPath;
};

TEST(LocationAdd, StoresTheFolderOfTheTitleLocation) {
  const std::string longFolder = "D:\\" + std::string(300, 'f') + "\\";
  // The stored path runs up to and including the last backslash, so D:\MSDN\Disk1\index.chm gives
  // D:\MSDN\Disk1\. A text without a backslash is stored whole.
  const FolderCase cases[] = {
      {"D:\\MSDN\\Disk1\\index.chm", "D:\\MSDN\\Disk1\\"},
      {"index.chm", "index.chm"},
      {"D:\\", "D:\\"},
      {"\\\\server\\share\\a.chm", "\\\\server\\share\\"},
      // Longer than any fixed path buffer: the whole folder is kept.
      {longFolder + "title.chm", longFolder},
  };
  for (const FolderCase &c : cases) {
    SCOPED_TRACE(c.titleLocation);
    // A new model for each case keeps the count at two: Old stays at index 0 and the added entry
    // follows at index 1.
    DatModel m(Dat("", Location("Old")));
    ASSERT_TRUE(m.Parsed());
    CLocation loc(2, "Disc1", c.titleLocation.c_str(), "Disc One", "VOL1");
    EXPECT_EQ(m.Reg().m_ColRegFile.AddLocation(m.Root(), &loc), 1);
    EXPECT_EQ(m.Messages(), Transcript{"Adding DAT file LocationRef entry"});
    ASSERT_EQ(m.Locations()->ObjectCount(), 2);
    EXPECT_EQ(m.Written(m.Locations()->Object(1)),
              Entry(2, "Disc1", "Disc One", c.locPath, "VOL1"));
  }
}

TEST(LocationAdd, AbsentTextsBecomeEmptyValues) {
  DatModel m(Dat("", ""));
  ASSERT_TRUE(m.Parsed());
  // A column number of -1 is written as it is. The empty title and the null volume both give an
  // element with an empty value, not a missing element.
  CLocation loc(-1, "Disc1", "a.chm", "", nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.AddLocation(m.Root(), &loc), 1);
  EXPECT_EQ(m.Written(m.Locations()->Object(0)), Entry(-1, "Disc1", "", "a.chm", ""));
}

TEST(LocationAdd, FailureRowsAddNothing) {
  DatModel m(Dat("", ""));
  ASSERT_TRUE(m.Parsed());
  CLocation noPath(1, "Disc1", "", "T", "V");
  EXPECT_EQ(m.Reg().m_ColRegFile.AddLocation(m.Root(), &noPath), 0);
  EXPECT_EQ(m.Locations()->ObjectCount(), 0);
  EXPECT_EQ(m.Messages(), Transcript{"No Location path specified for Location entry"});

  // Without a Locations section the add fails; the section is not created on demand.
  DatModel bare("<XML><HTMLHelpDocInfo/></XML>");
  ASSERT_TRUE(bare.Parsed());
  CLocation loc(1, "Disc1", "D:\\a.chm", "T", "V");
  EXPECT_EQ(bare.Reg().m_ColRegFile.AddLocation(bare.Root(), &loc), 0);
  EXPECT_EQ(bare.Messages(), Transcript{"Unable to find MSDN Locations information"});
}

// ---- UpdateLocation -------------------------------------------------------

TEST(LocationUpdate, RebuildsTheEntryFromTheRecordAlone) {
  // The old entry differs from a rebuilt one in many ways: lower-case tag, an attribute, an extra
  // Note, a comment, no LocColNum and its LocName after the Volume. It must still be found by
  // name.
  DatModel m(
      Dat("", Location("Other") +
                  "<location kind=\"old\"><Note value=\"x\"/><Volume value=\"OLD\"/>"
                  "<LocName value=\"DISC1\"/><!-- c --></location>"));
  ASSERT_TRUE(m.Parsed());
  CLocation find(0, "disc1", nullptr, nullptr, nullptr);
  CParserElement *pEntry = m.Reg().m_ColRegFile.FindLocation(m.Root(), &find);
  ASSERT_EQ(pEntry, m.Locations()->Object(1));
  CLocation loc(3, "disc1", "E:\\New\\t.chm", "New Title", nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.UpdateLocation(pEntry, &loc), 1);
  EXPECT_EQ(m.Messages(), Transcript{"Updating DAT LocRef entry"});
  EXPECT_EQ(pEntry->AttributeCount(), 0);
  // The same node is refilled, so pEntry stays usable. The name takes the record's spelling, disc1
  // for DISC1, and the null volume replaces OLD with an empty value.
  EXPECT_EQ(m.Written(pEntry), Entry(3, "disc1", "New Title", "E:\\New\\", ""));
  EXPECT_EQ(
      m.Written(m.Locations()->Object(0)),
      Lines({"<Location>", "   <LocColNum value=1/>", "   <LocName value=\"Other\"/>",
             "   <TitleString value=\"T\"/>", "   <LocPath value=\"D:\\\"/>",
             "   <Volume value=\"V\"/>", "</Location>"}));
}

// ---- IsLocationRefInUse and DeleteLocation ---------------------------------

TEST(LocationInUse, OnlyTheFirstHistoryOfEachTitleCounts) {
  // Second appears only as a later history of {A} and {B}, so it counts as not in use. {C} has no
  // history and must not stop the search before {D}, whose third answers for Third.
  DatModel m(Dat(Title("{A}", {"First", "Second"}) + Title("{B}", {"Other", "second"}) +
                     "<DocCompilation><DocCompId value=\"{C}\"/></DocCompilation>" +
                     Title("{D}", {"third"}),
                 ""));
  ASSERT_TRUE(m.Parsed());
  struct {
    const char *pszName;
    int bInUse;
  } const cases[] = {{"First", 1},  {"FIRST", 1},  {"Other", 1}, {"Third", 1},
                     {"Second", 0}, {"Fourth", 0}, {"", 0},      {nullptr, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pszName ? c.pszName : "(null)");
    EXPECT_EQ(m.Reg().m_ColRegFile.IsLocationRefInUse(m.Root(), c.pszName), c.bInUse);
  }
  EXPECT_TRUE(m.Messages().empty());
}

TEST(LocationInUse, MissingDocCompilationsSectionMeansNotInUse) {
  DatModel m("<XML><HTMLHelpDocInfo><Locations/></HTMLHelpDocInfo></XML>");
  ASSERT_TRUE(m.Parsed());
  EXPECT_EQ(m.Reg().m_ColRegFile.IsLocationRefInUse(m.Root(), "First"), 0);
  EXPECT_EQ(m.Messages(), Transcript{"Unable to find MSDN DocCompilations information"});
}

TEST(LocationDelete, KeepsALocationInUseAndDeletesOneNamedOnlyLater) {
  DatModel m(Dat(Title("{A}", {"First", "Second"}) + Title("{B}", {"Other", "Second"}),
                 Location("First") + Location("Second")));
  ASSERT_TRUE(m.Parsed());
  EXPECT_EQ(m.Reg().m_ColRegFile.DeleteLocation(m.Root(), "first"), 0);
  EXPECT_EQ(m.Messages(), Transcript{"LocationRef still in use - will not remove"});
  EXPECT_EQ(m.Locations()->ObjectCount(), 2);

  // Cleared so that the next check sees only what the second delete reports.
  m.Messages().clear();
  EXPECT_EQ(m.Reg().m_ColRegFile.DeleteLocation(m.Root(), "SECOND"), 1);
  EXPECT_TRUE(m.Messages().empty());
  ASSERT_EQ(m.Locations()->ObjectCount(), 1);
  CLocation first(0, "First", nullptr, nullptr, nullptr);
  EXPECT_EQ(m.Reg().m_ColRegFile.FindLocation(m.Root(), &first),
            m.Locations()->Object(0));

  // An unknown name also answers 0, but silently; only the refusal of a location in use gives a
  // message.
  EXPECT_EQ(m.Reg().m_ColRegFile.DeleteLocation(m.Root(), "Absent"), 0);
  EXPECT_TRUE(m.Messages().empty());
}

TEST(LocationDelete, MissingDocCompilationsSectionStillDeletes) {
  // With no titles to search, the in-use check reports the missing section and answers 0, so the
  // delete goes ahead and returns 1.
  DatModel m("<XML><HTMLHelpDocInfo><Locations>" + Location("First") +
             "</Locations></HTMLHelpDocInfo></XML>");
  ASSERT_TRUE(m.Parsed());
  EXPECT_EQ(m.Reg().m_ColRegFile.DeleteLocation(m.Root(), "First"), 1);
  EXPECT_EQ(m.Messages(), Transcript{"Unable to find MSDN DocCompilations information"});
  EXPECT_EQ(m.Locations()->ObjectCount(), 0);
}

} // namespace
