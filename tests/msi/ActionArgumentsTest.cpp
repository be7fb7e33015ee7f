// ActionArgumentsTest.cpp - what each custom action accepts and refuses.
#include "installers/msi/ActionArguments.h"

#include <gtest/gtest.h>

namespace {

// Checks how the data text of a custom action becomes a CActionArguments, and which name and
// registrar operation belong to each action. The tests of accepted data call ParseActionArguments
// and compare the fields, including the values left where an argument is absent. Refused data is
// driven by one table, whose rows are compared with the complete error text. What is accepted
// depends on the action passed in, so the same text can pass for one action and fail for another.
// No action is run here, and the tests share only constants.
const char *const kKey = "{7C533CCA-A3E9-4811-9A74-9A4CFE3C7634}";

TEST(ActionArguments, EveryTitleArgument) {
  CActionArguments args;
  std::string error;
  ASSERT_TRUE(ParseActionArguments(
      CA_INSTALL_TITLE,
      std::string(
          "Contents=Sprocket SDK\\Reference;Chm=C:\\H\\s.chm;Chi=C:\\H\\s.chi;Key=") +
          kKey +
          ";LocationRef=Disc;;1;Version=-2;Collection=3;Backup=1;RebuildIndex=1;"
          "Wait=0",
      args, error))
      << error;
  EXPECT_EQ(args.contents, "Sprocket SDK\\Reference");
  EXPECT_EQ(args.chm, "C:\\H\\s.chm");
  EXPECT_EQ(args.chi, "C:\\H\\s.chi");
  EXPECT_EQ(args.key, kKey);
  // A doubled ';' inside a value stands for one, so Disc;;1 arrives as Disc;1. Taken as
  // separators, the two would end the value at Disc and leave pairs without '='.
  EXPECT_EQ(args.locationRef, "Disc;1");
  // Negative versions are accepted. The value is -2 because an absent Version gives -1, and a
  // check for -1 could not tell a parsed number from an ignored one.
  EXPECT_EQ(args.nVersion, -2);
  EXPECT_EQ(args.nCollection, 3);
  EXPECT_FALSE(args.bAllCollections);
  EXPECT_TRUE(args.bBackup);
  EXPECT_TRUE(args.bRebuildIndex);
  // Zero is a wait that was asked for and must stay distinct from -1, the value when Wait is
  // absent.
  EXPECT_EQ(args.nWaitSeconds, 0);
}

TEST(ActionArguments, StateRecordedForARollback) {
  CActionArguments args;
  std::string error;
  ASSERT_TRUE(
      ParseActionArguments(CA_INSTALL_TITLE_ROLLBACK,
                           std::string("Key=") + kKey +
                               ";Before=dat;BeforeChm=C:\\o.chm;BeforeChi=C:\\o.chi;"
                               "BeforeLocationRef=Disc;BeforeVersion=4",
                           args, error))
      << error;
  EXPECT_EQ(args.before, CActionArguments::BEFORE_DAT);
  EXPECT_EQ(args.beforeChm, "C:\\o.chm");
  EXPECT_EQ(args.beforeChi, "C:\\o.chi");
  EXPECT_EQ(args.beforeLocationRef, "Disc");
  EXPECT_EQ(args.nBeforeVersion, 4);
  // BeforeVersion has a field of its own: the 4 must not reach nVersion, which keeps its default
  // because the data has no Version.
  EXPECT_EQ(args.nVersion, -1);
  // The same args object is parsed into again on purpose. This data has no Before, so a BEFORE_DAT
  // left from the first call would show that the parser does not reset its output.
  ASSERT_TRUE(ParseActionArguments(CA_REMOVE_TITLE_ROLLBACK, std::string("Key=") + kKey,
                                   args, error));
  EXPECT_EQ(args.before, CActionArguments::BEFORE_UNKNOWN);
}

TEST(ActionArguments, DefaultsOfAbsentArguments) {
  CActionArguments args;
  std::string error;
  ASSERT_TRUE(ParseActionArguments(
      CA_REMOVE_TITLE, std::string("Key=") + kKey + ";Contents=;Version=", args, error))
      << error;
  EXPECT_EQ(args.contents, "");
  // Text turns an empty string into a null pointer, so an argument given as "Contents=" and one
  // left out look the same to whoever takes the pointer.
  EXPECT_EQ(CActionArguments::Text(args.contents), nullptr);
  // "Version=" with nothing after it counts as absent and gives the default; it is not refused as
  // a bad number.
  EXPECT_EQ(args.nVersion, -1);
  EXPECT_EQ(args.nCollection, -1);
  EXPECT_FALSE(args.bAllCollections || args.bBackup || args.bRebuildIndex);
  EXPECT_EQ(args.nWaitSeconds, -1);
}

TEST(ActionArguments, EveryLocationArgument) {
  CActionArguments args;
  std::string error;
  ASSERT_TRUE(
      ParseActionArguments(CA_INSTALL_LOCATION,
                           "LocationRef=Disc;Title=Sprocket Disc;TitleLocation=D:\\s."
                           "chm;Volume=SPROCKETS;Collection=0;Backup=0;Wait=2147483",
                           args, error))
      << error;
  EXPECT_EQ(args.locationRef, "Disc");
  EXPECT_EQ(args.title, "Sprocket Disc");
  EXPECT_EQ(args.titleLocation, "D:\\s.chm");
  EXPECT_EQ(args.volume, "SPROCKETS");
  // Collection 0 is a real number, while an absent Collection gives -1, so code that tests for
  // absence must not test for zero.
  EXPECT_EQ(args.nCollection, 0);
  EXPECT_FALSE(args.bBackup);
  // The largest wait accepted: 2147483 seconds are 2147483000 milliseconds, just under the 32-bit
  // int limit of 2147483647. One second more gives 2147484000, which is over it.
  EXPECT_EQ(args.nWaitSeconds, 2147483);
}

TEST(ActionArguments, AllCollectionsForRemovalsOnly) {
  CActionArguments args;
  std::string error;
  const std::string data = std::string("Key=") + kKey + ";Collection=all";
  EXPECT_TRUE(ParseActionArguments(CA_REMOVE_TITLE, data, args, error)) << error;
  EXPECT_TRUE(args.bAllCollections);
  // Its rollback reads the same data.
  EXPECT_TRUE(ParseActionArguments(CA_REMOVE_TITLE_ROLLBACK, data, args, error)) << error;
  EXPECT_TRUE(args.bAllCollections);
  // InstallTitleRollback performs a removal, yet it refuses "all" as InstallTitle does: the rule
  // follows the action whose data is shared, not the operation carried out.
  for (ECustomAction action : {CA_INSTALL_TITLE, CA_INSTALL_TITLE_ROLLBACK}) {
    EXPECT_FALSE(ParseActionArguments(action, data, args, error));
    EXPECT_EQ(error, "CustomActionData: \"Collection=all\" is for RemoveTitle only");
  }
}

// One refused text: the action it is parsed for, the data, and the error expected back.
struct RefusalCase {
  ECustomAction action;
  const char *pszData;
  // Compared as a whole, so rewording a message in the parser means changing its rows here too.
  const char *pszError;
};

// Names are matched exactly: "key" and " Chm" are unknown. A name given twice is refused even if
// its first value was empty. Title actions need Key; location actions need LocationRef, and those
// that install, RemoveLocationRollback among them, need TitleLocation too. Numbers are stricter
// than strtol, which would take " 1", "\t1", "+1" and the start of "1x". 4294967297 is 2^32 + 1
// and would become 1 if cut to 32 bits. Collection=-1 is refused although nCollection uses -1 for
// an absent argument.
const RefusalCase kRefusals[] = {
    {CA_INSTALL_TITLE, "",
     "CustomActionData is empty: run the action deferred, after a property-setting "
     "action that sets the property of its name"},
    {CA_INSTALL_TITLE, "Contents=A", "CustomActionData: \"Key\" is missing"},
    {CA_INSTALL_TITLE, "Key=", "CustomActionData: \"Key\" is missing"},
    {CA_INSTALL_TITLE_ROLLBACK, "Contents=A", "CustomActionData: \"Key\" is missing"},
    {CA_REMOVE_TITLE, "Contents=A;Chm=x", "CustomActionData: \"Key\" is missing"},
    {CA_REMOVE_TITLE_ROLLBACK, "Chm=x", "CustomActionData: \"Key\" is missing"},
    {CA_INSTALL_LOCATION, "TitleLocation=x",
     "CustomActionData: \"LocationRef\" is missing"},
    {CA_INSTALL_LOCATION, "LocationRef=D",
     "CustomActionData: \"TitleLocation\" is missing"},
    {CA_REMOVE_LOCATION_ROLLBACK, "LocationRef=D",
     "CustomActionData: \"TitleLocation\" is missing"},
    {CA_REMOVE_LOCATION, "Title=T", "CustomActionData: \"LocationRef\" is missing"},
    {CA_INSTALL_LOCATION_ROLLBACK, "",
     "CustomActionData is empty: run the action deferred, "
     "after a property-setting action that sets the "
     "property of its name"},
    {CA_INSTALL_TITLE, "Key=K;Chm", "CustomActionData: argument 2 (\"Chm\") has no '='"},
    {CA_INSTALL_TITLE, "key=K", "CustomActionData: unknown argument \"key\""},
    {CA_INSTALL_TITLE, "Key=K;Volume=V", "CustomActionData: unknown argument \"Volume\""},
    {CA_REMOVE_LOCATION, "LocationRef=D;Key=K",
     "CustomActionData: unknown argument \"Key\""},
    {CA_INSTALL_TITLE, "Key=K; Chm=x", "CustomActionData: unknown argument \" Chm\""},
    {CA_INSTALL_TITLE, "Key=K;Key=L", "CustomActionData: \"Key\" given twice"},
    {CA_INSTALL_TITLE, "Key=;Key=L", "CustomActionData: \"Key\" given twice"},
    {CA_INSTALL_TITLE, "Key=K;Version=x",
     "CustomActionData: \"Version\" must be a decimal number, not \"x\""},
    {CA_INSTALL_TITLE, "Key=K;Version=4294967297",
     "CustomActionData: \"Version\" must be a decimal number, not \"4294967297\""},
    {CA_INSTALL_TITLE, "Key=K;Version= 1",
     "CustomActionData: \"Version\" must be a decimal number, not \" 1\""},
    {CA_INSTALL_TITLE, "Key=K;Version=\t1",
     "CustomActionData: \"Version\" must be a decimal number, not \"\t1\""},
    {CA_INSTALL_TITLE, "Key=K;Version=+1",
     "CustomActionData: \"Version\" must be a decimal number, not \"+1\""},
    {CA_INSTALL_TITLE, "Key=K;Version=-",
     "CustomActionData: \"Version\" must be a decimal number, not \"-\""},
    {CA_INSTALL_TITLE, "Key=K;Version=1x",
     "CustomActionData: \"Version\" must be a decimal number, not \"1x\""},
    {CA_INSTALL_TITLE, "Key=K;Collection=-1",
     "CustomActionData: \"Collection\" must be a collection number (0 or more), not "
     "\"-1\""},
    {CA_REMOVE_TITLE, "Key=K;Collection=every",
     "CustomActionData: \"Collection\" must be a collection number (0 or more) or "
     "\"all\", not \"every\""},
    {CA_INSTALL_LOCATION, "LocationRef=D;TitleLocation=x;Collection=all",
     "CustomActionData: \"Collection=all\" is for RemoveTitle only"},
    {CA_INSTALL_TITLE, "Key=K;Backup=yes",
     "CustomActionData: \"Backup\" must be 0 or 1, not \"yes\""},
    {CA_REMOVE_TITLE, "Key=K;RebuildIndex=2",
     "CustomActionData: \"RebuildIndex\" must be 0 or 1, not \"2\""},
    {CA_INSTALL_TITLE, "Key=K;Wait=x",
     "CustomActionData: \"Wait\" must be a number of seconds (0 to 2147483), not \"x\""},
    {CA_REMOVE_TITLE_ROLLBACK, "Key=K;Wait=-1",
     "CustomActionData: \"Wait\" must be a number of seconds (0 to 2147483), not "
     "\"-1\""},
    // In milliseconds it would not fit the session's int.
    {CA_REMOVE_LOCATION, "LocationRef=D;Wait=2147484",
     "CustomActionData: \"Wait\" must be a number of seconds (0 to 2147483), not "
     "\"2147484\""},
    // The recorded state is for the rollbacks of title actions only.
    {CA_INSTALL_TITLE, "Key=K;Before=none",
     "CustomActionData: unknown argument \"Before\""},
    {CA_REMOVE_LOCATION_ROLLBACK, "LocationRef=D;TitleLocation=x;Before=none",
     "CustomActionData: unknown argument \"Before\""},
    {CA_INSTALL_TITLE_ROLLBACK, "Key=K;Before=some",
     "CustomActionData: \"Before\" must be none, dat, col or both, not \"some\""},
    {CA_REMOVE_TITLE_ROLLBACK, "Key=K;Before=both;BeforeVersion=v",
     "CustomActionData: \"BeforeVersion\" must be a decimal number, not \"v\""},
};

// Adds nothing to the gtest base; it only ties the row type to the TEST_P below.
class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, SaysWhy) {
  const RefusalCase &c = GetParam();
  CActionArguments args;
  std::string error;
  // The action and data are streamed out because gtest numbers the rows, and a number alone does
  // not show which text failed.
  EXPECT_FALSE(ParseActionArguments(c.action, c.pszData, args, error))
      << CustomActionName(c.action) << ": " << c.pszData;
  EXPECT_EQ(error, c.pszError) << CustomActionName(c.action) << ": " << c.pszData;
}

