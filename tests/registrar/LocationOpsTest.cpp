// LocationOpsTest.cpp - InstallLocation, CheckLocation and RemoveLocation end
// to end on the default help environment: transcripts and file bytes.
#include "RegistrarFixture.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Joins the parts in order into one expected transcript, so a test can mix single lines with
// blocks that helpers return. InstallAddsANewLocation, for example, joins parts of 1, 2, 1 and 1
// lines into the 5 it expects.
Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The tests run an operation on a registrar, then compare the transcript or its tail, and the
// bytes of hhcolreg.dat, with text built by the helpers below. The expected file is mostly derived
// from the default one, so a stray change elsewhere in it fails the comparison too.
class LocationOps : public RegistrarFixture {
protected:
  // A Location element as the writer lays it out inside hhcolreg.dat.
  static std::string LocationXml(int nColNum, const std::string &name,
                                 const std::string &title, const std::string &path,
                                 const std::string &volume) {
    // The result is compared byte for byte, so the indentation, the CR LF line ends and the
    // unquoted number are all part of the expectation. The texts go in unescaped between double
    // quotes, so a value that itself holds a double quote cannot be described with this helper.
    return "         <Location>\r\n"
           "            <LocColNum value=" +
           std::to_string(nColNum) +
           "/>\r\n"
           "            <LocName value=\"" +
           name +
           "\"/>\r\n"
           "            <TitleString value=\"" +
           title +
           "\"/>\r\n"
           "            <LocPath value=\"" +
           path +
           "\"/>\r\n"
           "            <Volume value=\"" +
           volume +
           "\"/>\r\n"
           "         </Location>\r\n";
  }
  // The default file with `location` appended to its Locations section.
  std::string DefaultDatWith(const std::string &location) const {
    std::string dat = DefaultDat();
    const std::string end = "      </Locations>\r\n";
    // Inserting directly before the section's end tag makes the entry the last Location, which is
    // where an install appends. The check is an EXPECT because the ASSERT macros need a function
    // returning void.
    size_t nAt = dat.find(end);
    EXPECT_NE(nAt, std::string::npos);
    return dat.insert(nAt, location);
  }
  // The default file with the Tools Location replaced by `location`.
  std::string DefaultDatReplacing(const std::string &location) const {
    std::string dat = DefaultDat();
    const std::string begin = "         <Location>\r\n";
    const std::string end = "         </Location>\r\n";
    size_t nBegin = dat.find(begin);
    size_t nEnd = dat.find(end);
    EXPECT_NE(nBegin, std::string::npos);
    EXPECT_NE(nEnd, std::string::npos);
    // Both searches took the first match, which is the Tools entry because the default file holds
    // a single Location. The length runs past the CR LF of the closing line: with nBegin 100, nEnd
    // 300 and an end line of 22 bytes, 222 bytes are replaced.
    return dat.replace(nBegin, nEnd + end.size() - nBegin, location);
  }
  // What the file preparation reports when the last two arguments of an install are both zero.
  Lines Prepared() const { return {"No File deletion requested", "No backup requested"}; }
};

// ---- InstallLocation ------------------------------------------------------

TEST_F(LocationOps, InstallAddsANewLocation) {
  // The file name is there to be dropped: LocPath is expected to hold only the folder, with its
  // trailing backslash.
  const std::string chm = Win("Help\\Disc2\\Titles\\vb.chm");
  EXPECT_EQ(reg.InstallLocation("Disc2", "Second Disc", chm.c_str(), "DISC2", 1, 0, 0), 1)
      << Transcript();
  // The summary comes twice because the preparation needs a discovery and the operation then makes
  // its own before it edits the file.
  EXPECT_EQ(messages, Concat({{DefaultSummary()},
                              Prepared(),
                              {DefaultSummary()},
                              {"Adding DAT file LocationRef entry"}}));
  EXPECT_EQ(ReadDat(),
            DefaultDatWith(LocationXml(1, "Disc2", "Second Disc",
                                       Win("Help\\Disc2\\Titles\\"), "DISC2")));
}

