// PrefixRegistryTest.cpp - HKEY_LOCAL_MACHINE as the prefix's system.reg:
// implicit keys, Wine's escapes and value forms, and writes that keep every
// other line as it was.
#if !defined(_WIN32)

#include "platform/posix/PrefixPlatform.h"
#include "platform/posix/RegFile.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Software, Software\Alpha and Software\Alpha\Beta have no section of their own and exist only as
// the beginnings of other names, which several tests rely on. Others count on Gamma's eight
// values, their order and their sizes, so a change here changes those numbers too. A backslash
// between key names is doubled in the file and doubled again in this literal.
const char kFixture[] = "WINE REGISTRY Version 2\n"
                        ";; All keys relative to REGISTRY\\\\Machine\n"
                        "\n"
                        "#arch=win64\n"
                        "\n"
                        "[Software\\\\Alpha\\\\Beta\\\\Gamma] 1700000000\n"
                        "#time=1da1a2b3c4d5e6f\n"
                        "@=\"Default \\\"quoted\\\" text\"\n"
                        "\"Back\"=\"C:\\\\Help\\\\x.col\"\n"
                        "\"Esc\"=\"caf\\xe9 \\x20ac \\x263a line\\nbreak\"\n"
                        "\"Expand\"=str(2):\"%ProgramData%\\\\Help\"\n"
                        "\"Multi\"=str(7):\"one\\0two\\0\"\n"
                        "\"Num\"=dword:0000002a\n"
                        "\"Bin\"=hex:01,02,ff\n"
                        "\"Big\"=hex(b):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,"
                        "10,11,12,13,14,15,\\\n"
                        "  16,17,18,19,1a\n"
                        "\n"
                        "[Software\\\\Alpha\\\\Beta\\\\Gamma\\\\Leaf] 1700000000\n"
                        "#time=1da1a2b3c4d5e6f\n"
                        "\n"
                        "[Software\\\\Alpha\\\\Delta] 1700000000\n"
                        "#time=1da1a2b3c4d5e6f\n"
                        "\"Name\"=\"delta\"\n"
                        "\n"
                        "[Software\\\\Omega] 1700000000\n"
                        "#time=1da1a2b3c4d5e6f\n";

// Binary mode keeps each byte as stored, and a file that cannot be opened reads as an empty
// string.
std::string ReadHost(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The stream closes on return, so the backend can read the new text right after the call.
void WriteHost(const fs::path &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A final newline adds no empty line, but a blank line before the end counts: "a\n\n" gives "a"
// and "".
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A test machine whose system.reg is the fixture.
struct CRegMachine : CTestMachine {
  // The base machine is complete by now, so its system.reg path is known and whatever it held is
  // replaced.
  CRegMachine() { WriteHost(SystemReg(), kFixture); }
  // Uses EXPECT because a function that returns a value cannot use ASSERT. After a failed open the
  // caller goes on with a null handle. The caller closes what it gets.
  PlatformKey Open(const char *pszPath, bool bWrite = false) {
    PlatformKey h = nullptr;
    EXPECT_EQ(
        0, SystemRegistry().RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE, pszPath, bWrite, &h))
        << pszPath;
    return h;
  }
  // A null path lists HKEY_LOCAL_MACHINE itself. The loop stops at the first nonzero result, which
  // must be the end of the list, so an error half-way is not mistaken for a short list.
  std::vector<std::string> SubKeys(const char *pszPath) {
    PlatformKey h = pszPath ? Open(pszPath) : PLATFORM_HKEY_LOCAL_MACHINE;
    std::vector<std::string> names;
    char szName[256];
    long r;
    for (uint32_t i = 0;
         (r = SystemRegistry().RegEnumKey(h, i, szName, sizeof szName)) == 0; ++i)
      names.push_back(szName);
    EXPECT_EQ(PLATFORM_ERROR_NO_MORE_ITEMS, r);
    SystemRegistry().RegCloseKey(h);
    return names;
  }
  // Answers the raw data with its terminators, so expected strings need their zeros and an
  // explicit length. A failed query gives "<error>", which differs from each text the tests
  // expect.
  std::string Value(const char *pszKey, const char *pszName, uint32_t *pnType = nullptr) {
    PlatformKey h = Open(pszKey);
    uint8_t data[512];
    uint32_t nSize = sizeof data, nType = 0;
    long r = SystemRegistry().RegQueryValue(h, pszName, &nType, data, &nSize);
    SystemRegistry().RegCloseKey(h);
    if (pnType)
      *pnType = nType;
    return r == 0 ? std::string((const char *)data, nSize) : "<error>";
  }
};

using Names = std::vector<std::string>;

} // namespace

