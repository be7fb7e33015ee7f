// RegFileLazyTest.cpp - the lazy registry file against the whole-file reading
// it replaced: the same keys, names, values and written bytes, on hand-made
// files with the odd cases and on generated ones, before and after changes.
#if !defined(_WIN32)

#include "EagerRegFile.h"
#include "platform/Platform.h"
#include "platform/posix/HostFiles.h"
#include "platform/posix/RegFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Turns bytes into two lower-case hex digits apiece, in stored order, so a dword of 7 shows as
// 07000000 and embedded zero bytes stay visible in failure messages.
std::string Hex(const std::string &data) {
  std::string out;
  char buf[4];
  // The loop variable has to be unsigned: a byte such as 0xE9 in a signed char would widen to
  // ffffffe9 and no longer fit the four characters of buf.
  for (unsigned char c : data) {
    snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// Changes ASCII letters only. Bytes of 128 or more pass through untouched, so lookups with this
// text do not test the letter case of accented names.
std::string Upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z')
      c = (char)(c - 'a' + 'A');
  return s;
}

// Every key below nNode with its name, path, values and sub-keys, and what
// lookups by other letter case find.
template <typename File> void Dump(const File &file, int nNode, std::string &out) {
  out += "[" + file.KeyPath(nNode) + "] name=" + file.KeyName(nNode) + "\n";
  for (size_t i = 0; i < file.ValueCount(nNode); ++i) {
    const RegValue &v = file.Value(nNode, i);
    // The index found by the upper-case name is written beside the value, so a lookup that lands
    // on another value of the section shows up as well.
    out += "  \"" + v.name + "\" " + std::to_string(v.type) + " " + Hex(v.data) +
           " found=" + std::to_string(file.FindValue(nNode, Upper(v.name))) + "\n";
  }
  out +=
      "  missing value: " + std::to_string(file.FindValue(nNode, "no such value")) + "\n";
  // The path is looked up from the root again, and the path of the key found is written rather
  // than its number. A path that leads nowhere gives "-".
  int nAgain = file.FindKey(Upper(file.KeyPath(nNode)));
  out += "  found again: " + (nAgain >= 0 ? file.KeyPath(nAgain) : "-") + "\n";
  for (size_t i = 0; i < file.SubKeyCount(nNode); ++i)
    Dump(file, file.SubKey(nNode, i), out);
}

// Node 0 is the root, so this covers the whole tree.
template <typename File> std::string Dump(const File &file) {
  std::string out;
  Dump(file, 0, out);
  return out;
}

// Both readings of one text; Check compares everything they show.
struct CPair {
  CEagerRegFile eager;
  CRegFile lazy;
  // Both sides parse the same bytes through the overload with pointer and length, without asking
  // the lazy side for anything yet.
  explicit CPair(const std::string &text) {
    eager.Parse(text.data(), text.size());
    lazy.Parse(text.data(), text.size());
  }
  // Dump visits every key and value before Serialize is called, so after the first Check the lazy
  // side has been walked whole. A test that wants it partly read has to ask before calling this.
  void Check(const std::string &what) const {
    EXPECT_EQ(Dump(eager), Dump(lazy)) << what;
    // Both get the same two fixed numbers, so the output cannot depend on when the test runs.
    EXPECT_EQ(eager.Serialize(1700000001, 0x1da000000000001),
              lazy.Serialize(1700000001, 0x1da000000000001))
        << what;
  }
};

// Gives the value's bytes in hex, or a marker that tells a missing key from a missing value. A
// value with no data gives an empty string, which differs from both markers.
std::string ValueText(const CRegFile &file, const char *pszKey, const char *pszName) {
  int nNode = file.FindKey(pszKey);
  if (nNode < 0)
    return "<no key>";
  int nValue = file.FindValue(nNode, pszName);
  return nValue < 0 ? "<no value>" : Hex(file.Value(nNode, (size_t)nValue).data);
}

// Lists the names in the order the file object gives them, which the callers compare too. A
// missing key gives an empty list, just like a key without sub-keys.
std::vector<std::string> SubKeys(const CRegFile &file, const char *pszKey) {
  std::vector<std::string> names;
  int nNode = file.FindKey(pszKey);
  if (nNode >= 0)
    for (size_t i = 0; i < file.SubKeyCount(nNode); ++i)
      names.push_back(file.KeyName(file.SubKey(nNode, i)));
  return names;
}

using Names = std::vector<std::string>;

} // namespace

