// foucault-report ronchi-photos on two 12-megapixel JPEG photographs (4000
// x 3000, made in a scratch folder by the tests' ray-traced Ronchigrams),
// against the same photographs decoded alone, the two processes in
// alternation. Goal: at most 2 s for the two.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/process_run.h"
#include "tests/support/ronchigram.h"

namespace {

namespace fs = std::filesystem;
using foucault::bench::paired_results;
using foucault::bench::print_paired;
using foucault::bench::run_against_baseline;

const std::string kNotebook = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

const fs::path& scratch() {
  static const fs::path folder = [] {
    fs::path dir =
        fs::temp_directory_path() / ("foucault-ronchi-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  return folder;
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The two photographs, inside and outside focus, and two lists of them: the
// command's and the decoder's.
void make_photographs() {
  std::fprintf(stderr, "making 2 photographs of 4000 x 3000 in %s\n", scratch().c_str());
  foucault::testing::RonchiMirror paraboloid;
  foucault::testing::RonchiShot shot;
  shot.width = 4000;
  shot.height = 3000;
  shot.centre_x_px = 2050;
  shot.centre_y_px = 1480;
  shot.radius_px = 1350;
  shot.supersample = 1;
  shot.offset_mm = -6;
  write(scratch() / "inside.jpg", foucault::testing::ronchigram(paraboloid, shot, 25));
  shot.offset_mm = 7;
  shot.seed = 2;
  write(scratch() / "outside.jpg", foucault::testing::ronchigram(paraboloid, shot, 25));
  write(scratch() / "frames.csv", "file,offset_mm\ninside.jpg,-6\noutside.jpg,7\n");
  write(scratch() / "decode.csv", "file,knife_mm\ninside.jpg,-6\noutside.jpg,7\n");
}

void BM_RonchiPhotos(benchmark::State& state) {
  run_against_baseline(state, "ronchi-photos",
                       {FOUCAULT_REPORT_BIN, "ronchi-photos", kNotebook,
                        (scratch() / "frames.csv").string(), "--gamma", "2.2", "--json"},
                       0, {DECODE_FRAMES_BIN, (scratch() / "decode.csv").string()});
}
BENCHMARK(BM_RonchiPhotos)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  make_photographs();
  benchmark::RunSpecifiedBenchmarks();
  print_paired("ronchi-photos", "ronchi-photos", "decoding alone", "the first at most 2000 ms");
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  fs::remove_all(scratch());
  benchmark::Shutdown();
  return 0;
}
