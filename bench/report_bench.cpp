// The whole foucault-report process on a notebook of 10 zones and 50 sets,
// with 2000 Monte Carlo draws and text output, against a bare C++ process
// started the same way, the two in alternation. Goal: at most 2.5 times the
// bare one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

constexpr int kZones = 10;
constexpr int kSets = 50;
constexpr int kSessions = 5;

// A 250 mm f/5 paraboloid read on a moving-source tester, slightly
// under-corrected, with a little scatter and a new zero for every set.
std::string notebook_text() {
  std::string text =
      "[mirror]\nname = \"bench 250 f/5\"\ndiameter = 250\nradius_of_curvature = 2500\n"
      "conic = -1\nzones = [";
  for (int i = 1; i <= kZones; ++i) text += (i > 1 ? ", " : "") + std::to_string(12.5 * i);
  text += "]\n";
  std::uint32_t state = 2026;
  auto noise = [&state] {
    state = state * 1664525u + 1013904223u;
    return (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.02;
  };
  for (int s = 0; s < kSets; ++s) {
    char date[64];
    std::snprintf(date, sizeof date, "2026-12-%02dT%02d:%02d:00", 1 + s / (kSets / kSessions),
                  20 + (s % 10) / 4, (s % 4) * 15);
    text += "\n[[set]]\ndate = " + std::string(date) + "\nreadings = [";
    const double zero = 0.1 * (s % 7);
    for (int i = 1; i <= kZones; ++i) {
      const double h = 12.5 * (i - 0.5);
      const double reading = zero + 0.9 * h * h / (2 * 2500) + noise();
      char value[32];
      std::snprintf(value, sizeof value, "%.3f", reading);
      text += (i > 1 ? ", " : "") + std::string(value);
    }
    text += "]\n";
  }
  return text;
}

const std::string& notebook_path() {
  static const std::string path = [] {
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("foucault-report-bench-" + std::to_string(::getpid()) + ".toml");
    std::ofstream(file) << notebook_text();
    return file.string();
  }();
  return path;
}

// Each run of the report is paired with a run of the bare process right
// before it, and the pairs' ratios give the figure (see process_run.h).
void BM_ReportProcess(benchmark::State& state) {
  foucault::bench::run_against_baseline(state, "report",
                                        {FOUCAULT_REPORT_BIN, notebook_path(), "--session", "all",
                                         "--monte-carlo", "2000", "--lang", "en"},
                                        0, {BARE_PROCESS_BIN});
}
BENCHMARK(BM_ReportProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  foucault::bench::print_paired("report", "foucault-report", "bare process", "at most 2.5");
  std::filesystem::remove(notebook_path());
  benchmark::Shutdown();
  return 0;
}