// Only compares the two readings; OddFilesGiveTheseKeys holds expected results. In these literals
// four backslashes stand for two in the file, which separate two key names, while lookups
// elsewhere take a single one.
TEST(RegFileLazy, OddFilesReadAsTheWholeFileReadingReadsThem) {
  struct Case {
    // Passed to Check as the label of a failed comparison.
    const char *pszWhat;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"header only", "WINE REGISTRY Version 2\n#arch=win64\n"},
      {"no header, no final line feed", "[A\\\\B] 1\n\"v\"=\"1\""},
      {"implicit keys in letter cases",
       "[Software\\\\Alpha\\\\Beta] "
       "1\n\"x\"=dword:00000001\n\n[SOFTWARE\\\\alpha\\\\Gamma] 1\n"
       "\n[software\\\\ALPHA\\\\beta\\\\Deep] 1\n@=\"d\"\n"},
      {"hex continued into a header line",
       "W\n\n[K] 1\n\"h\"=hex:01,02,\\\n  03,\\\n[Not\\\\A\\\\Key] 1\n\"y\"=\"z\"\n\n[L] "
       "1\n"},
      {"hex continued over blank lines into a header",
       "W\n\n[K] 1\n\"h\"=hex:01,\\\n\n  \t\n[Swallowed] 1\n\n[Kept] 1\n@=\"k\"\n"},
      {"a backslash that continues nothing",
       "W\n\n[K] 1\n\"s\"=\"ends with \\\\\"\n\"t\"=str(2):\"x\"\\\n[Next] 1\n@=\"n\"\n"},
      {"headers that are none",
       "W\n[Before the first\n\n[K] 1\n[Unclosed\\\\Header 1\n \"not\"=\"a value\"\n"
       "x[Mid\\\\Line] 1\n@=\"k\"\n"},
      {"escaped headers", "W\n\n[caf\\xe9\\\\Sub\\] "
                          "1\n@=\"1\"\n\n[CAF\\xc9\\\\sub\\]\\\\x\\x263a] 1\n@=\"2\"\n"
                          "\n[Tab\\there\\\\\\\\\\\\Empty\\\\] 1\n@=\"3\"\n"},
      {"CR LF lines",
       "WINE REGISTRY Version 2\r\n\r\n[A\\\\B] 1\r\n#time=1\r\n\"v\"=\"1\"\r\n"
       "\"h\"=hex:01,\\\r\n  02\r\n\r\n[A\\\\C] 1\r\n@=dword:00000002\r\n"},
      {"junk lines among values",
       "W\n\n[K] 1\ngarbage\n;; comment\n\"bad\"=what\n\"ok\"=\"1\"\n=\"no name\"\n"
       "\"q\"=\"unclosed\n@=hex(2):41,00,00,00\n"},
      {"repeated sections",
       "W\n\n[K] 1\n\"a\"=\"1\"\n\n[k] 2\n\"a\"=\"2\"\n\"b\"=\"3\"\n"},
      {"the root's own section", "W\n\n[] 1\n\"r\"=\"root\"\n\n[A] 1\n"},
      {"sections without a blank line before them", "W\n[A] 1\n\"a\"=\"1\"\n[B] 1\n"},
  };
  for (const Case &c : cases) {
    CPair pair(c.text);
    pair.Check(c.pszWhat);
  }
}

// Expected results written out by hand, so a mistake common to both readings of section headers
// would be caught here.
TEST(RegFileLazy, OddFilesGiveTheseKeys) {
  CRegFile file;
  std::string text =
      "W\n\n[Software\\\\Alpha\\\\Beta] 1\n\"h\"=hex:01,\\\n\n[Software\\\\Hidden] 1\n"
      "\n[SOFTWARE\\\\alpha\\\\Gamma] 1\r\n\"v\"=\"g\"\r\n[Unclosed\n\n[caf\\xe9] 1\n";
  // Uses the overload that takes the string over, so text must not be read afterwards.
  file.Parse(std::move(text));
  // Beta and Gamma come from headers that spell their parents differently, yet they end up under
  // one key.
  EXPECT_EQ((Names{"Beta", "Gamma"}), SubKeys(file, "software\\ALPHA"));
  EXPECT_EQ((Names{"Alpha"}), SubKeys(file, "Software")) << "the hidden one is hex data";
  // The first spelling met in the file is the one kept: Software, though a later header says
  // SOFTWARE. The unclosed header adds no key.
  EXPECT_EQ((Names{"Software", "caf\xE9"}), SubKeys(file, ""));
  // The text is held as 16-bit units, low byte first, with a closing zero unit: g is 67 00, then
  // 00 00. A carriage return left on the line would add to this or spoil the value.
  EXPECT_EQ("67000000", ValueText(file, "Software\\Alpha\\gamma", "V")) << "CR LF line";
  // Software\Alpha has no section of its own and exists only through its sub-keys, so the key is
  // found but holds no values.
  EXPECT_EQ("<no value>", ValueText(file, "Software\\Alpha", "v")) << "a key in between";
  EXPECT_EQ(-1, file.FindKey("Unclosed"));
  // The file writes the name with the escape for 0xE9 and the lookup uses 0xC9, so case folding
  // has to reach beyond ASCII. Upper would not produce this pair.
  EXPECT_GE(file.FindKey("CAF\xC9"), 0);
  int nBeta = file.FindKey("Software\\Alpha\\Beta");
  ASSERT_GE(nBeta, 0);
  // The backslash after 01, carries the data past the empty line into the Hidden header, which is
  // not hex. The whole value is dropped, not cut down to the byte 01.
  EXPECT_EQ(0u, file.ValueCount(nBeta)) << "hex data running into a header line is none";
}

