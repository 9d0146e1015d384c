// The band around the profile is drawn only when asked for, and leaving it
// out changes no other figure of the confidence.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/analysis.h"

namespace foucault::analysis {
namespace {

// Runs the same three sets of readings through analyse twice with one Options object, changing
// only node_band between the calls. The first result must carry the band's percentiles, the second
// must leave both vectors empty. The scalar distributions and the noise floor must match exactly,
// which the shared seed and draw count make possible.
TEST(AnalysisBand, LeftOutItChangesNoOtherFigure) {
  Mirror m;
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = 2400;
  m.conic = -1;
  m.zones_mm = {44, 66, 84, 100};
  std::vector<ReadingSet> sets(3);
  sets[0].readings_mm = {0, 0.52, 1.06, 1.66};
  sets[1].readings_mm = {0.1, 0.60, 1.18, 1.74};
  sets[2].readings_mm = {-0.05, 0.50, 1.00, 1.62};
  Options o;
  o.monte_carlo_draws = 300;
  const Confidence with = *analyse(m, sets, o).confidence;
  o.node_band = false;
  const Confidence without = *analyse(m, sets, o).confidence;
  // Four zones give five nodes: the centre and the outer edge of each zone.
  EXPECT_EQ(with.node_height_p05_waves.size(), 5u);
  EXPECT_EQ(with.node_height_p95_waves.size(), 5u);
  EXPECT_TRUE(without.node_height_p05_waves.empty());
  EXPECT_TRUE(without.node_height_p95_waves.empty());
  for (auto member : {&Confidence::wavefront_rms_waves, &Confidence::wavefront_pv_waves,
                      &Confidence::strehl, &Confidence::best_fit_conic}) {
    EXPECT_EQ((with.*member).mean, (without.*member).mean);
    EXPECT_EQ((with.*member).sd, (without.*member).sd);
    EXPECT_EQ((with.*member).p05, (without.*member).p05);
    EXPECT_EQ((with.*member).p95, (without.*member).p95);
  }
  EXPECT_EQ(with.noise_floor_wavefront_rms_waves, without.noise_floor_wavefront_rms_waves);
}

}  // namespace
}  // namespace foucault::analysis
