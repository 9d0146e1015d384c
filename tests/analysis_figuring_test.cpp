// The figuring guide against hand-worked surfaces: the glass to remove and
// its volume, the change between two sessions, and the astigmatism that a
// mirror with two meridians of different radii shows when rotated.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/figuring.h"

namespace foucault::analysis {
namespace {

// Two zones, 0-50 and 50-100 mm, R = 1000 mm, 500 nm. Zone 1's slope error
// 1e-5 raises the surface 500 nm by r = 50; zone 2's -2e-5 lowers it 1000 nm
// by the edge: heights 0, 500, -500 nm at the nodes, so the glass to remove
// is G = 500 + 10 rho on the first zone and 2000 - 20 rho on the second.
Surface two_zone_surface() {
  Surface s;
  s.radius_of_curvature_mm = 1000;
  s.wavelength_mm = 500e-6;
  s.outer_radius_mm = {50, 100};
  s.effective_radius_mm = {25, 75};
  s.error_mm = {1e-5 * 1e6 / 25, -2e-5 * 1e6 / 75};
  return s;
}

TEST(GlassToRemove, HandWorkedSurfaceWithAndWithoutObstruction) {
  struct Case {
    double obstruction_mm;
    double volume_mm3;  // 2 pi times the integral of G rho over a0 ... 100, nm mm^2 -> mm^3
  };
  // Integral over 0-50: 500 * 1250 + 10 * 50^3 / 3; over 50-100:
  // 1000 (100^2 - 50^2) - 20 (100^3 - 50^3) / 3; with a0 = 20, less
  // 500 * 200 + 10 * 20^3 / 3.
  const double whole = 625000 + 1250000.0 / 3 + 7500000 - 17500000.0 / 3;
  const double obstructed = whole - 100000 - 80000.0 / 3;
  for (const Case& c : {Case{0, 2 * std::numbers::pi * whole * 1e-6},
                        Case{40, 2 * std::numbers::pi * obstructed * 1e-6}}) {
    SCOPED_TRACE(c.obstruction_mm);
    Mirror mirror;
    mirror.diameter_mm = 200;
    mirror.radius_of_curvature_mm = 1000;
    mirror.obstruction_mm = c.obstruction_mm;
    mirror.wavelength_nm = 500;
    Analysis analysis;
    analysis.node_radius_mm = {0, 50, 100};
    const GlassToRemove g = glass_to_remove(mirror, analysis, two_zone_surface());
    EXPECT_NEAR(g.max_nm, 1000, 1e-9);
    EXPECT_NEAR(g.at_radius_mm, 50, 1e-12);
    EXPECT_NEAR(g.volume_mm3, c.volume_mm3, 1e-9);
    ASSERT_EQ(g.profile_nm.size(), 3u);
    EXPECT_NEAR(g.profile_nm[0], 500, 1e-9);
    EXPECT_NEAR(g.profile_nm[1], 1000, 1e-9);
    EXPECT_NEAR(g.profile_nm[2], 0, 1e-9);
  }
}

TEST(GlassToRemove, TheLowestPointIsWhereNoGlassIsTakenAndTheCorrectionCounts) {
  // A correction tilts the slope error: with Delta = -0.2 mm zone 1's slope
  // falls to 1e-5 - 25 * 0.2 / 1e6 = 5e-6, zone 2's to -2e-5 - 1.5e-5.
  Mirror mirror;
  mirror.radius_of_curvature_mm = 1000;
  mirror.wavelength_nm = 500;
  Analysis analysis;
  analysis.node_radius_mm = {0, 50, 100};
  analysis.correction_mm = -0.2;
  const GlassToRemove g = glass_to_remove(mirror, analysis, two_zone_surface());
  // Heights 0, 250, 250 - 1750 = -1500 nm.
  EXPECT_NEAR(g.profile_nm[0], 1500, 1e-9);
  EXPECT_NEAR(g.profile_nm[1], 1750, 1e-9);
  EXPECT_NEAR(g.profile_nm[2], 0, 1e-9);
  EXPECT_NEAR(g.max_nm, 1750, 1e-9);
}

Mirror two_hundred_f6() {
  Mirror mirror;
  mirror.diameter_mm = 200;
  mirror.radius_of_curvature_mm = 2400;
  mirror.conic = -1;
  mirror.zones_mm = {44, 66, 84, 100};
  return mirror;
}

std::vector<double> perfect_readings(const Mirror& mirror, double offset_mm) {
  std::vector<double> readings;
  const std::vector<double> h = effective_radii(mirror);
  for (double hi : h) {
    readings.push_back(theoretical_reading(mirror, hi) - theoretical_reading(mirror, h[0]) +
                       offset_mm);
  }
  return readings;
}

TEST(Astigmatism, MeridiansOfRAndRPlusATenthGiveThePublishedPv) {
  // D^2 dR / (4 R^2) / lambda = 200^2 * 0.1 / (4 * 2400^2) / 560e-6 = 0.3100.
  const double expected = 200.0 * 200 * 0.1 / (4 * 2400.0 * 2400) / 560e-6;
  for (Tester tester : {Tester::moving, Tester::fixed}) {
    SCOPED_TRACE(tester == Tester::moving ? "moving" : "fixed");
    Mirror mirror = two_hundred_f6();
    mirror.tester = tester;
    // A fixed source doubles the shift of the centre of curvature.
    const double shift = tester == Tester::moving ? 0.1 : 0.2;
    std::vector<ReadingSet> sets = {
        {"2026-12-20", 0.0, "", perfect_readings(mirror, 0.31)},
        {"2026-12-20", 90.0, "", perfect_readings(mirror, 0.31 + shift), false},
    };
    const std::optional<Astigmatism> a = astigmatism(mirror, sets);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->pairs.size(), 1u);
    EXPECT_NEAR(a->delta_radius_mm.mean, 0.1, 1e-9);
    EXPECT_NEAR(a->wavefront_pv_waves.mean, expected, 1e-9);
    EXPECT_NEAR(a->wavefront_pv_waves.mean, 0.31, 0.0005);
    EXPECT_NEAR(a->wavefront_rms_waves.mean, expected / (2 * std::sqrt(6.0)), 1e-9);
    EXPECT_TRUE(std::isnan(a->wavefront_pv_waves.sd));
    // The averaging still moves each set by its own zero: the shift is not an error.
    Options options;
    options.monte_carlo_draws = 0;
    EXPECT_NEAR(analyse(mirror, sets, options).wavefront.rms_waves, 0, 1e-9);
  }
}

TEST(Astigmatism, OnlySetsOnOneZeroAndAQuarterTurnApartArePaired) {
  const Mirror mirror = two_hundred_f6();
  const auto set = [&](std::optional<double> angle, double offset, bool rezeroed) {
    return ReadingSet{"2026-12-20", angle, "", perfect_readings(mirror, offset), rezeroed};
  };
  struct Case {
    const char* what;
    std::vector<ReadingSet> sets;
    std::vector<std::pair<int, int>> pairs;
  };
  const std::vector<Case> cases = {
      {"re-zeroed between the angles", {set(0.0, 0, true), set(90.0, 0.1, true)}, {}},
      {"70 degrees apart", {set(0.0, 0, true), set(70.0, 0.1, false)}, {}},
      {"no angle", {set(0.0, 0, true), set({}, 0.1, false)}, {}},
      {"100 degrees, then 270 (90 after half a turn)",
       {set(0.0, 0, true), set(100.0, 0.1, false), set(270.0, 0.2, false)},
       {{1, 2}, {1, 3}}},
      {"a re-zeroed set breaks the chain",
       {set(0.0, 0, true), set(45.0, 0.1, true), set(90.0, 0.2, false)},
       {}},
      {"a full turn of four",
       {set(0.0, 0, true), set(90.0, 0.1, false), set(180.0, 0, false), set(270.0, 0.1, false)},
       {{1, 2}, {2, 3}, {3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Astigmatism> a = astigmatism(mirror, c.sets);
    std::vector<std::pair<int, int>> pairs;
    if (a) {
      for (const AstigmatismPair& p : a->pairs) pairs.emplace_back(p.first_set, p.second_set);
    }
    EXPECT_EQ(pairs, c.pairs);
  }
  // Over the full turn each pair sees the same 0.1 mm: the spread is nil.
  const std::optional<Astigmatism> turn = astigmatism(mirror, cases.back().sets);
  ASSERT_TRUE(turn);
  EXPECT_NEAR(turn->delta_radius_mm.mean, 0.1, 1e-9);
  EXPECT_NEAR(turn->delta_radius_mm.sd, 0, 1e-9);
  EXPECT_NEAR(combined_wavefront_rms(0.03, 0.04), 0.05, 1e-15);
}

TEST(Compare, TheChangeOfHeightIsTheDifferenceOfTheTwoProfiles) {
  const Mirror mirror = two_hundred_f6();
  Options options;
  options.monte_carlo_draws = 0;
  std::vector<double> then_readings = perfect_readings(mirror, 0);
  then_readings[3] -= 0.3;  // a turned edge
  const Analysis then = analyse(mirror, {{"2026-12-19", {}, "", then_readings}}, options);
  const Analysis now =
      analyse(mirror, {{"2026-12-20", {}, "", perfect_readings(mirror, 0)}}, options);
  const Comparison c = compare(mirror, now, make_surface(mirror, now, SurfaceModel::steps),
                               "before", then, make_surface(mirror, then, SurfaceModel::steps));
  EXPECT_EQ(c.session, "before");
  ASSERT_EQ(c.delta_height_nm.size(), then.node_height_waves.size());
  for (std::size_t j = 0; j < c.delta_height_nm.size(); ++j) {
    EXPECT_NEAR(c.now_height_nm[j], 0, 1e-9);
    EXPECT_NEAR(c.delta_height_nm[j], -then.node_height_waves[j] * 560, 1e-9);
  }
  EXPECT_NEAR(c.delta_wavefront_rms_waves, -then.wavefront.rms_waves, 1e-12);
  EXPECT_NEAR(c.delta_strehl, 1 - then.wavefront.strehl, 1e-12);
  EXPECT_NEAR(c.delta_best_fit_conic, -1 - then.best_fit_conic, 1e-9);
}

}  // namespace
}  // namespace foucault::analysis
