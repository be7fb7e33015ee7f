// The flat interface's functions on a scratch help environment: what each
// refusal answers, and that no refusal changes a file.
#include "shelver/ShelverApi.h"

#include "platform/Platform.h"
#include "registrar/RegistrarFixture.h"
#include "registrar/flat/FlatText.h"
#include "support/LockHolder.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the flat functions in their A and W forms and compares return codes, output buffers and
// the text of the data files. Refusals stand in tables of lambdas that a loop runs one by one,
// while other tests install a title and read it back through the check and list functions. The
// last failure and the last reading of the environment or titles outlive the call that made them.
// So a failure has to be fetched before the next operation, and a listing has to come before the
// getters that read from it.
typedef std::basic_string<ShelverWChar> Wide;

Wide W(const std::string &ansi) { return flat::ToWide(ansi); }

class FlatApi : public RegistrarFixture {
public:
  // Both collections' files and hhcolreg.dat, to compare before and after.
  std::string Files() const { return ReadDat() + ReadCol1() + ReadCol3(); }
  // Returns the text of the latest failure. Fetching it does not use it up: the refusal loop reads
  // the code first and then the text of the same failure. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  std::string LastReason() const {
    char szReason[512];
    int nCode = -1;
    EXPECT_EQ(ShelverGetLastFailureA(&nCode, szReason, sizeof szReason, nullptr),
              SHELVER_OK);
    return szReason;
  }
  std::string Chm() const { return Win("Help\\Titles\\new.chm"); }
  std::string Chi() const { return Win("Help\\Titles\\new.chi"); }
};

// One call of the interface and the code it must answer.
struct Refusal {
  const char *pszName;
  int nCode;
  // The fixture comes in as an argument, so a lambda can build its paths with Chm and Chi without
  // capturing the test.
  std::function<int(const FlatApi &)> call;
};