// Both readings against values worked out by hand, so that a fault both
// readings of value lines shared would show too.
TEST(RegFileLazy, ValueLinesReadToTheseValues) {
  struct Case {
    const char *pszLine;
    const char *pszName; // null: the line is no value
    uint32_t nType;
    // Data as stored, numbers low byte first: dword 0000ff01 gives 01ff0000. For a line that is no
    // value, this and nType are not looked at.
    const char *pszHex;
  } cases[] = {
      {"\"s\"=\"a\\x263a\\101\\n\\q\"\n", "s", PLATFORM_REG_SZ,
       "61003a2641000a0071000000"},
      {"@=str(2):\"%p%\"\n", "", PLATFORM_REG_EXPAND_SZ, "2500700025000000"},
      {"\"q\\\"x\"=str(7):\"\"\n", "q\"x", PLATFORM_REG_MULTI_SZ, "0000"},
      {"\"d\"=dword:0000ff01\n", "d", PLATFORM_REG_DWORD, "01ff0000"},
      {"\"d\"=dword:1\n", "d", PLATFORM_REG_DWORD, "01000000"},
      {"\"h\"=hex(b):01,\\\n\t 02,\\\r\n  ff\n", "h", 0xb, "0102ff"},
      {"\"b\"=hex:1,23\n", "b", PLATFORM_REG_BINARY, "0123"},
      {"\"b\"=hex:\n", "b", PLATFORM_REG_BINARY, ""},
      {"\"e\"=str(2):\n", nullptr, 0, ""},
      {"\"u\"=\"unclosed\n", nullptr, 0, ""},
      {"\"x\"=dword:\n", nullptr, 0, ""},
      {"\"x\"=hex:0g\n", nullptr, 0, ""},
      {"\"x\"=hex(:01\n", nullptr, 0, ""},
      {"\"x\" =\"1\"\n", nullptr, 0, ""},
      {"\"x\"=\"a\\\n", nullptr, 0, ""},
  };
  for (const Case &c : cases) {
    const std::string text = std::string("W\n\n[K] 1\n") + c.pszLine;
    CPair pair(text);
    // Agreement of both readings comes first; the checks below then hold the lazy one to the
    // table.
    pair.Check(c.pszLine);
    const int nKey = pair.lazy.FindKey("K");
    ASSERT_GE(nKey, 0);
    // A line that cannot be read costs only its value: the key must still be found, with nothing
    // in it.
    if (!c.pszName) {
      EXPECT_EQ(0u, pair.lazy.ValueCount(nKey)) << c.pszLine;
      continue;
    }
    // Has to stop the test on failure, as Value below needs index 0 to exist.
    ASSERT_EQ(1u, pair.lazy.ValueCount(nKey)) << c.pszLine;
    const RegValue &v = pair.lazy.Value(nKey, 0);
    EXPECT_EQ(c.pszName, v.name) << c.pszLine;
    EXPECT_EQ(c.nType, v.type) << c.pszLine;
    EXPECT_EQ(c.pszHex, Hex(v.data)) << c.pszLine;
  }
}

