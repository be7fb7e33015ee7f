// Bench.cpp - the benchmark: parse, save and memory of our markup engine
// against XML libraries, and Install against a pugixml program making the
// same change. bench/run builds it with the release flags and runs it.
//
//   shelver_bench --example DIR [--quick] [--warm | --fresh]
//       --wine-prefix DIR --cut-prefix DIR --shelver FILE --library FILE
//       --host FILE --pugixml FILE --measure FILE
//                          the whole run (or its warm or fresh half), one
//                          table; the fresh figures need a real Wine prefix
//                          and its copy with system.reg cut (bench/run
//                          makes both) and the programs they time
//   shelver_bench --rss ours|pugixml FILE     (child) load FILE, print the
//                                             growth of the peak RSS in KiB
//   shelver_bench --parse ours|pugixml FILE   (child) one parse by a fresh
//                                             parser: seconds, RSS growth
//   shelver_bench --write-files N PREFIX      the generated files of N
//                                             titles into PREFIX's help
//                                             folder; prints the install's
//                                             arguments, one a line
#include "bench/BenchTools.h"
#include "bench/Documents.h"
#include "bench/Fresh.h"
#include "bench/Heap.h"
#include "bench/Peers.h"
#include "bench/PugiChange.h"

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
  printf("\nWarm, one process: parse, %d titles: our file %.2f MB, quoted file %.2f MB "
         "(median of %d, "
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
      const auto start = BenchClock::now();
      const bool bOk = parser.Parse(Text(i));
      parses[i].push_back(SecondsSince(start));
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
      const auto start = BenchClock::now();
      const size_t nSize = parsers[i]->Save();
      saves[i].push_back(SecondsSince(start));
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
        AddRatio("warm: save MB/s vs " + name + ", " + label, fOurSave, fSave, "MB/s",
                 name == "pugixml" ? 'g' : 0, 1);
    }
    if (i == 0)
      fOurParse = fParse;
    else
      AddRatio("warm: parse MB/s vs " + name + ", " + label, fOurParse, fParse, "MB/s",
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

// Runs this program as a child (--rss or --parse) and answers the line it
// printed.
std::string ChildLine(const char *pszSelf, const char *pszMode, const char *pszWhich,
                      const fs::path &path) {
  std::string out = (fs::temp_directory_path() / "shelver-bench-child.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  const char *argv[] = {pszSelf, pszMode, pszWhich, path.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, pszSelf, &actions, nullptr, const_cast<char **>(argv), environ))
    Die("cannot start the memory child");
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string line = ReadFile(out);
  fs::remove(out);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line.empty())
    Die(std::string("the ") + pszMode + " child failed");
  return line;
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

// (child) Loads FILE and prints the growth of the peak RSS in KiB.
int RssChild(const char *pszWhich, const char *pszPath) {
  std::unique_ptr<CBenchParser> pParser(
      MakeBenchParser(strcmp(pszWhich, "ours") == 0 ? 0 : 1));
  const long nBefore = MaxRssKiB();
  if (!pParser->LoadFile(pszPath))
    return 1;
  printf("%ld\n", MaxRssKiB() - nBefore);
  return 0;
}

// (child) One parse of FILE's bytes, already read, by a parser made for it
// in a fresh process: prints the seconds from making the parser to the end
// of the parse, and the growth of the peak RSS over them in KiB.
int ParseChild(const char *pszWhich, const char *pszPath) {
  const std::string text = ReadFile(pszPath);
  const long nBefore = MaxRssKiB();
  const auto start = BenchClock::now();
  bool bOk;
  double fSeconds;
  if (strcmp(pszWhich, "ours") == 0) {
    std::unique_ptr<CParser> pParser(new CParser);
    bOk = pParser->ParseBuffer(text.c_str()) != 0;
    fSeconds = SecondsSince(start);
  } else {
    std::unique_ptr<pugi::xml_document> pDoc(new pugi::xml_document);
    bOk = pDoc->load_buffer(text.data(), text.size());
    fSeconds = SecondsSince(start);
  }
  if (!bOk)
    return 1;
  printf("%.6f %ld\n", fSeconds, MaxRssKiB() - nBefore);
  return 0;
}

void Memory(const CDocuments &docs, const fs::path &scratch, const char *pszSelf,
            bool bQuick) {
  const fs::path own = scratch / "own.dat", quoted = scratch / "quoted.xml";
  WriteFile(own, docs.own);
  WriteFile(quoted, docs.quoted);
  std::unique_ptr<CBenchParser> pOurs(MakeBenchParser(0)), pPugi(MakeBenchParser(1));
  const CHeapFigures ours = LoadCounted(*pOurs, own);
  const CHeapFigures pugi = LoadCounted(*pPugi, quoted);
  const long nOurRss = atol(ChildLine(pszSelf, "--rss", "ours", own).c_str());
  const long nPugiRss = atol(ChildLine(pszSelf, "--rss", "pugixml", quoted).c_str());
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
  AddRatio("warm: peak heap MB of a load vs pugixml, " + label, MB(ours.nPeak),
           MB(pugi.nPeak), "MB", 'l', 1);
  AddRatio("fresh: peak RSS MB of a load vs pugixml, " + label, nOurRss / 1024.0,
           nPugiRss / 1024.0, "MB", 'l', 1);

  // A fresh parser in fresh memory: one parse per child process, ours and
  // pugixml's load_buffer in turns.
  const int nRounds = bQuick ? 3 : 9;
  std::vector<double> aSeconds[2], aRss[2];
  for (int r = 0; r < nRounds; ++r)
    for (int i = 0; i < 2; ++i) {
      const int nWhich = (r + i) % 2;
      const std::string line = ChildLine(pszSelf, "--parse", nWhich ? "pugixml" : "ours",
                                         nWhich ? quoted : own);
      double fSeconds = 0;
      long nKiB = 0;
      if (sscanf(line.c_str(), "%lf %ld", &fSeconds, &nKiB) != 2)
        Die("the parse child printed " + line);
      aSeconds[nWhich].push_back(fSeconds);
      aRss[nWhich].push_back(nKiB / 1024.0);
    }
  const double fOurs = MB(docs.own.size()) / Median(aSeconds[0]),
               fPugi = MB(docs.quoted.size()) / Median(aSeconds[1]);
  printf("\nOne parse by a fresh parser in a fresh process, %d titles, in turns (median "
         "of %d)\n",
         docs.nTitles, nRounds);
  printf("  %-10s %10s %10s %10s\n", "parser", "MB/s", "ms", "rss MB");
  printf("  %-10s %10.0f %10.1f %10.1f\n", "ours", fOurs, Median(aSeconds[0]) * 1e3,
         Median(aRss[0]));
  printf("  %-10s %10.0f %10.1f %10.1f\n", "pugixml", fPugi, Median(aSeconds[1]) * 1e3,
         Median(aRss[1]));
  AddRatio("fresh: one parse MB/s, fresh parser, vs pugixml, " + label, fOurs, fPugi,
           "MB/s", 'g', 1);
  AddRatio("fresh: RSS MB of one parse, fresh parser, vs pugixml, " + label,
           Median(aRss[0]), Median(aRss[1]), "MB", 'l', 1);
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
  const auto start = BenchClock::now();
  const int bOk = registrar.Install(nullptr, chm.c_str(), chi.c_str(), key.c_str(),
                                    nullptr, 1, -1, 0, 0);
  const double f = SecondsSince(start);
  if (!bOk)
    Die("Install failed:\n" + g_Messages);
  return f;
}

// The pugixml program: load the quoted file, look for the title, append its
// DocCompilation, save.
double PugiInstall(const fs::path &path, int n, bool bDurable) {
  const std::string key = TitleKey(n), chm = TitleFile(n, "chm"),
                    chi = TitleFile(n, "chi");
  const auto start = BenchClock::now();
  pugi::xml_document doc;
  if (!doc.load_file(path.c_str()))
    Die("pugixml failed to load " + path.string());
  if (!AppendDocCompilation(doc, key, chm, chi, 3))
    Die("pugixml program: the title is there already");
  const bool bOk =
      bDurable ? ReplaceDurably(doc, path.string()) : doc.save_file(path.c_str(), "   ");
  if (!bOk)
    Die("pugixml failed to save " + path.string());
  return SecondsSince(start);
}

void Installs(const fs::path &example, const fs::path &scratch, bool bQuick) {
  const CEnvironment env = MakeEnvironment(example, scratch);
  CHelpRegistrar registrar;
  registrar.SetMessageCallback(&CollectMessage, nullptr);
  registrar.SetParserCallback(&SilentReport, nullptr);

  printf("\nWarm, one process: Install of one new title (no contents path, default "
         "collection) into a\n"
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
    const std::string label =
        "warm: Install ms vs pugixml program, " + std::to_string(nTitles);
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
  printf("\nWarm, one process: %d installs in a row into the example environment (4 "
         "titles at first)\n",
         nRow);
  printf("  %-16s %10s %16s %16s\n", "", "total s", "first 100 ms", "last 100 ms");
  printf("  %-16s %10.2f %16.1f %16.1f\n", "ours", fOurs, aOurs[0] * 1e3, aOurs[1] * 1e3);
  printf("  %-16s %10.2f %16.1f %16.1f\n", "pugixml", fPugi, aPugi[0] * 1e3,
         aPugi[1] * 1e3);
  printf("  %-16s %10.2f %16.1f %16.1f\n", "pugixml durable", fDurable, aDurable[0] * 1e3,
         aDurable[1] * 1e3);
  AddRatio("warm: " + std::to_string(nRow) + " installs in a row, s, vs pugixml program",
           fOurs, fPugi, "s");
  AddRatio("warm: " + std::to_string(nRow) + " installs in a row, s, vs durable pugixml",
           fOurs, fDurable, "s");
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

// Puts the generated hhcolreg.dat and MSDNTOOLS.col of nTitles titles in
// a prefix's help folder (for a profiler's run of the command), and prints
// the arguments of the command's install that the benchmark times, one a
// line.
int WriteFiles(int nTitles, const char *pszPrefix) {
  const fs::path help = fs::path(pszPrefix) / "drive_c/ProgramData/Microsoft/HTML Help";
  WriteFile(help / "hhcolreg.dat", MakeRegistryDocument(nTitles));
  WriteFile(help / "MSDNTOOLS.col", MakeCollectionDocument(nTitles));
  printf("install\n--contents\n%s\n--chm\n%s\n--chi\n%s\n--key\n%s\n--title-version\n1\n",
         InstallContents(nTitles).c_str(), TitleFile(nTitles, "chm").c_str(),
         TitleFile(nTitles, "chi").c_str(), TitleKey(nTitles).c_str());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && strcmp(argv[1], "--rss") == 0)
    return RssChild(argv[2], argv[3]);
  if (argc == 4 && strcmp(argv[1], "--parse") == 0)
    return ParseChild(argv[2], argv[3]);
  if ((argc == 5 || argc == 6) && strcmp(argv[1], "--loop") == 0)
    return Loop(argv[2], atoi(argv[3]), atoi(argv[4]), argc == 6 ? argv[5] : nullptr);
  if (argc == 4 && strcmp(argv[1], "--write-files") == 0)
    return WriteFiles(atoi(argv[2]), argv[3]);
  const char *pszExample = nullptr;
  bool bQuick = false, bWarm = true, bFresh = true;
  CFreshSetup fresh;
  const struct {
    const char *pszOption;
    fs::path *pPath;
  } aPaths[] = {{"--wine-prefix", &fresh.realPrefix},
                {"--cut-prefix", &fresh.cutPrefix},
                {"--shelver", &fresh.shelver},
                {"--library", &fresh.library},
                {"--host", &fresh.host},
                {"--pugixml", &fresh.pugixml},
                {"--measure", &fresh.measure}};
  for (int i = 1; i < argc; ++i) {
    bool bPath = false;
    for (const auto &path : aPaths)
      if (strcmp(argv[i], path.pszOption) == 0 && i + 1 < argc) {
        *path.pPath = fs::absolute(argv[++i]);
        bPath = true;
      }
    if (bPath)
      continue;
    if (strcmp(argv[i], "--example") == 0 && i + 1 < argc)
      pszExample = argv[++i];
    else if (strcmp(argv[i], "--quick") == 0)
      bQuick = true;
    else if (strcmp(argv[i], "--warm") == 0)
      bFresh = false;
    else if (strcmp(argv[i], "--fresh") == 0)
      bWarm = false;
    else
      Die(std::string("unknown argument ") + argv[i]);
  }
  if (!pszExample ||
      (bFresh && (fresh.realPrefix.empty() || fresh.cutPrefix.empty() ||
                  fresh.shelver.empty() || fresh.library.empty() || fresh.host.empty() ||
                  fresh.pugixml.empty() || fresh.measure.empty())))
    Die("usage: shelver_bench --example DIR [--quick] [--warm | --fresh] --wine-prefix "
        "DIR --cut-prefix DIR --shelver FILE --library FILE --host FILE --pugixml FILE "
        "--measure FILE");
  fresh.example = fs::absolute(pszExample);
  fresh.bQuick = bQuick;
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

  if (bWarm) {
    const int aTitles[] = {1000, 50000};
    for (int nTitles : aTitles) {
      const CDocuments docs = MakeDocuments(nTitles);
      ParseAndSave(docs, bQuick);
      if (nTitles == 50000)
        Memory(docs, scratch, self.c_str(), bQuick);
    }
    Installs(fs::absolute(pszExample), scratch, bQuick);
  }
  if (bFresh)
    FreshProcesses(fresh);
  PrintRatios();
  fs::remove_all(scratch);
  return 0;
}