TEST_F(FlatApi, RefusalsAnswerTheirCodeAndChangeNothing) {
  const std::string before = Files();
  const char *const pszKey = kToolsKey;
  const Refusal cases[] = {
      {"install with nothing to install", SHELVER_E_INVALID_ARGUMENT,
       [](const FlatApi &) {
         // With neither a contents path nor help files there is no title entry and no
         // DocCompilation to write, so the call has no work at all.
         return ShelverInstallA(nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, 0, 0,
                                -1, nullptr, 0, nullptr, nullptr);
       }},
      {"install with a .chm and no .chi", SHELVER_E_INVALID_ARGUMENT,
       [](const FlatApi &t) {
         // The contents path alone would be enough for a title entry, but half a pair of help
         // files refuses the whole call instead of being ignored.
         return ShelverInstallA("Visual Tools\\New", t.Chm().c_str(), nullptr, nullptr,
                                nullptr, -1, 3, 0, 0, -1, nullptr, 0, nullptr, nullptr);
       }},
      {"a key buffer with a negative size", SHELVER_E_INVALID_ARGUMENT,
       [](const FlatApi &t) {
         char szKey[8];
         // The buffer is real and the rest of the request is usable, so only the size of -1 can be
         // the cause of the refusal.
         return ShelverInstallA("Visual Tools\\New", t.Chm().c_str(), t.Chi().c_str(),
                                nullptr, nullptr, -1, 3, 0, 0, -1, szKey, -1, nullptr,
                                nullptr);
       }},
      {"a lock wait below -1", SHELVER_E_INVALID_ARGUMENT,
       [](const FlatApi &) { return ShelverRemoveA(nullptr, kToolsKey, -1, 0, 0, -2); }},
      {"remove without a key", SHELVER_E_INVALID_ARGUMENT,
       [](const FlatApi &) {
         return ShelverRemoveW(W("Visual Tools").c_str(), nullptr, -1, 0, 0, -1);
       }},
      {"check a title without a key", SHELVER_E_INVALID_ARGUMENT,
       [](const FlatApi &) { return ShelverCheckTitleA("", -1, -1); }},
      {"check contents without a path", SHELVER_E_INVALID_ARGUMENT,
       [pszKey](const FlatApi &) {
         return ShelverCheckContentsA(nullptr, pszKey, -1, -1, nullptr, nullptr, 0,
                                      nullptr);
       }},
      {"a Location without a name", SHELVER_E_INVALID_ARGUMENT,
       [](const FlatApi &) {
         return ShelverInstallLocationA(nullptr, "Disc", nullptr, nullptr, 1, 0, 0, -1);
       }},
      {"remove a Location without a name", SHELVER_E_INVALID_ARGUMENT,
       [](const FlatApi &) { return ShelverRemoveLocationW(nullptr, -1); }},
      {"a key buffer too small for a new key", SHELVER_E_BUFFER_TOO_SMALL,
       [](const FlatApi &t) {
         // One byte short: a generated key has 38 characters and needs 39 with its terminating
         // null.
         char szKey[38];
         int nNeeded = 0;
         const int nCode = ShelverInstallA("Visual Tools\\New", t.Chm().c_str(),
                                           t.Chi().c_str(), nullptr, nullptr, -1, 3, 0, 0,
                                           -1, szKey, sizeof szKey, &nNeeded, nullptr);
         EXPECT_EQ(nNeeded, 39);
         // The array starts uninitialised, so a null here shows that the call itself emptied the
         // buffer rather than leaving a cut-off key in it.
         EXPECT_EQ(szKey[0], 0);
         return nCode;
       }},
      {"a key buffer too small for the key given", SHELVER_E_BUFFER_TOO_SMALL,
       [](const FlatApi &t) {
         // Sizes of the W form count characters, not bytes: "{K-1}" is 5 characters, so a buffer
         // of 5 lacks room for the null and the size needed is 6.
         ShelverWChar szKey[5];
         int nNeeded = 0;
         const int nCode = ShelverInstallW(
             W("Visual Tools\\New").c_str(), W(t.Chm()).c_str(), W(t.Chi()).c_str(),
             W("{K-1}").c_str(), nullptr, -1, 3, 0, 0, -1, szKey, 5, &nNeeded, nullptr);
         EXPECT_EQ(nNeeded, 6);
         return nCode;
       }},
      {"a contents path outside the code page (W)", SHELVER_E_CODE_PAGE,
       [](const FlatApi &t) {
         Wide contents = W("Visual Tools\\X");
         // One character, U+0100, is added to a path that is otherwise plain ASCII, so it alone
         // must cause the refusal.
         contents += static_cast<ShelverWChar>(0x0100);
         return ShelverInstallW(contents.c_str(), W(t.Chm()).c_str(), W(t.Chi()).c_str(),
                                nullptr, nullptr, -1, 3, 0, 0, -1, nullptr, 0, nullptr,
                                nullptr);
       }},
      {"a key outside the code page (W)", SHELVER_E_CODE_PAGE,
       [](const FlatApi &) {
         Wide key = W("{K");
         // The same rule for a key. If the character were replaced by a substitute, the remove
         // would go on with a key the caller never gave.
         key += static_cast<ShelverWChar>(0x4E2D);
         return ShelverRemoveW(W("Visual Tools").c_str(), key.c_str(), -1, 0, 0, -1);
       }},
#ifndef _WIN32
      {"a Location title outside the code page (A, UTF-8)", SHELVER_E_CODE_PAGE,
       [](const FlatApi &) {
         // The bytes C4 80 are UTF-8 for (0x04 << 6) + 0x00 = U+0100, the character the wide
         // contents path uses above.
         return ShelverInstallLocationA("NEWDISC", "Disc \xc4\x80", nullptr, nullptr, 1,
                                        0, 0, -1);
       }},
#endif
      {"a title checked in a collection that is not there", SHELVER_E_NO_SUCH_COLLECTION,
       [](const FlatApi &) { return ShelverCheckTitleA(kToolsKey, 7, -1); }},
      {"titles listed of a collection that is not there", SHELVER_E_NO_SUCH_COLLECTION,
       [](const FlatApi &) { return ShelverListTitles(7, -1, nullptr); }},
      {"a collection that is not there", SHELVER_E_NO_SUCH_COLLECTION,
       [](const FlatApi &t) {
         // The request is complete and differs from a good one only in its collection, 7, where
         // the environment has 1 and 3.
         return ShelverInstallA("Visual Tools\\New", t.Chm().c_str(), t.Chi().c_str(),
                                nullptr, nullptr, -1, 7, 0, 0, -1, nullptr, 0, nullptr,
                                nullptr);
       }},
  };
  for (const Refusal &c : cases) {
    EXPECT_EQ(c.call(*this), c.nCode) << c.pszName;
    // The snapshot was taken once before the loop, so a change made by any case shows at that case
    // and at those after it.
    EXPECT_EQ(Files(), before) << c.pszName;
    int nCode = -1;
    // A null buffer of size 0 is accepted when only the code is wanted.
    EXPECT_EQ(ShelverGetLastFailureA(&nCode, nullptr, 0, nullptr), SHELVER_OK);
    EXPECT_EQ(nCode, c.nCode) << c.pszName;
    EXPECT_FALSE(LastReason().empty()) << c.pszName;
  }
}