// Runs one pair through a chain of changes, each step building on the one before. Return values
// are compared between the two sides, while literals pin down what the lazy side shows.
TEST(RegFileLazy, KeysAskedForBeforeAndAfterChanges) {
  const std::string text = "WINE REGISTRY Version 2\n\n[Software\\\\Alpha\\\\Beta] 1\n"
                           "#time=1\n\"x\"=\"1\"\n\n[Software\\\\Alpha\\\\Delta] 1\n"
                           "#time=1\n\n[Software\\\\Omega] 1\n#time=1\n";
  CPair pair(text);
  // The lazy side has worked out some keys and values before each change.
  EXPECT_EQ("31000000", ValueText(pair.lazy, "Software\\Alpha\\Beta", "x"));
  // Lists the sub-keys of Alpha before anything is added, so the same question further down would
  // reveal a list that was kept and not brought up to date.
  EXPECT_EQ((Names{"Beta", "Delta"}), SubKeys(pair.lazy, "Software\\Alpha"));
  RegValue v;
  v.name = "New";
  v.type = PLATFORM_REG_DWORD;
  // The length is needed because the data holds zero bytes; without it the string would end after
  // the 07.
  v.data = std::string("\x07\0\0\0", 4);
  EXPECT_EQ(pair.eager.SetValue("software\\alpha\\beta", v),
            pair.lazy.SetValue("software\\alpha\\beta", v));
  EXPECT_EQ("07000000", ValueText(pair.lazy, "Software\\Alpha\\Beta", "new"));
  pair.Check("after a new value");

  bool bEager = false, bLazy = false;
  EXPECT_EQ((Names{"Alpha", "Omega"}), SubKeys(pair.lazy, "Software"));
  // Neither Carrot nor Root exists yet, so one call has to make both levels.
  EXPECT_EQ(pair.eager.CreateKey("Software\\Alpha\\Carrot\\Root", &bEager),
            pair.lazy.CreateKey("Software\\Alpha\\Carrot\\Root", &bLazy));
  EXPECT_TRUE(bLazy);
  // Carrot takes its place between its neighbours by name instead of going to the end.
  EXPECT_EQ((Names{"Beta", "Carrot", "Delta"}), SubKeys(pair.lazy, "Software\\Alpha"));
  pair.Check("after a new key");

  EXPECT_EQ(pair.eager.SetValue("Software\\Alpha", v),
            pair.lazy.SetValue("Software\\Alpha", v))
      << "a key in between gets a section";
  EXPECT_EQ("07000000", ValueText(pair.lazy, "Software\\Alpha", "NEW"));
  pair.Check("after a value on a key in between");

  EXPECT_EQ(0u, pair.lazy.ValueCount(pair.lazy.FindKey("Software\\Omega")));
  EXPECT_EQ(pair.eager.DeleteValue("Software\\Alpha\\Beta", "X"),
            pair.lazy.DeleteValue("Software\\Alpha\\Beta", "X"));
  // The same deletion again, now with the value gone, compares what both sides return for a
  // missing value.
  EXPECT_EQ(pair.eager.DeleteValue("Software\\Alpha\\Beta", "X"),
            pair.lazy.DeleteValue("Software\\Alpha\\Beta", "X"));
  EXPECT_EQ("<no value>", ValueText(pair.lazy, "Software\\Alpha\\Beta", "x"));
  EXPECT_EQ(pair.eager.DeleteKey("Software\\Alpha\\Carrot\\Root"),
            pair.lazy.DeleteKey("Software\\Alpha\\Carrot\\Root"));
  // An empty list here would also result if Carrot itself were gone; the Check below compares that
  // with the eager side.
  EXPECT_EQ(Names{}, SubKeys(pair.lazy, "Software\\Alpha\\Carrot"));
  EXPECT_EQ(pair.eager.DeleteKey("Software\\Omega"),
            pair.lazy.DeleteKey("Software\\Omega"));
  EXPECT_EQ(-1, pair.lazy.FindKey("Software\\Omega"));
  pair.Check("after deletions");
}

TEST(RegFileLazy, TakingTheTextOverReadsTheSame) {
  std::string text = "W\n\n[A\\\\B] 1\n\"v\"=\"1\"\n";
  CRegFile copied, taken;
  copied.Parse(text.data(), text.size());
  // A copy is given away, as text is still needed for the comparison at the end.
  std::string moved = text;
  taken.Parse(std::move(moved));
  EXPECT_EQ(Dump(copied), Dump(taken));
  // A file without changes is written back byte for byte, so the numbers 1 and 2 must leave no
  // trace in it.
  EXPECT_EQ(text, taken.Serialize(1, 2));
}

namespace {

// Registry files with what real and hand-edited ones hold: keys in between,
// names in several letter cases, escapes, repeated sections, junk, CR LF,
// hex data over lines and trailing backslashes where none belong.
class CGenerator {
public:
  // All choices come from this one engine, so a seed fixes the file and also the picks a test
  // makes afterwards, as long as the order of calls stays the same. Standard libraries may map the
  // engine's output to ranges differently, which is why failing tests print the text and not just
  // the seed.
  explicit CGenerator(unsigned nSeed) : m_Random(nSeed) {}

  // Gives 0 to n - 1, so n must be at least 1. Pick(4) == 0 is true one time in four, a bare
  // Pick(4) three times in four.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }

  // Names as they stand inside a header, escapes included. Several differ only in letter case or
  // in how a character is written, so that sections often meet in one key.
  std::string RawComponent() {
    static const char *const kNames[] = {
        "Software", "SOFTWARE", "software", "Microsoft", "HTML Help Collections",
        "html help COLLECTIONS", "Wine", "A", "a", "B", "b", "Sub", "caf\\xe9",
        "CAF\\xc9", "x\\x263ay", "br\\]acket", "sp ace", "Z",
        // Bytes as they stand, read as their Latin-1 characters.
        "raw\x80", "\xE9t\xE9", "\xC9T\xC9", "tab\there"};
    return kNames[Pick((int)(sizeof kNames / sizeof *kNames))];
  }
  // Names as lookups and changes take them, with characters in place of escapes: caf\xE9 here is
  // four bytes. New is not among the raw names, so some paths are sure to miss.
  std::string PlainComponent() {
    static const char *const kNames[] = {
        "Software", "SOFTWARE", "software", "Microsoft", "HTML Help Collections",
        "Wine",     "A",        "a",        "B",         "b",
        "Sub",      "New",      "caf\xE9",  "CAF\xC9",   "Z"};
    return kNames[Pick((int)(sizeof kNames / sizeof *kNames))];
  }
  std::string PlainPath() {
    std::string path;
    // The count, 1 to 4, is drawn once at the start of the loop.
    for (int i = 0, n = 1 + Pick(4); i < n; ++i)
      path += (i ? "\\" : "") + PlainComponent();
    return path;
  }

