// The whole foucault-headless process on the typical run to the results
// table, with and without its PNG and text dumps, against a bare C++
// process started the same way, the two in alternation. Goals: at most 1.35
// times the bare process, and at most 2.3 times with the dumps.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

using foucault::bench::print_paired;
using foucault::bench::run_against_baseline;

constexpr const char* kTypicalRun = "x200\n1200\n\n-1\n\n\n\n\n0\n0.53\n1.05\n1.68\n\n1";
const std::vector<std::string> kBare = {BARE_PROCESS_BIN};

const std::filesystem::path& dump_folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("foucault-headless-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void BM_HeadlessTypicalRun(benchmark::State& state) {
  run_against_baseline(state, "typical", {FOUCAULT_HEADLESS_BIN, "--keys", kTypicalRun}, 3, kBare);
}
BENCHMARK(BM_HeadlessTypicalRun)->Unit(benchmark::kMillisecond)->UseManualTime();

// The dumps written over the files of the run before, as a script run again
// does.
void BM_HeadlessTypicalRunWithDumps(benchmark::State& state) {
  run_against_baseline(state, "dumps",
                       {FOUCAULT_HEADLESS_BIN, "--keys", kTypicalRun, "--screen-png",
                        (dump_folder() / "table.png").string(), "--screen-text",
                        (dump_folder() / "table.txt").string()},
                       3, kBare);
}
BENCHMARK(BM_HeadlessTypicalRunWithDumps)->Unit(benchmark::kMillisecond)->UseManualTime();

// The dumps written as new files. On ext4 a file written over is flushed
// to the disk as it is closed, which the variant above pays and this one
// does not.
void BM_HeadlessTypicalRunWithDumpsToNewFiles(benchmark::State& state) {
  int run = 0;
  run_against_baseline(
      state, "new files",
      [&run]() -> std::vector<std::string> {
        const std::string base = (dump_folder() / ("table-" + std::to_string(++run))).string();
        return {FOUCAULT_HEADLESS_BIN, "--keys",        kTypicalRun,  "--screen-png",
                base + ".png",         "--screen-text", base + ".txt"};
      },
      3, kBare);
}
BENCHMARK(BM_HeadlessTypicalRunWithDumpsToNewFiles)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_paired("typical", "typical run", "bare process", "at most 1.35");
  print_paired("dumps", "typical run with --screen-png and --screen-text", "bare process",
               "at most 2.3");
  print_paired("new files", "typical run with the dumps to new files", "bare process",
               "at most 2.3");
  std::filesystem::remove_all(dump_folder());
  benchmark::Shutdown();
  return 0;
}
