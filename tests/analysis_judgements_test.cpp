// The analysis's judgements of a real mirror: zones behind the obstruction,
// outliers against the session's own scatter, the causes a conic may have,
// the Strehl ratio from the diffraction integral and uncertain lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/detail.h"
#include "analysis/diffraction.h"
#include "analysis/surface.h"

namespace foucault::analysis {
namespace {

Mirror mirror_200_f6(std::vector<double> zones) {
  Mirror m;
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = 2400;
  m.conic = -1;
  m.zones_mm = std::move(zones);
  return m;
}

std::vector<ReadingSet> sets_of(const std::vector<std::vector<double>>& readings) {
  std::vector<ReadingSet> sets;
  for (const std::vector<double>& r : readings) sets.push_back({"", std::nullopt, "", r});
  return sets;
}

Options quiet() {
  Options o;
  o.monte_carlo_draws = 0;
  return o;
}

// The readings of the target conic, relative to zone 1.
std::vector<double> perfect_readings(const Mirror& m) {
  const std::vector<double> h = effective_radii(m);
  std::vector<double> x;
  for (double hi : h) x.push_back(theoretical_reading(m, hi) - theoretical_reading(m, h[0]));
  return x;
}

// Zone 1 lies wholly behind a 50 mm obstruction, or in a 50 mm hole of the
// mirror, and is read 1.8 mm off. Zone 2, partly behind the obstruction,
// which is not on the tester, keeps its window's radius; partly in the hole,
// it takes its effective radius over 25 ... 40.
TEST(AnalysisJudgements, ZonesBehindTheObstructionTakeNoPart) {
  for (bool hole : {false, true}) {
    SCOPED_TRACE(hole);
    Mirror m = mirror_200_f6({20, 40, 60, 80, 100});
    (hole ? m.hole_mm : m.obstruction_mm) = 50;
    EXPECT_DOUBLE_EQ(effective_radii(m)[1], hole ? (25.0 + 40) / 2 : 30);
    std::vector<double> x = perfect_readings(m);
    x[0] += 1.8;
    const Analysis a = analyse(m, sets_of({x}), quiet());
    EXPECT_TRUE(a.zones[0].hidden);
    EXPECT_FALSE(a.zones[1].hidden);
    EXPECT_TRUE(std::isnan(a.zones[0].ta_over_airy));
    EXPECT_TRUE(a.couder_pass) << a.couder_max_ratio;
    EXPECT_TRUE(a.millies_lacroix_pass) << a.millies_lacroix_ratio;
    EXPECT_NEAR(a.best_fit_conic, -1, 1e-3);
    EXPECT_LT(a.wavefront.rms_waves, 1e-6);
    EXPECT_TRUE(a.warnings.empty());
    EXPECT_NEAR(a.wavefront.strehl_diffraction, 1, 1e-9);
  }
}

// A half-parabolised mirror, read honestly: b_fit near -0.5, which is also
// what a radius given as the focal length and readings of the other tester
// give. The warning is the same for the three, and fires for each.
TEST(AnalysisJudgements, AHalfParabolisedMirrorIsToldEveryCause) {
  const Mirror target = mirror_200_f6({30, 50, 70, 85, 100});
  Mirror half = target;
  half.conic = -0.5;
  Mirror focal = target;
  focal.radius_of_curvature_mm = 1200;
  Mirror fixed = target;
  fixed.tester = Tester::fixed;
  const std::vector<std::pair<const char*, Analysis>> cases = {
      {"under-corrected", analyse(target, sets_of({perfect_readings(half)}), quiet())},
      {"focal length as radius", analyse(focal, sets_of({perfect_readings(target)}), quiet())},
      {"moving-source readings entered as fixed",
       analyse(fixed, sets_of({perfect_readings(target)}), quiet())},
  };
  for (const auto& [name, a] : cases) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(a.best_fit_conic, -0.5, 0.05);
    ASSERT_FALSE(a.warnings.empty());
    EXPECT_EQ(a.warnings.front().code, WarningCode::radius_is_focal_length);
  }
}

// "52" typed for 0.52: the zone is named, and only it.
TEST(AnalysisJudgements, ReadingsNoMirrorCanShowNameTheirZones) {
  const Mirror m = mirror_200_f6({40, 60, 80, 100});
  std::vector<double> x = perfect_readings(m);
  const Analysis sound = analyse(m, sets_of({x}), quiet());
  for (const Warning& w : sound.warnings) EXPECT_NE(w.code, WarningCode::implausible_readings);
  // A sphere read as a paraboloid is a real mirror, even at f/4: it is not
  // told so.
  for (double radius : {2400.0, 1600.0}) {
    Mirror fast = m;
    fast.radius_of_curvature_mm = radius;
    const Analysis sphere = analyse(fast, sets_of({{0, 0, 0, 0}}), quiet());
    for (const Warning& w : sphere.warnings) EXPECT_NE(w.code, WarningCode::implausible_readings);
  }
  x[2] = 52;
  const Analysis slip = analyse(m, sets_of({x}), quiet());
  ASSERT_FALSE(slip.warnings.empty());
  EXPECT_EQ(slip.warnings.back().code, WarningCode::implausible_readings);
  EXPECT_EQ(slip.warnings.back().zones, std::vector<int>{3});
}

// Sessions of 3 to 12 sets over 3 to 10 zones, each set from its own zero,
// readings to 0.001 mm with a scatter of 0.01 mm: pure noise, then one slip of
// 10 sigma in a random reading.
TEST(AnalysisJudgements, OutliersAreRareInNoiseAndFoundWhenASlipIsThere) {
  std::mt19937_64 engine(20261225);
  std::normal_distribution<double> noise(0, 0.01);
  std::uniform_int_distribution<int> set_count(3, 12);
  std::uniform_int_distribution<int> zone_count(3, 10);
  const int sessions = 2000;
  int noise_flagged = 0;
  int slip_found = 0;
  int slip_alone = 0;
  for (int k = 0; k < sessions; ++k) {
    const int n = set_count(engine);
    const int z = zone_count(engine);
    std::vector<double> zones;
    for (int i = 1; i <= z; ++i) zones.push_back(100.0 * i / z);
    const std::vector<double> theory = perfect_readings(mirror_200_f6(zones));
    std::vector<std::vector<double>> x(static_cast<std::size_t>(n));
    for (auto& row : x) {
      const double zero = 5 * noise(engine);
      for (double t : theory) row.push_back(std::round((t + zero + noise(engine)) * 1000) / 1000);
    }
    if (detail::find_outliers(x).flagged !=
        std::vector<std::vector<char>>(x.size(), std::vector<char>(zones.size(), 0))) {
      ++noise_flagged;
    }
    const auto s = static_cast<std::size_t>(engine() % x.size());
    const auto i = static_cast<std::size_t>(engine() % zones.size());
    x[s][i] += (engine() % 2 == 0 ? 1 : -1) * 0.1;
    const detail::Outliers found = detail::find_outliers(x);
    if (found.flagged[s][i]) {
      ++slip_found;
      int count = 0;
      for (const auto& row : found.flagged)
        for (char f : row) count += f;
      if (count == 1) ++slip_alone;
    }
  }
  const double noise_rate = static_cast<double>(noise_flagged) / sessions;
  const double slip_rate = static_cast<double>(slip_found) / sessions;
  std::printf(
      "pure noise flagged in %.1f %% of sessions; a 10 sigma slip found in %.1f %% "
      "(alone in %.1f %%)\n",
      100 * noise_rate, 100 * slip_rate, 100.0 * slip_alone / sessions);
  EXPECT_LE(noise_rate, 0.02);
  EXPECT_GE(slip_rate, 0.95);
}

// Two slips, one of them absurd, are both found, and nothing else: the
// absurd one, left out, no longer hides the other.
TEST(AnalysisJudgements, TwoSlipsOfAnySizeAreBothFound) {
  const detail::Outliers found =
      detail::find_outliers({{0, 0.52, 1.06, 1.66}, {0, 52, 1.05, 1.67}, {0, 0.53, 1.07, 1e300}});
  const std::vector<std::vector<char>> expected = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  EXPECT_EQ(found.flagged, expected);
}

// Readings that differ by less than twice their resolution are never
// outliers, however close the others agree.
TEST(AnalysisJudgements, NoOutlierWithinTwiceTheResolution) {
  EXPECT_DOUBLE_EQ(detail::reading_resolution({{0, 0.52, 1.06}}), 0.01);
  EXPECT_DOUBLE_EQ(detail::reading_resolution({{0, 0.5205, 1}}), 0.0001);
  EXPECT_NEAR(detail::reading_resolution({{0.0205 * 25.4, 0.0310 * 25.4}}), 0.0001 * 25.4, 1e-15);
  const std::vector<std::vector<double>> x = {
      {0, 0.520, 1.060}, {0, 0.520, 1.060}, {0, 0.520, 1.061}, {0, 0.520, 1.060}};
  const detail::Outliers close = detail::find_outliers(x);
  for (const auto& row : close.flagged)
    for (char f : row) EXPECT_FALSE(f);
}

// Student's t tail against published critical values.
TEST(AnalysisJudgements, StudentTailMatchesTables) {
  struct Row {
    double t, nu, tail;
  };
  for (const Row& r : {Row{12.706, 1, 0.05}, Row{2.776, 4, 0.05}, Row{4.604, 4, 0.01},
                       Row{2.228, 10, 0.05}, Row{3.169, 10, 0.01}, Row{0, 5, 1}}) {
    EXPECT_NEAR(detail::student_tail(r.t, r.nu), r.tail, 1e-4) << r.t << " " << r.nu;
  }
}

// The integral of exp(2 pi i (alpha + beta rho)) rho d rho over [u, v] in
// closed form: e^(i k rho) (rho / (i k) + 1 / k^2), k = 2 pi beta.
std::complex<double> linear_phase_integral(double alpha, double beta, double u, double v) {
  const std::complex<double> i(0, 1);
  const double k = 2 * std::numbers::pi * beta;
  if (std::abs(k) * v < 0.5) {
    // The power series of exp(i k rho): the closed form would lose its
    // digits to the cancellation of its 1 / k^2 terms.
    std::complex<double> series = 0;
    std::complex<double> term = 1;
    for (int n = 0; n < 40; ++n) {
      series += term * (std::pow(v, n + 2) - std::pow(u, n + 2)) / double(n + 2);
      term *= i * k / double(n + 1);
    }
    return std::exp(2 * std::numbers::pi * i * alpha) * series;
  }
  auto antiderivative = [&](double rho) {
    return std::exp(i * (2 * std::numbers::pi * alpha + k * rho)) * (rho / (i * k) + 1 / (k * k));
  };
  return antiderivative(v) - antiderivative(u);
}

// On the steps model the wavefront is linear in the radius on each zone:
// the quadrature agrees with the closed form, sum over the zones, at small
// and at large aberrations, with and without an obstruction.
TEST(AnalysisJudgements, DiffractionStrehlAgreesWithTheClosedFormOnSteps) {
  struct Case {
    const char* name;
    double obstruction_mm;
    std::vector<double> readings;
    double correction_mm;
  };
  const Mirror base = mirror_200_f6({30, 50, 70, 85, 95});
  const std::vector<double> perfect = perfect_readings(base);
  std::vector<double> rough = perfect;
  rough[1] += 0.4;
  rough[3] -= 0.7;
  const std::vector<Case> cases = {
      {"perfect", 0, perfect, 0},
      {"small error", 40, {0, 0.3, 0.95, 1.45, 1.8}, 0.05},
      {"sphere as a paraboloid", 0, {0, 0, 0, 0, 0}, 0.9},
      {"rough, obstructed", 60, rough, -0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mirror m = base;
    m.obstruction_mm = c.obstruction_mm;
    const Analysis a = analyse(m, sets_of({c.readings}), quiet());
    const Surface s = make_surface(m, a, SurfaceModel::steps);
    const double a0 = c.obstruction_mm / 2;
    const double edge = 100;
    // Closed form, zone by zone; the last zone's slope held out to D/2.
    std::complex<double> sum = 0;
    std::vector<double> cuts{a0};
    for (double r : s.outer_radius_mm)
      if (r > a0 && r < edge) cuts.push_back(r);
    cuts.push_back(edge);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const double u = cuts[k];
      const double v = cuts[k + 1];
      const double wu = 2 * height_waves(s, u, c.correction_mm);
      const double wv = 2 * height_waves(s, v, c.correction_mm);
      const double beta = (wv - wu) / (v - u);
      sum += linear_phase_integral(wu - beta * u, beta, u, v);
    }
    const double perfect_sum = (edge * edge - a0 * a0) / 2;
    const double expected = std::norm(sum) / (perfect_sum * perfect_sum);
    EXPECT_NEAR(strehl_diffraction(s, a0, edge, c.correction_mm), expected, 1e-9);
  }
}

// Spherical aberration of 0.05 waves RMS, balanced at its best focus: W =
// c (6 rho^4 - 6 rho^2 + 1) over the unit pupil, RMS c / sqrt(5). Read on
// many zones of a moving-source tester, the slope of each zone is that of W.
TEST(AnalysisJudgements, DiffractionStrehlOfSmallSphericalAberrationIsMarechals) {
  const double sigma = 0.05;
  const double c = sigma * std::sqrt(5.0);
  Mirror m = mirror_200_f6({});
  for (int i = 1; i <= 100; ++i) m.zones_mm.push_back(i);
  // Reading error e(i) from the surface slope W' / 2 at h(i): sigma = k e h / R^2.
  const double lambda = 560e-6;
  std::vector<double> x = perfect_readings(m);
  const std::vector<double> h = effective_radii(m);
  for (std::size_t i = 0; i < h.size(); ++i) {
    const double p = h[i] / 100;
    const double slope = c * (24 * p * p * p - 12 * p) / 100 * lambda / 2;  // surface, per mm
    const double e = slope * 2400 * 2400 / h[i];
    x[i] -= e;
  }
  const Analysis a = analyse(m, sets_of({x}), quiet());
  EXPECT_NEAR(a.wavefront.rms_waves, sigma, 2e-3);
  const double phase = 2 * std::numbers::pi * sigma;
  EXPECT_NEAR(a.wavefront.strehl_diffraction, std::exp(-phase * phase), 0.01);
}

// A radius measured with a tape: the spread of the best-fit conic grows
// with radius_sd.
TEST(AnalysisJudgements, AnUncertainRadiusWidensTheConicsSpread) {
  Mirror m = mirror_200_f6({40, 60, 80, 100});
  const std::vector<double> x = perfect_readings(m);
  Options o;
  o.monte_carlo_draws = 500;
  o.reading_sd_mm = 0.01;
  double previous = 0;
  for (double sd : {0.0, 20.0, 60.0}) {
    m.radius_sd_mm = sd;
    const Analysis a = analyse(m, sets_of({x}), o);
    ASSERT_TRUE(a.confidence.has_value());
    EXPECT_GT(a.confidence->best_fit_conic.sd, previous) << sd;
    previous = a.confidence->best_fit_conic.sd;
  }
  m.radius_sd_mm = 0;
  m.zones_sd_mm = 1;
  const Analysis zones = analyse(m, sets_of({x}), o);
  EXPECT_TRUE(std::isfinite(zones.confidence->best_fit_conic.sd));
}

}  // namespace
}  // namespace foucault::analysis
