// The star test's processes on the example notebook, each in alternation with
// a bare C++ process started the same way: `foucault-report star
// --json` (goal: at most 10 times the bare one) and the whole HTML report,
// every chart and image with the star test's (goal: at most 15 times).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

using foucault::bench::print_paired;
using foucault::bench::run_against_baseline;

const std::vector<std::string> kBare = {BARE_PROCESS_BIN};

const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

const std::string& page_path() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("foucault-star-bench-" + std::to_string(::getpid()) + ".html"))
                                      .string();
  return path;
}

void BM_StarJson(benchmark::State& state) {
  run_against_baseline(state, "star", {FOUCAULT_REPORT_BIN, "star", kExample, "--json"}, 0, kBare);
}
BENCHMARK(BM_StarJson)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HtmlReport(benchmark::State& state) {
  run_against_baseline(state, "page",
                       {FOUCAULT_REPORT_BIN, kExample, "--lang", "en", "--html", page_path()}, 0,
                       kBare);
}
BENCHMARK(BM_HtmlReport)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_paired("star", "star --json", "bare process", "at most 10");
  print_paired("page", "HTML report", "bare process", "at most 15");
  std::filesystem::remove(page_path());
  benchmark::Shutdown();
  return 0;
}
