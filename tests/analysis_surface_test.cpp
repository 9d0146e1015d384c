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
  // Errors that rise, fall and rise (a turned edge after a hill): a cubic
  // that overshot its points would swing past them between the zones.
  const Analysis analysis =
      analyse(mirror, {ReadingSet{"2026-12-20", {}, "", {0, 0.6533, 1.0998, 1.3}}}, options);
  const Surface surface = make_surface(mirror, analysis, SurfaceModel::smooth);
  const double r2 = 2400.0 * 2400.0;
  for (const ZoneResult& zone : analysis.zones) {
    const double h = zone.effective_radius_mm;
    EXPECT_NEAR(slope_error(surface, h, 0.2), (zone.error_mm + 0.2) * h / r2, 1e-15);
    EXPECT_NEAR(reading_error_mm(surface, h), zone.error_mm, 1e-12);
  }
  // The cubic is the slope error less the refocus of the mean error: between
  // neighbouring knots it stays within their values.
  const double cubic_only = -surface.smooth_defocus_mm;
  std::vector<double> knots = {0};
  for (const ZoneResult& zone : analysis.zones) knots.push_back(zone.effective_radius_mm);
  for (std::size_t j = 0; j + 1 < knots.size(); ++j) {
    const double a = slope_error(surface, knots[j], cubic_only);
    const double b = slope_error(surface, knots[j + 1], cubic_only);
    for (int n = 1; n < 100; ++n) {
      const double rho = knots[j] + (knots[j + 1] - knots[j]) * n / 100;
      EXPECT_GE(slope_error(surface, rho, cubic_only), std::min(a, b) - 1e-18) << rho;
      EXPECT_LE(slope_error(surface, rho, cubic_only), std::max(a, b) + 1e-18) << rho;
    }
  }
  // Simpson's rule on 20000 steps against the closed form, with a
  // correction, out past the last effective radius to the edge.
  const double correction = 0.37;
  const int steps = 20000;
  double integral = 0;
  for (int n = 0; n < steps; n += 2) {
    const double a = 100.0 * n / steps;
    const double m = 100.0 * (n + 1) / steps;
    const double b = 100.0 * (n + 2) / steps;
    integral += (b - a) / 6 *
                (slope_error(surface, a, correction) + 4 * slope_error(surface, m, correction) +
                 slope_error(surface, b, correction));
  }
  EXPECT_NEAR(height_waves(surface, 100, correction), integral / 560e-6, 1e-9);
}

}  // namespace
}  // namespace foucault::analysis
