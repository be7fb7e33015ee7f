// BenchTools.cpp - timing, medians, whole files and the summary of ratios.
#include "bench/BenchTools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

double SecondsSince(BenchClock::time_point start) {
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// Takes its own copy of the samples, so the sort leaves the caller's order alone. An even count
// averages the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. No samples give 0.
double Median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double MB(size_t nBytes) { return (double)nBytes / 1e6; }

void Die(const std::string &text) {
  // Pushes out the tables printed so far, so that they come before the error when both streams go
  // to one place.
  fflush(stdout);
  fprintf(stderr, "shelver_bench: %s\n", text.c_str());
  exit(1);
}

void WriteFile(const fs::path &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  // The result of fclose counts too, since buffered bytes may reach the disk, and fail, only
  // there.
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

namespace {

struct CRatio {
  std::string what;
  double ours, peer, ratio;
  // Kept as a bare pointer, so the caller's text must outlive the table; a string literal does.
  const char *unit;
  char goal;
  double target;
};
std::vector<CRatio> s_Ratios;

} // namespace

void AddRatio(const std::string &what, double ours, double peer, const char *unit,
              char goal, double target) {
  s_Ratios.push_back({what, ours, peer, ours / peer, unit, goal, target});
}

void PrintRatios() {
  printf("\nRatios, ours / peer, this run (throughput: higher is better; ms, s, MB:\n"
         "lower is better)\n");
  printf("  %-66s %10s %10s %7s  %s\n", "figure", "ours", "peer", "ratio", "target");
  for (const CRatio &r : s_Ratios) {
    char szTarget[32] = "";
    // Without a positive peer the ratio means nothing, so no verdict is given. Written as a
    // negation, the test also catches NaN.
    if (r.goal && !(r.peer > 0 && r.ours >= 0))
      snprintf(szTarget, sizeof szTarget, "not measured"); // noise swamped a difference
    else if (r.goal)
      snprintf(
          szTarget, sizeof szTarget, "%s %.1f  %s", r.goal == 'g' ? ">=" : "<=", r.target,
          (r.goal == 'g' ? r.ratio >= r.target : r.ratio <= r.target) ? "met" : "MISSED");
    printf("  %-66s %10.2f %10.2f %7.2f  %s\n", r.what.c_str(), r.ours, r.peer, r.ratio,
           szTarget);
  }
}
