// ParseRecordTest.cpp - a model's last parse, kept for one operation.
//
// The record is driven directly with a parser that counts its parses, on
// files of a scratch machine: a reused load must give what a fresh parse
// would (answer, diagnostics in order, tree), and anything that could make
// the kept parse differ from the file (another file or time, another path,
// a change of the document, the end of the operation, a file written too
// recently to tell) must make the next load parse. The machine's file clock
// is moved on, so that the files the tests write count as settled unless a
// test says otherwise.
#include "registrar/model/ParseRecord.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A parser that counts its parses (BeginParse starts each one).
class CCountingParser : public CParser {
public:
  int BeginParse() override {
    ++nParses;
    return CParser::BeginParse();
  }
  int nParses = 0;
};

struct Diagnostic {
  int nCode;
  std::string text;
  int nLine;
  int nColumn;
  bool operator==(const Diagnostic &o) const {
    return nCode == o.nCode && text == o.text && nLine == o.nLine && nColumn == o.nColumn;
  }
};

void Collect(int nCode, const char *pszText, int nLine, int nColumn, void *pUserData) {
  static_cast<std::vector<Diagnostic> *>(pUserData)->push_back(
      {nCode, pszText, nLine, nColumn});
}

// Parses fine, with one warning at its end.
const char kWarned[] = "<XML>\r\n   <A value=1/>\r\n</XML>\r\n</Stray>\r\n";
// Fails: an integer beyond 32 bits, inside the top element (so the parse
// keeps nothing of the document).
const char kFailing[] =
    "<XML>\r\n   <A value=1/>\r\n   <B value=4294967297/>\r\n</XML>\r\n";

class ParseRecord : public ::testing::Test {
public:
  ParseRecord() : record(parser) {
    record.SetReportCallback(&Collect, &diagnostics);
    machine.WriteFile("a.dat", kWarned);
    machine.Faults().ShiftFileClock(kSettled);
  }
  enum { kSettled = 10, kJustWritten = -10 };

  // Rewrites a.dat in place as a later writer would: its time moves on.
  void RewriteLater(const std::string &bytes) {
    const std::filesystem::path host = machine.HostPath("a.dat");
    const auto before = std::filesystem::last_write_time(host);
    machine.WriteFile("a.dat", bytes);
    std::filesystem::last_write_time(host, before + std::chrono::seconds(1));
  }

  std::string Path(const char *pszName = "a.dat") const {
    return machine.WinPath(pszName);
  }
  int Load(const char *pszName = "a.dat") { return record.Load(Path(pszName).c_str()); }
  // The value of element pszName under XML, or -1.
  int Value(const char *pszName) {
    CParserElement *pElement =
        parser.Root()->FindElement((std::string("XML\\") + pszName).c_str(), 0);
    CParserAttribute *pValue = pElement ? pElement->FindAttribute("value", 0) : nullptr;
    return pValue ? pValue->IntValue() : -1;
  }

  CTestMachine machine;
  CCountingParser parser;
  CParseRecord record;
  std::vector<Diagnostic> diagnostics;
};

} // namespace

TEST_F(ParseRecord, OutsideAnOperationEveryLoadParses) {
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(parser.nParses, 2);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].nCode, PARSER_WARN_UNEXPECTED_END_TAG);
  EXPECT_EQ(diagnostics[0], diagnostics[1]);
}

TEST_F(ParseRecord, AnUnchangedFileIsParsedOnceAndItsDiagnosticsReplayed) {
  // The same file, once parsed fine with a warning, once failing with an
  // error after a complete element: each load answers and reports as the
  // first, and the document stays what that parse built.
  for (const char *pszBytes : {kWarned, kFailing}) {
    SCOPED_TRACE(pszBytes);
    machine.WriteFile("a.dat", pszBytes);
    diagnostics.clear();
    parser.nParses = 0;
    record.BeginKeeping();
    const int bFirst = Load();
    EXPECT_EQ(bFirst, pszBytes == kFailing ? 0 : 1);
    const std::vector<Diagnostic> first = diagnostics;
    ASSERT_FALSE(first.empty());
    const int nTopLevel = parser.Root()->ObjectCount();
    const int nValue = Value("A");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Load(), bFirst);
    EXPECT_EQ(parser.nParses, 1);
    std::vector<Diagnostic> expected;
    for (int i = 0; i < 4; ++i)
      expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(diagnostics, expected);
    EXPECT_EQ(parser.Root()->ObjectCount(), nTopLevel);
    EXPECT_EQ(Value("A"), nValue);
    record.EndKeeping();
  }
}

