// DroppedPagesTest.cpp - a load gives the pages it has read back to the
// system, and must never read them again.
//
// A page given back reads as zeros, silently. Here the machine's file
// buffers are mapped by the test, and a page given back is made
// inaccessible instead, so that any read below the point the parser gave
// crashes. Each seed file, cut and damaged input is loaded with every
// element's close made a drop with no margin, once with a page boundary put
// exactly at each drop point in turn (so that a read even one byte behind
// it faults), and once with the buffer's 0 byte the last byte of its page
// (so that a read past the end faults too). Each load must give what a
// parse of the same bytes in a buffer of the caller's gives.
#if !defined(_WIN32)

#include "MarkupTestUtil.h"
#include "MemoryPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const size_t kPage = (size_t)sysconf(_SC_PAGESIZE);

// Files in memory whose read buffers the test maps itself: the buffer
// starts nShift bytes into a fresh mapping that ends with an inaccessible
// page, and a page given back becomes inaccessible.
class CGuardedFilePlatform : public CMemoryPlatform {
public:
  size_t nShift = 0;
  // Where each drop asked to give pages back below, from the buffer's start.
  std::vector<size_t> drops;

  bool ReadWholeFile(const char *pszPath, char **ppData, size_t *pnSize) override {
    auto it = files.find(pszPath);
    if (it == files.end()) {
      SetLastError(PLATFORM_ERROR_FILE_NOT_FOUND);
      return false;
    }
    const std::string &bytes = it->second;
    const size_t nData = (nShift + bytes.size() + 1 + kPage - 1) / kPage * kPage;
    const size_t nLength = nData + kPage;
    void *pMap = mmap(nullptr, nLength, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED)
      return false;
    char *pBase = static_cast<char *>(pMap);
    EXPECT_EQ(0, mprotect(pBase + nData, kPage, PROT_NONE));
    char *pData = pBase + nShift;
    memcpy(pData, bytes.data(), bytes.size());
    pData[bytes.size()] = '\0';
    m_Maps[pData] = {pBase, nLength};
    *ppData = pData;
    *pnSize = bytes.size();
    ++nOpenBuffers;
    return true;
  }
  void FreeFileBuffer(char *pData) override {
    auto it = m_Maps.find(pData);
    ASSERT_NE(it, m_Maps.end());
    munmap(it->second.first, it->second.second);
    m_Maps.erase(it);
    --nOpenBuffers;
  }
  void DropFileBufferBelow(char *pData, const char *pEnd) override {
    auto it = m_Maps.find(pData);
    ASSERT_NE(it, m_Maps.end());
    ASSERT_GE(pEnd, pData);
    drops.push_back((size_t)(pEnd - pData));
    char *pBase = it->second.first;
    const size_t nBelow = (size_t)(pEnd - pBase) / kPage * kPage;
    if (nBelow) {
      ASSERT_EQ(0, mprotect(pBase, nBelow, PROT_NONE));
    }
  }

private:
  std::map<char *, std::pair<char *, size_t>> m_Maps;
};

// What the test describes of a parse: answer, tree, diagnostics, the final
// state and the written document.
std::string Describe(CParser &parser, int bOk, const CDiagnosticLog &log) {
  std::string out = std::to_string(bOk) + " ";
  DescribeTree(parser.Root(), out);
  out += DescribeDiagnostics(log);
  out += "\nat " + std::to_string(parser.Line()) + ":" + std::to_string(parser.Column()) +
         " token " + std::to_string(parser.Token().Kind());
  return out + "\n" + WriteToString(parser);
}

// A load of the machine's file, every element's close a drop.
std::string LoadOutcome() {
  CParser parser;
  parser.SetDropSpacing(0, 0);
  CDiagnosticLog log(parser);
  const int bOk = parser.Load("C:\\f.dat");
  return Describe(parser, bOk, log);
}

std::string BufferOutcome(const std::string &file) {
  CParser parser;
  CDiagnosticLog log(parser);
  const std::string text = file.substr(0, file.find('\0'));
  const int bOk = parser.ParseBuffer(text.c_str());
  return Describe(parser, bOk, log);
}

