// Bench.cpp - the benchmark: parse, save and memory of our markup engine
// against XML libraries, and Install against a pugixml program making the
// same change. bench/run builds it with the release flags and runs it.
//
//   shelver_bench --example DIR [--quick]    the whole run, one table
//   shelver_bench --rss ours|pugixml FILE     (child) load FILE, print the
//                                             growth of the peak RSS in KiB
#include "bench/Documents.h"
#include "bench/Heap.h"
#include "bench/Peers.h"

#include "registrar/RUVURari.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

[[noreturn]] void Die(const std::string &text) {
  fprintf(stderr, "shelver_bench: %s\n", text.c_str());
  exit(1);
}

void WriteFile(const fs::path &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0)
    Die("cannot write " + path.string());
}

std::string ReadFile(const fs::path &path) {
  std::string text;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    Die("cannot read " + path.string());
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
    text.append(buffer, n);
  fclose(f);
  return text;
}

double MB(size_t nBytes) { return (double)nBytes / 1e6; }

// --- The summary: every ratio of the run, printed at the end --------------

struct CRatio {
  std::string what;
  double ours, peer, ratio;
  const char *unit;
  // Goal on the ratio: 'g' at least the given figure, 'l' at most, 0 none.
  char goal;
  double target;
};
std::vector<CRatio> g_Ratios;

void AddRatio(const std::string &what, double ours, double peer, const char *unit,
              char goal = 0, double target = 0) {
  g_Ratios.push_back({what, ours, peer, ours / peer, unit, goal, target});
}

// --- Parse and save throughput ---------------------------------------------

struct CDocuments {
  int nTitles;
  std::string own, quoted;
};

CDocuments MakeDocuments(int nTitles) {
  CDocuments docs{nTitles, MakeRegistryDocument(nTitles), {}};
  docs.quoted = QuoteIntegers(docs.own);
  // Our file must read back to the very same bytes, or the figures are of
  // something else.
  CParser parser;
  CMarkupOutput out;
  if (!parser.ParseBuffer(docs.own.c_str()) || !parser.WriteDocument(out) ||
      std::string(out.Data(), out.Size()) != docs.own)
    Die("the generated document does not read back unchanged");
  return docs;
}

int Repeats(size_t nBytes, bool bQuick) {
  const int n = nBytes < 2000000 ? 200 : 15;
  return bQuick ? std::max(3, n / 5) : n;
}

// The parsers take turns, one parse (then one save) each per round, so that
// a change in the load of a shared machine falls on all of them alike.
void ParseAndSave(const CDocuments &docs, bool bQuick) {
  printf("\nParse, %d titles: our file %.2f MB, quoted file %.2f MB (median of %d, "
         "in turns)\n",
         docs.nTitles, MB(docs.own.size()), MB(docs.quoted.size()),
         Repeats(docs.own.size(), bQuick));
  printf("  %-10s %10s %10s %12s %12s\n", "parser", "parse MB/s", "ms", "save MB/s",
         "save ms");
  std::vector<std::unique_ptr<CBenchParser>> parsers;
  for (int i = 0;; ++i) {
    std::unique_ptr<CBenchParser> pParser(MakeBenchParser(i));
    if (!pParser)
      break;
    parsers.push_back(std::move(pParser));
  }
  const size_t nParsers = parsers.size();
  const int nRepeats = Repeats(docs.own.size(), bQuick);
  auto Text = [&](size_t i) -> const std::string & {
    return parsers[i]->ReadsOwnLayout() ? docs.own : docs.quoted;
  };
  std::vector<std::vector<double>> parses(nParsers), saves(nParsers);
  for (int r = 0; r < nRepeats; ++r) {
    for (size_t i = 0; i < nParsers; ++i) {
      CBenchParser &parser = *parsers[i];
      parser.Clear();
      parser.Prepare(Text(i));
      const auto start = Clock::now();
      const bool bOk = parser.Parse(Text(i));
      parses[i].push_back(Seconds(start));
      if (!bOk)
        Die(std::string(parser.Name()) + " failed to parse");
    }
  }
  // Saving the tree just parsed, into memory.
  std::vector<size_t> saved(nParsers);
  for (size_t i = 0; i < nParsers; ++i)
    saved[i] = parsers[i]->Save();
  for (int r = 0; r < nRepeats; ++r) {
    for (size_t i = 0; i < nParsers; ++i) {
      if (!saved[i])
        continue;
      const auto start = Clock::now();
      const size_t nSize = parsers[i]->Save();
      saves[i].push_back(Seconds(start));
      if (nSize != saved[i])
        Die(std::string(parsers[i]->Name()) + " saved another size");
    }
  }
  double fOurParse = 0, fOurSave = 0;
  const std::string label = std::to_string(docs.nTitles) + " titles";
  for (size_t i = 0; i < nParsers; ++i) {
    CBenchParser &parser = *parsers[i];
    parser.Clear();
    const double fParse = MB(Text(i).size()) / Median(parses[i]);
    const std::string name = parser.Name();
    if (!saved[i]) {
      printf("  %-10s %10.0f %10.3f %12s %12s\n", name.c_str(), fParse,
             Median(parses[i]) * 1e3, "-", "-");
    } else {
      const double fSave = MB(saved[i]) / Median(saves[i]);
      printf("  %-10s %10.0f %10.3f %12.0f %12.3f\n", name.c_str(), fParse,
             Median(parses[i]) * 1e3, fSave, Median(saves[i]) * 1e3);
      if (i == 0)
        fOurSave = fSave;
      else
        AddRatio("save MB/s vs " + name + ", " + label, fOurSave, fSave, "MB/s",
                 name == "pugixml" ? 'g' : 0, 1);
    }
    if (i == 0)
      fOurParse = fParse;
    else
      AddRatio("parse MB/s vs " + name + ", " + label, fOurParse, fParse, "MB/s",
               name == "pugixml" ? 'g' : 0, 1);
  }
}

