// The surface between the zones: the steps model against the analysis's own
// profile and readings.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/surface.h"

namespace foucault::analysis {
namespace {

Mirror turned_edge_mirror() {
  Mirror mirror;
  mirror.diameter_mm = 200;
  mirror.radius_of_curvature_mm = 2400;
  mirror.conic = -1;
  mirror.zones_mm = {44, 66, 84, 100};
  return mirror;
}

TEST(Surface, StepsAgreeWithTheProfileAtTheNodesAndNullEveryZoneAtItsReading) {
  for (Tester tester : {Tester::moving, Tester::fixed}) {
    SCOPED_TRACE(tester == Tester::moving ? "moving" : "fixed");
    Mirror mirror = turned_edge_mirror();
    mirror.tester = tester;
    Options options;
    options.monte_carlo_draws = 0;
    const Analysis analysis =
        analyse(mirror, {ReadingSet{"2026-12-20", {}, "", {0.1, 0.45, 0.98, 1.9}}}, options);
    const Surface surface = make_surface(mirror, analysis, SurfaceModel::steps);
    for (std::size_t j = 0; j < analysis.node_radius_mm.size(); ++j) {
      EXPECT_NEAR(height_waves(surface, analysis.node_radius_mm[j], analysis.correction_mm),
                  analysis.node_height_waves[j], 1e-12);
    }
    for (const ZoneResult& zone : analysis.zones) {
      EXPECT_NEAR(null_reading_mm(mirror, surface, zone.effective_radius_mm), zone.reading_mm,
                  1e-12);
      EXPECT_NEAR(theory_mm(mirror, surface, zone.effective_radius_mm), zone.theoretical_mm, 1e-12);
    }
  }
}

TEST(Surface, SmoothPassesThroughTheZonesNeverOvershootsThemAndIntegratesItsSlope) {
  Mirror mirror = turned_edge_mirror();
  Options options;
  options.monte_carlo_draws = 0;
  // A turned edge after a flat stretch: the slope errors at h(i) are 0, 0,
  // then rise; a cubic through them that overshot would dip below 0.
  const Analysis analysis =
      analyse(mirror, {ReadingSet{"2026-12-20", {}, "", {0, 0.6533, 1.0998, 1.3}}}, options);
  const Surface surface = make_surface(mirror, analysis, SurfaceModel::smooth);
  const double r2 = 2400.0 * 2400.0;
  for (const ZoneResult& zone : analysis.zones) {
    const double h = zone.effective_radius_mm;
    EXPECT_NEAR(slope_error(surface, h, 0.2), (zone.error_mm + 0.2) * h / r2, 1e-15);
    EXPECT_NEAR(reading_error_mm(surface, h), zone.error_mm, 1e-12);
  }
  // Simpson's rule on 20000 steps against the closed form, with a
  // correction, out past the last effective radius to the edge; and the
  // slope between the first knots stays within their values.
  const double correction = 0.37;
  const int steps = 20000;
  double integral = 0;
  double lowest = 1;
  double highest = -1;
  for (int n = 0; n < steps; n += 2) {
    const double a = 100.0 * n / steps;
    const double m = 100.0 * (n + 1) / steps;
    const double b = 100.0 * (n + 2) / steps;
    integral += (b - a) / 6 *
                (slope_error(surface, a, correction) + 4 * slope_error(surface, m, correction) +
                 slope_error(surface, b, correction));
    if (m >= 11 && m <= 55) {
      lowest = std::min(lowest, slope_error(surface, m, 0));
      highest = std::max(highest, slope_error(surface, m, 0));
    }
  }
  EXPECT_NEAR(height_waves(surface, 100, correction), integral / 560e-6, 1e-9);
  EXPECT_GE(lowest, std::min(slope_error(surface, 11, 0), slope_error(surface, 55, 0)) - 1e-18);
  EXPECT_LE(highest, std::max(slope_error(surface, 11, 0), slope_error(surface, 55, 0)) + 1e-18);
}

}  // namespace
}  // namespace foucault::analysis