// Loads file with a drop at every element's close, the page boundary put at
// each drop point in turn (at most nMaxPoints of them, spread over the
// file), and with the 0 byte at the end of its page; every load must read
// as the caller's buffer reads. Answers the number of drops.
size_t ExpectNoReadBehind(const std::string &file, size_t nMaxPoints = 64) {
  const std::string expected = BufferOutcome(file);
  CGuardedFilePlatform machine;
  machine.files["C:\\f.dat"] = file;
  EXPECT_EQ(expected, LoadOutcome()) << "file: " << file;
  const std::vector<size_t> points = machine.drops;
  const size_t nStep = points.size() > nMaxPoints ? points.size() / nMaxPoints : 1;
  for (size_t i = 0; i < points.size(); i += nStep) {
    machine.nShift = (kPage - points[i] % kPage) % kPage;
    machine.drops.clear();
    EXPECT_EQ(expected, LoadOutcome())
        << "boundary at byte " << points[i] << " of: " << file;
  }
  machine.nShift = (kPage - (file.size() + 1) % kPage) % kPage;
  EXPECT_EQ(expected, LoadOutcome()) << "0 byte at a page end: " << file;
  EXPECT_EQ(0, machine.nOpenBuffers);
  return points.size();
}

std::string ReadSource(const std::string &relative) {
  std::ifstream in(std::string(SHELVER_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const char *const kParseSeeds[] = {
    "fuzz/corpus/parse/char-refs.xml",
    "fuzz/corpus/parse/constructs.xml",
    "fuzz/corpus/parse/hhcolreg.dat",
    "fuzz/corpus/parse/long-names.xml",
    "fuzz/corpus/parse/msdnex.col",
    "fuzz/corpus/parse/msdntools.col",
    "examples/prefix/drive_c/ProgramData/Microsoft/"
    "HTML Help/hhcolreg.dat",
};

} // namespace

TEST(DroppedPages, TheGuardFaultsOnAPageGivenBack) {
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  CGuardedFilePlatform machine;
  machine.files["C:\\f.dat"] = std::string(3 * kPage, 'x');
  // The buffer's 0 byte is the last byte of its page; its first page ends
  // one byte in.
  machine.nShift = kPage - 1;
  char *pData = nullptr;
  size_t nSize = 0;
  ASSERT_TRUE(machine.ReadWholeFile("C:\\f.dat", &pData, &nSize));
  machine.DropFileBufferBelow(pData, pData + kPage + 1 + kPage / 2);
  EXPECT_EQ('x', pData[kPage + 1]);
  EXPECT_EQ('\0', pData[nSize]);
  EXPECT_DEATH((void)*(volatile char *)(pData + kPage), "");
  EXPECT_DEATH((void)*(volatile char *)(pData + nSize + 1), "") << "past the end";
  machine.FreeFileBuffer(pData);
}

TEST(DroppedPages, EverySeedLoadsWithoutReadingBehindItsDrops) {
  for (const char *pszSeed : kParseSeeds) {
    SCOPED_TRACE(pszSeed);
    EXPECT_GT(ExpectNoReadBehind(ReadSource(pszSeed)), 0u) << "the load drops pages";
  }
}

TEST(DroppedPages, EveryRegistrarSeedLoadsWithoutReadingBehindItsDrops) {
  // Each seed is a 4-byte head, the registry file (its length in the head)
  // and the collection file.
  const fs::path folder = fs::path(SHELVER_SOURCE_DIR) / "fuzz/corpus/registrar";
  size_t nSeeds = 0;
  for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
    const std::string name = "fuzz/corpus/registrar/" + entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string seed = ReadSource(name);
    ASSERT_GE(seed.size(), 4u);
    const size_t nDat =
        std::min(seed.size() - 4,
                 (size_t)(unsigned char)seed[2] | (size_t)(unsigned char)seed[3] << 8);
    ExpectNoReadBehind(seed.substr(4, nDat));
    ExpectNoReadBehind(seed.substr(4 + nDat));
    ++nSeeds;
  }
  EXPECT_GT(nSeeds, 0u);
}

TEST(DroppedPages, CutAndDamagedFilesLoadWithoutReadingBehindTheirDrops) {
  // Every error path: files cut anywhere, and a byte of every kind put
  // anywhere (end tags that do not match, brackets missing, values and
  // comments left open, line ends inside values).
  const std::string sample = ReadSource("fuzz/corpus/parse/constructs.xml") +
                             ReadSource("fuzz/corpus/parse/msdnex.col");
  for (size_t n = 0; n <= sample.size(); n += 3)
    ExpectNoReadBehind(sample.substr(0, n), 8);
  static const char kDamage[] = {'<',  '>',  '/', '=', '"', '\'',
                                 '\n', '\r', '-', '&', '\0'};
  for (size_t i = 0; i < sample.size(); i += 5)
    for (char c : kDamage) {
      std::string damaged = sample;
      damaged[i] = c;
      ExpectNoReadBehind(damaged, 8);
    }
}

TEST(DroppedPages, LongNamesAndValuesCutAtTheEndReadNothingPastIt) {
  // Names and values read 16 bytes a step, the file ending at every byte
  // of the last one (its 0 byte the last byte of a page).
  const std::string name = "LocationHistory_Entry:0123456789-x";
  const std::string value = "C:\\Program Files\\Vendor 0\\Help\\title000000.chm";
  const std::string file = "<XML>\r\n   <" + name + "/>\r\n   <" + name + " " + name +
                           "=\"" + value + "\" " + name + "=12345>\r\n   </" + name +
                           ">\r\n</XML>";
  for (size_t n = 0; n <= file.size(); ++n)
    ExpectNoReadBehind(file.substr(0, n), 2);
}

TEST(DroppedPages, RandomTagSoupLoadsWithoutReadingBehindItsDrops) {
  static const char *const kPieces[] = {
      "<a>",   "</a>",     "<b",   "</b >", "</B>", "<a ", "/>", ">",
      " v=1",  " w=\"x\"", "='q'", "v=",    "=\"",  "\"",  " ",  "\r\n",
      "\n",    "\t",       "x",    "-",     "<",    "</",  "1",  "<!--c-->",
      "<?p?>", "&lt;",     "<a/>", "</>",   "<-a>",
  };
  std::mt19937 random(2412u);
  for (int nCase = 0; nCase < 1500; ++nCase)
    ExpectNoReadBehind(RandomPieces(random, kPieces, 40), 8);
}

TEST(DroppedPages, ALargeFileGivesItsPagesBackAsItIsRead) {
  // The spacing a load takes by default, on a file of a few megabytes.
  std::string file = "<?xml version=\"1.0\"?>\r\n<XML>\r\n   <DocCompilations>\r\n";
  for (int i = 0; file.size() < (3u << 20); ++i)
    file += "      <DocCompilation><DocCompId value=\"{" + std::to_string(i) +
            "}\"/><Version value=" + std::to_string(i) + "/></DocCompilation>\r\n";
  file += "   </DocCompilations>\r\n</XML>\r\n";
  const std::string expected = BufferOutcome(file);
  CGuardedFilePlatform machine;
  machine.files["C:\\f.dat"] = file;
  CParser parser;
  CDiagnosticLog log(parser);
  const int bOk = parser.Load("C:\\f.dat");
  EXPECT_EQ(expected, Describe(parser, bOk, log));
  ASSERT_GE(machine.drops.size(), 2u);
  EXPECT_LT(file.size() - machine.drops.back(), (1u << 20) + (64u << 10) + 200u)
      << "little is left at the end";
  for (size_t i = 1; i < machine.drops.size(); ++i)
    EXPECT_GE(machine.drops[i] - machine.drops[i - 1], 1u << 20)
        << "about a megabyte apart";
}

TEST(DroppedPages, ACallersBufferAndTheGeneralModeKeepEveryPage) {
  const std::string file = ReadSource("fuzz/corpus/parse/hhcolreg.dat");
  CGuardedFilePlatform machine;
  machine.files["C:\\f.dat"] = file;
  CParser general(PARSER_MODE_GENERAL);
  general.SetDropSpacing(0, 0);
  EXPECT_TRUE(general.Load("C:\\f.dat"));
  CParser plain;
  plain.SetDropSpacing(0, 0);
  char *pData = nullptr;
  size_t nSize = 0;
  ASSERT_TRUE(machine.ReadWholeFile("C:\\f.dat", &pData, &nSize));
  EXPECT_TRUE(plain.ParseFileBuffer(pData, nSize));
  EXPECT_TRUE(plain.ParseBuffer(pData));
  machine.FreeFileBuffer(pData);
  EXPECT_TRUE(machine.drops.empty());
}

#endif