TEST(PrefixRegistry, KeysInBetweenExistAndListTheirNextComponents) {
  CRegMachine m;
  // All four sections begin with Software, but it must be listed once.
  EXPECT_EQ(Names{"Software"}, m.SubKeys(nullptr));
  EXPECT_EQ((Names{"Alpha", "Omega"}), m.SubKeys("Software"));
  EXPECT_EQ((Names{"Beta", "Delta"}), m.SubKeys("software\\ALPHA"));
  EXPECT_EQ(Names{"Gamma"}, m.SubKeys("Software\\Alpha\\Beta"));
  EXPECT_EQ(Names{"Leaf"}, m.SubKeys("Software\\Alpha\\Beta\\Gamma"));
  EXPECT_EQ(Names{}, m.SubKeys("Software\\Omega"));
  PlatformKey h = nullptr;
  // "Alp" begins the text of Alpha but is not a whole component, so a plain prefix comparison of
  // section names would wrongly find it.
  EXPECT_EQ(
      PLATFORM_ERROR_FILE_NOT_FOUND,
      m.Platform().RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE, "Software\\Alp", false, &h));
  EXPECT_EQ(PLATFORM_ERROR_FILE_NOT_FOUND,
            m.Platform().RegOpenKey(PLATFORM_HKEY_LOCAL_MACHINE,
                                    "Software\\Alpha\\Beta\\X", false, &h));
}

TEST(PrefixRegistry, ValueFormsAndEscapesDecode) {
  CRegMachine m;
  const char *pszKey = "Software\\Alpha\\Beta\\Gamma";
  struct Case {
    const char *pszName;
    uint32_t nType;
    // The length is given because the data holds zeros. "Multi" is 9 bytes: "one" and "two" with a
    // zero each, plus the zero that ends the list, which the file leaves out.
    std::string data;
  } cases[] = {
      {"", PLATFORM_REG_SZ, std::string("Default \"quoted\" text\0", 22)},
      {"back", PLATFORM_REG_SZ, std::string("C:\\Help\\x.col\0", 14)},
      // UTF-16 escapes become Windows-1252; what it cannot hold becomes '?'.
      {"Esc", PLATFORM_REG_SZ, std::string("caf\xE9 \x80 ? line\nbreak\0", 20)},
      {"Expand", PLATFORM_REG_EXPAND_SZ, std::string("%ProgramData%\\Help\0", 19)},
      {"Multi", PLATFORM_REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
      {"Num", PLATFORM_REG_DWORD, std::string("\x2a\0\0\0", 4)},
      {"Bin", PLATFORM_REG_BINARY, std::string("\x01\x02\xff", 3)},
      {"Big", 11,
       std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d"
                   "\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a",
                   27)},
  };
  // The type in hex(b) is itself hexadecimal, so "Big" has type 11. Its 27 bytes also run over a
  // line continued with a backslash, which the parser must join.
  for (const Case &c : cases) {
    uint32_t nType = 0;
    EXPECT_EQ(c.data, m.Value(pszKey, c.pszName, &nType)) << c.pszName;
    EXPECT_EQ(c.nType, nType) << c.pszName;
  }
}

