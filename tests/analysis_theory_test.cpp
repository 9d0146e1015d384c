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
// paraxial centre: z + h / z'(h) - R, here with z' by central differences;
// the closed form itself to the last digit.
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
      EXPECT_EQ(theoretical_reading(m, h), -conic * sag(h, 1500, conic));
    }
  }
}

// A paraboloid with a fixed source on the axis at R: the reflected rays cross
// at h^2 / R + h^4 / (2 R^3) + O(h^6 / R^5) beyond R, not at twice the moving
// reading h^2 / R: 3.6 um more at the edge of a 200 mm f/6, 37 um for a
// 400 mm f/3.5.
TEST(AnalysisTheory, FixedSourceFollowsItsSeries) {
  struct Case {
    double radius_mm;
    double edge_mm;
    double beyond_twice_mm;  // h^4 / 2R^3 at the edge, rounded
  };
  const Case cases[] = {{2400, 100, 0.0036}, {2800, 200, 0.0364}, {3600, 300, 0.0868}};
  for (const Case& c : cases) {
    Mirror m;
    m.radius_of_curvature_mm = c.radius_mm;
    m.conic = -1;
    m.tester = Tester::fixed;
    const double r = c.radius_mm;
    for (double f : {0.1, 0.5, 1.0}) {
      const double h = f * c.edge_mm;
      SCOPED_TRACE(::testing::Message() << "R = " << r << ", h = " << h);
      const double series = h * h / r + std::pow(h, 4) / (2 * r * r * r);
      EXPECT_NEAR(theoretical_reading(m, h), series, 2 * std::pow(h, 6) / std::pow(r, 5) + 1e-12);
    }
    EXPECT_NEAR(theoretical_reading(m, c.edge_mm) - c.edge_mm * c.edge_mm / r, c.beyond_twice_mm,
                5e-5);
    EXPECT_NEAR(theoretical_reading(m, 0), 0, 1e-9);  // a picometre
  }
}

constexpr double kIn = 25.4;

// A perfect 8-inch f/6 (R = 96 in) on a fixed source 95 in from the vertex,
// beside the knife at 0.75 in along the diameter read.
Mirror eight_inch_beside() {
  Mirror m;
  m.diameter_mm = 8 * kIn;
  m.radius_of_curvature_mm = 96 * kIn;
  m.conic = -1;
  m.tester = Tester::fixed;
  m.source_offset_mm = 0.75 * kIn;
  m.source_beside = true;
  m.source_distance_mm = 95 * kIn;
  return m;
}

// The 8-inch f/6 on a fixed source 95 in from the vertex,
// beside the knife at 0.75 in along the diameter read: the published knife
// positions of its four zones, to 1e-5 in. The first zone's axial position
// is published as 97.03572, a digit short of 97.035782: every other figure
// of the table agrees to 1e-6 in.
TEST(AnalysisTheory, PublishedEightInchWithTheSourceBeside) {
  const Mirror m = eight_inch_beside();
  struct Zone {
    double radius_in, lateral_in, axial_in;
  };
  const Zone zones[] = {{1.585, -0.766065, 97.035782},
                        {2.535, -0.766383, 97.077435},
                        {3.19, -0.766688, 97.117358},
                        {3.74, -0.766997, 97.157954}};
  for (const Zone& z : zones) {
    SCOPED_TRACE(z.radius_in);
    const KnifePosition knife = knife_position(m, z.radius_in * kIn);
    EXPECT_NEAR(knife.lateral_mm / kIn, z.lateral_in, 1e-5);
    EXPECT_NEAR(knife.axial_mm / kIn, z.axial_in, 1e-5);
    EXPECT_NEAR(theoretical_reading(m, z.radius_in * kIn), knife.axial_mm - 96 * kIn, 1e-9);
  }
}

// The same 8-inch mirror reduced from its published knife positions (zone
// radii the effective ones, the mask's windows 1 ... 4 in): a perfect mirror,
// where the first-order rule (a fixed source reads twice the moving one, that
// is the moving reduction of half the readings) finds about 1/45 wave PV
// with the profile closed at the edge.
TEST(AnalysisTheory, PublishedEightInchReducesAsPerfect) {
  Mirror m = eight_inch_beside();
  m.zones_mm = {2.17 * kIn, 2.9 * kIn, 3.48 * kIn, 4 * kIn};
  m.effective_radius = EffectiveRadius::listed;
  m.effective_radii_mm = {1.585 * kIn, 2.535 * kIn, 3.19 * kIn, 3.74 * kIn};
  ReadingSet set;
  set.readings_mm = {97.03572 * kIn, 97.077435 * kIn, 97.117358 * kIn, 97.157954 * kIn};
  Options options;
  options.monte_carlo_draws = 0;
  options.reference = Reference::edge;
  const Analysis exact = analyse(m, {set}, options);
  EXPECT_LT(exact.wavefront.rms_waves, 0.001);

  Mirror first_order = m;
  first_order.tester = Tester::moving;
  first_order.source_offset_mm = 0;
  first_order.source_distance_mm.reset();
  ReadingSet half = set;
  for (double& x : half.readings_mm) x /= 2;
  const Analysis rule = analyse(first_order, {half}, options);
  EXPECT_NEAR(1 / rule.wavefront.pv_waves, 45, 5);
  EXPECT_GT(rule.wavefront.rms_waves, 10 * exact.wavefront.rms_waves);
}