// hhcolreg.dat is sound here and only the .col file is bad. The install must find that out before
// its first save, or the title would be left registered without a title entry.
TEST_F(FlatApi, AColFileThatDoesNotParseRefusesTheInstallWhole) {
  WriteCol3("this is no collection file\r\n");
  // Taken after the bad text is written, so the comparison covers the install alone.
  const std::string before = Files();
  EXPECT_EQ(ShelverInstallA("Visual Tools\\New", Chm().c_str(), Chi().c_str(), nullptr,
                            nullptr, -1, 3, 0, 0, -1, nullptr, 0, nullptr, nullptr),
            SHELVER_E_FILE_NOT_PARSED);
  EXPECT_EQ(Files(), before);
}

TEST_F(FlatApi, TheOutputBuffersOfAnInstallAndItsChecks) {
  ShelverWChar szKey[64];
  int nNeeded = 0, nCollection = -1;
  // No key and no collection are given, so the call has to report both: the key it generated and
  // the default collection, 3.
  ASSERT_EQ(ShelverInstallW(W("Visual Tools\\Samples").c_str(), W(Chm()).c_str(),
                            W(Chi()).c_str(), nullptr, nullptr, -1, -1, 0, 0, -1, szKey,
                            64, &nNeeded, &nCollection),
            SHELVER_OK)
      << LastReason();
  EXPECT_EQ(nNeeded, 39);
  EXPECT_EQ(nCollection, 3);
  // Copies the 38 characters without the null, each narrowed from wide to char, which loses
  // nothing for a key of ASCII characters.
  const std::string key(szKey, szKey + 38);
  // The equals sign stands directly before the key because the .col file holds the value without
  // quotes.
  EXPECT_NE(ReadCol3().find("=" + key), std::string::npos);

  int nLevel = -1;
  char szFound[39];
  // Without a key the first title entry under the path is taken. The two folders, Visual Tools and
  // Samples, give level 2, and the 39 bytes of szFound hold the key exactly.
  EXPECT_EQ(ShelverCheckContentsA("Visual Tools\\Samples", nullptr, 3, -1, &nLevel,
                                  szFound, sizeof szFound, &nNeeded),
            SHELVER_OK);
  EXPECT_EQ(nLevel, 2);
  EXPECT_EQ(szFound, key);
  EXPECT_EQ(ShelverCheckContentsA("Visual Tools\\Samples", nullptr, 3, -1, &nLevel,
                                  szFound, 38, &nNeeded),
            SHELVER_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(nNeeded, 39);
  // szFound still held the key from the call before, so this proves that a refused copy clears the
  // buffer.
  EXPECT_EQ(szFound[0], 0);

  // The new title is known in collection 3 only and the fixture's in collection 1, so a key that
  // is registered still answers not found for the wrong collection.
  EXPECT_EQ(ShelverCheckTitleA(key.c_str(), 3, -1), SHELVER_OK);
  EXPECT_EQ(ShelverCheckTitleA(key.c_str(), 1, -1), SHELVER_E_NOT_FOUND);
  EXPECT_EQ(ShelverCheckTitleA(kToolsKey, 1, -1), SHELVER_OK);
}

// A title is found by key the same way with a collection as without: the
// key matches the registered one as the registrar compares keys (ASCII
// letters only fold), and only the first entry of a key counts.
TEST_F(FlatApi, ATitleInACollectionIsFoundByKeyAsWithoutOne) {
  // C9 and E9 are the two cases of one accented letter in Windows-1252. They differ by 0x20, just
  // as ASCII letters do, so a fold that did not stop at ASCII would wrongly match them.
  const std::string registered = "{TOOLS-CAF\xC9}";
  std::string dat = DefaultDat();
  const size_t nAt = dat.find(kToolsKey);
  ASSERT_NE(nAt, std::string::npos);
  dat.replace(nAt, std::string(kToolsKey).size(), registered);
  // A later entry of the same key, in collection 3.
  const size_t nBegin = dat.find("         <DocCompilation>");
  // The 19 is the 17 characters of the closing tag plus the carriage return and line feed, so nEnd
  // stands at the start of the next line.
  const size_t nEnd = dat.find("</DocCompilation>\r\n") + 19;
  ASSERT_NE(nBegin, std::string::npos);
  std::string second = dat.substr(nBegin, nEnd - nBegin);
  // Both texts are 17 characters long; only the collection number differs.
  second.replace(second.find("<ColNum value=1/>"), 17, "<ColNum value=3/>");
  // Placed right behind the original, so the copy is the later of the two in file order.
  dat.insert(nEnd, second);
  WriteDat(dat);
  struct Case {
    const char *pszName;
    std::string key;
    int nCode;
  };
  const Case cases[] = {
      {"the key as registered", registered, SHELVER_OK},
      {"ASCII letters in the other case", "{tools-caf\xC9}", SHELVER_OK},
      {"a non-ASCII letter in the other case", "{TOOLS-CAF\xE9}", SHELVER_E_NOT_FOUND},
  };
  for (const Case &c : cases) {
    const Wide key = W(c.key);
    EXPECT_EQ(ShelverCheckTitleW(key.c_str(), -1, -1), c.nCode) << c.pszName;
    EXPECT_EQ(ShelverCheckTitleW(key.c_str(), 1, -1), c.nCode) << c.pszName;
    // The later entry's collection is not the title's.
    EXPECT_EQ(ShelverCheckTitleW(key.c_str(), 3, -1), SHELVER_E_NOT_FOUND) << c.pszName;
    // Expected for the key that matches nothing as well: an unknown collection is reported ahead
    // of an unknown title.
    EXPECT_EQ(ShelverCheckTitleW(key.c_str(), 7, -1), SHELVER_E_NO_SUCH_COLLECTION)
        << c.pszName;
  }
  const Wide other = W("{TOOLS-CAF\xE9}");
  // Asked again because the loop's last call failed over collection 7, and that is the failure
  // LastReason would return.
  EXPECT_EQ(ShelverCheckTitleW(other.c_str(), 1, -1), SHELVER_E_NOT_FOUND);
  // The reason quotes the key as it was asked for. ToNarrow brings the expected text into the
  // encoding the A functions return.
  EXPECT_EQ(LastReason(), "no title of key " + flat::ToNarrow("{TOOLS-CAF\xE9}") +
                              " is registered in collection 1");
}

// One title in both collections: each entry carries that collection's own
// help files and the path of its entry in that collection's .col.
TEST_F(FlatApi, EachTitleEntryHasItsCollectionsFilesAndContents) {
  // The fixture already has this key in collection 1. Installing it in collection 3 with other
  // help files gives one title two places that differ in every value.
  ASSERT_EQ(ShelverInstallA("Visual Tools\\Samples", Chm().c_str(), Chi().c_str(),
                            kToolsKey, nullptr, -1, 3, 0, 0, -1, nullptr, 0, nullptr,
                            nullptr),
            SHELVER_OK)
      << LastReason();
  struct Row {
    int nCollection;
    std::string chm, chi, contents;
  };
  const auto listed = [](int nCollection) {
    std::vector<Row> rows;
    // Starts at -1 so that a listing that fails without setting the count leaves the loop with
    // nothing to do.
    int nCount = -1;
    EXPECT_EQ(ShelverListTitles(nCollection, -1, &nCount), SHELVER_OK);
    for (int i = 0; i < nCount; ++i) {
      char szKey[260], szChm[260], szChi[260], szContents[260];
      Row row;
      // The index counts within the latest listing, so with a collection given, 0 is the first
      // title of that collection. The four text buffers share the one size, 260.
      EXPECT_EQ(ShelverGetTitleA(i, &row.nCollection, szKey, szChm, szChi, szContents,
                                 260, nullptr),
                SHELVER_OK);
      EXPECT_STREQ(szKey, kToolsKey);
      row.chm = szChm;
      row.chi = szChi;
      row.contents = szContents;
      rows.push_back(row);
    }
    return rows;
  };
  const std::string tools = Win("Help\\Titles\\tools.chm");
  const std::string toolsChi = Win("Help\\Titles\\tools.chi");
  std::vector<Row> rows = listed(-1);
  ASSERT_EQ(rows.size(), 2u);
  // Rows follow the order of the title's places: the collection it was in first, then the one just
  // added.
  EXPECT_EQ(rows[0].nCollection, 1);
  EXPECT_EQ(rows[0].chm, tools);
  EXPECT_EQ(rows[0].chi, toolsChi);
  EXPECT_EQ(rows[0].contents, "Visual Tools");
  EXPECT_EQ(rows[1].nCollection, 3);
  EXPECT_EQ(rows[1].chm, Chm());
  EXPECT_EQ(rows[1].chi, Chi());
  EXPECT_EQ(rows[1].contents, "Visual Tools\\Samples");

  rows = listed(3);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].chm, Chm());
  EXPECT_EQ(rows[0].contents, "Visual Tools\\Samples");

  // A .col that is gone, or holds no entry of the key: no contents path,
  // and the list still stands.
  std::filesystem::remove(machine.HostPath(kCol3Rel));
  // The two collections now fail in different ways: the file of 3 is gone, while that of 1 still
  // parses but holds no entry.
  WriteCol1(ColXml(""));
  rows = listed(-1);
  ASSERT_EQ(rows.size(), 2u);
  // The help files come from hhcolreg.dat, so they are still listed when the .col file gives no
  // contents path.
  EXPECT_EQ(rows[0].chm, tools);
  EXPECT_EQ(rows[0].contents, "");
  EXPECT_EQ(rows[1].chm, Chm());
  EXPECT_EQ(rows[1].contents, "");
}