TEST(PrefixRegistry, EnumerationAndCountsFollowTheFile) {
  CRegMachine m;
  PlatformKey h = m.Open("Software\\Alpha\\Beta\\Gamma");
  uint32_t nSubKeys = 0, nMaxSub = 0, nValues = 0, nMaxName = 0, nMaxData = 0;
  ASSERT_EQ(0, m.Platform().RegQueryInfoKey(h, &nSubKeys, &nMaxSub, &nValues, &nMaxName,
                                            &nMaxData));
  EXPECT_EQ(1u, nSubKeys);
  EXPECT_EQ(4u, nMaxSub); // "Leaf"
  EXPECT_EQ(8u, nValues);
  EXPECT_EQ(6u, nMaxName);  // "Expand"
  // This counts UTF-16 bytes, 22 units times two, while a query of the same value answers 22 bytes
  // of 8-bit text. "Esc" comes next with 20 units, or 40 bytes.
  EXPECT_EQ(44u, nMaxData); // the default value as stored: 22 UTF-16 units

  Names names;
  for (uint32_t i = 0;; ++i) {
    char szName[32];
    // Goes in as the buffer's capacity and comes out changed by the call, so it is set anew in
    // each round.
    uint32_t nName = sizeof szName;
    long r = m.Platform().RegEnumValue(h, i, szName, &nName, nullptr, nullptr, nullptr);
    if (r == PLATFORM_ERROR_NO_MORE_ITEMS)
      break;
    ASSERT_EQ(0, r);
    names.push_back(szName);
  }
  // The order is that of the file, with the default value under an empty name, and is not sorted.
  EXPECT_EQ((Names{"", "Back", "Esc", "Expand", "Multi", "Num", "Bin", "Big"}), names);

  // Too small a name buffer, too small a data buffer.
  char szName[4];
  uint32_t nName = sizeof szName;
  // Index 3 is "Expand", which needs 7 bytes with its terminator and gets 4.
  EXPECT_EQ(PLATFORM_ERROR_MORE_DATA,
            m.Platform().RegEnumValue(h, 3, szName, &nName, nullptr, nullptr, nullptr));
  char szRoomy[32];
  uint8_t data[4];
  uint32_t nData = sizeof data;
  nName = sizeof szRoomy;
  // Index 1 is "Back". The name fits this time, so the error comes from the data: C:\Help\x.col is
  // 13 characters and a terminator, 14 bytes against 4.
  EXPECT_EQ(PLATFORM_ERROR_MORE_DATA,
            m.Platform().RegEnumValue(h, 1, szRoomy, &nName, nullptr, data, &nData));
  EXPECT_EQ(14u, nData) << "the size it needs";
  // "Leaf" has exactly four letters, so the buffer is one byte short, for the terminator.
  EXPECT_EQ(PLATFORM_ERROR_MORE_DATA, m.Platform().RegEnumKey(h, 0, szName, 4));
  m.Platform().RegCloseKey(h);
}

TEST(PrefixRegistry, DefaultValueReads) {
  CRegMachine m;
  PlatformKey h = m.Open("Software\\Alpha");
  char szBuffer[64];
  long nSize = sizeof szBuffer;
  // The sub-key is named relative to the open handle and may span several components. The size
  // answered includes the terminator.
  ASSERT_EQ(0, m.Platform().RegQueryDefaultValue(h, "Beta\\Gamma", szBuffer, &nSize));
  EXPECT_STREQ("Default \"quoted\" text", szBuffer);
  EXPECT_EQ(22, nSize);
  // No default value reads as an empty text, as RegQueryValueA answers.
  nSize = sizeof szBuffer;
  // Delta has a section and a named value but no "@" line. The call still succeeds, with a size of
  // 1 for the terminator alone.
  ASSERT_EQ(0, m.Platform().RegQueryDefaultValue(h, "Delta", szBuffer, &nSize));
  EXPECT_STREQ("", szBuffer);
  EXPECT_EQ(1, nSize);
  // The buffer really has 64 bytes, but the call must go by the size it is told, and answer the 22
  // it needs.
  nSize = 5;
  EXPECT_EQ(PLATFORM_ERROR_MORE_DATA,
            m.Platform().RegQueryDefaultValue(h, "Beta\\Gamma", szBuffer, &nSize));
  EXPECT_EQ(22, nSize);
  nSize = sizeof szBuffer;
  EXPECT_EQ(PLATFORM_ERROR_FILE_NOT_FOUND,
            m.Platform().RegQueryDefaultValue(h, "Nothing", szBuffer, &nSize));
  m.Platform().RegCloseKey(h);
}

