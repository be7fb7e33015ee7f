// HostileInputTest.cpp - input built to break the parser or the registrar:
// deep nesting, huge values and names, very deep contents paths, texts
// longer than every fixed buffer, a registry of 100,000 collections, and
// paths that climb out of the prefix through "..". Each gets a clear
// failure or a bounded result: no crash, files that still parse, no write
// outside the machine's drive, and memory a small multiple of the input.
#include "RegistrarFixture.h"

#include "markup/Parser.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (not every compiler ships its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fs = std::filesystem;

namespace {

// Heap bytes in use now, or 0 where that cannot be asked.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

void Quiet(int, const char *, int, int, void *) {}

struct Diagnostics {
  std::vector<int> codes;
  static void Collect(int nCode, const char *, int, int, void *pUser) {
    static_cast<Diagnostics *>(pUser)->codes.push_back(nCode);
  }
};

std::string Repeat(const std::string &piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i)
    out += piece;
  return out;
}

class HostileInput : public RegistrarFixture {
protected:
  // Every file under the machine's root outside its drive (system.reg,
  // the lock folder, anything a path that escaped would create).
  std::map<std::string, std::string> OutsideTheDrive() const {
    std::map<std::string, std::string> files;
    const fs::path drive = machine.HostPath("");
    for (auto it = fs::recursive_directory_iterator(machine.Root());
         it != fs::recursive_directory_iterator(); ++it) {
      if (fs::equivalent(it->path(), drive) || it->is_symlink()) {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() ||
          it->path().parent_path().filename() == ".shelver-locks")
        continue;
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[it->path().string()] = bytes.str();
    }
    return files;
  }

  // Both files of collection 3 still parse without a diagnostic.
  void ExpectFilesParse() {
    for (const char *pszRel : {kDatRel, kCol3Rel}) {
      CParser parser;
      Diagnostics seen;
      parser.SetReportCallback(&Diagnostics::Collect, &seen);
      EXPECT_EQ(parser.Load(Win(pszRel).c_str()), 1) << pszRel;
      EXPECT_TRUE(seen.codes.empty()) << pszRel;
    }
  }
};

} // namespace

TEST(HostileMarkup, AMillionNestedTagsEndTheParseWithADiagnostic) {
  for (const char *pszClose : {"", "</a>"}) {
    const std::string input = Repeat("<a>", 1000000) + Repeat(pszClose, 1000000);
    CParser parser;
    Diagnostics seen;
    parser.SetReportCallback(&Diagnostics::Collect, &seen);
    const size_t nBefore = HeapInUse();
    EXPECT_EQ(parser.ParseBuffer(input.c_str()), 0);
    EXPECT_FALSE(seen.codes.empty());
    // The tree holds what was read up to the limit, not the whole input.
    EXPECT_LE(HeapInUse() - nBefore, input.size());
    CParserElement *p = parser.Root();
    int nDepth = 0;
    while (p->ObjectCount() > 0 && p->Object(0)->Type() == PARSER_ELEMENT) {
      p = static_cast<CParserElement *>(p->Object(0));
      ++nDepth;
    }
    EXPECT_LE(nDepth, PARSER_MAX_DEPTH);
  }
}

TEST(HostileMarkup, HugeValuesAndNamesParseInBoundedMemory) {
  const std::string value(100u << 20, 'v');
  const std::string name(10000, 'n');
  struct Case {
    const char *pszWhat;
    std::string input;
    std::string name;
    std::string value;
  } cases[] = {
      {"100 MB attribute value", "<XML><E value=\"" + value + "\"/></XML>", "E", value},
      {"10,000-character element name", "<XML><" + name + " value=\"v\"/></XML>", name,
       "v"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszWhat);
    CParser parser;
    parser.SetReportCallback(&Quiet, nullptr);
    const size_t nBefore = HeapInUse();
    ASSERT_EQ(parser.ParseBuffer(c.input.c_str()), 1);
    EXPECT_LE(HeapInUse() - nBefore, 2 * c.input.size() + 65536);
    const CParserElement *pXml = parser.Root()->FindElement("XML", 0);
    ASSERT_NE(pXml, nullptr);
    ASSERT_EQ(pXml->ObjectCount(), 1);
    const CParserElement *pE = static_cast<const CParserElement *>(pXml->Object(0));
    EXPECT_EQ(pE->Text(), c.name);
    ASSERT_EQ(pE->AttributeCount(), 1);
    EXPECT_EQ(std::string(pE->Attribute(0)->Value()), c.value);
  }
}

