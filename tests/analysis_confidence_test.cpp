// The Monte Carlo confidence and the history of sessions: when they exist,
// that a seed gives the same figures, and what they mean.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/detail.h"

namespace foucault::analysis {
namespace {

// Checks when analyse returns a confidence, how that confidence follows the seed and the scatter,
// and that history agrees with analyse. The helpers build a mirror of four zones and sets of four
// readings to match, which the tests pass on with different Options. Two tests call
// detail::percentile and detail::NormalDeviate directly instead. Comparisons are exact where the
// same arithmetic should repeat, and have a tolerance where sampling or rounding enters.
Mirror f6() {
  Mirror m;
  m.name = "200 f/6";
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = 2400;
  m.conic = -1;
  m.zones_mm = {44, 66, 84, 100};
  return m;
}

ReadingSet set_of(std::vector<double> readings, const char* date = "2026-12-20") {
  ReadingSet s;
  s.date = date;
  s.readings_mm = std::move(readings);
  return s;
}

// The three sets differ at every zone, so they supply a scatter of their own without
// reading_sd_mm.
std::vector<ReadingSet> three_sets() {
  return {set_of({0, 0.52, 1.06, 1.66}), set_of({0.1, 0.60, 1.18, 1.74}),
          set_of({-0.05, 0.50, 1.00, 1.62})};
}

// Compares without a tolerance, so the two runs must repeat the same arithmetic; a NaN on both
// sides would fail too.
void expect_same(const Distribution& a, const Distribution& b) {
  EXPECT_EQ(a.mean, b.mean);
  EXPECT_EQ(a.sd, b.sd);
  EXPECT_EQ(a.p05, b.p05);
  EXPECT_EQ(a.p95, b.p95);
}

TEST(AnalysisConfidence, OnlyWithAScatterToDrawFrom) {
  Options o;
  o.monte_carlo_draws = 100;
  // A single set has no spread between sets, and no reading_sd_mm is given yet.
  EXPECT_FALSE(analyse(f6(), {three_sets()[0]}, o).confidence.has_value());
  EXPECT_TRUE(analyse(f6(), three_sets(), o).confidence.has_value());
  // A stated sd stands in for the missing spread, so one set is now enough.
  o.reading_sd_mm = 0.02;
  EXPECT_TRUE(analyse(f6(), {three_sets()[0]}, o).confidence.has_value());
  // Zero draws turn the confidence off even though both sources of scatter are present.
  o.monte_carlo_draws = 0;
  EXPECT_FALSE(analyse(f6(), three_sets(), o).confidence.has_value());
}

TEST(AnalysisConfidence, TheSameSeedGivesTheSameFigures) {
  for (Reference reference : {Reference::edge, Reference::rms, Reference::pv}) {
    SCOPED_TRACE(static_cast<int>(reference));
    Options o;
    o.reference = reference;
    o.monte_carlo_draws = 500;
    o.seed = 7;
    // Held by value because the Analysis is a temporary that ends with this statement; a reference
    // into it would dangle.
    const Confidence a = *analyse(f6(), three_sets(), o).confidence;
    const Confidence b = *analyse(f6(), three_sets(), o).confidence;
    EXPECT_EQ(a.draws, 500);
    EXPECT_EQ(a.seed, 7u);
    expect_same(a.wavefront_rms_waves, b.wavefront_rms_waves);
    expect_same(a.wavefront_pv_waves, b.wavefront_pv_waves);
    expect_same(a.strehl, b.strehl);
    expect_same(a.best_fit_conic, b.best_fit_conic);
    EXPECT_EQ(a.noise_floor_wavefront_rms_waves, b.noise_floor_wavefront_rms_waves);
    EXPECT_EQ(a.node_height_p05_waves, b.node_height_p05_waves);
    EXPECT_EQ(a.node_height_p95_waves, b.node_height_p95_waves);

    o.seed = 8;
    const Confidence c = *analyse(f6(), three_sets(), o).confidence;
    EXPECT_NE(a.wavefront_rms_waves.mean, c.wavefront_rms_waves.mean);
  }
}

// The draws scatter around the figures of the averaged readings: the
// percentiles bracket them, and the band brackets the profile.
TEST(AnalysisConfidence, DrawsScatterAroundTheFigures) {
  Options o;
  o.monte_carlo_draws = 2000;
  const Analysis a = analyse(f6(), three_sets(), o);
  const Confidence& c = *a.confidence;
  EXPECT_LT(c.best_fit_conic.p05, a.best_fit_conic);
  EXPECT_GT(c.best_fit_conic.p95, a.best_fit_conic);
  // The mean of 2000 draws has a standard error of about sd / 45, so sd / 10 leaves some 4.5
  // standard errors of room.
  EXPECT_NEAR(c.best_fit_conic.mean, a.best_fit_conic, c.best_fit_conic.sd / 10);
  EXPECT_LT(c.wavefront_pv_waves.p05, c.wavefront_pv_waves.p95);
  EXPECT_LE(c.strehl.p95, 1);
  ASSERT_EQ(c.node_height_p05_waves.size(), 5u);
  // Heights are measured from the centre, so node 0 is 0 in every draw. The strict comparisons
  // below would fail there, hence the loop from 1.
  EXPECT_EQ(c.node_height_p05_waves[0], 0);
  for (std::size_t j = 1; j < 5; ++j) {
    EXPECT_LT(c.node_height_p05_waves[j], a.node_height_waves[j]);
    EXPECT_GT(c.node_height_p95_waves[j], a.node_height_waves[j]);
  }
  EXPECT_GT(c.noise_floor_wavefront_rms_waves, 0);
}

// A perfect mirror read with scatter sigma shows an RMS proportional to
// sigma, and so does the noise floor. A reading sd of 0.02 over four sets is
// a standard error of 0.01, as for one set with an sd of 0.01.
TEST(AnalysisConfidence, NoiseFloorIsProportionalToTheScatter) {
  Mirror m = f6();
  Options o;
  o.monte_carlo_draws = 1000;
  o.reading_sd_mm = 0.01;
  const std::vector<ReadingSet> one = {set_of({0, 0.5, 1, 1.5})};
  const double floor1 = analyse(m, one, o).confidence->noise_floor_wavefront_rms_waves;
  o.reading_sd_mm = 0.03;
  const double floor3 = analyse(m, one, o).confidence->noise_floor_wavefront_rms_waves;
  // The seed and draw count are unchanged, so both runs use the same deviates and only rounding
  // separates the floors. With different seeds this tolerance would be far too tight.
  EXPECT_NEAR(floor3, 3 * floor1, 1e-12);

  o.reading_sd_mm = 0.02;
  const std::vector<ReadingSet> four(4, set_of({0, 0.5, 1, 1.5}));
  // Exact equality is fair here: 0.02 / sqrt(4) halves the double 0.02, which gives the double
  // 0.01 without rounding.
  EXPECT_EQ(analyse(m, four, o).confidence->noise_floor_wavefront_rms_waves, floor1);
}

TEST(AnalysisConfidence, PercentilesInterpolateBetweenOrderStatistics) {
  struct Case {
    std::vector<double> values;
    double p;
    double expected;
  };
  // The rank is p * (n - 1) in the sorted values. For {5, 5, 1, 5} at 0.05 it is 0.15, between 1
  // and 5, giving 1 + 0.15 * 4 = 1.6.
  const Case cases[] = {
      {{4, 1, 3, 2}, 0.5, 2.5}, {{4, 1, 3, 2}, 0.05, 1.15}, {{4, 1, 3, 2}, 0.95, 3.85},
      {{4, 1, 3, 2}, 0, 1},     {{4, 1, 3, 2}, 1, 4},       {{7}, 0.95, 7},
      {{20, 0, 10}, 0.5, 10},   {{5, 5, 1, 5}, 0.05, 1.6},
  };
  for (Case c : cases) {
    EXPECT_NEAR(detail::percentile(c.values, c.p), c.expected, 1e-14) << c.p;
  }
}

TEST(AnalysisConfidence, NormalDeviatesHaveUnitVariance) {
  detail::NormalDeviate normal(1);
  const int n = 200000;
  double sum = 0;
  double squares = 0;
  int beyond_two = 0;
  for (int i = 0; i < n; ++i) {
    const double x = normal();
    sum += x;
    squares += x * x;
    // For a unit normal, 5% of the values lie beyond 1.959964 on the two sides together, which
    // tests the tails as well as the variance.
    beyond_two += std::abs(x) > 1.959964;
  }
  EXPECT_NEAR(sum / n, 0, 0.01);
  EXPECT_NEAR(squares / n, 1, 0.01);
  // The standard error of this fraction is sqrt(0.05 * 0.95 / 200000), about 0.0005, so the bound
  // is roughly four of them.
  EXPECT_NEAR(static_cast<double>(beyond_two) / n, 0.05, 0.002);
}

TEST(AnalysisConfidence, HistoryReducesEverySessionAlike) {
  // One session has a single set and the other three, so the entries are checked both without and
  // with a spread between sets.
  std::vector<Session> sessions = {
      {"first", "2026-12-01", {set_of({0, 0.3, 0.7, 1.3}, "2026-12-01")}},
      {"second", "2026-12-08", three_sets()},
  };
  Options o;
  o.reference = Reference::pv;
  o.monte_carlo_draws = 300;
  const std::vector<HistoryEntry> h = history(f6(), sessions, o);
  ASSERT_EQ(h.size(), 2u);
  for (std::size_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const Analysis a = analyse(f6(), sessions[s].sets, o);
    EXPECT_EQ(h[s].session, sessions[s].name);
    EXPECT_EQ(h[s].date, sessions[s].date);
    EXPECT_EQ(h[s].sets, static_cast<int>(sessions[s].sets.size()));
    EXPECT_EQ(h[s].wavefront_pv_waves, a.wavefront.pv_waves);
    EXPECT_EQ(h[s].wavefront_rms_waves, a.wavefront.rms_waves);
    EXPECT_EQ(h[s].strehl, a.wavefront.strehl);
    // This figure is of the surface while the PV above is of the wavefront, twice as large: a
    // wavefront PV of 0.18 goes with 1 / 0.09, not 1 / 0.18.
    EXPECT_EQ(h[s].surface_lambda_over_n, a.surface.lambda_over_n);
    EXPECT_EQ(h[s].node_height_waves, a.node_height_waves);
  }
}

}  // namespace
}  // namespace foucault::analysis