TEST(PrefixRegistry, UnchangedFileIsWrittenBackByteForByte) {
  std::string text = kFixture;
  CRegFile file;
  file.Parse(text.data(), text.size());
  // The arguments 1 and 2 must leave no trace here: sections that were not changed keep the stamps
  // they were read with.
  EXPECT_EQ(text, file.Serialize(1, 2));
}

TEST(PrefixRegistry, ASetValueChangesOnlyItsSection) {
  CRegMachine m;
  std::vector<std::string> before = Lines(kFixture);
  PlatformKey h = m.Open("Software\\Alpha\\Delta", true);
  const char szText[] = "changed \"\xE9\"";
  // The name is given in lower case on purpose: the line in the file must keep its spelling
  // "Name". The size of 12 includes the terminator.
  ASSERT_EQ(0, m.Platform().RegSetValue(h, "name", PLATFORM_REG_SZ,
                                        (const uint8_t *)szText, sizeof szText));
  m.Platform().RegCloseKey(h);
  std::vector<std::string> after = Lines(ReadHost(m.SystemReg()));
  // The loop below uses the same index in both lists, so a difference in length has to stop the
  // test.
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    // The changed section is checked as three lines: header, time and value. Adding two here and
    // one in the loop moves on to the blank line after them.
    if (before[i] == "[Software\\\\Alpha\\\\Delta] 1700000000") {
      EXPECT_EQ(0u, after[i].find("[Software\\\\Alpha\\\\Delta] ")) << after[i];
      EXPECT_NE(before[i], after[i]) << "a new stamp";
      EXPECT_EQ(0u, after[i + 1].find("#time=")) << after[i + 1];
      EXPECT_NE(before[i + 1], after[i + 1]);
      // The escape can stay short as \xe9 because the next character in the file is a backslash,
      // which cannot be read as another hex digit.
      EXPECT_EQ("\"Name\"=\"changed \\\"\\xe9\\\"\"", after[i + 2]);
      i += 2;
      continue;
    }
    EXPECT_EQ(before[i], after[i]) << "line " << i + 1;
  }
  EXPECT_EQ(std::string("changed \"\xE9\"\0", 12),
            m.Value("Software\\Alpha\\Delta", "Name"));
}

