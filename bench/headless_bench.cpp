// The whole foucault-headless process on the typical run to the results
// table, with and without its PNG and text dumps, against a bare C++
// process started the same way in the same run. Goals: under 2 times the
// bare process, and under 3 times with the dumps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

using foucault::bench::run_once;
using foucault::bench::run_process;

constexpr const char* kTypicalRun = "x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n1";

const std::filesystem::path& dump_folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("foucault-headless-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void BM_BareProcess(benchmark::State& state) { run_process(state, {BARE_PROCESS_BIN}, 0); }
BENCHMARK(BM_BareProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessTypicalRun(benchmark::State& state) {
  run_process(state, {FOUCAULT_HEADLESS_BIN, "--keys", kTypicalRun}, 3);
}
BENCHMARK(BM_HeadlessTypicalRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dumps written over the files of the run before, as a script run again
// does.
void BM_HeadlessTypicalRunWithDumps(benchmark::State& state) {
  run_process(state,
              {FOUCAULT_HEADLESS_BIN, "--keys", kTypicalRun, "--screen-png",
               (dump_folder() / "table.png").string(), "--screen-text",
               (dump_folder() / "table.txt").string()},
              3);
}
BENCHMARK(BM_HeadlessTypicalRunWithDumps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dumps written as new files. On ext4 a file written over is flushed
// to the disk as it is closed, which the variant above pays and this one
// does not.
void BM_HeadlessTypicalRunWithDumpsToNewFiles(benchmark::State& state) {
  int run = 0;
  for (auto _ : state) {
    const std::string base = (dump_folder() / ("table-" + std::to_string(++run))).string();
    if (const char* error = run_once({FOUCAULT_HEADLESS_BIN, "--keys", kTypicalRun, "--screen-png",
                                      base + ".png", "--screen-text", base + ".txt"},
                                     3)) {
      state.SkipWithError(error);
      break;
    }
  }
}
BENCHMARK(BM_HeadlessTypicalRunWithDumpsToNewFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void print_ratio(const foucault::bench::TimeKeeper& times, const char* name, const char* what,
                 double goal) {
  const auto bare = times.seconds("BM_BareProcess");
  const auto run = times.seconds(name);
  if (!bare || !run) return;
  std::printf("%s %.2f ms, bare process %.2f ms: ratio %.2f (goal: at most %.0f)\n", what,
              *run * 1e3, *bare * 1e3, *run / *bare, goal);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  foucault::bench::TimeKeeper times;
  benchmark::RunSpecifiedBenchmarks(&times);
  print_ratio(times, "BM_HeadlessTypicalRun", "typical run", 2);
  print_ratio(times, "BM_HeadlessTypicalRunWithDumps",
              "typical run with --screen-png and --screen-text", 3);
  print_ratio(times, "BM_HeadlessTypicalRunWithDumpsToNewFiles",
              "typical run with the dumps to new files", 3);
  std::filesystem::remove_all(dump_folder());
  benchmark::Shutdown();
  return 0;
}