// --- Memory of a loaded document -------------------------------------------

struct CHeapFigures {
  size_t nPeak, nHeld, nBlocks;
};

CHeapFigures LoadCounted(CBenchParser &parser, const fs::path &path) {
  parser.Clear();
  HeapCountingStart();
  if (!parser.LoadFile(path.c_str()))
    Die(std::string(parser.Name()) + " failed to load " + path.string());
  CHeapFigures figures{HeapPeakBytes(), HeapLiveBytes(), HeapAllocations()};
  HeapCountingStop();
  parser.Clear();
  return figures;
}

long ChildRss(const char *pszSelf, const char *pszWhich, const fs::path &path) {
  std::string out = (fs::temp_directory_path() / "shelver-bench-rss.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  const char *argv[] = {pszSelf, "--rss", pszWhich, path.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, pszSelf, &actions, nullptr, const_cast<char **>(argv), environ))
    Die("cannot start the memory child");
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  long nKiB = -1;
  if (FILE *f = fopen(out.c_str(), "r")) {
    if (fscanf(f, "%ld", &nKiB) != 1)
      nKiB = -1;
    fclose(f);
  }
  fs::remove(out);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || nKiB < 0)
    Die("the memory child failed");
  return nKiB;
}

// The peak RSS of this process image: VmHWM, which (unlike ru_maxrss) does
// not carry the parent's peak over an exec.
long MaxRssKiB() {
  long nKiB = -1;
  if (FILE *f = fopen("/proc/self/status", "r")) {
    char szLine[256];
    while (fgets(szLine, sizeof szLine, f))
      if (sscanf(szLine, "VmHWM: %ld", &nKiB) == 1)
        break;
    fclose(f);
  }
  return nKiB;
}

int RssChild(const char *pszWhich, const char *pszPath) {
  std::unique_ptr<CBenchParser> pParser(
      MakeBenchParser(strcmp(pszWhich, "ours") == 0 ? 0 : 1));
  const long nBefore = MaxRssKiB();
  if (!pParser->LoadFile(pszPath))
    return 1;
  printf("%ld\n", MaxRssKiB() - nBefore);
  return 0;
}

void Memory(const CDocuments &docs, const fs::path &scratch, const char *pszSelf) {
  const fs::path own = scratch / "own.dat", quoted = scratch / "quoted.xml";
  WriteFile(own, docs.own);
  WriteFile(quoted, docs.quoted);
  std::unique_ptr<CBenchParser> pOurs(MakeBenchParser(0)), pPugi(MakeBenchParser(1));
  const CHeapFigures ours = LoadCounted(*pOurs, own);
  const CHeapFigures pugi = LoadCounted(*pPugi, quoted);
  const long nOurRss = ChildRss(pszSelf, "ours", own);
  const long nPugiRss = ChildRss(pszSelf, "pugixml", quoted);
  printf("\nMemory of a document of %d titles loaded from its file\n", docs.nTitles);
  printf("  heap: every malloc/free counted (usable size + 8-byte header)\n");
  printf("  rss:  growth of a fresh child process's peak RSS over the load\n");
  printf("  %-10s %12s %12s %10s %10s\n", "parser", "peak MB", "held MB", "blocks",
         "rss MB");
  printf("  %-10s %12.1f %12.1f %10zu %10.1f\n", "ours", MB(ours.nPeak), MB(ours.nHeld),
         ours.nBlocks, nOurRss / 1024.0);
  printf("  %-10s %12.1f %12.1f %10zu %10.1f\n", "pugixml", MB(pugi.nPeak),
         MB(pugi.nHeld), pugi.nBlocks, nPugiRss / 1024.0);
  const std::string label = std::to_string(docs.nTitles) + " titles";
  AddRatio("peak heap MB of a load vs pugixml, " + label, MB(ours.nPeak), MB(pugi.nPeak),
           "MB", 'l', 1);
  AddRatio("peak RSS MB of a load vs pugixml, " + label, nOurRss / 1024.0,
           nPugiRss / 1024.0, "MB");
}