TEST(PrefixRegistry, NewValuesAndKeysTakeWinesPlaces) {
  CRegMachine m;
  PlatformKey h = nullptr;
  bool bCreated = false;
  // Carrot belongs after Beta with its whole subtree and before Delta, so its section has to be
  // inserted in the middle of the file.
  ASSERT_EQ(0, m.Platform().RegCreateKey(PLATFORM_HKEY_LOCAL_MACHINE,
                                         "Software\\Alpha\\Carrot", &h, &bCreated));
  EXPECT_TRUE(bCreated);
  uint32_t dw = 7;
  ASSERT_EQ(
      0, m.Platform().RegSetValue(h, "Zed", PLATFORM_REG_DWORD, (const uint8_t *)&dw, 4));
  // The values are set in the order Zed, apple, Mid but expected as apple, Mid, Zed: a new value
  // goes to its sorted place, without regard to case.
  ASSERT_EQ(0, m.Platform().RegSetValue(h, "apple", PLATFORM_REG_BINARY,
                                        (const uint8_t *)"\x10\x20", 2));
  // The array has five bytes, since the compiler adds a zero that serves as the end of the list.
  // The file shows only the first two zeros and implies the last.
  const char szMulti[] = "a\0b\0";
  ASSERT_EQ(0, m.Platform().RegSetValue(h, "Mid", PLATFORM_REG_MULTI_SZ,
                                        (const uint8_t *)szMulti, sizeof szMulti));
  m.Platform().RegCloseKey(h);
  std::string text = ReadHost(m.SystemReg());
  size_t nLeaf = text.find("[Software\\\\Alpha\\\\Beta\\\\Gamma\\\\Leaf]");
  // The pattern starts with two newlines so that the blank line between sections is checked as
  // well. The offset of 2 below skips them.
  size_t nCarrot = text.find("\n\n[Software\\\\Alpha\\\\Carrot] ");
  size_t nDelta = text.find("[Software\\\\Alpha\\\\Delta]");
  ASSERT_NE(std::string::npos, nCarrot);
  EXPECT_LT(nLeaf, nCarrot);
  EXPECT_LT(nCarrot, nDelta);
  std::string section = text.substr(nCarrot + 2, nDelta - nCarrot - 2);
  std::vector<std::string> lines = Lines(section);
  // Header, time, three values and the blank line that separates the section from Delta.
  ASSERT_EQ(6u, lines.size()) << section;
  EXPECT_EQ(0u, lines[1].find("#time="));
  EXPECT_EQ("\"apple\"=hex:10,20", lines[2]);
  EXPECT_EQ("\"Mid\"=str(7):\"a\\0b\\0\"", lines[3]);
  EXPECT_EQ("\"Zed\"=dword:00000007", lines[4]);
  EXPECT_EQ("", lines[5]);
  EXPECT_EQ((Names{"Beta", "Carrot", "Delta"}), m.SubKeys("Software\\Alpha"));

  // An existing key, even one that exists only in between, is not created.
  std::string before = ReadHost(m.SystemReg());
  // Beta has no section, yet it counts as existing. Opening it through RegCreateKey must not give
  // it one, so the file stays equal byte for byte.
  ASSERT_EQ(0, m.Platform().RegCreateKey(PLATFORM_HKEY_LOCAL_MACHINE,
                                         "SOFTWARE\\alpha\\beta", &h, &bCreated));
  EXPECT_FALSE(bCreated);
  m.Platform().RegCloseKey(h);
  EXPECT_EQ(before, ReadHost(m.SystemReg()));
}

TEST(PrefixRegistry, LongBinaryValuesWrapAsWineWritesThem) {
  // Wine 8's own text of a 164-byte value.
  std::string expected = "\"DigitalProductId\"=hex:";
  // The name and "=hex:" take 23 characters, 18 bytes add 54 and the backslash one, which makes
  // 78. Later lines reach the same width with two spaces, 25 bytes and a backslash. In all 18 + 5
  // * 25 + 21 = 164 bytes.
  for (int i = 0; i < 18; ++i)
    expected += "00,";
  expected += "\\\n";
  for (int nLine = 0; nLine < 5; ++nLine) {
    expected += "  ";
    for (int i = 0; i < 25; ++i)
      expected += "00,";
    expected += "\\\n";
  }
  expected += "  ";
  // The last byte is followed by the newline, with no comma or backslash.
  for (int i = 0; i < 21; ++i)
    expected += i < 20 ? "00," : "00\n";
  RegValue v;
  v.name = "DigitalProductId";
  v.type = PLATFORM_REG_BINARY;
  v.data.assign(164, '\0');
  EXPECT_EQ(expected, FormatRegValue(v));

  // It reads back to the same bytes.
  CRegFile file;
  std::string text = "WINE REGISTRY Version 2\n\n[K] 1\n" + expected;
  file.Parse(text.data(), text.size());
  // The section is [K], so this also looks it up in another case. A negative answer means that the
  // key was not found.
  int nKey = file.FindKey("k");
  ASSERT_GE(nKey, 0);
  ASSERT_EQ(1u, file.ValueCount(nKey));
  EXPECT_EQ(v.data, file.Value(nKey, 0).data);
}