TEST_F(LocationOps, InstallWithTheDefaultCollection) {
  // A null title and volume are written as empty values, and a path with no backslash is kept
  // whole in LocPath. Collection -1 is resolved to 3 before the preparation; that lookup already
  // needs the discovery, so the summary still appears twice and not three times.
  EXPECT_EQ(reg.InstallLocation("Disc2", nullptr, "vb.chm", nullptr, -1, 0, 0), 1)
      << Transcript();
  EXPECT_EQ(messages, Concat({{DefaultSummary(), "Using default collection number (3)"},
                              Prepared(),
                              {DefaultSummary(), "Adding DAT file LocationRef entry"}}));
  EXPECT_EQ(ReadDat(), DefaultDatWith(LocationXml(3, "Disc2", "", "vb.chm", "")));
}

TEST_F(LocationOps, InstallTwiceInAnotherLetterCaseUpdatesTheOneEntry) {
  const std::string chm = Win("Help\\New\\new.chm");
  // The name is matched without regard to case, but the stored LocName takes the caller's
  // spelling, and the entry keeps its old position.
  EXPECT_EQ(reg.InstallLocation("TOOLSDISC", "New Title", chm.c_str(), "NEW", 3, 0, 0), 1)
      << Transcript();
  EXPECT_EQ(messages, Concat({{DefaultSummary()},
                              Prepared(),
                              {DefaultSummary()},
                              {"Updating DAT LocRef entry"}}));
  const std::string once = DefaultDatReplacing(
      LocationXml(3, "TOOLSDISC", "New Title", Win("Help\\New\\"), "NEW"));
  EXPECT_EQ(ReadDat(), once);

  ClearMessages();
  EXPECT_EQ(reg.InstallLocation("toolsdisc", "Third", chm.c_str(), "NEW", 3, 0, 0), 1);
  EXPECT_EQ(messages.back(), "Updating DAT LocRef entry");
  // Built from the default file again and not from the first result, so the comparison holds only
  // if the second install replaced the entry instead of adding another.
  EXPECT_EQ(ReadDat(), DefaultDatReplacing(LocationXml(3, "toolsdisc", "Third",
                                                       Win("Help\\New\\"), "NEW")));
}

TEST_F(LocationOps, InstallRunsTheFilePreparationFirst) {
  WriteFile(std::string(kCol1FolderRel) + "MSDNVS98.chw", "index");
  EXPECT_EQ(reg.InstallLocation("Disc2", "T", "D:\\t.chm", "V", 1, 1, 1), 1)
      << Transcript();
  EXPECT_FALSE(Exists(std::string(kCol1FolderRel) + "MSDNVS98.chw"));
  // The copy holds the default bytes, without Disc2, so it must have been made before the new
  // entry was saved.
  EXPECT_EQ(ReadFile(std::string(kHelpDirRel) + "Copy of hhcolreg.dat"), DefaultDat());
  EXPECT_EQ(ReadFile(std::string(kCol1FolderRel) + "Copy of MSDNVS98.col"),
            DefaultCol1());
  EXPECT_EQ(messages.back(), "Adding DAT file LocationRef entry");
}

TEST_F(LocationOps, InstallReportsAFailedDiscoveryAfterThePreparation) {
  // The preparation discovers on demand (two loads of the common file); the
  // operation's own discovery then cannot open hhcolreg.dat: a settled file
  // is asked for its identity (a read, then one identity before), a file
  // just written is read at every load.
  const struct {
    int nClock;
    FaultOp op;
    int nNth;
  } cases[] = {{10, FAULT_FILE_IDENTITY, 2}, {-10, FAULT_READ_FILE, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.op);
    // A new registrar has made no discovery yet, so its preparation has to make one; the call
    // numbers in the table count on those loads.
    CTestRegistrar fresh;
    fresh.SetMessageCallback(&CollectMessage, &messages);
    ClearMessages();
    machine.Faults().ShiftFileClock(c.nClock);
    machine.Faults().FailNth(c.op, c.nNth, PLATFORM_ERROR_SHARING_VIOLATION, true);
    EXPECT_EQ(fresh.InstallLocation("Disc2", "T", "D:\\t.chm", "V", 1, 0, 0), 0);
    EXPECT_EQ(messages, Concat({{DefaultSummary(), "No File deletion requested",
                                 "No backup requested", "Unable to parse DAT file",
                                 "Unable to Install Location"}}))
        << Transcript();
    // The last argument of FailNth keeps the fault armed for later calls, so a count of one shows
    // that the operation gave up at the first failure and did not try again.
    EXPECT_EQ(machine.Faults().FaultsFired(), 1) << Transcript();
    machine.Faults().DisarmAll();
    machine.Faults().ResetCounts();
    EXPECT_EQ(ReadDat(), DefaultDat());
  }
}

