// A parser in the plain mode reads the common constructs by its plain loop;
// in the general mode it takes the steps for every construct. Both must give
// the same answer, tree, diagnostics and final state for any input,
// well-formed or cut or damaged anywhere.
#include "MarkupTestUtil.h"
#include "MemoryPlatform.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Outcome(int nMode, const std::string &input) {
  CParser parser(nMode);
  return DescribeParseAndSave(parser, input);
}

void ExpectSameOutcome(const std::string &input) {
  ASSERT_EQ(Outcome(PARSER_MODE_GENERAL, input), Outcome(PARSER_MODE_PLAIN, input))
      << "input: " << input;
}

// Every construct the plain loop reads, and the near misses it must leave
// to the general steps: line ends of every kind, tabs, spaces before a
// tag's end, quotes of both kinds, signed and unquoted integers, values
// holding line ends, end tags in another case, a comment and a declaration;
// indentation and a value longer than the eight bytes read at a time.
const char kSample[] =
    "<XML>\r\n"
    "   <HTMLHelpDocInfo>\n"
    "\t<Collections >\r"
    "      <Collection><ColNum value=1/><ColName value=\"C:\\a "
    "b\\x.col\"/></Collection>\n"
    "      <Collection a='q' b = 2 c=\"\" d=-3 e=+4 f=007 g=\"line\r\nend\"/>\n"
    "   </collections>\n"
    "   <!-- note -->\n"
    "   <DocCompilations><DocCompilation><DocCompId value=\"{1}\"/>"
    "<LocationHistory><Version value=2147483647/></LocationHistory >"
    "</DocCompilation></DocCompilations>\n"
    "   <T>some &amp; text</T><E/><F x=1 /><G\ty=\"1\"></G>\n"
    "                       <Long value=\"C:\\Program Files\\Example "
    "Kit\\Help\\guide.chm\"/>\n"
    "   </HTMLHelpDocInfo>\n"
    "</XML>\r\n";

TEST(PlainPath, WellFormedSampleReadsAsTheGeneralStepsReadIt) {
  ExpectSameOutcome(kSample);
  ExpectSameOutcome("");
  ExpectSameOutcome("   \r\n  ");
  ExpectSameOutcome("<a></a>");
  ExpectSameOutcome("<a/>");
}

TEST(PlainPath, EveryCutOfTheSampleAgrees) {
  const std::string sample = kSample;
  for (size_t n = 0; n <= sample.size(); ++n)
    ExpectSameOutcome(sample.substr(0, n));
}

TEST(PlainPath, EveryDamagedByteOfTheSampleAgrees) {
  static const char kDamage[] = {'<', '>', '/', '=', '"', '\'', ' ',  '\n', '\r',
                                 '-', 'x', '9', '&', '!', '?',  '\t', '.',  '\xE9'};
  const std::string sample = kSample;
  for (size_t i = 0; i < sample.size(); ++i)
    for (char c : kDamage) {
      std::string damaged = sample;
      damaged[i] = c;
      ExpectSameOutcome(damaged);
    }
}

TEST(PlainPath, RandomTagSoupAgrees) {
  static const char *const kPieces[] = {
      "<a>",      "</a>", "<b",
      "</b >",    "</B>", "<a ",
      "/>",       ">",    " v=1",
      " w=\"x\"", "='q'", "v=",
      "=\"",      "\"",   " ",
      "\r\n",     "\n",   "\t",
      "x",        "-",    "<",
      "</",       "1",    "<!--c-->",
      "<?p?>",    "&lt;", " v=99999999999",
      "<a/>",     "</>",  "<-a>",
  };
  std::mt19937 random(1222u);
  for (int nCase = 0; nCase < 20000; ++nCase)
    ExpectSameOutcome(RandomPieces(random, kPieces, 30));
}

TEST(PlainPath, IntegerValuesAtTheirLimits) {
  static const char *const kValues[] = {
      "0",           "7",           "2147483647",  "2147483648", "02147483647",
      "02147483648", "00000000001", "4294967296",  "4294967297", "21474836470",
      "214748364",   "2147483650",  "99999999999", "12abc",      "3 ",
      "-5",          "+6",          "1/",          "1>",         "1",
  };
  for (const char *pszValue : kValues) {
    const std::string document = std::string("<a v=") + pszValue + "/>";
    ExpectSameOutcome(document);
    ExpectSameOutcome(document + "<b w=" + pszValue);
  }
  // The limits themselves: the largest number is read, one more refused.
  EXPECT_EQ(0u, Outcome(PARSER_MODE_PLAIN, "<a v=2147483647/>").find("1 "));
  EXPECT_NE(std::string::npos, Outcome(PARSER_MODE_PLAIN, "<a v=2147483648/>")
                                   .find("109 1:16 Integer value out of range."));
}