TEST_F(HostileInput, ARegistryFileNestedAMillionDeepIsRefusedUntouched) {
  const std::string dat = Repeat("<XML>", 1000000);
  WriteDat(dat);
  EXPECT_EQ(reg.CheckDocCompilation(kToolsKey, 1), 0);
  EXPECT_EQ(reg.Install("Widget SDK", Win("Help\\w.chm").c_str(),
                        Win("Help\\w.chi").c_str(),
                        "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}", nullptr, 1, 3, 0, 0),
            0);
  EXPECT_GT(Count("Unable to parse DAT file"), 0) << Transcript();
  EXPECT_TRUE(ReadDat() == dat);
  EXPECT_EQ(ReadCol3(), DefaultCol3());
}

TEST_F(HostileInput, TextsLongerThanEveryFixedBufferAreBounded) {
  const std::string huge(100000, 'k');
  const std::string hugePath = Win("Help\\") + std::string(5000, 'p') + ".chm";
  struct Case {
    const char *pszWhat;
    std::string contents, chm, key, ref;
  } cases[] = {
      {"key", "Widget SDK", Win("Help\\w.chm"), "{" + huge + "}", "Disc"},
      {"help file paths", "Widget SDK", hugePath, "{K}", "Disc"},
      {"location ref", "Widget SDK", Win("Help\\w.chm"), "{K}", huge},
      {"contents folder name", "Widget SDK\\" + huge, Win("Help\\w.chm"), "{K}", "Disc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pszWhat);
    WriteDat(DefaultDat());
    WriteCol3(DefaultCol3());
    const int nInstall = reg.Install(c.contents.c_str(), c.chm.c_str(), c.chm.c_str(),
                                     c.key.c_str(), c.ref.c_str(), 1, 3, 0, 0);
    EXPECT_TRUE(nInstall == 0 || nInstall == 1);
    ExpectFilesParse();
    int nLevel = 0;
    char szKey[64] = "";
    const int nCheck =
        reg.CheckCOL(c.contents.c_str(), c.key.c_str(), 3, &nLevel, szKey, 63);
    EXPECT_TRUE(nCheck == 0 || nCheck == 1);
    EXPECT_LT(strnlen(szKey, sizeof szKey), sizeof szKey);
    const int nRemove = reg.Remove(c.contents.c_str(), c.key.c_str(), 3, 0, 0);
    EXPECT_TRUE(nRemove == 0 || nRemove == 1);
    ExpectFilesParse();
    const int nLocation = reg.InstallLocation(c.ref.c_str(), c.key.c_str(), c.chm.c_str(),
                                              c.key.c_str(), 3, 0, 0);
    EXPECT_TRUE(nLocation == 0 || nLocation == 1);
    EXPECT_TRUE(reg.CheckLocation(c.ref.c_str()) == nLocation);
    ExpectFilesParse();
  }
}

TEST_F(HostileInput, ARegistryOfAHundredThousandCollections) {
  std::string collections =
      CollectionXml(1, Win(kCol1Rel)) + CollectionXml(3, Win(kCol3Rel));
  collections.reserve(collections.size() + 100000 * 120);
  for (int i = 0; i < 100000; ++i)
    collections +=
        CollectionXml(1000 + i, Win("Help\\Many\\MSDN" + std::to_string(i) + ".col"));
  const std::string dat = DatXml(collections);
  WriteDat(dat);
  const size_t nBefore = HeapInUse();
  EXPECT_EQ(reg.GetCollectionCount(), 100002);
  // The document, and the table whose rows have the fixed size hosts read
  // (grown by doubling).
  EXPECT_LE(HeapInUse() - nBefore, 4 * dat.size() + 2 * 100002 * sizeof(CCollectionInfo));
  EXPECT_EQ(reg.GetDefaultCollection(), 100999);
  EXPECT_EQ(reg.Install("Widget SDK", Win("Help\\w.chm").c_str(),
                        Win("Help\\w.chi").c_str(),
                        "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}", nullptr, 1, 3, 0, 0),
            1)
      << Transcript();
  EXPECT_EQ(reg.CheckDocCompilation("{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}", 3), 1);
  ExpectFilesParse();
}

#if !defined(_WIN32)
// In a Wine prefix the machine's drive is a folder of the host: ".." must
// not climb out of it. (On Windows the test machine is folders on the
// system's own drive, whose root ".." cannot leave.)
TEST_F(HostileInput, PathsThatClimbWithDotDotStayOnTheDrive) {
  const char *const names[] = {
      "C:\\..\\..\\..\\victim.col",
      "C:\\Help\\..\\..\\..\\..\\..\\..\\victim.col",
      "C:/../../victim.col",
      "\\\\?\\C:\\..\\..\\victim.col",
  };
  const auto before = OutsideTheDrive();
  for (const char *pszName : names) {
    SCOPED_TRACE(pszName);
    // The collection's .col file lies "above" the drive; a copy of the
    // real one sits where the clamped path leads.
    WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(7, pszName)));
    WriteFile("victim.col", DefaultCol3());
    ClearMessages();
    reg.Install("Escape\\Attempt", Win("..\\..\\..\\t.chm").c_str(),
                Win("..\\..\\..\\t.chi").c_str(),
                "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}", "..\\..\\Loc", 1, 7, 1, 1);
    reg.InstallLocation("..\\..\\Loc", "T", "C:\\..\\..\\..\\outside\\", "V", 7, 1, 1);
    reg.Remove("Escape\\Attempt", "{0B5E7A42-91C3-4D8E-A6F2-3C7B19D04E85}", 7, 1, 1);
    EXPECT_EQ(OutsideTheDrive(), before) << Transcript();
  }
}
#endif