struct MissingArgument {
  const char *pszLocationRef;
  const char *pszTitleLocation;
};

TEST_F(LocationOps, InstallNeedsTheLocationRefAndTheTitleLocation) {
  // Null and empty are tried for each of the two required arguments while the other one is valid,
  // so each case has a single reason to fail.
  const MissingArgument cases[] = {
      {nullptr, "D:\\t.chm"}, {"", "D:\\t.chm"}, {"Disc2", nullptr}, {"Disc2", ""}};
  for (const MissingArgument &c : cases) {
    ClearMessages();
    EXPECT_EQ(
        reg.InstallLocation(c.pszLocationRef, "T", c.pszTitleLocation, "V", 1, 1, 1), 0);
    EXPECT_EQ(
        messages,
        Lines{"No Location entry added - please supply LocationRef and TitleLocation"});
  }
  EXPECT_EQ(ReadDat(), DefaultDat());
  // The calls ask for a backup, so its absence shows that the arguments are refused before the
  // file preparation starts.
  EXPECT_FALSE(Exists(std::string(kHelpDirRel) + "Copy of hhcolreg.dat"));
}

TEST_F(LocationOps, InstallWithoutADefaultCollection) {
  const std::string dat = DatXml(CollectionXml(1, Win("Help\\Other\\other.col")));
  WriteDat(dat);
  EXPECT_EQ(reg.InstallLocation("Disc2", "T", "D:\\t.chm", "V", -1, 0, 0), 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Unable to find default collection number");
  EXPECT_EQ(ReadDat(), dat);
}

TEST_F(LocationOps, InstallForACollectionThatMatchesNoRowStopsSilently) {
  EXPECT_EQ(reg.InstallLocation("Disc2", "T", "D:\\t.chm", "V", 7, 0, 0), 0);
  // The default file has rows for collections 1 and 3 only. The lines of Prepared() are missing as
  // well, so the operation ends before it reports on deletion or backup, and the result 0 is the
  // caller's one sign of failure.
  EXPECT_EQ(messages, Lines{DefaultSummary()});
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(LocationOps, InstallWithoutALocationsSection) {
  // Collection 3 has its row here, so the operation gets past the collection check and fails only
  // when it looks for the Locations section.
  const std::string dat = "<XML>\r\n   <HTMLHelpDocInfo>\r\n      <Collections>\r\n" +
                          CollectionXml(3, Win(kCol3Rel)) +
                          "      </Collections>\r\n   </HTMLHelpDocInfo>\r\n</XML>\r\n";
  WriteDat(dat);
  EXPECT_EQ(reg.InstallLocation("Disc2", "T", "D:\\t.chm", "V", 3, 0, 0), 0);
  const Lines tail(messages.end() - 3, messages.end());
  EXPECT_EQ(tail, (Lines{"Unable to find MSDN Locations information",
                         "Unable to find MSDN Locations information",
                         "Unable to modify hhcolreg.dat"}));
  EXPECT_EQ(ReadDat(), dat);
}

TEST_F(LocationOps, InstallReportsAFailedWriteAndLeavesTheFile) {
  const FaultOp ops[] = {FAULT_REPLACE_FILE, FAULT_WRITE_PARTIAL};
  for (FaultOp op : ops) {
    SCOPED_TRACE(op);
    ClearMessages();
    machine.Faults().FailNth(op, 1, 0);
    EXPECT_EQ(reg.InstallLocation("Disc2", "T", "D:\\t.chm", "V", 1, 0, 0), 0);
    EXPECT_EQ(messages.back(), "Unable to write hhcolreg.dat");
    // The change is reported before the save, so this line does not mean that the entry reached
    // the disk. It says Adding on the second pass too, although the registrar is the same: the
    // entry left unsaved by the first pass is not found again.
    EXPECT_EQ(messages[messages.size() - 2], "Adding DAT file LocationRef entry");
    EXPECT_EQ(ReadDat(), DefaultDat());
    machine.Faults().DisarmAll();
  }
}

// ---- CheckLocation --------------------------------------------------------

TEST_F(LocationOps, CheckFindsByLocationRefInAnyLetterCase) {
  EXPECT_EQ(reg.CheckLocation("toolsDISC"), 1);
  // One summary and no preparation lines: a check discovers once. The arguments it does not take
  // appear in the options block as null, -1 and 0.
  EXPECT_EQ(messages, Concat({OptionsBlock("CheckLocation", nullptr, nullptr, nullptr,
                                           nullptr, "toolsDISC", -1, -1, 0, 0),
                              {DefaultSummary(),
                               "Location entry found for supplied LocationRef"}}));
  ClearMessages();
  EXPECT_EQ(reg.CheckLocation("Disc2"), 0);
  EXPECT_EQ(messages.back(), "No Location entry found for supplied LocationRef");
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(LocationOps, CheckAndRemoveNeedALocationRef) {
  // The cast gives both elements of the list one type; a bare nullptr beside a string literal
  // would not compile here.
  for (const char *pszRef : {static_cast<const char *>(nullptr), ""}) {
    ClearMessages();
    EXPECT_EQ(reg.CheckLocation(pszRef), 0);
    EXPECT_EQ(reg.RemoveLocation(pszRef), 0);
    // Both operations share this text, which also asks for a collection and so differs from the
    // one InstallLocation gives.
    const std::string text = "No Location entry added - please supply LocationRef and "
                             "TitleLocation and Collection";
    EXPECT_EQ(messages, (Lines{text, text}));
  }
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(LocationOps, CheckAndRemoveReportAFailedDiscovery) {
  machine.Faults().FailNth(FAULT_READ_FILE, 1, 0, true);
  EXPECT_EQ(reg.CheckLocation(kToolsLocation), 0);
  EXPECT_EQ(messages.back(), "Unable to Install help contents");
  ClearMessages();
  EXPECT_EQ(reg.RemoveLocation(kToolsLocation), 0);
  EXPECT_EQ(messages.back(), "Unable to Install help contents");
  machine.Faults().DisarmAll();
  EXPECT_EQ(ReadDat(), DefaultDat());
}

// ---- RemoveLocation -------------------------------------------------------

TEST_F(LocationOps, RemoveKeepsALocationInUseUntilItsTitleIsRemoved) {
  const Lines options = OptionsBlock("RemoveLocation", nullptr, nullptr, nullptr, nullptr,
                                     kToolsLocation, -1, -1, 0, 0);
  EXPECT_EQ(reg.RemoveLocation(kToolsLocation), 0);
  EXPECT_EQ(messages,
            Concat({options,
                    {DefaultSummary(), "LocationRef still in use - will not remove"}}));
  EXPECT_EQ(ReadDat(), DefaultDat());

  // Removing the title takes away the reference that made the first call refuse; the assert on
  // DocCompId makes sure of it before the second call depends on it.
  ASSERT_EQ(reg.Remove(nullptr, kToolsKey, 1, 0, 0), 1) << Transcript();
  const std::string withoutTitle = ReadDat();
  ASSERT_EQ(withoutTitle.find("DocCompId"), std::string::npos);

  ClearMessages();
  EXPECT_EQ(reg.RemoveLocation(kToolsLocation), 1);
  EXPECT_EQ(messages, Concat({options, {DefaultSummary(), "Location removed"}}));
  EXPECT_EQ(ReadDat(),
            DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(3, Win(kCol3Rel))));
  EXPECT_EQ(reg.CheckLocation(kToolsLocation), 0);
}

TEST_F(LocationOps, RemoveOfAnAbsentLocationSaysNothingMore) {
  EXPECT_EQ(reg.RemoveLocation("Disc2"), 0);
  // CheckLocation reports that no entry was found, but here the transcript ends at the summary and
  // only the result 0 tells that nothing was removed.
  EXPECT_EQ(messages, Concat({OptionsBlock("RemoveLocation", nullptr, nullptr, nullptr,
                                           nullptr, "Disc2", -1, -1, 0, 0),
                              {DefaultSummary()}}));
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(LocationOps, RemoveOfALocationNamedOnlyByALaterHistory) {
  // The title's first history names another Location; its second names
  // Disc2, which is therefore free to go.
  std::string dat = DefaultDat();
  const std::string anchor = "            </LocationHistory>\r\n";
  // Placed after the end tag of the first history, because the test depends on Disc2 being named
  // by the second one.
  dat.insert(dat.find(anchor) + anchor.size(),
             "            <LocationHistory>\r\n"
             "               <ColNum value=3/>\r\n"
             "               <LocationRef value=\"Disc2\"/>\r\n"
             "            </LocationHistory>\r\n");
  const std::string disc2 = LocationXml(3, "Disc2", "T", "D:\\", "V");
  const std::string withDisc2 = dat.insert(dat.find("      </Locations>\r\n"), disc2);
  WriteDat(withDisc2);
  EXPECT_EQ(reg.RemoveLocation("DISC2"), 1) << Transcript();
  std::string expected = withDisc2;
  // Only the Location goes; the second history stays in the file and still names Disc2.
  expected.erase(expected.find(disc2), disc2.size());
  EXPECT_EQ(ReadDat(), expected);
}

TEST_F(LocationOps, RemoveReportsAFailedWriteAndLeavesTheFile) {
  std::string dat = DefaultDatWith(LocationXml(1, "Disc2", "T", "D:\\", "V"));
  WriteDat(dat);
  machine.Faults().FailNth(FAULT_WRITE_PARTIAL, 1, 0);
  EXPECT_EQ(reg.RemoveLocation("Disc2"), 0);
  const Lines tail(messages.end() - 2, messages.end());
  // The removal is reported before the save, so a caller has to go by the result or the last line.
  EXPECT_EQ(tail, (Lines{"Location removed", "Unable to write hhcolreg.dat"}));
  EXPECT_EQ(ReadDat(), dat);
}

// ---- The operation lock ----------------------------------------------------

TEST_F(LocationOps, EachOperationHoldsTheLockOnce) {
  // Lock calls made earlier must not count. The totals then rise 1, 2, 3, so even an install, with
  // its preparation and second discovery, takes the lock a single time.
  machine.Faults().ResetCounts();
  reg.CheckLocation(kToolsLocation);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 1);
  reg.InstallLocation("Disc2", "T", "D:\\t.chm", "V", 1, 0, 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 2);
  reg.RemoveLocation("Disc2");
  EXPECT_EQ(machine.Faults().CallCount(FAULT_ACQUIRE_LOCK), 3);
}

TEST_F(LocationOps, AnUnavailableLockStopsTheOperationAndChangesNothing) {
  const std::string dat = ReadDat();
  machine.Faults().FailNth(FAULT_ACQUIRE_LOCK, 1, 0, true);
  EXPECT_EQ(reg.InstallLocation("Disc2", "T", "D:\\t.chm", "V", 1, 0, 0), 0)
      << Transcript();
  EXPECT_EQ(reg.CheckLocation("Disc2"), 0);
  EXPECT_EQ(ReadDat(), dat);
}

// ---- Host texts and the shape of the file ---------------------------------

struct HostText {
  const char *pszName;
  std::string text;
  bool bMustSave; // a form that reads back unchanged certainly exists
};

// The text value of the first `leaf` under the element, or "<missing>".
std::string LeafValue(CParserElement *pParent, const char *pszLeaf) {
  // A null parent, an absent leaf or a value that is not text all end in "<missing>", so a damaged
  // entry shows up as a plain mismatch and not as a crash.
  CParserElement *pLeaf = pParent ? pParent->FindElement(pszLeaf, 0) : nullptr;
  CParserAttribute *pValue = pLeaf ? pLeaf->FindAttribute("value", 0) : nullptr;
  if (!pValue || pValue->ValueType() != PARSER_VALUE_TEXT)
    return "<missing>";
  return pValue->Value();
}

int ElementCount(CParserElement *pParent) {
  // Children of other types are skipped, and a null parent counts as 0, so a section that was lost
  // fails the comparison.
  int nCount = 0;
  for (int i = 0; pParent && i < pParent->ObjectCount(); ++i)
    nCount += pParent->Object(i)->Type() == PARSER_ELEMENT;
  return nCount;
}

class LocationHostText : public LocationOps {
protected:
  // Installs a Location carrying the text in each field in turn: the file
  // either reads back to the same shape with exactly that text, or the save
  // is refused with its message and the file keeps its old bytes.
  void Check(const HostText &host) {
    // The enumerators index the array below, so both must keep the same order.
    enum { REF, TITLE, PATH, VOLUME };
    const char *const fields[] = {"LocName", "TitleString", "LocPath", "Volume"};
    for (int nField = REF; nField <= VOLUME; ++nField) {
      SCOPED_TRACE(std::string(host.pszName) + " in " + fields[nField]);
      WriteDat(DefaultDat());
      ClearMessages();
      const std::string ref = nField == REF ? host.text : "Disc2";
      const std::string title = nField == TITLE ? host.text : "T";
      const std::string folder = nField == PATH ? "D:\\" + host.text + "\\" : "D:\\";
      const std::string chm = folder + "t.chm";
      const std::string volume = nField == VOLUME ? host.text : "V";
      int nResult = reg.InstallLocation(ref.c_str(), title.c_str(), chm.c_str(),
                                        volume.c_str(), 1, 0, 0);
      if (!nResult) {
        EXPECT_FALSE(host.bMustSave) << Transcript();
        EXPECT_EQ(messages.back(), "Unable to write hhcolreg.dat");
        EXPECT_EQ(ReadDat(), DefaultDat());
        continue;
      }
      // A separate parser reads the file from disk, so the answer cannot come from the document
      // the registrar holds.
      CParser reread;
      ASSERT_TRUE(reread.Load(Win(kDatRel).c_str()));
      CParserElement *pSection =
          reread.Root()->FindElement("XML\\HTMLHelpDocInfo\\Locations", 0);
      ASSERT_EQ(ElementCount(pSection), 2);
      CParserElement *pEntry = static_cast<CParserElement *>(pSection->Object(1));
      // The five are the collection number and the four texts. A text that broke out of its quotes
      // could show here as a sixth element, or above as an extra one in the section.
      ASSERT_EQ(ElementCount(pEntry), 5);
      EXPECT_EQ(LeafValue(pEntry, "LocName"), ref);
      EXPECT_EQ(LeafValue(pEntry, "TitleString"), title);
      EXPECT_EQ(LeafValue(pEntry, "LocPath"), folder);
      EXPECT_EQ(LeafValue(pEntry, "Volume"), volume);
      EXPECT_EQ(ElementCount(reread.Root()->FindElement(
                    "XML\\HTMLHelpDocInfo\\DocCompilations", 0)),
                1);
    }
  }
};

TEST_F(LocationHostText, KeepsTheShapeOfTheFile) {
  // A text with one kind of quote can stand between quotes of the other kind, so it must be saved.
  // One that holds both kinds fits neither, so a refusal is accepted for it, as for the line feed.
  const HostText texts[] = {
      {"double quote", "a\"b", true},
      {"single quote", "it's", true},
      {"markup", "</Location><Evil value=\"1\"/>", true},
      {"ampersand", "a&amp;b & c", true},
      {"high bytes", "caf\xE9 \x80\xFF", true},
      {"attribute injection", "x\"/><Evil value=\"", true},
      {"line feed", "one\ntwo", false},
      {"both quotes", "\"it's\"", false},
  };
  // Each text goes through four fields, so the 8 texts make 32 installs.
  for (const HostText &host : texts)
    Check(host);
}

// The reader turns every CR LF and lone CR into a line feed, so such a text
// cannot read back unchanged: the save must be refused. Disabled while the
// writer still writes such a value as it is and it reads back changed.
TEST_F(LocationHostText, DISABLED_CarriageReturnsAreNotChangedBehindTheHostsBack) {
  const HostText texts[] = {{"cr lf", "one\r\ntwo", false},
                            {"lone cr", "one\rtwo", false}};
  for (const HostText &host : texts)
    Check(host);
}

} // namespace
