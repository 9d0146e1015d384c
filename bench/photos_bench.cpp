// foucault-report photos on 40 frames of 4000 x 3000 JPEG (made in a scratch
// folder by the frame maker), against the same frames decoded alone, the two
// processes in alternation in the same run. Goals: at most 1.5 times the
// decoding alone, and a peak resident set under 300 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis.h"
#include "bench/process_run.h"
#include "notebook/notebook.h"
#include "tools/frames/frame_maker.h"

namespace {

namespace fs = std::filesystem;
using foucault::bench::run_process;

const std::string kNotebook = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

const fs::path& scratch() {
  static const fs::path folder = [] {
    fs::path dir =
        fs::temp_directory_path() / ("foucault-photos-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  return folder;
}

// 40 frames of the example's perfect mirror through its screen, from a
// little inside the first zone's null to beyond the last's.
const std::string& frame_list() {
  static const std::string list = [] {
    const foucault::notebook::Notebook book = foucault::notebook::read_notebook(kNotebook);
    foucault::frames::FrameRun run;
    run.mirror = book.mirror;
    run.width = 4000;
    run.height = 3000;
    run.centre_x_px = 2000;
    run.centre_y_px = 1500;
    run.radius_px = 1400;
    run.format = foucault::frames::FrameFormat::jpeg;
    run.jpeg_quality = 85;
    run.noise = 0.01;
    for (int i = 0; i < 40; ++i) run.knife_mm.push_back(-0.5 + 0.075 * i);
    std::fprintf(stderr, "making 40 frames of 4000 x 3000 in %s\n", scratch().c_str());
    return foucault::frames::write_frame_run(run, scratch().string());
  }();
  return list;
}

long largest_child_kb = 0;

void note_memory() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  largest_child_kb = std::max(largest_child_kb, usage.ru_maxrss);
}

void BM_DecodeAlone(benchmark::State& state) {
  run_process(state, {DECODE_FRAMES_BIN, frame_list()});
}
BENCHMARK(BM_DecodeAlone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_Photos(benchmark::State& state) {
  run_process(state, {FOUCAULT_REPORT_BIN, "photos", kNotebook, frame_list(), "--json"});
  note_memory();
}
BENCHMARK(BM_Photos)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  frame_list();
  foucault::bench::TimeKeeper times;
  benchmark::RunSpecifiedBenchmarks(&times);
  const auto decode = times.seconds("BM_DecodeAlone");
  const auto photos = times.seconds("BM_Photos");
  if (decode && photos) {
    std::printf(
        "photos %.0f ms, decoding alone %.0f ms (medians, %u cores): ratio %.2f (goal: at most "
        "1.5)\n",
        *photos * 1e3, *decode * 1e3, std::thread::hardware_concurrency(), *photos / *decode);
  }
  // The children's largest resident set is the photos runs': the decoding
  // alone holds less.
  std::printf("peak resident set of the photos runs: %.0f MB (goal: under 300 MB)\n",
              static_cast<double>(largest_child_kb) / 1024);
  fs::remove_all(scratch());
  benchmark::Shutdown();
  return 0;
}
