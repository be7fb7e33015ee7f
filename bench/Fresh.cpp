// Fresh.cpp - whole fresh processes on a real Wine prefix: the shelver
// command, a C host binding the library by ordinal and the pugixml program
// each make the same Install on fresh copies of the same generated files,
// in turns; then `shelver info` on the real prefix against the same prefix
// with its system.reg cut to the HTML Help keys.
#include "bench/Fresh.h"

#include "bench/Documents.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char kHelp[] = "drive_c/ProgramData/Microsoft/HTML Help";
const char kPeerFolder[] = "drive_c/shelver-bench-pugixml";
const int kColNum = 3; // the default collection of the generated files

struct CRun {
  double fSeconds;
  double fRssMB;      // the child's own peak RSS (getrusage of the child)
  double fCpuSeconds; // its user and system time
};

// Runs the program through the measuring process, with WINEPREFIX set,
// standard output thrown away and standard error kept; answers its wall
// time from start to exit and its peak RSS. Any exit status but 0 ends the
// benchmark with what the program said.
CRun RunChild(const CFreshSetup &setup, const std::vector<std::string> &args,
              const fs::path &prefix, const fs::path &scratch) {
  const fs::path errors = scratch / "child-errors.txt",
                 result = scratch / "child-run.txt";
  std::vector<std::string> env;
  for (char **p = environ; *p; ++p)
    if (strncmp(*p, "WINEPREFIX=", 11) != 0)
      env.push_back(*p);
  env.push_back("WINEPREFIX=" + prefix.string());
  std::vector<std::string> all = {setup.measure.string(), result.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char *> envp, argv;
  for (std::string &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  for (std::string &a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  const int nError =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (nError)
    Die("cannot start " + all[0] + ": " + strerror(nError));
  int status = 0;
  if (waitpid(pid, &status, 0) != pid)
    Die("lost the child " + args[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Die(args[0] + " " + (args.size() > 1 ? args[1] : "") + " failed (status " +
        std::to_string(status) + "):\n" + ReadFile(errors));
  double fSeconds = 0, fCpu = 0;
  long nKiB = 0;
  if (sscanf(ReadFile(result).c_str(), "%lf %ld %lf", &fSeconds, &nKiB, &fCpu) != 3)
    Die("no figures from " + all[0]);
  return {fSeconds, nKiB / 1024.0, fCpu};
}

// The rounds of one figure: each runs every program once, in an order that
// turns by one each round, so that a change in the machine's load falls on
// all of them alike.
struct CSeries {
  std::vector<double> seconds, rss, cpu;
  void Add(const CRun &run) {
    seconds.push_back(run.fSeconds);
    rss.push_back(run.fRssMB);
    cpu.push_back(run.fCpuSeconds);
  }
  double Ms() const { return Median(seconds) * 1e3; }
  double RssMB() const { return Median(rss); }
  double CpuMs() const { return Median(cpu) * 1e3; }
};

// The median of the per-round ratios a / b, a steadier estimate than the
// ratio of medians on a machine whose load changes between rounds.
double PairedRatio(const std::vector<double> &a, const std::vector<double> &b) {
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    ratios.push_back(a[i] / b[i]);
  return Median(ratios);
}

// The element around the first occurrence of text: from the last start tag
// "<NAME>" before it to the end tag after it, with the differences of the
// two layouts taken out (line ends, quotes around integers, the space before
// "/>"); empty when text is not there.
std::string Around(const std::string &file, const std::string &text,
                   const char *pszName) {
  const size_t nAt = file.find(text);
  const std::string open = std::string("<") + pszName + ">",
                    close = std::string("</") + pszName + ">";
  const size_t nStart = nAt == std::string::npos ? nAt : file.rfind(open, nAt);
  const size_t nEnd = nStart == std::string::npos ? nStart : file.find(close, nAt);
  if (nEnd == std::string::npos)
    return "";
  std::string element;
  for (size_t i = nStart; i < nEnd; ++i) {
    const char c = file[i];
    if (c == '\r' || c == '"' || (c == ' ' && file.compare(i, 3, " />") == 0))
      continue;
    element += c;
  }
  return element;
}

// The new DocCompilation and the new title entry of one program's files.
struct CChange {
  std::string doc, entry;
  bool operator==(const CChange &o) const { return doc == o.doc && entry == o.entry; }
};

CChange ChangeIn(const fs::path &dat, const fs::path &col, const std::string &key) {
  return {Around(ReadFile(dat), key, "DocCompilation"),
          Around(ReadFile(col), "=" + key, "Folder")};
}

// --- Install into N titles ----------------------------------------------

struct CInstallFigures {
  int nTitles;
  CSeries shelver, host, pugixml;
};

struct CFiles {
  fs::path dat, col, peerDat, peerCol;
};

CFiles FilesOf(const fs::path &prefix) {
  return {prefix / kHelp / "hhcolreg.dat", prefix / kHelp / "MSDNTOOLS.col",
          prefix / kPeerFolder / "hhcolreg.xml", prefix / kPeerFolder / "MSDNTOOLS.xml"};
}

CInstallFigures InstallInto(const CFreshSetup &setup, int nTitles, int nRounds,
                            const fs::path &scratch) {
  const CFiles files = FilesOf(setup.realPrefix);
  const std::string dat = MakeRegistryDocument(nTitles),
                    col = MakeCollectionDocument(nTitles);
  const std::string quotedDat = QuoteIntegers(dat), quotedCol = QuoteIntegers(col);
  // One title, the same for every program: a new key into a folder chain
  // that exists, its help files at the same paths.
  const std::string key = TitleKey(nTitles), chm = TitleFile(nTitles, "chm"),
                    chi = TitleFile(nTitles, "chi"), contents = InstallContents(nTitles);
  const std::vector<std::string> shelverArgs = {setup.shelver.string(),
                                                "--prefix",
                                                setup.realPrefix.string(),
                                                "install",
                                                "--contents",
                                                contents,
                                                "--chm",
                                                chm,
                                                "--chi",
                                                chi,
                                                "--key",
                                                key,
                                                "--title-version",
                                                "1"};
  const std::vector<std::string> hostArgs = {
      setup.host.string(), setup.library.string(), contents, chm, chi, key};
  const std::vector<std::string> pugiArgs = {setup.pugixml.string(),
                                             files.peerDat.string(),
                                             files.peerCol.string(),
                                             contents,
                                             chm,
                                             chi,
                                             key,
                                             std::to_string(kColNum)};

  CInstallFigures figures{nTitles, {}, {}, {}};
  std::string shelverDat, shelverCol; // what the command wrote, the first time
  CChange ours, peer;                 // the first change of each side
  for (int r = 0; r < nRounds; ++r) {
    for (int i = 0; i < 3; ++i) {
      const int nWhich = (r + i) % 3;
      if (nWhich == 2) {
        WriteFile(files.peerDat, quotedDat);
        WriteFile(files.peerCol, quotedCol);
        const CRun run = RunChild(setup, pugiArgs, setup.realPrefix, scratch);
        const CChange change = ChangeIn(files.peerDat, files.peerCol, key);
        if (change.doc.empty() || change.entry.empty())
          Die("the pugixml program did not add the title");
        if (peer.doc.empty())
          peer = change;
        figures.pugixml.Add(run);
        continue;
      }
      WriteFile(files.dat, dat);
      WriteFile(files.col, col);
      const CRun run = RunChild(setup, nWhich == 0 ? shelverArgs : hostArgs,
                                setup.realPrefix, scratch);
      // Both of ours run the same library with the same arguments: the same
      // bytes must come out, and they must hold the title.
      std::string newDat = ReadFile(files.dat), newCol = ReadFile(files.col);
      const CChange change = ChangeIn(files.dat, files.col, key);
      if (change.doc.empty() || change.entry.empty())
        Die(std::string(nWhich == 0 ? "shelver" : "the C host") +
            " did not add the title");
      if (ours.doc.empty())
        ours = change;
      if (shelverDat.empty() && nWhich == 0) {
        shelverDat.swap(newDat);
        shelverCol.swap(newCol);
      } else if (!shelverDat.empty() && nWhich == 1 &&
                 (newDat != shelverDat || newCol != shelverCol)) {
        Die("the C host and the command wrote different files");
      }
      (nWhich == 0 ? figures.shelver : figures.host).Add(run);
    }
  }
  // The same change on both sides, or the figures compare different work.
  if (!(ours == peer))
    Die("the pugixml program made another change than Install:\n" + ours.doc + "\n" +
        ours.entry + "\n---\n" + peer.doc + "\n" + peer.entry);
  return figures;
}

void Installs(const CFreshSetup &setup, const fs::path &scratch) {
  fs::create_directories(setup.realPrefix / kPeerFolder);
  const int aTitles[] = {1000, 10000, 50000, 200000};
  printf(
      "\nFresh processes: one Install of a new title (contents path, both help files,\n"
      "default collection) into hhcolreg.dat and MSDNTOOLS.col of N titles on a real\n"
      "64-bit Wine prefix (system.reg %.1f MB); each program whole, from its start to\n"
      "its exit, on fresh copies of the files, in turns; median ms and peak RSS MB\n",
      MB(fs::file_size(setup.realPrefix / "system.reg")));
  printf("  %7s %7s %7s %9s %7s %9s %7s %9s %7s %8s %8s\n", "N", "dat MB", "col MB",
         "shelver", "rss", "C host", "rss", "pugixml", "rss", "sh/pugi", "rss");
  std::vector<CInstallFigures> all;
  for (int nTitles : aTitles) {
    const int nRounds =
        setup.bQuick ? 3 : (nTitles >= 200000 ? 5 : (nTitles >= 50000 ? 9 : 11));
    const CInstallFigures f = InstallInto(setup, nTitles, nRounds, scratch);
    const CFiles files = FilesOf(setup.realPrefix);
    printf("  %7d %7.2f %7.2f %9.1f %7.1f %9.1f %7.1f %9.1f %7.1f %8.2f %8.2f\n", nTitles,
           MB(fs::file_size(files.dat)), MB(fs::file_size(files.col)), f.shelver.Ms(),
           f.shelver.RssMB(), f.host.Ms(), f.host.RssMB(), f.pugixml.Ms(),
           f.pugixml.RssMB(), PairedRatio(f.shelver.seconds, f.pugixml.seconds),
           PairedRatio(f.shelver.rss, f.pugixml.rss));
    fflush(stdout);
    all.push_back(f);
  }
  printf("  (sh/pugi: the median of the per-round ratios, shelver / pugixml)\n");

  // Linearity: what one more title costs, between neighbouring sizes.
  enum { WALL, CPU, RSS };
  auto Figure = [](const CSeries &series, int nKind) {
    return nKind == WALL ? series.Ms() : (nKind == CPU ? series.CpuMs() : series.RssMB());
  };
  auto Slope = [&](const CSeries &a, const CSeries &b, int nA, int nB, int nKind) {
    return (Figure(b, nKind) - Figure(a, nKind)) * 1000.0 / (nB - nA);
  };
  printf(
      "\n  cost of 1,000 more titles between neighbouring N: wall ms, CPU ms, RSS MB\n");
  printf("  %17s %23s %23s %23s\n", "", "shelver", "C host", "pugixml");
  printf("  %17s", "from - to");
  for (int i = 0; i < 3; ++i)
    printf(" %7s %7s %7s", "wall", "cpu", "rss");
  printf("\n");
  for (size_t i = 1; i < all.size(); ++i) {
    const CInstallFigures &a = all[i - 1], &b = all[i];
    printf("  %8d - %6d", a.nTitles, b.nTitles);
    for (const CSeries CInstallFigures::*pSeries :
         {&CInstallFigures::shelver, &CInstallFigures::host, &CInstallFigures::pugixml})
      for (int nKind : {WALL, CPU, RSS})
        printf(" %7.2f", Slope(a.*pSeries, b.*pSeries, a.nTitles, b.nTitles, nKind));
    printf("\n");
  }

  // Wall time waits for the disk and the machine's other work; the CPU time
  // of the same runs is the steadier figure of the programs' own work.
  printf("\n  CPU time (user + system) of the same runs, median ms\n");
  printf("  %7s %9s %9s %9s %8s\n", "N", "shelver", "C host", "pugixml", "sh/pugi");
  for (const CInstallFigures &f : all)
    printf("  %7d %9.1f %9.1f %9.1f %8.2f\n", f.nTitles, f.shelver.CpuMs(),
           f.host.CpuMs(), f.pugixml.CpuMs(), PairedRatio(f.shelver.cpu, f.pugixml.cpu));

  for (const CInstallFigures &f : all) {
    const std::string label = ", " + std::to_string(f.nTitles) + " titles";
    const bool bTarget = f.nTitles == 50000;
    AddRatio("fresh: shelver install ms vs pugixml program" + label, f.shelver.Ms(),
             f.pugixml.Ms(), "ms", bTarget ? 'l' : 0, 1);
    AddRatio("fresh: shelver install peak RSS MB vs pugixml" + label, f.shelver.RssMB(),
             f.pugixml.RssMB(), "MB", bTarget ? 'l' : 0, 1);
    if (bTarget) {
      AddRatio("fresh: shelver install CPU ms vs pugixml program" + label,
               f.shelver.CpuMs(), f.pugixml.CpuMs(), "ms");
      AddRatio("fresh: C host Install ms vs pugixml program" + label, f.host.Ms(),
               f.pugixml.Ms(), "ms");
      AddRatio("fresh: C host Install peak RSS MB vs pugixml" + label, f.host.RssMB(),
               f.pugixml.RssMB(), "MB");
    }
  }
  // Linear: a title costs as much between 50,000 and 200,000 as between
  // 10,000 and 50,000 (within half again), in CPU time, which the machine's
  // load disturbs less than wall time; the smallest step is mostly noise
  // on a loaded machine.
  const CInstallFigures &last = all.back(), &before = all[all.size() - 2],
                        &first = all[all.size() - 3];
  AddRatio("fresh: shelver CPU ms per title, 50k-200k vs 10k-50k (linear)",
           Slope(before.shelver, last.shelver, before.nTitles, last.nTitles, CPU),
           Slope(first.shelver, before.shelver, first.nTitles, before.nTitles, CPU), "ms",
           'l', 1.5);
  AddRatio("fresh: shelver RSS per title, 50k-200k vs 10k-50k (linear)",
           Slope(before.shelver, last.shelver, before.nTitles, last.nTitles, RSS),
           Slope(first.shelver, before.shelver, first.nTitles, before.nTitles, RSS), "MB",
           'l', 1.5);
}

// --- shelver info, real system.reg against the cut one -------------------

void Info(const CFreshSetup &setup, const fs::path &scratch) {
  // The example's small help files in both prefixes: what is left to see
  // is the registry.
  for (const fs::path &prefix : {setup.realPrefix, setup.cutPrefix})
    for (const char *pszName : {"hhcolreg.dat", "MSDNEX.col", "MSDNTOOLS.col"})
      fs::copy_file(setup.example / kHelp / pszName, prefix / kHelp / pszName,
                    fs::copy_options::overwrite_existing);
  // A run takes milliseconds, so even the quick form can afford enough
  // rounds for a median that one busy moment does not move.
  const int nRounds = setup.bQuick ? 21 : 41;
  CSeries real, cut;
  for (int r = 0; r < nRounds; ++r)
    for (int i = 0; i < 2; ++i) {
      const bool bReal = (r + i) % 2 == 0;
      const fs::path &prefix = bReal ? setup.realPrefix : setup.cutPrefix;
      const CRun run =
          RunChild(setup, {setup.shelver.string(), "--prefix", prefix.string(), "info"},
                   prefix, scratch);
      (bReal ? real : cut).Add(run);
    }
  printf(
      "\nFresh processes: shelver info (the example's help files), in turns, median of "
      "%d\n",
      nRounds);
  printf("  %-46s %13s %8s %8s %8s\n", "prefix", "system.reg MB", "ms", "cpu ms",
         "rss MB");
  printf("  %-46s %13.2f %8.1f %8.1f %8.1f\n", "real (wineboot, HTML Help keys imported)",
         MB(fs::file_size(setup.realPrefix / "system.reg")), real.Ms(), real.CpuMs(),
         real.RssMB());
  printf("  %-46s %13.2f %8.1f %8.1f %8.1f\n",
         "the same, system.reg cut to the HTML Help keys",
         MB(fs::file_size(setup.cutPrefix / "system.reg")), cut.Ms(), cut.CpuMs(),
         cut.RssMB());
  printf("  paired ratio real / cut: %.2f\n", PairedRatio(real.seconds, cut.seconds));
  AddRatio("fresh: shelver info ms, real prefix vs system.reg cut", real.Ms(), cut.Ms(),
           "ms", 'l', 1.5);
  AddRatio("fresh: shelver info peak RSS MB, real prefix vs cut", real.RssMB(),
           cut.RssMB(), "MB");
}

} // namespace

void FreshProcesses(const CFreshSetup &setup) {
  char szScratch[] = "/tmp/shelver-bench-fresh.XXXXXX";
  if (!mkdtemp(szScratch))
    Die("cannot make a scratch folder");
  Info(setup, szScratch);
  Installs(setup, szScratch);
  fs::remove_all(szScratch);
}