  // One line without its line ending, which File adds. The few names repeat within a section on
  // purpose, and two of the choices are no values at all.
  std::string Value() {
    switch (Pick(9)) {
    case 0:
      return "@=\"default\"";
    case 1:
      return "\"S" + std::to_string(Pick(4)) + "\"=\"text \\\"q\\\" \\x20ac\"";
    case 2:
      return "\"d" + std::to_string(Pick(3)) + "\"=dword:0000002a";
    case 3:
      return "\"H\"=hex:01,02,03";
    case 4:
      // Continues over a second line with the file's own line ending, so File must have set m_Eol
      // before this is called.
      return "\"Long\"=hex(7):41,00,42,00,\\" + m_Eol + "  43,00,00,00";
    case 5:
      return "\"e\"=str(2):\"%Path%\"";
    case 6:
      return "junk line";
    case 7:
      return "#time=1da1a2b3c4d5e6f";
    default:
      return "\"CASE\"=\"upper\"";
    }
  }

  // The text can come out empty, when the start, the stray bracket line and all sections are left
  // out; callers have to cope with that.
  std::string File() {
    m_Eol = Pick(4) == 0 ? "\r\n" : "\n";
    std::string text =
        Pick(5) ? "WINE REGISTRY Version 2" + m_Eol + ";; junk" + m_Eol : "";
    if (Pick(4) == 0)
      text += "[not a header" + m_Eol;
    // Half of the headers repeat a part of the one before, as Wine's
    // neighbours do, the part ending anywhere (inside a doubled separator,
    // an escape or a name).
    std::string last;
    for (int s = 0, n = Pick(25); s < n; ++s) {
      if (Pick(6))
        text += m_Eol;
      std::string path;
      // Adding 1 to the length lets the cut fall after the last character too, so the whole path
      // can be repeated. With A\\B as the last path, Pick(5) may give 2, leaving A and half a
      // separator in front of what follows.
      if (Pick(2) && !last.empty())
        path = last.substr(0, (size_t)Pick((int)last.size() + 1));
      // One time in eight no names are added, which leaves the repeated part alone or an empty
      // path, the root's own section. Otherwise one to five names follow, a tenth of the
      // separators between them doubled once more.
      for (int i = 0, nDepth = Pick(8) == 0 ? 0 : 1 + Pick(5); i < nDepth; ++i)
        path += (i || !path.empty() ? (Pick(10) ? "\\\\" : "\\\\\\\\")
                                    : (Pick(12) ? "" : "\\\\")) +
                RawComponent();
      // Set even when the header below lacks its bracket, so a real header can share its start
      // with a line that is none.
      last = path;
      text += "[" + path + (Pick(15) ? "] 1700000000" : " no bracket") + m_Eol;
      for (int v = 0, nValues = Pick(5); v < nValues; ++v)
        text += Value() + m_Eol;
      // The next header, directly or after an empty line, then becomes part of the hex data. After
      // the last section the data runs into the end of the file.
      if (Pick(8) == 0) // continued hex data that runs into what follows
        text += "\"T\"=hex:05,\\" + m_Eol + (Pick(2) ? m_Eol : "");
    }
    return text;
  }

  // S1 can hit a value that Value wrote, new is seldom there before, and the empty name stands for
  // the key's unnamed value.
  RegValue NewValue() {
    RegValue v;
    v.name = Pick(4) ? std::string(Pick(2) ? "S1" : "new") : std::string();
    v.type = Pick(2) ? PLATFORM_REG_SZ : PLATFORM_REG_BINARY;
    v.data = std::string("x\0\0\0", 4);
    return v;
  }

private:
  std::mt19937 m_Random;
  // Chosen anew by File and used for every line of that file.
  std::string m_Eol = "\n";
};

} // namespace