// --- Install, end to end ---------------------------------------------------

// The messages of the operation under way, shown when it fails.
std::string g_Messages;
void CollectMessage(const char *pszText, void *) {
  g_Messages += pszText;
  g_Messages += '\n';
}
void SilentReport(int, const char *, int, int, void *) {}

struct CEnvironment {
  fs::path prefix, dat, quoted;
};

CEnvironment MakeEnvironment(const fs::path &example, const fs::path &scratch) {
  CEnvironment env;
  env.prefix = scratch / "prefix";
  fs::remove_all(env.prefix);
  fs::copy(example, env.prefix, fs::copy_options::recursive);
  fs::create_directories(env.prefix / "dosdevices");
  fs::create_directories(env.prefix / "drive_c/windows/Help");
  fs::create_directory_symlink("../drive_c", env.prefix / "dosdevices/c:");
  env.dat = env.prefix / "drive_c/ProgramData/Microsoft/HTML Help/hhcolreg.dat";
  env.quoted = scratch / "hhcolreg.xml";
  return env;
}

// Our side: the registrar's Install of title n, no contents path (the .col
// file is not touched), into the default collection.
double OurInstall(CHelpRegistrar &registrar, int n) {
  const std::string key = TitleKey(n), chm = TitleFile(n, "chm"),
                    chi = TitleFile(n, "chi");
  g_Messages.clear();
  const auto start = Clock::now();
  const int bOk = registrar.Install(nullptr, chm.c_str(), chi.c_str(), key.c_str(),
                                    nullptr, 1, -1, 0, 0);
  const double f = Seconds(start);
  if (!bOk)
    Die("Install failed:\n" + g_Messages);
  return f;
}

// Our save writes a temporary file, flushes it to the disk and renames it
// over the target; the durable variant gives the pugixml program the same.
class CFileWriter : public pugi::xml_writer {
public:
  explicit CFileWriter(FILE *f) : m_f(f) {}
  void write(const void *pData, size_t nSize) override {
    if (fwrite(pData, 1, nSize, m_f) != nSize)
      m_bFailed = true;
  }
  bool m_bFailed = false;

private:
  FILE *m_f;
};

bool ReplaceDurably(pugi::xml_document &doc, const fs::path &path) {
  const fs::path temp = path.string() + ".tmp";
  FILE *f = fopen(temp.c_str(), "wb");
  if (!f)
    return false;
  CFileWriter writer(f);
  doc.save(writer, "   ");
  bool bOk = !writer.m_bFailed && fflush(f) == 0 && fsync(fileno(f)) == 0;
  bOk = fclose(f) == 0 && bOk;
  if (!bOk || rename(temp.c_str(), path.c_str()) != 0)
    return false;
  const int fdDir = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (fdDir >= 0) {
    fsync(fdDir);
    close(fdDir);
  }
  return true;
}

// The pugixml program: load the quoted file, look for the title, append its
// DocCompilation, save.
double PugiInstall(const fs::path &path, int n, bool bDurable) {
  const std::string key = TitleKey(n), chm = TitleFile(n, "chm"),
                    chi = TitleFile(n, "chi");
  const auto start = Clock::now();
  pugi::xml_document doc;
  if (!doc.load_file(path.c_str()))
    Die("pugixml failed to load " + path.string());
  pugi::xml_node docs =
      doc.child("XML").child("HTMLHelpDocInfo").child("DocCompilations");
  for (pugi::xml_node d : docs.children("DocCompilation"))
    if (strcmp(d.child("DocCompId").attribute("value").value(), key.c_str()) == 0)
      Die("pugixml program: the title is there already");
  auto add = [](pugi::xml_node parent, const char *pszName, const char *pszValue) {
    parent.append_child(pszName).append_attribute("value") = pszValue;
  };
  pugi::xml_node d = docs.append_child("DocCompilation");
  add(d, "DocCompId", key.c_str());
  add(d, "DocCompLanguage", "1033");
  pugi::xml_node history = d.append_child("LocationHistory");
  add(history, "ColNum", "3");
  add(history, "TitleLocation", chm.c_str());
  add(history, "IndexLocation", chi.c_str());
  add(history, "LocationRef", "");
  add(history, "Version", "1");
  const bool bOk =
      bDurable ? ReplaceDurably(doc, path) : doc.save_file(path.c_str(), "   ");
  if (!bOk)
    Die("pugixml failed to save " + path.string());
  return Seconds(start);
}