TEST_F(ParseRecord, WhatCouldDifferFromTheFileMakesTheNextLoadParse) {
  struct Case {
    const char *pszWhat;
    void (*change)(ParseRecord &);
    int nValue;
  };
  const Case cases[] = {
      // The same size, one byte different, in the same file: its time tells.
      {"other bytes written later",
       [](ParseRecord &t) {
         t.RewriteLater("<XML>\r\n   <A value=2/>\r\n</XML>\r\n</Stray>\r\n");
       },
       2},
      // Another file renamed over it, as a save does: its number tells.
      {"another file of the same size",
       [](ParseRecord &t) {
         const std::string bytes = "<XML>\r\n   <A value=3/>\r\n</XML>\r\n</Stray>\r\n";
         ASSERT_TRUE(
             Files().ReplaceWholeFile(t.Path().c_str(), bytes.data(), bytes.size()));
       },
       3},
      {"another path with the same bytes",
       [](ParseRecord &t) { t.machine.WriteFile("b.dat", kWarned); }, 1},
      {"the document changes or is saved", [](ParseRecord &t) { t.record.Forget(); }, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszWhat);
    machine.WriteFile("a.dat", kWarned);
    parser.nParses = 0;
    record.BeginKeeping();
    ASSERT_EQ(Load(), 1);
    c.change(*this);
    const bool bOtherPath = std::string(c.pszWhat).find("path") != std::string::npos;
    diagnostics.clear();
    EXPECT_EQ(Load(bOtherPath ? "b.dat" : "a.dat"), 1);
    EXPECT_EQ(parser.nParses, 2);
    EXPECT_EQ(Value("A"), c.nValue);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].nCode, PARSER_WARN_UNEXPECTED_END_TAG);
    record.EndKeeping();
  }
}

TEST_F(ParseRecord, AFileThatCannotBeOpenedFailsTheLoadAndLeavesTheDocument) {
  // A kept file is asked for its identity, one not kept is read; either
  // call failing fails the load as a failing read did, with its error.
  const struct {
    int nClock;
    FaultOp op;
    int nParses;
  } cases[] = {{kSettled, FAULT_FILE_IDENTITY, 1}, {kJustWritten, FAULT_READ_FILE, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.op);
    machine.Faults().ShiftFileClock(c.nClock);
    parser.nParses = 0;
    record.BeginKeeping();
    ASSERT_EQ(Load(), 1);
    diagnostics.clear();
    machine.Faults().ResetCounts();
    machine.Faults().FailNth(c.op, 1, PLATFORM_ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(machine.Faults().FaultsFired(), 1);
    EXPECT_EQ(System().LastError(), (uint32_t)PLATFORM_ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(diagnostics.empty());
    EXPECT_EQ(Value("A"), 1);
    // Opened again, the file is the one parsed, and the document is still
    // its parse.
    EXPECT_EQ(Load(), 1);
    EXPECT_EQ(parser.nParses, c.nParses);
    EXPECT_EQ(diagnostics.size(), 1u);
    record.EndKeeping();
  }
}

TEST_F(ParseRecord, AKeptFileIsNeitherReadNorParsedAgain) {
  record.BeginKeeping();
  ASSERT_EQ(Load(), 1);
  machine.Faults().ResetCounts();
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_READ_FILE), 0);
  EXPECT_EQ(machine.Faults().CallCount(FAULT_FILE_IDENTITY), 2);
  EXPECT_EQ(parser.nParses, 1);
  record.EndKeeping();
}

TEST_F(ParseRecord, AFileWrittenTooRecentlyToTellIsParsedAtEveryLoad) {
  // Its time may not move when it is written again within the clock's
  // tick: rewritten in place with bytes of the same size and nothing else
  // to tell, the next load still gives the new bytes.
  machine.Faults().ShiftFileClock(kJustWritten);
  record.BeginKeeping();
  ASSERT_EQ(Load(), 1);
  machine.WriteFile("a.dat", "<XML>\r\n   <A value=2/>\r\n</XML>\r\n</Stray>\r\n");
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Value("A"), 2);
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(parser.nParses, 3);
  ASSERT_EQ(diagnostics.size(), 3u);
  EXPECT_EQ(diagnostics[0], diagnostics[2]);
  record.EndKeeping();
}

