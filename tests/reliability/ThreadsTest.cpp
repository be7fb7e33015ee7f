// ThreadsTest.cpp - eight threads of one host, each with a registrar of its
// own, install and remove distinct titles at once: each title is in both
// files after its install and gone after its remove. Built with
// ThreadSanitizer as well (scripts/threads.sh).
#include "RegistrarFixture.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

class Threads : public RegistrarFixture {};

struct Outcome {
  int nFailures = 0;
  std::string first;
  void Fail(const std::string &what) {
    if (nFailures++ == 0)
      first = what;
  }
};

void InstallAndRemove(int nThread, int nRounds, std::atomic<bool> &go, Outcome &out) {
  char szKey[40];
  snprintf(szKey, sizeof szKey, "{7E4D0A11-0000-4000-8000-%012d}", nThread);
  std::string contents = "Threads\\Title " + std::to_string(nThread);
  std::string chm = "C:\\Threads\\t" + std::to_string(nThread) + ".chm";
  std::string chi = "C:\\Threads\\t" + std::to_string(nThread) + ".chi";
  CHelpRegistrar reg;
  while (!go.load())
    std::this_thread::yield();
  for (int nRound = 0; nRound < nRounds; ++nRound) {
    std::string at =
        " (thread " + std::to_string(nThread) + ", round " + std::to_string(nRound) + ")";
    if (reg.Install(contents.c_str(), chm.c_str(), chi.c_str(), szKey, nullptr, -1, 3, 0,
                    0) != 1)
      out.Fail("install failed" + at);
    if (reg.CheckDocCompilation(szKey, 3) != 1)
      out.Fail("not in hhcolreg.dat after its install" + at);
    int nLevel = 0;
    char szFound[40] = {};
    if (reg.CheckCOL(contents.c_str(), szKey, 3, &nLevel, szFound, 39) != 1 ||
        nLevel != 3)
      out.Fail("no entry in the .col file after its install" + at);
    if (reg.Remove(contents.c_str(), szKey, 3, 0, 0) != 1)
      out.Fail("remove failed" + at);
    if (reg.CheckDocCompilation(szKey, 3) != 0)
      out.Fail("still in hhcolreg.dat after its remove" + at);
    if (reg.CheckCOL(contents.c_str(), szKey, 3, &nLevel, szFound, 39) != 0 &&
        nLevel >= 3)
      out.Fail("still in the .col file after its remove" + at);
  }
}

} // namespace

TEST_F(Threads, EightRegistrarsInstallAndRemoveAtOnce) {
  const int kThreads = 8, kRounds = 5;
  std::atomic<bool> go{false};
  std::vector<Outcome> outcomes(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(InstallAndRemove, i + 1, kRounds, std::ref(go),
                         std::ref(outcomes[i]));
  go = true;
  for (std::thread &t : threads)
    t.join();
  for (int i = 0; i < kThreads; ++i)
    EXPECT_EQ(0, outcomes[i].nFailures) << outcomes[i].first;
  // Every title is gone again, and the files are as they were.
  EXPECT_EQ(std::string::npos, ReadDat().find("7E4D0A11"));
  EXPECT_EQ(std::string::npos, ReadCol3().find("Threads"));
}
