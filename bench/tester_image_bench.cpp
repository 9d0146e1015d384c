// The tester's pictures against their baselines, each run in alternation with
// its baseline and judged by the median of the pairwise ratios:
// - a 1024 x 1024 Foucault image of a measured mirror, computed and encoded as
//   PNG, against encoding a constant image of the same size (goal: at most 2);
// - the whole foucault-report process writing the HTML report of the example
//   notebook, with its six tester pictures and 2000 draws, against a bare C++
//   process started the same way (goal: at most 10).
#include <benchmark/benchmark.h>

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
  return report::grey_png(optics::tester_image(m.mirror, &m.surface, setup)).size();
}

std::size_t constant_png() {
  optics::Image image{kImagePx, kImagePx,
                      std::vector<double>(static_cast<std::size_t>(kImagePx) * kImagePx, 0.5)};
  return report::grey_png(image).size();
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
      "(goal: at most %g)%s\n",
      what, median(subject_s) * 1e3, median(baseline_s) * 1e3, kPairs, ratio, goal,
      ratio <= goal ? "" : "  MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_pairwise(
      "1024 px Foucault image computed and written as PNG, against a constant image's PNG",
      [] { benchmark::DoNotOptimize(tester_png()); },
      [] { benchmark::DoNotOptimize(constant_png()); }, 2);
  bench::print_paired("page", "foucault-report --html of the example with its tester pictures",
                      "bare process", "at most 10");
  std::filesystem::remove(page_path());
  benchmark::Shutdown();
  return 0;
}