// Each row becomes a test of its own, numbered from 0 in table order (Data/Refusal.SaysWhy/0 is
// the first), so inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Data, Refusal, ::testing::ValuesIn(kRefusals));

TEST(ActionArguments, EachRollbackDoesTheInverse) {
  // Each row pairs an action with the operation it must carry out. A rollback has the operation of
  // its opposite: InstallTitleRollback removes the title, RemoveTitleRollback installs it.
  const struct {
    ECustomAction action;
    const char *pszName;
    ERegistrarOperation operation;
  } kActions[] = {
      {CA_INSTALL_TITLE, "InstallTitle", OPERATION_INSTALL_TITLE},
      {CA_INSTALL_TITLE_ROLLBACK, "InstallTitleRollback", OPERATION_REMOVE_TITLE},
      {CA_REMOVE_TITLE, "RemoveTitle", OPERATION_REMOVE_TITLE},
      {CA_REMOVE_TITLE_ROLLBACK, "RemoveTitleRollback", OPERATION_INSTALL_TITLE},
      {CA_INSTALL_LOCATION, "InstallLocation", OPERATION_INSTALL_LOCATION},
      {CA_INSTALL_LOCATION_ROLLBACK, "InstallLocationRollback",
       OPERATION_REMOVE_LOCATION},
      {CA_REMOVE_LOCATION, "RemoveLocation", OPERATION_REMOVE_LOCATION},
      {CA_REMOVE_LOCATION_ROLLBACK, "RemoveLocationRollback", OPERATION_INSTALL_LOCATION},
  };
  // Ties the eight rows to CA_COUNT at compile time: when the count grows, this stops the build
  // until the new action has its row.
  static_assert(sizeof kActions / sizeof kActions[0] == CA_COUNT, "every action");
  for (const auto &a : kActions) {
    EXPECT_STREQ(CustomActionName(a.action), a.pszName);
    EXPECT_EQ(CustomActionOperation(a.action), a.operation) << a.pszName;
  }
}

} // namespace
