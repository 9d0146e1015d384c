// The analysis of a well-tested mirror: 10 zones, 50 sets, 2000 Monte Carlo
// draws, beside the same analysis without the draws as its baseline. Goal:
// the whole analysis well under 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/analysis.h"

namespace foucault::analysis {
namespace {

Mirror ten_zones() {
  Mirror m;
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = 2400;
  m.conic = -1;
  for (int i = 1; i <= 10; ++i) m.zones_mm.push_back(10.0 * i);
  return m;
}

// Fifty sets of a slightly undercorrected mirror, each read from its own zero
// with a small, deterministic scatter.
std::vector<ReadingSet> fifty_sets(const Mirror& m) {
  std::vector<ReadingSet> sets(50);
  const std::vector<double> h = effective_radii(m);
  for (int s = 0; s < 50; ++s) {
    for (std::size_t i = 0; i < h.size(); ++i) {
      const double wobble = 0.01 * std::sin(7.0 * s + 3.0 * static_cast<double>(i));
      sets[s].readings_mm.push_back(0.9 * h[i] * h[i] / 4800 + 0.1 * s + wobble);
    }
  }
  return sets;
}

void run(benchmark::State& bench, int draws) {
  const Mirror m = ten_zones();
  const std::vector<ReadingSet> sets = fifty_sets(m);
  Options o;
  o.monte_carlo_draws = draws;
  for (auto _ : bench) {
    Analysis a = analyse(m, sets, o);
    benchmark::DoNotOptimize(a.wavefront.rms_waves);
  }
}

void BM_AnalyseWithoutDraws(benchmark::State& bench) { run(bench, 0); }
BENCHMARK(BM_AnalyseWithoutDraws)->Unit(benchmark::kMillisecond);

void BM_Analyse2000Draws(benchmark::State& bench) {
  run(bench, 2000);
  bench.SetLabel("goal: well under 10 ms");
}
BENCHMARK(BM_Analyse2000Draws)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foucault::analysis
