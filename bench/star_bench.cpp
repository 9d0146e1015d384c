// The star test's processes on the example notebook, each against a bare C++
// process started the same way in the same run: `foucault-report star
// --json` (goal: at most 10 times the bare one) and the whole HTML report,
// every chart and image with the star test's (goal: at most 15 times).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

using foucault::bench::run_process;

const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

const std::string& page_path() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("foucault-star-bench-" + std::to_string(::getpid()) + ".html"))
                                      .string();
  return path;
}

void BM_BareProcess(benchmark::State& state) { run_process(state, {BARE_PROCESS_BIN}); }
// Repeated, their repetitions interleaved at random (see main), and compared
// by their medians, so that a busy moment of the machine weighs on all alike.
BENCHMARK(BM_BareProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_StarJson(benchmark::State& state) {
  run_process(state, {FOUCAULT_REPORT_BIN, "star", kExample, "--json"});
}
BENCHMARK(BM_StarJson)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_HtmlReport(benchmark::State& state) {
  run_process(state, {FOUCAULT_REPORT_BIN, kExample, "--lang", "en", "--html", page_path()});
}
BENCHMARK(BM_HtmlReport)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void print_ratios(const foucault::bench::TimeKeeper& times) {
  const auto bare = times.seconds("BM_BareProcess");
  const auto star = times.seconds("BM_StarJson");
  const auto page = times.seconds("BM_HtmlReport");
  if (!bare) return;
  if (star) {
    std::printf(
        "star --json %.2f ms, bare process %.2f ms (medians): ratio %.2f (goal: at most 10)\n",
        *star * 1e3, *bare * 1e3, *star / *bare);
  }
  if (page) {
    std::printf(
        "HTML report %.2f ms, bare process %.2f ms (medians): ratio %.2f (goal: at most 15)\n",
        *page * 1e3, *bare * 1e3, *page / *bare);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  foucault::bench::TimeKeeper times;
  benchmark::RunSpecifiedBenchmarks(&times);
  print_ratios(times);
  std::filesystem::remove(page_path());
  benchmark::Shutdown();
  return 0;
}