TEST(RegFileLazy, GeneratedFilesReadAndChangeAsTheWholeFileReadingDoes) {
  for (unsigned nSeed = 1; nSeed <= 300; ++nSeed) {
    CGenerator gen(nSeed);
    const std::string text = gen.File();
    // Lives through all eight steps, so differences that need several changes to appear can build
    // up.
    CPair pair(text);
    const std::string what = "seed " + std::to_string(nSeed);
    pair.Check(what);
    // True once anything in this test has failed, so the run ends at the first bad seed and prints
    // just that file.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << what << ":\n" << text;
      return;
    }
    for (int nStep = 0; nStep < 8; ++nStep) {
      // Some keys asked for before the change, so that the lazy side has
      // worked out part of the file.
      for (int i = 0, n = gen.Pick(3); i < n; ++i) {
        std::string path = gen.PlainPath();
        int nEager = pair.eager.FindKey(path), nLazy = pair.lazy.FindKey(path);
        // Only found or not found is compared, as the node numbers themselves may differ between
        // the two classes.
        ASSERT_EQ(nEager < 0, nLazy < 0) << what << " " << path;
        if (nLazy >= 0) {
          EXPECT_EQ(pair.eager.KeyPath(nEager), pair.lazy.KeyPath(nLazy));
          EXPECT_EQ(pair.eager.ValueCount(nEager), pair.lazy.ValueCount(nLazy));
        }
      }
      std::string path = gen.PlainPath();
      // Hold the results of whichever call the switch picks. Random paths often name no key, so
      // results for failed changes are compared as well.
      long nEager = 0, nLazy = 0;
      switch (gen.Pick(4)) {
      case 0: {
        bool bEager = false, bLazy = false;
        nEager = pair.eager.CreateKey(path, &bEager);
        nLazy = pair.lazy.CreateKey(path, &bLazy);
        EXPECT_EQ(bEager, bLazy) << what;
        break;
      }
      case 1: {
        RegValue v = gen.NewValue();
        nEager = pair.eager.SetValue(path, v);
        nLazy = pair.lazy.SetValue(path, v);
        break;
      }
      case 2: {
        // The lower-case s1 has to find a value written as S1; the empty name asks for the unnamed
        // one.
        const char *pszName = gen.Pick(2) ? "s1" : "";
        nEager = pair.eager.DeleteValue(path, pszName);
        nLazy = pair.lazy.DeleteValue(path, pszName);
        break;
      }
      default:
        nEager = pair.eager.DeleteKey(path);
        nLazy = pair.lazy.DeleteKey(path);
        break;
      }
      EXPECT_EQ(nEager, nLazy) << what << " step " << nStep << " " << path;
      pair.Check(what + " step " + std::to_string(nStep) + " " + path);
      // Stops here because further steps on two trees that already differ would only add noise.
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << what << ":\n" << text;
        return;
      }
    }
  }
}