void Installs(const fs::path &example, const fs::path &scratch, bool bQuick) {
  const CEnvironment env = MakeEnvironment(example, scratch);
  CHelpRegistrar registrar;
  registrar.SetMessageCallback(&CollectMessage, nullptr);
  registrar.SetParserCallback(&SilentReport, nullptr);

  printf("\nInstall of one new title (no contents path, default collection) into a\n"
         "file of N titles, against the pugixml program (load the quoted file, look\n"
         "for the key, append the DocCompilation, save): median ms\n");
  printf("  %8s %9s %10s %14s %16s %10s %10s\n", "N", "file MB", "ours", "pugixml",
         "pugixml durable", "ours/pugi", "ours/dur.");
  const int aSizes[] = {1000, 10000, 50000};
  for (int nTitles : aSizes) {
    const std::string own = MakeRegistryDocument(nTitles);
    WriteFile(env.dat, own);
    WriteFile(env.quoted, QuoteIntegers(own));
    const int nRepeats = bQuick ? 3 : (nTitles > 20000 ? 9 : 21);
    std::vector<double> ours, pugi, durable;
    for (int r = 0; r < nRepeats; ++r) {
      ours.push_back(OurInstall(registrar, nTitles + r));
      pugi.push_back(PugiInstall(env.quoted, nTitles + r, false));
      durable.push_back(PugiInstall(env.quoted, nTitles + nRepeats + r, true));
    }
    const double fOurs = Median(ours) * 1e3, fPugi = Median(pugi) * 1e3,
                 fDurable = Median(durable) * 1e3;
    printf("  %8d %9.2f %10.2f %14.2f %16.2f %10.2f %10.2f\n", nTitles, MB(own.size()),
           fOurs, fPugi, fDurable, fOurs / fPugi, fOurs / fDurable);
    const std::string label = "Install ms vs pugixml program, " + std::to_string(nTitles);
    AddRatio(label + " titles", fOurs, fPugi, "ms", nTitles == 50000 ? 'l' : 0, 2);
    AddRatio(label + " titles, durable save", fOurs, fDurable, "ms");
  }

  // 1000 installs in a row into the example environment as it comes.
  const int nRow = bQuick ? 200 : 1000;
  const CEnvironment fresh = MakeEnvironment(example, scratch);
  WriteFile(fresh.quoted, QuoteIntegers(ReadFile(fresh.dat)));
  double aOurs[2] = {0, 0}, aPugi[2] = {0, 0}, aDurable[2] = {0, 0};
  double fOurs = 0, fPugi = 0, fDurable = 0;
  const fs::path plain = scratch / "plain.xml";
  fs::copy_file(fresh.quoted, plain, fs::copy_options::overwrite_existing);
  for (int i = 0; i < nRow; ++i) {
    const double o = OurInstall(registrar, 100000 + i);
    const double p = PugiInstall(plain, 100000 + i, false);
    const double d = PugiInstall(fresh.quoted, 100000 + i, true);
    fOurs += o;
    fPugi += p;
    fDurable += d;
    const int nPart = i < 100 ? 0 : (i >= nRow - 100 ? 1 : -1);
    if (nPart >= 0) {
      aOurs[nPart] += o;
      aPugi[nPart] += p;
      aDurable[nPart] += d;
    }
  }
  printf("\n%d installs in a row into the example environment (4 titles at first)\n",
         nRow);
  printf("  %-16s %10s %16s %16s\n", "", "total s", "first 100 ms", "last 100 ms");
  printf("  %-16s %10.2f %16.1f %16.1f\n", "ours", fOurs, aOurs[0] * 1e3, aOurs[1] * 1e3);
  printf("  %-16s %10.2f %16.1f %16.1f\n", "pugixml", fPugi, aPugi[0] * 1e3,
         aPugi[1] * 1e3);
  printf("  %-16s %10.2f %16.1f %16.1f\n", "pugixml durable", fDurable, aDurable[0] * 1e3,
         aDurable[1] * 1e3);
  AddRatio(std::to_string(nRow) + " installs in a row, s, vs pugixml program", fOurs,
           fPugi, "s");
  AddRatio(std::to_string(nRow) + " installs in a row, s, vs durable pugixml", fOurs,
           fDurable, "s");
}