TEST_F(ParseRecord, TheOutermostOperationsEndDropsWhatWasKept) {
  record.BeginKeeping();
  ASSERT_EQ(Load(), 1);
  // An operation nested in the first one ends: the outer one still reuses.
  record.BeginKeeping();
  EXPECT_EQ(Load(), 1);
  record.EndKeeping();
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(parser.nParses, 1);
  record.EndKeeping();
  // Nothing kept between operations: the next one parses again.
  record.BeginKeeping();
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(parser.nParses, 2);
  record.EndKeeping();
  // An unbalanced end changes nothing.
  record.EndKeeping();
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(parser.nParses, 3);
}

TEST_F(ParseRecord, ReplayedDiagnosticsGoWhereTheParsersOwnWouldGo) {
  record.BeginKeeping();
  ASSERT_EQ(Load(), 1);
  // A callback set between the loads receives the replay.
  std::vector<Diagnostic> other;
  record.SetReportCallback(&Collect, &other);
  EXPECT_EQ(Load(), 1);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0], diagnostics[0]);
  // Without a callback, the parser's own receiver writes to the debug
  // output, once for each load.
  record.SetReportCallback(nullptr, nullptr);
  const std::string line = "CParser: Warning (201) at line " +
                           std::to_string(other[0].nLine) + ", col " +
                           std::to_string(other[0].nColumn) + ": " + other[0].text;
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(parser.nParses, 1);
  const std::string &log = machine.DebugLog();
  const size_t nFirst = log.find(line);
  ASSERT_NE(nFirst, std::string::npos) << log;
  EXPECT_NE(log.find(line, nFirst + line.size()), std::string::npos) << log;
  record.EndKeeping();
}

TEST_F(ParseRecord, AParseWithTooManyDiagnosticsIsNotKept) {
  // One warning per stray end tag, far more than a record holds.
  std::string bytes = "<XML>\r\n</XML>\r\n";
  for (int i = 0; i < 3000; ++i)
    bytes += "</S>";
  machine.WriteFile("a.dat", bytes);
  record.BeginKeeping();
  ASSERT_EQ(Load(), 1);
  const size_t nFirst = diagnostics.size();
  ASSERT_EQ(nFirst, 3000u);
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(parser.nParses, 2);
  ASSERT_EQ(diagnostics.size(), 2 * nFirst);
  EXPECT_EQ(diagnostics[nFirst - 1], diagnostics[2 * nFirst - 1]);
  record.EndKeeping();
}

TEST_F(ParseRecord, ALargeFileKeptReadsAsTheSameBytesInTheCallersBuffer) {
  // Megabytes, so that the kept parse gives its pages back as it reads:
  // the tree, the answer and the diagnostics are still those of the bytes.
  std::string bytes = "<XML>\r\n   <Titles>\r\n";
  for (int i = 0; bytes.size() < (3u << 20); ++i)
    bytes += "      <Title><Id value=\"{" + std::to_string(i) +
             "}\"/><Version value=" + std::to_string(i) + "/></Title>\r\n";
  bytes += "   </Titles>\r\n</XML>\r\n</Stray>\r\n";
  machine.WriteFile("a.dat", bytes);
  machine.Faults().ShiftFileClock(kSettled);
  CParser reference;
  std::vector<Diagnostic> expected;
  reference.SetReportCallback(&Collect, &expected);
  ASSERT_EQ(1, reference.ParseBuffer(bytes.c_str()));
  CMarkupOutput written, expectedOut;
  ASSERT_TRUE(reference.WriteDocument(expectedOut));

  record.BeginKeeping();
  EXPECT_EQ(1, Load());
  EXPECT_EQ(1, Load());
  EXPECT_EQ(1, parser.nParses);
  ASSERT_EQ(1u, expected.size());
  ASSERT_EQ(2u, diagnostics.size());
  EXPECT_EQ(expected[0], diagnostics[0]);
  EXPECT_EQ(expected[0], diagnostics[1]);
  ASSERT_TRUE(parser.WriteDocument(written));
  EXPECT_EQ(std::string(expectedOut.Data(), expectedOut.Size()),
            std::string(written.Data(), written.Size()));
  record.EndKeeping();
}
