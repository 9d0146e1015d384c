// The surface between the zones: the steps model against the analysis's own
// profile and readings.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace foucault::analysis