TEST_F(FlatApi, TheEnvironmentGettersNeedAReadingFirst) {
  // A reading of another test stays in the process: start from a failed one.
  WriteDat("");
  // Both readings have to fail here, as each could otherwise leave earlier results for the getters
  // to serve.
  EXPECT_NE(ShelverReadEnvironment(-1, nullptr), SHELVER_OK);
  EXPECT_NE(ShelverListTitles(-1, -1, nullptr), SHELVER_OK);
  char szDir[8];
  // With nothing read, a getter answers that the call was wrong, not that a file could not be
  // read.
  EXPECT_EQ(ShelverGetHelpDirectoryA(szDir, sizeof szDir, nullptr),
            SHELVER_E_INVALID_ARGUMENT);
  EXPECT_EQ(ShelverGetTitleA(0, nullptr, szDir, nullptr, nullptr, nullptr, sizeof szDir,
                             nullptr),
            SHELVER_E_INVALID_ARGUMENT);
}

TEST_F(FlatApi, ALockNotObtainedWithinTheBoundChangesNothing) {
  const std::string before = Files();
  const Refusal cases[] = {
      {"install", SHELVER_E_LOCK_NOT_OBTAINED,
       [](const FlatApi &t) {
         // Both options are on and the wait is bounded at 50. The work they ask for belongs behind
         // the lock, so the call must give up before it.
         return ShelverInstallA("Visual Tools\\New", t.Chm().c_str(), t.Chi().c_str(),
                                nullptr, nullptr, -1, 3, 1, 1, 50, nullptr, 0, nullptr,
                                nullptr);
       }},
      {"remove", SHELVER_E_LOCK_NOT_OBTAINED,
       [](const FlatApi &) {
         // A bound of 0 is valid, unlike the -2 refused earlier, and must end in the lock's own
         // code.
         return ShelverRemoveW(W("Visual Tools").c_str(), W(kToolsKey).c_str(), 1, 0, 0,
                               0);
       }},
      {"check a title", SHELVER_E_LOCK_NOT_OBTAINED,
       [](const FlatApi &) { return ShelverCheckTitleA(kToolsKey, -1, 20); }},
      {"remove a Location", SHELVER_E_LOCK_NOT_OBTAINED,
       [](const FlatApi &) { return ShelverRemoveLocationA(kToolsLocation, 20); }},
      {"read the environment", SHELVER_E_LOCK_NOT_OBTAINED,
       [](const FlatApi &) { return ShelverReadEnvironment(20, nullptr); }},
      {"list the titles", SHELVER_E_LOCK_NOT_OBTAINED,
       [](const FlatApi &) { return ShelverListTitles(-1, 20, nullptr); }},
  };
  {
    CLockHolder holder(machine.Platform());
    // Stops the test if the lock is not held, since the install and the remove below would then
    // really run.
    ASSERT_TRUE(holder.Held());
    for (const Refusal &c : cases) {
      EXPECT_EQ(c.call(*this), c.nCode) << c.pszName;
      EXPECT_EQ(Files(), before) << c.pszName;
      // The text has to name the lock as well, so that a person reading it learns what stood in
      // the way.
      EXPECT_NE(LastReason().find("lock"), std::string::npos) << c.pszName;
    }
  }
  // Let go, a bound is met (generous: other suites' processes may hold the
  // lock for a moment).
  EXPECT_EQ(ShelverCheckTitleA(kToolsKey, -1, 60000), SHELVER_OK);
}

} // namespace
