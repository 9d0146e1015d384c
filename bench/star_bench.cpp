// The star test's process on the example notebook, `foucault-report star
// --json`, in alternation with a bare C++ process started the same way
// (goal: at most 10 times the bare one). The HTML report, the star test's
// section with it, is the tester benchmark's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

using foucault::bench::print_paired;
using foucault::bench::run_against_baseline;

const std::vector<std::string> kBare = {BARE_PROCESS_BIN};

const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

void BM_StarJson(benchmark::State& state) {
  run_against_baseline(state, "star", {FOUCAULT_REPORT_BIN, "star", kExample, "--json"}, 0, kBare);
}
BENCHMARK(BM_StarJson)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_paired("star", "star --json", "bare process", "at most 10");
  benchmark::Shutdown();
  return 0;
}