void PrintRatios() {
  printf("\nRatios, ours / peer, this run (throughput: higher is better; ms, s, MB:\n"
         "lower is better)\n");
  printf("  %-58s %10s %10s %7s  %s\n", "figure", "ours", "peer", "ratio", "target");
  for (const CRatio &r : g_Ratios) {
    char szTarget[32] = "";
    if (r.goal)
      snprintf(
          szTarget, sizeof szTarget, "%s %.0f  %s", r.goal == 'g' ? ">=" : "<=", r.target,
          (r.goal == 'g' ? r.ratio >= r.target : r.ratio <= r.target) ? "met" : "MISSED");
    printf("  %-58s %10.2f %10.2f %7.2f  %s\n", r.what.c_str(), r.ours, r.peer, r.ratio,
           szTarget);
  }
}

// For profiling: our parse, save or Install with a file of nTitles, nCount
// times.
int Loop(const char *pszWhat, int nTitles, int nCount, const char *pszExample) {
  if (strcmp(pszWhat, "install") == 0) {
    char szScratch[] = "/tmp/shelver-bench.XXXXXX";
    if (!mkdtemp(szScratch) || !pszExample)
      return 1;
    const CEnvironment env = MakeEnvironment(pszExample, szScratch);
    setenv("WINEPREFIX", env.prefix.c_str(), 1);
    WriteFile(env.dat, MakeRegistryDocument(nTitles));
    CHelpRegistrar registrar;
    registrar.SetMessageCallback(&CollectMessage, nullptr);
    registrar.SetParserCallback(&SilentReport, nullptr);
    double f = 0;
    for (int i = 0; i < nCount; ++i)
      f += OurInstall(registrar, nTitles + i);
    printf("%.2f ms per Install\n", f * 1e3 / nCount);
    fs::remove_all(szScratch);
    return 0;
  }
  const CDocuments docs = MakeDocuments(nTitles);
  CParser parser;
  if (!parser.ParseBuffer(docs.own.c_str()))
    return 1;
  CMarkupOutput out;
  for (int i = 0; i < nCount; ++i) {
    if (strcmp(pszWhat, "parse") == 0) {
      if (!parser.ParseBuffer(docs.own.c_str()))
        return 1;
    } else {
      out.Rewind();
      if (!parser.WriteDocument(out))
        return 1;
    }
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[1], "--rss") == 0)
    return RssChild(argv[2], argv[3]);
  if ((argc == 5 || argc == 6) && strcmp(argv[1], "--loop") == 0)
    return Loop(argv[2], atoi(argv[3]), atoi(argv[4]), argc == 6 ? argv[5] : nullptr);
  const char *pszExample = nullptr;
  bool bQuick = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--example") == 0 && i + 1 < argc)
      pszExample = argv[++i];
    else if (strcmp(argv[i], "--quick") == 0)
      bQuick = true;
    else
      Die(std::string("unknown argument ") + argv[i]);
  }
  if (!pszExample)
    Die("usage: shelver_bench --example DIR [--quick]");
  // Freed memory stays in the C library's heap instead of going back to the
  // system, so that no library pays for fresh pages on a repeated run (the
  // peers free their documents; without this their figures depend on what
  // ran before them).
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  char szScratch[] = "/tmp/shelver-bench.XXXXXX";
  if (!mkdtemp(szScratch))
    Die("cannot make a scratch folder");
  const fs::path scratch = szScratch;
  const std::string self = fs::canonical("/proc/self/exe").string();
  // The platform takes its prefix once, at its first use (which a load of
  // the memory figures makes); every environment lives under this one.
  setenv("WINEPREFIX", (scratch / "prefix").c_str(), 1);

  const int aTitles[] = {1000, 50000};
  for (int nTitles : aTitles) {
    const CDocuments docs = MakeDocuments(nTitles);
    ParseAndSave(docs, bQuick);
    if (nTitles == 50000)
      Memory(docs, scratch, self.c_str());
  }
  Installs(fs::absolute(pszExample), scratch, bQuick);
  PrintRatios();
  fs::remove_all(scratch);
  return 0;
}