namespace {

// A file of its own in a new folder, removed with it.
struct CScratchFile {
  std::string folder, path;
  // Uses /tmp when TMPDIR is unset or empty. The file is written in binary mode, byte for byte as
  // given.
  explicit CScratchFile(const std::string &text) {
    const char *pszTmp = getenv("TMPDIR");
    std::string pattern =
        std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/regfile.XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs the string's own buffer, and pattern
    // holds the real folder name afterwards.
    folder = mkdtemp(&pattern[0]) ? pattern : std::string();
    path = folder + "/system.reg";
    FILE *pFile = fopen(path.c_str(), "wb");
    if (pFile) {
      fwrite(text.data(), 1, text.size(), pFile);
      fclose(pFile);
    }
  }
  ~CScratchFile() {
    // Made by one test only; elsewhere this call fails without harm. Both names have to go before
    // rmdir, which removes only an empty folder.
    unlink((folder + "/other name").c_str());
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
};

} // namespace

namespace {

// The counterpart of Upper, with the same limit to ASCII letters.
std::string Lower(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z')
      c = (char)(c - 'A' + 'a');
  return s;
}

// Every key of a file by its path, in file order.
void KeyPaths(const CEagerRegFile &file, int nNode, std::vector<std::string> &out) {
  out.push_back(file.KeyPath(nNode));
  for (size_t i = 0; i < file.SubKeyCount(nNode); ++i)
    KeyPaths(file, file.SubKey(nNode, i), out);
}

// What a lookup by path shows: the key's path, name and values.
template <typename File> std::string Asked(const File &file, const std::string &path) {
  int nNode = file.FindKey(path);
  if (nNode < 0)
    return "-";
  std::string out = file.KeyPath(nNode) + " name=" + file.KeyName(nNode);
  for (size_t i = 0; i < file.ValueCount(nNode); ++i) {
    const RegValue &v = file.Value(nNode, i);
    out += " \"" + v.name + "\" " + std::to_string(v.type) + " " + Hex(v.data);
  }
  return out;
}

// A fresh lazy file asked for keys by path first (deepest first, in other
// letter cases, some left out), then walked whole, then changed in a key
// it was not asked for and written back: as the whole-file reading.
void CheckAskedByPath(const std::string &text, const std::string &what) {
  CEagerRegFile eager;
  eager.Parse(text.data(), text.size());
  std::vector<std::string> paths;
  KeyPaths(eager, 0, paths);
  paths.push_back("No Such\\Key");
  // This path and the next hold a bracket or a line feed, as the raw text around a header does.
  // They must be treated as names and give what the eager side gives.
  paths.push_back("Software\\]");
  paths.push_back("A] 1\n]");
  CRegFile lazy;
  lazy.Parse(text.data(), text.size());
  // The test before the decrement lets the unsigned index reach 0 without wrapping. With six paths
  // the indexes asked are 5, 3, 2 and 0: odd ones in upper case, even ones in lower case.
  for (size_t i = paths.size(); i-- > 0;) {
    if (i % 3 == 1)
      continue;
    const std::string asked = i % 2 ? Upper(paths[i]) : Lower(paths[i]);
    EXPECT_EQ(Asked(eager, asked), Asked(lazy, asked)) << what << ": " << asked;
  }
  EXPECT_EQ(Dump(eager), Dump(lazy)) << what;
  EXPECT_EQ(eager.Serialize(1, 2), lazy.Serialize(1, 2)) << what << ": untouched";

  // A new object, since the Dump above has walked the other one whole. This one is changed and
  // written after a third of the paths were asked for.
  CRegFile changed;
  changed.Parse(text.data(), text.size());
  for (size_t i = 0; i < paths.size(); i += 3)
    EXPECT_EQ(Asked(eager, paths[i]), Asked(changed, paths[i])) << what;
  // The last three entries are the made-up paths, so this is the last real key: with five keys
  // there are eight paths and index 4 is taken. With the root alone it is index 0.
  const std::string target = paths[paths.size() > 4 ? paths.size() - 4 : 0];
  RegValue v;
  v.name = "Added";
  v.type = PLATFORM_REG_SZ;
  v.data = std::string("y\0\0\0", 4);
  // Changes eager for good, so every comparison with the unchanged lazy file has to come before
  // this.
  EXPECT_EQ(eager.SetValue(target, v), changed.SetValue(target, v)) << what;
  EXPECT_EQ(eager.Serialize(1700000001, 0x1da000000000001),
            changed.Serialize(1700000001, 0x1da000000000001))
      << what << ": a change to " << target;
  // Comes after Serialize, so that the file was written before it was walked whole.
  EXPECT_EQ(Dump(eager), Dump(changed)) << what;
}

} // namespace

TEST(RegFileLazy, KeysAskedForByPathFirstAreThoseOfTheWholeFileReading) {
  struct Case {
    const char *pszWhat;
    // Where one header's text is the start of another, as with Ab\C and Ab\Cd, a lookup must match
    // whole names and not stop at the longer one.
    std::string text;
  } cases[] = {
      {"plain, as Wine writes",
       "WINE REGISTRY Version 2\n\n[Software\\\\Classes\\\\CLSID] 1\n@=\"c\"\n"
       "\n[Software\\\\Microsoft\\\\HTML Help Collections\\\\Developer Collections] 1\n"
       "\"Language\"=\"0x0409\"\n\n["
       "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\"
       "Explorer\\\\Shell Folders] 1\n\"Common AppData\"=\"C:\\\\ProgramData\"\n"
       "\n[System\\\\Select] 1\n\"Current\"=dword:00000001\n"},
      {"headers that are none below a key asked for",
       "W\n\n[Software\\\\Alpha\n[software\\\\ALPHA\\\\Beta\\x] "
       "1\n[SOFTWARE\\\\alpha\\\\beta] 1\n"
       "@=\"b\"\n[Software\\\\Alpha\\\\Beta\\\\Deep\n\"v\"=\"in "
       "beta\"\n[Software\\\\Alpha"},
      {"escapes where a lookup decides",
       "W\n\n[Software\\\\caf\\xe9\\\\Sub] "
       "1\n@=\"1\"\n\n[SOFTWARE\\\\CAF\\xc9\\\\sub\\\\x] 1\n"
       "\n[Software\\\\caf\\\\e] 1\n\n[Software\\\\c\\x61f\\\\Two] 1\n@=\"2\"\n"
       "\n[Software\\\\br\\]acket] 1\n\n[Software\\x5c\\x5cEsc] 1\n\n[\\\\\\x5c] "
       "1\n@=\"root\"\n"},
      {"separators doubled twice and trailing",
       "W\n\n[A\\\\\\\\B\\\\] 1\n@=\"ab\"\n\n[a\\\\b\\\\C] 1\n\n[\\\\A\\\\B\\\\D] 1\n"},
      {"bytes of 128 or more",
       "W\n\n[Software\\\\\xC9t\xE9\\\\A] 1\n\n[software\\\\\xE9T\xC9] 1\n"
       "@=\"e\"\n\n[Software\\\\\xE9] 1\n"},
      {"shared starts that end anywhere",
       "W\n\n[Ab\\\\Cd] 1\n\n[Ab\\\\Ce] 1\n\n[Ab\\\\C] 1\n\n[Ab] 1\n\n[Abc\\\\D] 1\n"
       "\n[Ab\\\\Cd\\\\E] 1\n\n[ab\\\\cd"},
  };
  for (const Case &c : cases)
    CheckAskedByPath(c.text, c.pszWhat);
  for (unsigned nSeed = 1; nSeed <= 300; ++nSeed) {
    CGenerator gen(nSeed);
    const std::string text = gen.File();
    CheckAskedByPath(text, "seed " + std::to_string(nSeed));
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << nSeed << ":\n" << text;
      return;
    }
  }
}

