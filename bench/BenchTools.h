// BenchTools.h - what every part of the benchmark uses: timing, medians,
// whole files, and the table of ratios printed at the end of a run.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using BenchClock = std::chrono::steady_clock;

double SecondsSince(BenchClock::time_point start);
double Median(std::vector<double> v);
double MB(size_t nBytes);

[[noreturn]] void Die(const std::string &text);
void WriteFile(const fs::path &path, const std::string &text);
std::string ReadFile(const fs::path &path);

// One line of the summary: ours / peer, and the goal on that ratio when
// there is one ('g': at least target, 'l': at most target, 0: none).
void AddRatio(const std::string &what, double ours, double peer, const char *unit,
              char goal = 0, double target = 0);
void PrintRatios();