TEST_F(HostileInput, TheRegistryIsWalkedOncePerTableWhateverItsLength) {
  // Titles come from one walk of the registry, not one walk per row.
  int nCalls[2] = {0, 0};
  for (int nExtra : {0, 2000}) {
    std::string collections =
        CollectionXml(1, Win(kCol1Rel)) + CollectionXml(3, Win(kCol3Rel));
    for (int i = 0; i < nExtra; ++i) {
      const std::string path = Win("Help\\Many\\MSDN" + std::to_string(i) + ".col");
      collections += CollectionXml(1000 + i, path);
      if (i < 20)
        machine.AddCollectionTitle(path, "Title " + std::to_string(i));
    }
    WriteDat(DatXml(collections));
    CHelpRegistrar fresh;
    machine.Faults().ResetCounts();
    ASSERT_EQ(fresh.GetCollectionCount(), 2 + nExtra);
    nCalls[nExtra != 0] = machine.Faults().CallCount(FAULT_REGISTRY);
    EXPECT_STREQ(fresh.GetCollectionInfo(3)->szTitle, kCol3Title);
    if (nExtra) {
      EXPECT_STREQ(fresh.GetCollectionInfo(1019)->szTitle, "Title 19");
    }
  }
  EXPECT_GT(nCalls[0], 0);
  // The 20 extra titled keys add their own calls (a few dozen each); the
  // 2000 rows add none, where a walk per row would make it 2000 walks.
  EXPECT_LT(nCalls[1], nCalls[0] + 20 * 32);
}
