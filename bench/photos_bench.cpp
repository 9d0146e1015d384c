// foucault-report photos on 40 frames of 4000 x 3000 JPEG (made in a scratch
// folder by the frame maker, in a child of its own so that the benchmark's
// memory stays small), against the same frames decoded by libjpeg alone, the
// two processes in alternation. Goals: at most 1.5 times the decoding alone,
// and a peak resident set (the program's own, from wait4) under 300 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "bench/process_run.h"
#include "notebook/notebook.h"
#include "tools/frames/frame_maker.h"

namespace {

namespace fs = std::filesystem;
using foucault::bench::print_paired;
using foucault::bench::run_against_baseline;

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
    const std::string csv = (scratch() / "frames.csv").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string written = foucault::frames::write_frame_run(run, scratch().string());
      ::_exit(written == csv ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "the frames could not be made\n");
    }
    return csv;
  }();
  return list;
}

// Each iteration decodes the frames alone, then reads them with photos.
void BM_Photos(benchmark::State& state) {
  run_against_baseline(state, "photos",
                       {FOUCAULT_REPORT_BIN, "photos", kNotebook, frame_list(), "--json"}, 0,
                       {DECODE_FRAMES_BIN, frame_list()});
}
BENCHMARK(BM_Photos)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  frame_list();
  benchmark::RunSpecifiedBenchmarks();
  print_paired("photos", "photos", "decoding alone with libjpeg", "at most 1.5");
  std::printf("peak resident set of the photos runs: %.0f MB (goal: under 300 MB), %u cores\n",
              foucault::bench::paired_peak_kb("photos") * 1024 / 1e6,
              foucault::bench::allowed_cores());
  fs::remove_all(scratch());
  benchmark::Shutdown();
  return 0;
}
