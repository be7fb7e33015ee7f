// ModelSinkTest.cpp - the two file models on their own, without a
// registrar: they report through the sink they are handed and take the
// default collection, the file paths and the language from the help
// environment they are handed, and from nowhere else.
#include "RegistrarFixture.h"

#include "registrar/model/CollectionFile.h"
#include "registrar/model/HelpEnvironment.h"
#include "registrar/model/RegistryFile.h"
#include "registrar/model/ReportSink.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Keeps a copy of each line handed to DeliverMessage, the point that ReportMessage and ReportText
// both reach, so a test can compare a model's report as a whole.
class CRecordingSink final : public CReportSink {
public:
  Lines lines;

protected:
  void DeliverMessage(const char *pszMessage) override { lines.push_back(pszMessage); }
};

// An environment of fixed answers that counts how often it was asked for
// the default collection.
class CFixedEnvironment final : public CHelpEnvironment {
public:
  int nDefault = 1;
  int nDefaultAsked = 0;
  std::string colPath;
  // The names differ from those of the real files, so a message that contains one shows that the
  // model asked the environment for it.
  std::string colName = "named.col";
  std::string datPath;
  std::string datName = "named.dat";

  int DefaultCollection() override {
    ++nDefaultAsked;
    return nDefault;
  }
  const char *CollectionFilePath(int) override {
    // An empty colPath stands for a collection without a row: null is returned, whatever the
    // number.
    return colPath.empty() ? nullptr : colPath.c_str();
  }
  const char *CollectionFileName(int) override { return colName.c_str(); }
  const char *ColRegFilePath() override { return datPath.c_str(); }
  const char *ColRegFileName() override { return datName.c_str(); }
  int LanguageId() override { return 1033; }
};

class ModelsAlone : public RegistrarFixture {
protected:
  CRecordingSink sink;
  // A path changed here after a model is built still takes effect, which two of the tests below
  // use.
  CFixedEnvironment environment;
};

TEST_F(ModelsAlone, TheDatModelCleansWithTheEnvironmentsDefaultAndPath) {
  environment.datPath = Win(kDatRel);
  CColRegFile dat(sink, environment);
  CParserElement *pRoot = dat.Load(environment.ColRegFilePath());
  ASSERT_NE(pRoot, nullptr);
  // Collection -1 makes the model ask for the default, 1, which it does once. Deleting the title's
  // only history then leaves the DocCompilation without any, so that is deleted too and the file
  // saved.
  EXPECT_EQ(dat.CleanDATfile(pRoot, -1, kToolsKey), 1);
  EXPECT_EQ(environment.nDefaultAsked, 1);
  EXPECT_EQ(
      sink.lines,
      (Lines{"Using default collection number (1)", "DAT file entry for GUID found",
             "Deleting LocationHistory entry from DocCompilation",
             "No remaining LocationHistory entries: Deleting DocComplation entry"}));
  EXPECT_EQ(ReadDat().find(kToolsKey), std::string::npos);
  // The registrar's own sink heard none of it.
  EXPECT_TRUE(messages.empty());
}

TEST_F(ModelsAlone, AWriteFailureNamesTheFileAsTheEnvironmentNamesIt) {
  environment.datPath = Win(kDatRel);
  CColRegFile dat(sink, environment);
  CParserElement *pRoot = dat.Load(environment.ColRegFilePath());
  ASSERT_NE(pRoot, nullptr);
  // Moved only after the load, so the document is complete and just the save fails. The message
  // then takes the environment's file name and not this path.
  environment.datPath = Win("Missing\\Folder\\hhcolreg.dat");
  EXPECT_EQ(dat.CleanDATfile(pRoot, 1, kToolsKey), 0);
  ASSERT_FALSE(sink.lines.empty());
  EXPECT_EQ(sink.lines.back(), "Unable to write named.dat");
  EXPECT_EQ(ReadDat(), DefaultDat());
}

TEST_F(ModelsAlone, TheColModelLoadsWhatTheEnvironmentNames) {
  CColFile col(sink, environment);
  // No row: nothing is loaded.
  EXPECT_EQ(col.CleanCOLfile(-1, CContentsPath("Visual Tools"), kToolsKey), 0);
  EXPECT_EQ(sink.lines, (Lines{"Using default collection number (1)",
                               "Unable to parse COL file :CleanCOLfile"}));
  sink.lines.clear();
  environment.colPath = Win(kCol1Rel);
  // The same model now gets a path and cleans the file: the folder of the title goes first, then
  // its parent, Visual Tools.
  EXPECT_EQ(col.CleanCOLfile(1, CContentsPath("Visual Tools"), kToolsKey), 1);
  const std::string key = kToolsKey;
  EXPECT_EQ(sink.lines,
            (Lines{"Searching COL file for \"Visual Tools\"",
                   "  COL file search: Found Folder \"Visual Tools\"",
                   "  COL file search: Found Folder \"" + key + "\"",
                   "Deleting Folder \"=" + key + "\"", "Deleting Folder \"Visual Tools\"",
                   "COL file update complete."}));
  EXPECT_EQ(ReadCol1().find(kToolsKey), std::string::npos);
  EXPECT_TRUE(messages.empty());
}

TEST(ReportSink, LinesAreBoundedAndOutsideTextIsNoFormat) {
  CRecordingSink sink;
  const std::string longText(600, 'x');
  // Both long texts exceed the limit: of 601 characters this one keeps 511, so the exclamation
  // mark is lost as well.
  sink.ReportMessage("%s!", longText.c_str());
  sink.ReportText(longText.c_str());
  sink.ReportText("100% %s %d");
  // A null text still delivers a line, an empty one, which makes the count 4 and not 3.
  sink.ReportText(nullptr);
  ASSERT_EQ(sink.lines.size(), 4u);
  EXPECT_EQ(sink.lines[0], std::string(511, 'x'));
  EXPECT_EQ(sink.lines[1], std::string(511, 'x'));
  EXPECT_EQ(sink.lines[2], "100% %s %d");
  EXPECT_EQ(sink.lines[3], "");
}

} // namespace
