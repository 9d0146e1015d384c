// The tester's pictures against their baselines, each run in alternation with
// its baseline and judged by the median of the pairwise ratios:
// - a 1024 x 1024 Foucault image of a measured mirror, drawn and written as
//   PNG, against a constant picture of the same size written by libpng
//   directly with the same settings (goal: at most 4: deflate on the
//   shading costs some 2.5 times its cost on constant rows, and the drawing
//   runs beside the encoding);
// - the whole foucault-report process writing the HTML report of the example
//   notebook, every section with its six tester pictures, the star test and
//   2000 draws, against a bare C++ process started the same way (goal: at
//   most 10);
// - foucault-report image at 4096 px: its peak resident set, from wait4
//   (goal: at most 40 MB).
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/surface.h"
#include "bench/process_run.h"
#include "optics/tester_image.h"
#include "report/images/png_image.h"

namespace {

using namespace foucault;
using Clock = std::chrono::steady_clock;

constexpr int kImagePx = 1024;
constexpr int kPairs = 31;

struct Measured {
  analysis::Mirror mirror;
  analysis::Surface surface;
};

// The example's 200 mm f/6 with six zones, under-corrected at the edge.
const Measured& measured() {
  static const Measured m = [] {
    Measured made;
    made.mirror.diameter_mm = 200;
    made.mirror.radius_of_curvature_mm = 2400;
    made.mirror.conic = -1;
    made.mirror.zones_mm = {30, 50, 65, 78, 90, 100};
    analysis::Options options;
    options.monte_carlo_draws = 0;
    const analysis::Analysis a = analysis::analyse(
        made.mirror,
        {analysis::ReadingSet{"2026-12-12", {}, "", {0.186, 0.448, 0.75, 1.104, 1.48, 1.836}}},
        options);
    made.surface = analysis::make_surface(made.mirror, a, analysis::SurfaceModel::steps);
    return made;
  }();
  return m;
}

std::size_t tester_png() {
  optics::TesterSetup setup;
  setup.knife_mm = 1.104;
  setup.framing = optics::square_framing(kImagePx);
  const Measured& m = measured();
  return report::tester_png(m.mirror, &m.surface, setup).size();
}

void append_png(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

// The bare thing: a constant grey row written kImagePx times by libpng into
// memory, with the settings of the project's pictures (8-bit grey, the Up
// filter, run-length deflate).
std::size_t constant_png() {
  const std::vector<png_byte> row(kImagePx, 128);
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, &out, append_png, flush_nothing);
  png_set_IHDR(png, info, kImagePx, kImagePx, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  for (int r = 0; r < kImagePx; ++r) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.size();
}

const std::string& page_path() {
  static const std::string path =
      (std::filesystem::temp_directory_path() /
       ("foucault-tester-bench-" + std::to_string(::getpid()) + ".html"))
          .string();
  return path;
}

std::vector<std::string> html_report_command() {
  return {FOUCAULT_REPORT_BIN,
          std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml",
          "--lang",
          "en",
          "--html",
          page_path()};
}

void BM_TesterImagePng(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tester_png());
}
BENCHMARK(BM_TesterImagePng)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ConstantImagePng(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(constant_png());
}
BENCHMARK(BM_ConstantImagePng)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_HtmlReportProcess(benchmark::State& state) {
  bench::run_against_baseline(state, "page", html_report_command(), 0, {BARE_PROCESS_BIN});
}
BENCHMARK(BM_HtmlReportProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);

const std::string& large_path() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("foucault-tester-bench-" + std::to_string(::getpid()) + ".png"))
                                      .string();
  return path;
}

// The largest picture foucault-report image draws, its memory its own.
void BM_LargePictureProcess(benchmark::State& state) {
  bench::run_against_baseline(state, "large",
                              {FOUCAULT_REPORT_BIN, "image", "foucault",
                               std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml",
                               "--at", "1.1", "--size", "4096", "--png", large_path()},
                              0, {BARE_PROCESS_BIN});
}
BENCHMARK(BM_LargePictureProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

template <typename Work>
double seconds_of(Work work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The subject and its baseline in turn, kPairs times: the median of the
// ratios of each pair, so that a busy moment of the machine weighs on both.
template <typename Subject, typename Baseline>
void print_pairwise(const char* what, Subject subject, Baseline baseline, double goal) {
  std::vector<double> ratios;
  std::vector<double> subject_s;
  std::vector<double> baseline_s;
  subject();  // warm caches and pages once
  baseline();
  for (int pair = 0; pair < kPairs; ++pair) {
    const double b = seconds_of(baseline);
    const double s = seconds_of(subject);
    ratios.push_back(s / b);
    subject_s.push_back(s);
    baseline_s.push_back(b);
  }
  const auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double ratio = median(ratios);
  std::printf(
      "%s: %.2f ms against %.2f ms (medians), median of %d pairwise ratios %.2f "
      "(goal: at most %g), %u cores%s\n",
      what, median(subject_s) * 1e3, median(baseline_s) * 1e3, kPairs, ratio, goal,
      bench::allowed_cores(), ratio <= goal ? "" : "  MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_pairwise(
      "1024 px Foucault image drawn and written as PNG, against a constant picture written by "
      "libpng with the same settings",
      [] { benchmark::DoNotOptimize(tester_png()); },
      [] { benchmark::DoNotOptimize(constant_png()); }, 4);
  bench::print_paired("page", "foucault-report --html of the example, every section",
                      "bare process", "at most 10");
  if (const double peak_kb = bench::paired_peak_kb("large"); peak_kb > 0) {
    std::printf(
        "foucault-report image at 4096 px: peak resident set %.1f MB (goal: at most 40 MB), %u "
        "cores\n",
        peak_kb * 1024 / 1e6, bench::allowed_cores());
  }
  std::filesystem::remove(page_path());
  std::filesystem::remove(large_path());
  benchmark::Shutdown();
  return 0;
}