// One fast mirror, a 400 mm f/3.5 figured to a conic of -0.8 against its
// target paraboloid, read on both testers with the slit 10 mm from the knife:
// each reduced with its own exact theory, they agree on the mirror, where
// the first-order rule would set them 37 um apart at the edge.
TEST(AnalysisTheory, BothTestersAgreeOnOneMirror) {
  Mirror target;
  target.diameter_mm = 400;
  target.radius_of_curvature_mm = 2800;
  target.conic = -1;
  target.source_offset_mm = 10;
  for (int i = 1; i <= 8; ++i) target.zones_mm.push_back(25.0 * i);
  Options options;
  options.monte_carlo_draws = 0;
  std::vector<double> rms;
  for (Tester tester : {Tester::moving, Tester::fixed}) {
    target.tester = tester;
    Mirror actual = target;
    actual.conic = -0.8;
    ReadingSet set;
    for (double h : effective_radii(target))
      set.readings_mm.push_back(theoretical_reading(actual, h));
    const Analysis a = analyse(target, {set}, options);
    rms.push_back(a.wavefront.rms_waves);
    EXPECT_NEAR(a.best_fit_conic, -0.8, 0.01);
  }
  EXPECT_GT(rms[0], 0.1);
  EXPECT_NEAR(rms[1], rms[0], 0.005 * rms[0]);
}

// A moving source beside the knife: the knife found is the crossing of its
// own source's rays, which a fixed source put at that source shows again;
// and as the offset shrinks the reading goes to -b z(h), by o^2 / R.
TEST(AnalysisTheory, MovingSourceBesideTheKnifeIsItsOwnCrossing) {
  for (bool beside : {false, true}) {
    for (double conic : {-1.0, 0.0, -3.0}) {
      SCOPED_TRACE(::testing::Message() << "beside " << beside << ", b = " << conic);
      Mirror moving;
      moving.radius_of_curvature_mm = 2000;
      moving.conic = conic;
      moving.source_offset_mm = 15;
      moving.source_beside = beside;
      const double h = 140;
      const KnifePosition knife = knife_position(moving, h);
      Mirror fixed = moving;
      fixed.tester = Tester::fixed;
      fixed.source_offset_mm = knife.lateral_mm + moving.source_offset_mm;
      fixed.source_distance_mm = knife.axial_mm;
      const KnifePosition again = knife_position(fixed, h);
      EXPECT_NEAR(again.axial_mm, knife.axial_mm, 1e-9);
      EXPECT_NEAR(again.lateral_mm, knife.lateral_mm, 1e-9);
      EXPECT_NEAR(knife.lateral_mm, -7.5, 0.1);

      const double closed = -conic * sag(h, 2000, conic);
      EXPECT_NE(theoretical_reading(moving, h), closed);
      EXPECT_NEAR(theoretical_reading(moving, h), closed, 15.0 * 15 / 2000);
      moving.source_offset_mm = 0.01;
      EXPECT_NEAR(theoretical_reading(moving, h), closed, 1e-6);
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

// The telescope's obstruction is not on the tester: a zone partly behind it
// keeps its window's radius. The mirror's own hole is: the zone is taken over
// its part outside the hole, and the aperture starts at the larger of both.
TEST(AnalysisTheory, TheHoleNotTheObstructionNarrowsAZone) {
  Mirror m;
  m.zones_mm = {30, 50};
  m.obstruction_mm = 40;
  EXPECT_EQ(effective_radii(m), (std::vector<double>{15, 40}));
  EXPECT_EQ(aperture_inner_radius(m), 20);
  m.hole_mm = 20;
  EXPECT_EQ(effective_radii(m), (std::vector<double>{20, 40}));
  EXPECT_EQ(aperture_inner_radius(m), 20);
  m.hole_mm = 70;  // wholly over zone 1, which keeps its own annulus
  EXPECT_EQ(effective_radii(m), (std::vector<double>{15, 42.5}));
  EXPECT_EQ(aperture_inner_radius(m), 35);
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