TEST(RegFileLazy, AMappedFileReadsAndChangesAsTheWholeFileReadingDoes) {
  for (unsigned nSeed = 1; nSeed <= 60; ++nSeed) {
    CGenerator gen(nSeed);
    const std::string text = gen.File();
    CScratchFile file(text);
    HostBytes mapped, read;
    ASSERT_EQ(0u, LoadHostFile(file.path, mapped));
    // The third argument turns mapping off, which gives the same bytes by the other route.
    ASSERT_EQ(0u, LoadHostFile(file.path, read, false));
    EXPECT_EQ(!text.empty(), mapped.bMapped) << "an empty file has nothing to map";
    EXPECT_FALSE(read.bMapped);
    ASSERT_EQ(text, std::string(mapped.p, mapped.n));
    ASSERT_EQ(text, std::string(read.p, read.n));
    const std::string what = "seed " + std::to_string(nSeed);
    CEagerRegFile eager;
    eager.Parse(text.data(), text.size());
    CRegFile lazy;
    // The keeper goes along with the pointer, so the mapped bytes stay in place for as long as the
    // registry file needs them and mapped no longer answers for them.
    lazy.Parse(mapped.p, mapped.n, std::move(mapped.keeper));
    EXPECT_EQ(Dump(eager), Dump(lazy)) << what;
    EXPECT_EQ(eager.Serialize(1, 2), lazy.Serialize(1, 2)) << what << ": untouched";
    // A change to one section, written back: the others as they were.
    const std::string path = gen.PlainPath();
    RegValue v = gen.NewValue();
    bool bEager = false, bLazy = false;
    EXPECT_EQ(eager.CreateKey(path, &bEager), lazy.CreateKey(path, &bLazy)) << what;
    EXPECT_EQ(eager.SetValue(path, v), lazy.SetValue(path, v)) << what;
    // A copy shares the mapped bytes and outlives the original.
    CRegFile copy = lazy;
    // Makes the original let go of its text, so a copy that still leaned on it would fail the
    // comparisons below.
    lazy.Parse("", 0);
    EXPECT_EQ(eager.Serialize(1700000001, 0x1da000000000001),
              copy.Serialize(1700000001, 0x1da000000000001))
        << what;
    EXPECT_EQ(Dump(eager), Dump(copy)) << what;
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << what << ":\n" << text;
      return;
    }
  }
}

TEST(RegFileLazy, AFileWithOtherNamesOrALinkedNameIsReadNotMapped) {
  const std::string text = "W\n\n[A\\\\B] 1\n\"v\"=\"1\"\n";
  CScratchFile file(text);
  // A hard link, which raises the file's link count to 2.
  ASSERT_EQ(0, link(file.path.c_str(), (file.folder + "/other name").c_str()));
  HostBytes bytes;
  ASSERT_EQ(0u, LoadHostFile(file.path, bytes));
  EXPECT_FALSE(bytes.bMapped) << "whoever shares it may write it in place";
  EXPECT_EQ(text, std::string(bytes.p, bytes.n));
  EXPECT_EQ(2u, (unsigned)bytes.st.st_nlink);
  // Named through a symbolic link, as Wine writes it in place too.
  ASSERT_EQ(0, unlink((file.folder + "/other name").c_str()));
  // The target is relative and is resolved from the link's own folder.
  ASSERT_EQ(0, symlink("system.reg", (file.folder + "/other name").c_str()));
  HostBytes linked;
  ASSERT_EQ(0u, LoadHostFile(file.folder + "/other name", linked));
  // The file behind the link has a single hard link again, so the count alone would not tell; the
  // name asked for must be recognised as a link.
  EXPECT_FALSE(linked.bMapped);
  EXPECT_EQ(text, std::string(linked.p, linked.n));
  HostBytes plain;
  ASSERT_EQ(0u, LoadHostFile(file.path, plain));
  // The symbolic link is still there, but it does not count as another name of the file.
  EXPECT_TRUE(plain.bMapped) << "the file itself, of one name again";
  HostBytes missing;
  EXPECT_EQ((uint32_t)PLATFORM_ERROR_FILE_NOT_FOUND,
            LoadHostFile(file.folder + "/none", missing));
}

#endif
