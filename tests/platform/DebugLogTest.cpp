// The test builds' debug log: every text reaches the wrapped system part
// and the file, in order, and the caller's error survives the writing.
#include "support/DebugLog.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(DebugLog, AppendsEveryTextAndKeepsTheError) {
  CTestMachine m;
  const std::string log = (m.Root() / "debug.log").string();
  { std::ofstream(log, std::ios::binary) << "earlier run\n"; }
  CDebugLogSystem system(m.Platform(), log);
  m.Faults().ClearDebugLog();
  system.SetLastError(PLATFORM_ERROR_BADKEY);
  system.DebugOutput("RegOpenKeyEx failed\n");
  system.DebugOutput("second line\r\n");
  EXPECT_EQ((uint32_t)PLATFORM_ERROR_BADKEY, system.LastError());
  EXPECT_EQ("RegOpenKeyEx failed\nsecond line\r\n", m.DebugLog());
  std::ifstream in(log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  EXPECT_EQ("earlier run\nRegOpenKeyEx failed\nsecond line\r\n", text);
}