TEST(PrefixRegistry, StringsThatNeedEscapesAreWrittenSo) {
  // An escape before a character that could be a hex digit needs all four digits: \xe9a would read
  // as one longer number, so \x00e9a is written. Text without a terminator is written as hex(1),
  // because the quoted form implies one and would read back longer than it was.
  struct Case {
    std::string data; // 8-bit text with its terminator
    uint32_t nType;
    const char *pszLine;
  } cases[] = {
      {std::string("a\\b\"c\0", 6), PLATFORM_REG_SZ, "@=\"a\\\\b\\\"c\"\n"},
      {std::string("tab\there\r\n\0", 11), PLATFORM_REG_SZ, "@=\"tab\\there\\r\\n\"\n"},
      {std::string("\x80"
                   "1 \x80z\0",
                   6),
       PLATFORM_REG_SZ, "@=\"\\x20ac1 \\x20acz\"\n"},
      {std::string("\xE9"
                   "a\0",
                   3),
       PLATFORM_REG_SZ, "@=\"\\x00e9a\"\n"},
      {std::string("%x%\0", 4), PLATFORM_REG_EXPAND_SZ, "@=str(2):\"%x%\"\n"},
      {std::string("no end", 6), PLATFORM_REG_SZ,
       "@=hex(1):6e,00,6f,00,20,00,65,00,6e,00,64,00\n"},
  };
  for (const Case &c : cases) {
    RegValue v;
    v.type = c.nType;
    // RegValue holds UTF-16 with the low byte first, so each character becomes two bytes. The loop
    // variable is unsigned so that \xE9 widens to 0x00E9 without sign extension.
    for (unsigned char ch : c.data) {
      // The euro sign is the one character in these cases whose Windows-1252 code differs from its
      // Unicode number: 0x80 becomes 0x20AC, stored as AC 20.
      uint16_t u = ch == 0x80 ? 0x20AC : ch;
      v.data += (char)(u & 0xFF);
      v.data += (char)(u >> 8);
    }
    EXPECT_EQ(c.pszLine, FormatRegValue(v));
  }
}

TEST(PrefixRegistry, DeletingValuesAndKeys) {
  CRegMachine m;
  CFaultPlatform &p = m.Platform();
  PlatformKey h = m.Open("Software\\Alpha\\Delta", true);
  // Names match in any case here too, and the second call shows that the value is really gone.
  EXPECT_EQ(0, p.RegDeleteValue(h, "NAME"));
  EXPECT_EQ(PLATFORM_ERROR_FILE_NOT_FOUND, p.RegDeleteValue(h, "Name"));
  p.RegCloseKey(h);
  // A key with sub-keys is refused, so a subtree has to be deleted from its leaves upwards.
  EXPECT_EQ(PLATFORM_ERROR_ACCESS_DENIED,
            p.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, "Software\\Alpha\\Beta\\Gamma"))
      << "it has a sub-key";
  EXPECT_EQ(0, p.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE,
                              "Software\\Alpha\\Beta\\Gamma\\Leaf"));
  // Gamma must still open after Leaf is gone, now with an empty list.
  EXPECT_EQ(Names{}, m.SubKeys("Software\\Alpha\\Beta\\Gamma"));
  EXPECT_EQ(std::string::npos, ReadHost(m.SystemReg()).find("Leaf"));
  EXPECT_EQ(
      PLATFORM_ERROR_FILE_NOT_FOUND,
      p.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, "Software\\Alpha\\Beta\\Gamma\\Leaf"));

  // Deleting the only key below a key in between leaves that key in place.
  m.AddSystemRegSection("Software\\Solo\\Only", {"\"v\"=\"1\""});
  // Solo existed only through Only, so removing that section alone would make Solo vanish as well.
  // The delete therefore has to write a section for Solo.
  EXPECT_EQ(0, p.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, "Software\\Solo\\Only"));
  EXPECT_EQ(Names{}, m.SubKeys("Software\\Solo"));
  EXPECT_NE(std::string::npos, ReadHost(m.SystemReg()).find("\n[Software\\\\Solo] "));
}

