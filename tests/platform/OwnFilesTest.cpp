// OwnFilesTest.cpp - the names of the files shelver makes beside the help
// files: which names a cleaner may take for a temporary file of ours.
#include "platform/common/OwnFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OwnFiles, TemporaryNamesOfBothBackends) {
  struct Case {
    const char *pszName;
    bool bOurs;
  };
  const Case cases[] = {
      {"~shv1a2b-3.tmp", true},
      {"~SHV1A2B-3.TMP", true},
      {".hhcolreg.dat.shelver-12-0", true},
      {".other.col.shelver-12-0", true},
      {".a.shelver-b.shelver-1-2", true},
      {"~shv-3.tmp", false},
      {"~shv1a2b-.tmp", false},
      {"~shv1a2b-3.tmpx", false},
      {"~shvxyz-3.tmp", false},
      {".hhcolreg.dat.shelver-12-", false},
      {".hhcolreg.dat.shelver-12-0x", false},
      {".hhcolreg.dat.shelver-12", false},
      {"hhcolreg.dat.shelver-1-2", false},
      {"..shelver-1-2", false},
      {"hhcolreg.dat", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.bOurs, IsOwnTempName(c.pszName)) << c.pszName;
  // The POSIX name keeps the first 150 bytes of a long target's name.
  EXPECT_EQ("." + std::string(150, 'b'), PosixTempStem(std::string(200, 'b')));
}

TEST(OwnFiles, LockFileNames) {
  EXPECT_EQ("shelver-hhcolreg.dat.lock", LockFileNameOf("HHColReg.dat"));
  EXPECT_EQ("shelver-a%5Cb%7B.lock", LockFileNameOf("A\\b{"));
  std::string a = LockFileNameOf(std::string(300, 'x').c_str());
  std::string b = LockFileNameOf((std::string(299, 'x') + "y").c_str());
  EXPECT_LT(a.size(), 200u);
  EXPECT_NE(a, b) << "long names stay distinct";
}

} // namespace
