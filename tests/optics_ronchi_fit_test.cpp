// The Ronchi reader's parts against a closed form: a sphere's bands are
// straight, their edges where 2 (X - d) x / R - c is a whole number of
// half-periods plus a quarter period, so every edge found can be checked
// against where it must lie, and the fit must give the sphere's conic and
// the grating's offset back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "optics/ronchi_fit.h"

namespace foucault::optics {
namespace {

constexpr double kR = 2400;
constexpr double kPeriod = 25.4 / 100;

analysis::Mirror sphere() {
  analysis::Mirror m;
  m.name = "sphere";
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = kR;
  m.conic = 0;
  m.zones_mm = {30, 50, 65, 78, 90, 100};
  return m;
}

// A sphere's Ronchigram, x to the right: the light of the grating at
// t = 2 (X - d) x / R with X = 0, a clear line's middle at c, blurred by a
// slit of width s (the clear fraction of [t - s/2, t + s/2]), times a
// light falling off across the frame, with normal noise.
std::vector<float> sphere_bands(int width, int height, const Disc& disc, double d, double c,
                                double noise) {
  std::vector<float> out(static_cast<std::size_t>(width * height), 0.0f);
  std::mt19937_64 random(3);
  std::normal_distribution<double> normal(0, noise);
  const double slit = 0.05;
  const auto clear_up_to = [](double v) {  // v in periods, clear on [n - 1/4, n + 1/4)
    const double w = v + 0.25;
    return std::floor(w) / 2 + std::min(w - std::floor(w), 0.5);
  };
  for (int r = 0; r < height; ++r) {
    for (int col = 0; col < width; ++col) {
      const double x = (col + 0.5 - disc.x_px) / disc.radius_px * 100;
      const double y = (disc.y_px - r - 0.5) / disc.radius_px * 100;
      if (std::hypot(x, y) > 100) continue;
      const double t = 2 * (0 - d) * x / kR - c;
      const double lit =
          (clear_up_to((t + slit / 2) / kPeriod) - clear_up_to((t - slit / 2) / kPeriod)) *
          kPeriod / slit;
      out[static_cast<std::size_t>(r * width + col)] =
          static_cast<float>(0.8 * lit * (0.9 + 0.2 * col / width) + normal(random));
    }
  }
  return out;
}

TEST(RonchiFit, ASpheresStraightBandsAreFoundWhereTheyMustBeAndFitBack) {
  const int width = 640;
  const int height = 480;
  const Disc disc{330.5, 236.25, 210};
  const double d = -6;
  const double c = 0.02;
  const std::vector<float> pixels = sphere_bands(width, height, disc, d, c, 0.01);
  const LuminanceView view{width, height, pixels.data()};
  const std::vector<BandEdge> edges = find_band_edges(view, disc, 100, EdgeSearch{});
  ASSERT_GT(edges.size(), 200u);
  // Where the straight edges lie: (t - c) a whole number of half-periods
  // from a quarter period.
  double worst_px = 0;
  int beyond_3_sd = 0;
  for (const BandEdge& edge : edges) {
    const double per_mm = 2 * (0 - d) / kR;
    const double phase = (per_mm * edge.x_mm - c) / (kPeriod / 2) - 0.5;
    const double miss_mm = (phase - std::round(phase)) * (kPeriod / 2) / per_mm;
    const double miss_px = miss_mm / 100 * disc.radius_px;
    worst_px = std::max(worst_px, std::abs(miss_px));
    beyond_3_sd += std::abs(miss_mm) > 3 * edge.sd_mm;
    // A rising edge is where the light enters a clear line as x grows.
    EXPECT_EQ(edge.rising, std::lround(phase) % 2 != 0) << edge.x_mm;
  }
  EXPECT_LT(worst_px, 0.15);
  // Each edge's standard error weighs it in the fit, whose covariance takes
  // its scale from the residuals: it need only be about right (the samples
  // of a row share pixels, which it does not count).
  EXPECT_LE(beyond_3_sd, static_cast<int>(edges.size()) / 10);

  RonchiFrame frame{edges, -5.6, 0, "sphere"};
  RonchiSetup setup;
  const analysis::Mirror mirror = sphere();
  const RonchiFit conic = fit_ronchi(mirror, {frame}, setup, RonchiUnknowns::conic);
  EXPECT_NEAR(conic.conic, 0, 0.005);
  EXPECT_NEAR(conic.frames[0].offset_mm, d, 0.01);
  EXPECT_NEAR(conic.frames[0].axis_deg, 0, 0.05);
  EXPECT_EQ(conic.frames[0].edges_used, static_cast<int>(edges.size()));
  // The readings of a sphere are all alike.
  const RonchiFit readings = fit_ronchi(mirror, {frame}, setup, RonchiUnknowns::readings);
  for (std::size_t z = 1; z < readings.readings_mm.size(); ++z) {
    EXPECT_NEAR(readings.readings_mm[z], readings.readings_mm[0], 0.01) << "zone " << z + 1;
  }
}

TEST(RonchiFit, AnEvenGreyHasNoEdges) {
  const std::vector<float> grey(320 * 240, 0.5f);
  const LuminanceView view{320, 240, grey.data()};
  EXPECT_TRUE(find_band_edges(view, Disc{160, 120, 100}, 100, EdgeSearch{}).empty());
  RonchiFrame frame{{}, 0, 0, "grey.png"};
  EXPECT_THROW(fit_ronchi(sphere(), {frame}, RonchiSetup{}, RonchiUnknowns::conic),
               std::invalid_argument);
}

}  // namespace
}  // namespace foucault::optics
