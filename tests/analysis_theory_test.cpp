// The theory of a conic on the tester: sag, knife readings, effective radii
// and where the surface exists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/analysis.h"

namespace foucault::analysis {
namespace {

TEST(AnalysisTheory, SagOfTheConics) {
  struct Case {
    double conic;
    double expected;  // at h = 100 on R = 1000
  };
  const Case cases[] = {
      {0, 1000 - std::sqrt(1000.0 * 1000 - 100 * 100)},            // sphere: R - sqrt(R^2 - h^2)
      {-1, 5},                                                     // paraboloid: h^2 / 2R
      {-2, std::sqrt(1000.0 * 1000 + 100 * 100) - 1000},           // hyperboloid b = -2
      {3, (1000 - std::sqrt(1000.0 * 1000 - 4 * 100 * 100)) / 4},  // oblate: (R - sqrt) / (1 + b)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conic);
    EXPECT_NEAR(sag(100, 1000, c.conic), c.expected, 1e-12);
  }
  EXPECT_EQ(sag(0, 1000, 0.5), 0);
  EXPECT_TRUE(std::isnan(sag(600, 1000, 3)));  // the oblate surface ends at R / 2
}

// The moving-source reading is where the normal meets the axis, behind the
// paraxial centre: z + h / z'(h) - R, here with z' by central differences.
TEST(AnalysisTheory, ReadingIsWhereTheNormalMeetsTheAxis) {
  for (double conic : {0.0, -1.0, -0.5, -3.0, 0.8}) {
    Mirror m;
    m.radius_of_curvature_mm = 1500;
    m.conic = conic;
    for (double h : {20.0, 90.0, 180.0}) {
      SCOPED_TRACE(::testing::Message() << "b = " << conic << ", h = " << h);
      const double step = 1e-3;
      const double slope = (sag(h + step, 1500, conic) - sag(h - step, 1500, conic)) / (2 * step);
      const double normal = sag(h, 1500, conic) + h / slope - 1500;
      EXPECT_NEAR(theoretical_reading(m, h), normal, 1e-7);
      m.tester = Tester::fixed;
      EXPECT_NEAR(theoretical_reading(m, h), 2 * normal, 2e-7);
      m.tester = Tester::moving;
    }
  }
}

TEST(AnalysisTheory, EffectiveRadii) {
  struct Case {
    EffectiveRadius rule;
    std::vector<double> expected;
  };
  const double rms1 = std::sqrt(30.0 * 30 / 2);
  const double rms2 = std::sqrt((30.0 * 30 + 50 * 50) / 2);
  const Case cases[] = {
      {EffectiveRadius::mean, {15, 40}},
      {EffectiveRadius::rms, {rms1, rms2}},
      {EffectiveRadius::carlin, {(15 + rms1) / 2, (40 + rms2) / 2}},
      {EffectiveRadius::listed, {12, 41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    Mirror m;
    m.zones_mm = {30, 50};
    m.effective_radius = c.rule;
    m.effective_radii_mm = {12, 41};
    const std::vector<double> h = effective_radii(m);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_NEAR(h[0], c.expected[0], 1e-13);
    EXPECT_NEAR(h[1], c.expected[1], 1e-13);
  }
}

TEST(AnalysisTheory, SurfaceExistsOutToTheLastZone) {
  Mirror m;
  m.radius_of_curvature_mm = 1000;
  m.conic = 3;  // exists out to h = 500
  m.zones_mm = {200, 400, 500};
  EXPECT_TRUE(surface_exists(m));
  m.zones_mm = {200, 400, 501};
  EXPECT_FALSE(surface_exists(m));
  m.conic = -1;
  EXPECT_TRUE(surface_exists(m));
  m.conic = 0;
  m.zones_mm = {600, 1001};
  EXPECT_FALSE(surface_exists(m));
}

}  // namespace
}  // namespace foucault::analysis