TEST(PrefixRegistry, HandlesAndAccess) {
  CRegMachine m;
  CFaultPlatform &p = m.Platform();
  PlatformKey hRead = m.Open("Software\\Omega");
  // The handle was opened without write access, which is decided at opening and checked at the
  // set.
  EXPECT_EQ(PLATFORM_ERROR_ACCESS_DENIED,
            p.RegSetValue(hRead, "x", PLATFORM_REG_SZ, (const uint8_t *)"", 1));
  // The key is deleted while hRead is still open. The handle then answers 1018, the Windows code
  // for a key marked for deletion, but stays a handle that can be closed.
  ASSERT_EQ(0, p.RegDeleteKey(PLATFORM_HKEY_LOCAL_MACHINE, "Software\\Omega"));
  uint32_t nValues = 0;
  EXPECT_EQ(1018, p.RegQueryInfoKey(hRead, nullptr, nullptr, &nValues, nullptr, nullptr))
      << "the key is gone";
  EXPECT_EQ(0, p.RegCloseKey(hRead));
  // The address of a local variable is not null but was never handed out as a key, so the backend
  // has to recognise its own handles and refuse others.
  int nNotAKey = 0;
  EXPECT_EQ(PLATFORM_ERROR_INVALID_HANDLE, p.RegCloseKey(&nNotAKey));
  PlatformKey h = nullptr;
  EXPECT_EQ(PLATFORM_ERROR_INVALID_HANDLE, p.RegOpenKey(&nNotAKey, "x", false, &h));
  // The registry of another computer is answered with 53, the network path that was not found.
  EXPECT_EQ(53, p.RegConnectRegistry("\\\\OTHER", PLATFORM_HKEY_LOCAL_MACHINE, &h));
}

TEST(PrefixRegistry, ChangesOnDiskAreSeen) {
  CRegMachine m;
  // This first read gives the backend a chance to keep what it parsed, so the second one proves
  // that a change made behind its back is noticed.
  EXPECT_EQ(std::string("delta\0", 6), m.Value("Software\\Alpha\\Delta", "Name"));
  std::string text = kFixture;
  // The 7 characters are "delta" with its quotes. The new text is 10 longer, so the file's size
  // changes as well as its content.
  text.replace(text.find("\"delta\""), 7, "\"renamed by Wine\"");
  WriteHost(m.SystemReg(), text);
  EXPECT_EQ(std::string("renamed by Wine\0", 16),
            m.Value("Software\\Alpha\\Delta", "Name"));
}

TEST(PrefixRegistry, AMissingSystemRegIsAnEmptyMachineThatCanBeWritten) {
  CTestMachine m;
  fs::remove(m.SystemReg());
  // Goes through the registry with no file behind it, so the save has to make the file and each
  // key on the way.
  EXPECT_TRUE(m.AddCollectionTitle("C:\\Help\\a.col", "Title A", "A"));
  std::string text = ReadHost(m.SystemReg());
  // The header has to be at offset 0 of the new file, not merely somewhere in it.
  EXPECT_EQ(0u, text.find("WINE REGISTRY Version 2\n"));
  EXPECT_NE(std::string::npos,
            text.find("\n\n[Software\\\\Microsoft\\\\HTML Help Collections\\\\A] "));
  // The default value is expected directly before "Filename", with the path's backslashes doubled.
  EXPECT_NE(std::string::npos,
            text.find("\n@=\"Title A\"\n\"Filename\"=\"C:\\\\Help\\\\a.col\"\n"));
}

#endif