// Names and values are read up to 16 bytes a step: an element, attribute
// and end tag name and a value of every length up to past two steps, each
// document cut at every byte (so that the buffer ends at each offset within
// a step), and with a byte that ends a name at every place in the name.
TEST(PlainPath, NamesAndValuesOfEveryLengthAgree) {
  static const char kNameBytes[] = "Za0:_-9zA";
  for (size_t n = 1; n <= 40; ++n) {
    std::string name = "N", value;
    while (name.size() < n)
      name += kNameBytes[name.size() % (sizeof kNameBytes - 1)];
    while (value.size() < n)
      value += value.size() % 7 ? 'v' : ' ';
    const std::string document = "<" + name + " " + name + "=\"" + value + "\" " + name +
                                 "=12>\r\n   <" + name + "/></" + name + " >\r\n";
    for (size_t nCut = 0; nCut <= document.size(); ++nCut)
      ExpectSameOutcome(document.substr(0, nCut));
    for (char c : {'.', '@', '[', '`', '{', '/', ';', '\x7F', '\xC1', '\xDA'})
      for (size_t i = 1; i < n; ++i) {
        std::string odd = name;
        odd[i] = c;
        ExpectSameOutcome("<" + odd + " " + odd + "=1></" + odd + "></" + name + ">");
      }
  }
}

// Load hands the plain loop the file's size as its bound, which lies past
// a 0 byte inside the file: the parse still ends at that 0, as a parse of
// the bytes before it does.
std::string LoadOutcome(int nMode, const std::string &file) {
  CMemoryPlatform machine;
  machine.files["C:\\t.dat"] = file;
  CParser parser(nMode);
  CDiagnosticLog log(parser);
  std::string out = std::to_string(parser.Load("C:\\t.dat")) + " ";
  DescribeTree(parser.Root(), out);
  return out + DescribeDiagnostics(log);
}

template <size_t N> std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

TEST(PlainPath, ALoadedFileEndsAtItsFirstZeroByte) {
  const std::string cases[] = {
      Bytes("<a v=\"x\"/>\0<b w=1/>"),
      Bytes("<a>\r\n          \0          </a>"),
      Bytes("<a v=\"long value \0 cut\"/>"),
      Bytes("<a><b/>\0"),
  };
  for (const std::string &file : cases) {
    const std::string loaded = LoadOutcome(PARSER_MODE_PLAIN, file);
    EXPECT_EQ(LoadOutcome(PARSER_MODE_GENERAL, file), loaded);
    CParser parser;
    EXPECT_EQ(DescribeParse(parser, file.substr(0, file.find('\0'))), loaded);
  }
}

TEST(PlainPath, DeepNestingStopsAtTheSameLevel) {
  std::string deep;
  for (int i = 0; i < PARSER_MAX_DEPTH + 2; ++i)
    deep += "<e>";
  ExpectSameOutcome(deep);
  std::string fits;
  for (int i = 0; i < PARSER_MAX_DEPTH; ++i)
    fits += "<e>";
  for (int i = 0; i < PARSER_MAX_DEPTH; ++i)
    fits += "</e>";
  ExpectSameOutcome(fits);
}

// Builds the same tree in a parser of either mode: values of every kind,
// including the ones the writer must quote otherwise or refuse, many
// attributes, and a nesting deeper than the indent written in one piece.
std::string WriteBuilt(int nMode, int nCase) {
  CMemoryPlatform machine;
  CParser parser(nMode);
  CDiagnosticLog log(parser);
  CParserElement *pXml = parser.Root()->AddElement("XML");
  CParserElement *pItem = pXml->AddElement("Item");
  pItem->AddAttribute("n", -2147483647 - 1);
  pItem->AddAttribute("m", 2147483647);
  pItem->AddAttribute("t", "plain text");
  pItem->AddAttribute("e", "");
  pItem->AddAttribute(new CParserAttribute())->SetText("none");
  switch (nCase) {
  case 1:
    pItem->AddAttribute("q", "say \"hi\"");
    break;
  case 2:
    pItem->AddAttribute("r", "a\rb");
    break;
  case 3:
    pItem->AddAttribute("b", "\"'");
    break;
  case 4:
    for (int i = 0; i < 12; ++i)
      pItem->AddAttribute("a", i);
    break;
  case 5: {
    // A stored length out of step with the text (a programming error that
    // GetLength reports): written as the steps write it, reported once.
    CParserAttribute *pBroken = pItem->AddAttribute("broken", "abcdef");
    const_cast<char *>(pBroken->ValueString().GetText())[2] = '\0';
    break;
  }
  default:
    break;
  }
  CParserElement *pDeep = pXml;
  for (int i = 0; i < 60; ++i)
    pDeep = pDeep->AddElement(i % 2 ? "Odd" : "Even");
  pDeep->AddAttribute("leaf", 1);
  pXml->AddObject(new CParserObject(nullptr, PARSER_COMMENT, " c "));
  pXml->AddObject(new CParserObject(nullptr, PARSER_TEXT, "some text"));
  pXml->AddElement("");
  int bOk = 0;
  std::string out = WriteToString(parser, &bOk);
  out = std::to_string(bOk) + "\n" + out + DescribeDiagnostics(log);
  return out + "\ndebug: " + machine.debugLog;
}

TEST(PlainPath, WriterWritesWhatTheGeneralStepsWrite) {
  for (int nCase = 0; nCase <= 5; ++nCase)
    EXPECT_EQ(WriteBuilt(PARSER_MODE_GENERAL, nCase),
              WriteBuilt(PARSER_MODE_PLAIN, nCase))
        << nCase;
  // The refusals are real: a value holding both quotes is not written.
  EXPECT_EQ('0', WriteBuilt(PARSER_MODE_PLAIN, 3)[0]);
  EXPECT_EQ('1', WriteBuilt(PARSER_MODE_PLAIN, 1)[0]);
  EXPECT_NE(std::string::npos,
            WriteBuilt(PARSER_MODE_PLAIN, 5).find("nLength == m_nLength"));
}

} // namespace
