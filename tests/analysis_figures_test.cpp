// The figures of the double-precision analysis: agreement with the program's
// own reduction, numbers a reader can work out by hand, the references and the
// invariants every set of readings keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/detail.h"
#include "reduction/program_state.h"
#include "reduction/reduction.h"
#include "reduction/zone_table.h"

namespace foucault::analysis {
namespace {

Mirror make_mirror(double diameter_mm, double radius_mm, double conic,
                   const std::vector<double>& zones_mm, Tester tester = Tester::moving) {
  Mirror m;
  m.name = "test";
  m.diameter_mm = diameter_mm;
  m.radius_of_curvature_mm = radius_mm;
  m.conic = conic;
  m.tester = tester;
  m.zones_mm = zones_mm;
  return m;
}

std::vector<ReadingSet> one_set(const std::vector<double>& readings_mm) {
  ReadingSet s;
  s.date = "2026-12-20";
  s.readings_mm = readings_mm;
  return {s};
}

Options no_monte_carlo(Reference reference = Reference::rms) {
  Options o;
  o.reference = reference;
  o.monte_carlo_draws = 0;
  return o;
}

// The theoretical readings of a mirror, with a constant added.
std::vector<double> perfect_readings(const Mirror& m, double offset_mm = 0) {
  std::vector<double> x;
  const std::vector<double> h = effective_radii(m);
  for (double hi : h)
    x.push_back(theoretical_reading(m, hi) - theoretical_reading(m, h[0]) + offset_mm);
  return x;
}

// The worked mirror of the program: R = 2000, paraboloid, zones 60 and 100,
// readings 0 and 1.2; a diameter of 200 for the Airy disc.
Mirror worked_mirror() { return make_mirror(200, 2000, -1, {60, 100}); }

// Assorted mirrors with readings that are not perfect.
struct Case {
  const char* name;
  Mirror mirror;
  std::vector<double> readings_mm;
};

std::vector<Case> assorted_cases() {
  Mirror obstructed = make_mirror(250, 2500, -1, {40, 70, 95, 110, 125});
  obstructed.obstruction_mm = 60;
  Mirror fixed = make_mirror(150, 1800, -1, {30, 50, 65, 75}, Tester::fixed);
  Mirror ellipse = make_mirror(300, 3000, -0.6, {50, 90, 120, 150});
  ellipse.effective_radius = EffectiveRadius::rms;
  Mirror hyperbola = make_mirror(400, 3200, -1.3, {60, 100, 130, 160, 185, 200});
  hyperbola.effective_radius = EffectiveRadius::carlin;
  return {
      {"worked", worked_mirror(), {0, 1.2}},
      {"f6", make_mirror(200, 2400, -1, {44, 66, 84, 100}), {0, 0.52, 1.06, 1.66}},
      {"turned edge", make_mirror(200, 2400, -1, {44, 66, 84, 100}), {0.1, 0.5, 1.1, 1.3}},
      {"obstructed", obstructed, {0.2, 0.45, 0.9, 1.3, 1.9}},
      {"fixed", fixed, {0, 0.5, 1.4, 1.7}},
      {"ellipse", ellipse, {0, 0.1, 0.3, 0.25}},
      {"hyperbola", hyperbola, {0.3, 0.8, 1.9, 2.6, 3.9, 4.5}},
  };
}

constexpr Reference kReferences[] = {Reference::edge, Reference::rms, Reference::pv};

// With the closed edge, mean radii, one set and a paraboloid, the surface PV
// is the program's 1/N before its rounding, within single precision.
TEST(AnalysisFigures, EdgeReferenceAgreesWithTheProgramsReduction) {
  struct ProgramCase {
    float focal_length_mm;
    std::vector<float> radii_mm;
    std::vector<float> readings_mm;
    float y_scale;
  };
  const ProgramCase cases[] = {
      {1000, {60, 100}, {0, 1.2f}, 1},
      {1200, {44, 66, 84, 100}, {0, 0.52f, 1.06f, 1.66f}, 1},
      {1200, {44, 66, 84, 100}, {0.1f, 0.5f, 1.6f, 1.9f}, 40},
      {3000, {30, 55, 80, 101, 120, 136, 150}, {0, .1f, .3f, .5f, .8f, 1.0f, 1.3f}, 10},
      {800,
       {20, 35, 47, 57, 66, 74, 81, 88, 94, 100},
       {0, .1f, .2f, .4f, .6f, .9f, 1.1f, 1.4f, 1.7f, 2.2f},
       100},
  };
  for (const ProgramCase& c : cases) {
    ProgramState state;
    state.mirror.focal_length_mm = c.focal_length_mm;
    state.mirror.conic = -1;
    state.mirror.zone_count = static_cast<float>(c.radii_mm.size());
    for (std::size_t i = 0; i < c.radii_mm.size(); ++i) {
      state.zones.at(static_cast<int>(i) + 1, kRadExt) = c.radii_mm[i];
      state.zones.at(static_cast<int>(i) + 1, kDro1) = c.readings_mm[i];
    }
    state.y_scale = c.y_scale;
    state.inverse_wavelength = 1785.714f;
    compute_reduction(state);
    const double program_pv =
        (static_cast<double>(state.result.ordinate_max) - state.result.ordinate_min) / c.y_scale;

    const Mirror m = make_mirror(200, 2.0 * c.focal_length_mm, -1,
                                 std::vector<double>(c.radii_mm.begin(), c.radii_mm.end()));
    const Analysis a =
        analyse(m, one_set(std::vector<double>(c.readings_mm.begin(), c.readings_mm.end())),
                no_monte_carlo(Reference::edge));
    SCOPED_TRACE(::testing::Message() << "F = " << c.focal_length_mm);
    // The ordinates are stored around 80: their rounding is the program's error.
    const double ordinate_ulp = std::ldexp(1.0, -17);
    EXPECT_NEAR(a.surface.pv_waves, program_pv, 4 * ordinate_ulp / c.y_scale + 1e-6 * program_pv);
    EXPECT_NEAR(a.correction_mm, state.result.corr, 1e-6);
    for (std::size_t i = 0; i < c.radii_mm.size(); ++i) {
      EXPECT_NEAR(a.zones[i].theoretical_mm, state.zones.at(static_cast<int>(i) + 1, kDrt1), 1e-6);
    }
  }
}

// The program's worked mirror, every figure by hand: h = 30, 80; T = 0, 1.375;
// e = 0, 0.175; the heights per mm of error across the zones are
// 30 * 60 / (2000^2 * 0.00056) = 0.80357 and 80 * 40 / 2240 = 1.42857 waves.
TEST(AnalysisFigures, WorkedMirrorByHand) {
  const Analysis a = analyse(worked_mirror(), one_set({0, 1.2}), no_monte_carlo(Reference::edge));
  ASSERT_EQ(a.zones.size(), 2u);
  EXPECT_DOUBLE_EQ(a.zones[0].effective_radius_mm, 30);
  EXPECT_DOUBLE_EQ(a.zones[1].theoretical_mm, 1.375);
  EXPECT_NEAR(a.zones[1].error_mm, 0.175, 1e-15);
  EXPECT_NEAR(a.correction_mm, -0.112, 1e-15);
  EXPECT_NEAR(a.zones[0].height_waves, -0.09, 1e-15);
  EXPECT_NEAR(a.zones[1].height_waves, 0, 1e-15);
  EXPECT_NEAR(a.surface.pv_waves, 0.09, 1e-15);
  EXPECT_NEAR(a.surface.lambda_over_n, 1 / 0.09, 1e-12);
  EXPECT_NEAR(a.wavefront.pv_waves, 0.18, 1e-15);

  // The profile runs linearly 0 -> -0.09 over 0..60 and back to 0 over
  // 60..100. Its moments over the disc, integral of H 2r dr and of H^2 2r dr
  // over 100^2: mean -480 / 10000 = -0.048, mean square 29.7 / 10000.
  EXPECT_NEAR(a.surface.rms_waves, std::sqrt(0.00297 - 0.048 * 0.048), 1e-15);

  // The Airy radius 0.61 * 0.00056 * 2000 / 200 = 0.003416; TA of zone 2 is
  // 0.063 * 80 / 2000 = 0.00252, of zone 1 -0.112 * 30 / 2000 = -0.00168.
  EXPECT_NEAR(a.airy_radius_mm, 0.003416, 1e-15);
  EXPECT_NEAR(a.zones[1].ta_over_airy, 0.00252 / 0.003416, 1e-12);
  EXPECT_NEAR(a.zones[0].ta_over_airy, -0.00168 / 0.003416, 1e-12);
  EXPECT_NEAR(a.couder_max_ratio, 0.00252 / 0.003416, 1e-12);
  EXPECT_TRUE(a.couder_pass);

  // Millies-Lacroix: t = R rho / h = 6.832 / 30 and 6.832 / 80; the two zones
  // slid to their best focus give |e1 - e2| / (t1 + t2).
  const double t1 = 6.832 / 30;
  const double t2 = 6.832 / 80;
  EXPECT_NEAR(a.zones[0].ml_tolerance_mm, t1, 1e-12);
  EXPECT_NEAR(a.millies_lacroix_ratio, 0.175 / (t1 + t2), 1e-12);
  EXPECT_NEAR(a.millies_lacroix_correction_mm, -0.175 * t1 / (t1 + t2), 1e-12);
  EXPECT_TRUE(a.millies_lacroix_pass);

  // A perfect paraboloid fits b = -1; two zones are few.
  EXPECT_NEAR(a.best_fit_conic, -2 * 2000 * (1.2 / (6400 - 900)), 1e-12);
  ASSERT_EQ(a.warnings.size(), 1u);
  EXPECT_EQ(a.warnings[0].code, WarningCode::few_zones);
  EXPECT_EQ(a.warnings[0].value, 2);
}

// A fixed source halves k: the tolerance becomes 2 R rho / h with rho =
// 0.61 lambda R / D, and the theory h^2 / R + h^4 / (2 R^3) to its order.
TEST(AnalysisFigures, MilliesLacroixToleranceOfAFixedSource) {
  const Mirror moving = make_mirror(200, 2400, -1, {44, 66, 84, 100});
  Mirror fixed = moving;
  fixed.tester = Tester::fixed;
  const double rho = 0.61 * 560e-6 * 2400 / 200;  // 0.0040992 mm
  const Analysis a = analyse(fixed, one_set(perfect_readings(fixed)), no_monte_carlo());
  const Analysis b = analyse(moving, one_set(perfect_readings(moving)), no_monte_carlo());
  EXPECT_NEAR(a.airy_radius_mm, 0.0040992, 1e-15);
  const double h[] = {22, 55, 75, 92};
  auto series = [](double r) { return r * r / 2400 + std::pow(r, 4) / (2 * std::pow(2400, 3)); };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(a.zones[i].ml_tolerance_mm, 2 * 2400 * rho / h[i], 1e-12);
    EXPECT_NEAR(b.zones[i].ml_tolerance_mm, 2400 * rho / h[i], 1e-12);
    EXPECT_NEAR(a.zones[i].theoretical_mm, series(h[i]) - series(h[0]), 1e-9);
  }
  // The same surface errors read on either tester, twice as large on the
  // fixed one, give the same figures.
  std::vector<double> x_moving = {0, 0.52, 1.06, 1.66};
  std::vector<double> x_fixed;
  for (std::size_t i = 0; i < 4; ++i) {
    const double error = b.zones[i].theoretical_mm - x_moving[i];
    x_fixed.push_back(a.zones[i].theoretical_mm - 2 * error);
  }
  const Analysis c = analyse(fixed, one_set(x_fixed), no_monte_carlo());
  const Analysis d = analyse(moving, one_set(x_moving), no_monte_carlo());
  EXPECT_NEAR(c.wavefront.rms_waves, d.wavefront.rms_waves, 1e-12);
  EXPECT_NEAR(c.millies_lacroix_ratio, d.millies_lacroix_ratio, 1e-12);
  EXPECT_NEAR(c.couder_max_ratio, d.couder_max_ratio, 1e-12);
}

// Marechal's lambda/14 RMS wavefront: Strehl exp(-(2 pi / 14)^2) = 0.8176, and
// 1 - (2 pi / 14)^2 = 0.7986 by Marechal's own approximation, the familiar 0.8.
TEST(AnalysisFigures, StrehlOfAKnownRms) {
  EXPECT_NEAR(detail::strehl(1.0 / 14), 0.81757, 1e-5);
  EXPECT_EQ(detail::strehl(0), 1);
  EXPECT_NEAR(detail::strehl(0.1), std::exp(-0.04 * std::numbers::pi * std::numbers::pi), 1e-15);
  for (const Case& c : assorted_cases()) {
    SCOPED_TRACE(c.name);
    const Analysis a = analyse(c.mirror, one_set(c.readings_mm), no_monte_carlo());
    const double phase = 2 * std::numbers::pi * a.wavefront.rms_waves;
    EXPECT_NEAR(a.wavefront.strehl, std::exp(-phase * phase), 1e-15);
    EXPECT_NEAR(a.wavefront.strehl_marechal, std::max(0.0, 1 - phase * phase), 1e-15);
    EXPECT_DOUBLE_EQ(a.wavefront.rms_waves, 2 * a.surface.rms_waves);
    EXPECT_DOUBLE_EQ(a.wavefront.pv_waves, 2 * a.surface.pv_waves);
    EXPECT_DOUBLE_EQ(a.wavefront.lambda_over_n, 1 / a.wavefront.pv_waves);
  }
}

// A sphere read against a paraboloid target: the surface differs from the
// paraboloid by the primary spherical aberration r^4 / (8 R^3) at the edge.
// Balanced by focus, it has a PV of a quarter of that and an RMS of
// 1 / (6 sqrt 5) of it, and the three references agree. Many narrow zones
// approach the smooth surface.
TEST(AnalysisFigures, SphereReadAsAParaboloidShowsPrimarySphericalAberration) {
  std::vector<double> zones;
  for (int i = 1; i <= 400; ++i) zones.push_back(0.25 * i);
  const Mirror m = make_mirror(200, 1000, -1, zones);
  const double amplitude_waves = std::pow(100.0, 4) / (8 * std::pow(1000.0, 3)) / 560e-6;
  for (Reference reference : kReferences) {
    SCOPED_TRACE(static_cast<int>(reference));
    const Analysis a =
        analyse(m, one_set(std::vector<double>(zones.size(), 0.0)), no_monte_carlo(reference));
    EXPECT_NEAR(a.surface.pv_waves, amplitude_waves / 4, 1e-4 * amplitude_waves);
    EXPECT_NEAR(a.surface.rms_waves, amplitude_waves / (6 * std::sqrt(5.0)),
                1e-4 * amplitude_waves);
    EXPECT_NEAR(a.best_fit_conic, 0, 1e-12);
  }
}

TEST(AnalysisFigures, PerfectMirrorGivesAFlatProfileForEveryReference) {
  for (const Case& c : assorted_cases()) {
    for (Reference reference : kReferences) {
      SCOPED_TRACE(::testing::Message() << c.name << " reference " << static_cast<int>(reference));
      const Analysis a =
          analyse(c.mirror, one_set(perfect_readings(c.mirror)), no_monte_carlo(reference));
      EXPECT_EQ(a.correction_mm, 0);
      for (double h : a.node_height_waves) EXPECT_EQ(h, 0);
      EXPECT_EQ(a.surface.pv_waves, 0);
      EXPECT_EQ(a.surface.rms_waves, 0);
      EXPECT_EQ(a.surface.lambda_over_n, std::numeric_limits<double>::infinity());
      EXPECT_EQ(a.wavefront.strehl, 1);
      EXPECT_EQ(a.millies_lacroix_ratio, 0);
      EXPECT_EQ(a.couder_max_ratio, 0);
    }
  }
}

TEST(AnalysisFigures, AConstantAddedToEveryReadingChangesNothing) {
  for (const Case& c : assorted_cases()) {
    std::vector<double> moved = c.readings_mm;
    for (double& x : moved) x += 0.731;
    for (Reference reference : kReferences) {
      SCOPED_TRACE(::testing::Message() << c.name << " reference " << static_cast<int>(reference));
      const Analysis a = analyse(c.mirror, one_set(c.readings_mm), no_monte_carlo(reference));
      const Analysis b = analyse(c.mirror, one_set(moved), no_monte_carlo(reference));
      const double scale = a.surface.pv_waves;
      EXPECT_NEAR(b.correction_mm, a.correction_mm + 0.731, 1e-12);
      for (std::size_t j = 0; j < a.node_height_waves.size(); ++j) {
        EXPECT_NEAR(b.node_height_waves[j], a.node_height_waves[j], 1e-10 * scale);
      }
      EXPECT_NEAR(b.surface.pv_waves, a.surface.pv_waves, 1e-10 * scale);
      EXPECT_NEAR(b.surface.rms_waves, a.surface.rms_waves, 1e-10 * scale);
      EXPECT_NEAR(b.best_fit_conic, a.best_fit_conic, 1e-9);
      EXPECT_NEAR(b.millies_lacroix_ratio, a.millies_lacroix_ratio, 1e-10);
      EXPECT_NEAR(b.couder_max_ratio, a.couder_max_ratio, 1e-9);
    }
  }
}

// Each reference is what it says: edge closes the profile, rms and pv are the
// least RMS and PV over every correction (checked on a fine scan around
// them), and so never worse than the others.
TEST(AnalysisFigures, EachReferenceIsTheBestOfItsKind) {
  for (const Case& c : assorted_cases()) {
    SCOPED_TRACE(c.name);
    const Analysis a = analyse(c.mirror, one_set(c.readings_mm), no_monte_carlo(Reference::edge));
    EXPECT_NEAR(a.node_height_waves.back(), 0, 1e-12 * a.surface.pv_waves);

    const double tiny = 1e-12;
    EXPECT_LE(a.by_rms.wavefront_rms_waves, a.by_edge.wavefront_rms_waves + tiny);
    EXPECT_LE(a.by_rms.wavefront_rms_waves, a.by_pv.wavefront_rms_waves + tiny);
    EXPECT_LE(a.by_pv.surface_pv_waves, a.by_edge.surface_pv_waves + tiny);
    EXPECT_LE(a.by_pv.surface_pv_waves, a.by_rms.surface_pv_waves + tiny);
    EXPECT_DOUBLE_EQ(a.by_edge.correction_mm, a.correction_mm);
    EXPECT_DOUBLE_EQ(a.by_edge.surface_pv_waves, a.surface.pv_waves);

    const detail::Geometry g = detail::make_geometry(c.mirror);
    detail::Profile p(g);
    std::vector<double> x = c.readings_mm;
    detail::reduce(g, x.data(), p);
    const double span = 0.5;
    for (int step = -1000; step <= 1000; ++step) {
      const double d = step * span / 1000;
      const detail::ProfileFigures rms_side =
          detail::profile_figures(g, p, a.by_rms.correction_mm + d);
      const detail::ProfileFigures pv_side =
          detail::profile_figures(g, p, a.by_pv.correction_mm + d);
      ASSERT_GE(2 * rms_side.rms_waves, a.by_rms.wavefront_rms_waves - tiny) << d;
      ASSERT_GE(pv_side.pv_waves, a.by_pv.surface_pv_waves - tiny) << d;
    }
  }
}

// The references of hand-made profiles, where the answer can be seen.
TEST(AnalysisFigures, ReferencesOfHandMadeProfiles) {
  // The worked mirror: the centre and the edge level are the least PV,
  // so pv keeps the edge's correction.
  const Analysis w = analyse(worked_mirror(), one_set({0, 1.2}), no_monte_carlo(Reference::pv));
  EXPECT_NEAR(w.correction_mm, -0.112, 1e-15);
  EXPECT_NEAR(w.surface.pv_waves, 0.09, 1e-15);

  // A raised edge, on the worked mirror with a third zone: zone 3 alone
  // is in error. The PV falls as the edge comes down until the edge meets
  // the centre, so pv closes the edge too; rms leaves it raised.
  Mirror m = make_mirror(260, 2000, -1, {60, 100, 130});
  const std::vector<double> x = perfect_readings(m);
  std::vector<double> turned = x;
  turned[2] -= 0.3;  // zone 3 reads 0.3 mm short: its error is +0.3
  for (Reference reference : kReferences) {
    SCOPED_TRACE(static_cast<int>(reference));
    const Analysis a = analyse(m, one_set(turned), no_monte_carlo(reference));
    const std::vector<double>& h = a.node_height_waves;
    switch (reference) {
      case Reference::edge:
        EXPECT_NEAR(h[3], 0, 1e-14);
        break;
      case Reference::rms:
        EXPECT_GT(h[3], 0.01);
        break;
      case Reference::pv:
        EXPECT_NEAR(h[3], 0, 1e-14);
        EXPECT_NEAR(a.surface.pv_waves, -h[2], 1e-14);
        break;
    }
  }

  // Zone 2 alone in error (-0.3 mm), the zones moving the height by c1, c2,
  // c3 = 1800, 3200, 3450 / 2240 waves per mm. The least PV puts nodes 1 and
  // 3 level, at Delta = 0.3 c2 / (c2 + c3), with PV = 0.3 c2 c3 / (c2 + c3),
  // below the closed edge's c2 (0.3 - 0.3 c2 / (c1 + c2 + c3)).
  std::vector<double> middle = x;
  middle[1] += 0.3;
  const double c1 = 1800.0 / 2240;
  const double c2 = 3200.0 / 2240;
  const double c3 = 3450.0 / 2240;
  const Analysis a = analyse(m, one_set(middle), no_monte_carlo(Reference::pv));
  EXPECT_NEAR(a.correction_mm, 0.3 * c2 / (c2 + c3), 1e-14);
  EXPECT_NEAR(a.surface.pv_waves, 0.3 * c2 * c3 / (c2 + c3), 1e-14);
  EXPECT_NEAR(a.node_height_waves[1], a.node_height_waves[3], 1e-14);
  EXPECT_NEAR(a.by_edge.surface_pv_waves, c2 * (0.3 - 0.3 * c2 / (c1 + c2 + c3)), 1e-14);
}

// An obstruction leaves the centre out: the profile is taken from a0 on,
// interpolated there, and a profile flat outside the obstruction is flat.
TEST(AnalysisFigures, ObstructionLeavesTheCentreOut) {
  Mirror m = make_mirror(200, 2000, -1, {30, 60, 80, 100});
  m.obstruction_mm = 60;  // a0 = 30, on the first node
  std::vector<double> x = perfect_readings(m);
  x[0] += 0.5;  // zone 1 lies wholly inside the obstruction
  for (Reference reference : {Reference::rms, Reference::pv}) {
    const Analysis a = analyse(m, one_set(x), no_monte_carlo(reference));
    EXPECT_NEAR(a.surface.pv_waves, 0, 1e-13);
    EXPECT_NEAR(a.surface.rms_waves, 0, 1e-13);
  }

  // a0 = 45, half-way across zone 2: the height there is the mean of its nodes.
  m.obstruction_mm = 90;
  const detail::Geometry g = detail::make_geometry(m);
  ASSERT_EQ(g.aperture_radius_mm.size(), 4u);
  EXPECT_EQ(g.aperture_radius_mm[0], 45);
  EXPECT_NEAR(g.unit_aperture[0], (g.unit_profile[1] + g.unit_profile[2]) / 2, 1e-15);
  EXPECT_EQ(g.aperture_area, 100 * 100 - 45 * 45);
}

TEST(AnalysisFigures, BestFitConicAndWarnings) {
  const Mirror target = make_mirror(200, 2400, -1, {30, 50, 70, 85, 100});
  auto readings_of = [](double radius_mm, double sign) {
    // A paraboloid of the given radius read with mean radii.
    std::vector<double> x;
    const double h[] = {15, 40, 60, 77.5, 92.5};
    for (double hi : h) x.push_back(sign * (hi * hi - 225) / (2 * radius_mm));
    return x;
  };
  struct WarningCase {
    const char* name;
    Mirror mirror;
    std::vector<double> readings;
    double fit;
    std::vector<WarningCode> codes;
  };
  Mirror sphere = target;
  sphere.conic = 0.05;
  const WarningCase cases[] = {
      {"right", target, readings_of(2400, 1), -1, {}},
      {"focal length as radius",
       make_mirror(200, 1200, -1, target.zones_mm),
       readings_of(2400, 1),
       -0.5,
       {WarningCode::radius_is_focal_length}},
      {"twice the radius",
       make_mirror(200, 4800, -1, target.zones_mm),
       readings_of(2400, 1),
       -2,
       {WarningCode::radius_is_doubled}},
      {"reversed", target, readings_of(2400, -1), 1, {WarningCode::readings_reversed}},
      {"near a sphere, no sign to judge", sphere, readings_of(2400, -1), 1, {}},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysis a = analyse(c.mirror, one_set(c.readings), no_monte_carlo());
    EXPECT_NEAR(a.best_fit_conic, c.fit, 1e-12);
    ASSERT_EQ(a.warnings.size(), c.codes.size());
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(a.warnings[i].code, c.codes[i]);
      EXPECT_NEAR(a.warnings[i].value, c.fit, 1e-12);
    }
  }
}

// One zone says nothing of the figure: flat under every reference, no conic.
TEST(AnalysisFigures, OneZone) {
  const Mirror m = make_mirror(200, 2400, -1, {100});
  for (Reference reference : kReferences) {
    const Analysis a = analyse(m, one_set({0.4}), no_monte_carlo(reference));
    EXPECT_NEAR(a.surface.pv_waves, 0, 1e-15);
    EXPECT_NEAR(a.zones[0].corrected_error_mm, 0, 1e-15);
    EXPECT_EQ(a.millies_lacroix_ratio, 0);
    EXPECT_TRUE(std::isnan(a.best_fit_conic));
    ASSERT_EQ(a.warnings.size(), 1u);
    EXPECT_EQ(a.warnings[0].code, WarningCode::few_zones);
  }
}

// A reading listed on the axis (h = 0) tilts nothing: no height, no
// transverse aberration, and no Millies-Lacroix tolerance to keep.
TEST(AnalysisFigures, ZoneReadOnTheAxis) {
  Mirror m = make_mirror(200, 2400, -1, {40, 70, 100});
  m.effective_radius = EffectiveRadius::listed;
  m.effective_radii_mm = {0, 55, 85};
  const Analysis a = analyse(m, one_set({0.3, 0.4, 0.9}), no_monte_carlo(Reference::pv));
  EXPECT_EQ(a.node_height_waves[1], 0);
  EXPECT_EQ(a.zones[0].ta_over_airy, 0);
  // Zones 2 and 3 alone: e = T - x with T = (55^2, 85^2) / 4800 and x = 0.4, 0.9.
  const double e2 = 55.0 * 55 / 4800 - 0.4;
  const double e3 = 85.0 * 85 / 4800 - 0.9;
  const double t2 = 2400 * a.airy_radius_mm / 55;
  const double t3 = 2400 * a.airy_radius_mm / 85;
  EXPECT_NEAR(a.millies_lacroix_ratio, std::abs(e2 - e3) / (t2 + t3), 1e-12);
  EXPECT_NEAR(a.millies_lacroix_correction_mm, -(e2 * t3 + e3 * t2) / (t2 + t3), 1e-12);
}

// The figures of one reduction against the integrals worked segment by
// segment (Simpson's rule, exact for the linear profile), the heights
// centred first: for readings far from, near and on the theory, and moved
// far from their zero, where a sum of moments would lose its digits.
TEST(AnalysisFigures, FiguresAgreeWithTheIntegralsSegmentBySegment) {
  auto integral = [](const std::vector<double>& r, const std::vector<double>& f,
                     const std::vector<double>& g) {
    double sum = 0;
    for (std::size_t s = 0; s + 1 < r.size(); ++s) {
      const double m = (r[s] + r[s + 1]) / 2;
      sum += (r[s + 1] - r[s]) / 6 *
             (2 * r[s] * f[s] * g[s] + 2 * m * (f[s] + f[s + 1]) * (g[s] + g[s + 1]) +
              2 * r[s + 1] * f[s + 1] * g[s + 1]);
    }
    return sum;
  };
  for (const Case& c : assorted_cases()) {
    const detail::Geometry g = detail::make_geometry(c.mirror);
    const std::vector<double>& r = g.aperture_radius_mm;
    const std::vector<double> one(r.size(), 1.0);
    const std::vector<double> perfect = perfect_readings(c.mirror);
    for (double scale : {1.0, 1e-3, 1e-9, 1e-13, 0.0}) {
      for (double offset : {0.0, 12.0}) {
        SCOPED_TRACE(::testing::Message() << c.name << " scale " << scale << " offset " << offset);
        std::vector<double> x(perfect.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
          x[i] = perfect[i] + scale * (c.readings_mm[i] - perfect[i]) + offset;
        }
        detail::Profile p(g);
        detail::reduce(g, x.data(), p);
        std::vector<double> h = p.base_aperture;
        auto centred = [&](std::vector<double> v) {
          const double mean = integral(r, v, one) / g.aperture_area;
          for (double& value : v) value -= mean;
          return v;
        };
        const std::vector<double> q = centred(g.unit_aperture);
        const double delta = -integral(r, centred(h), q) / integral(r, q, q);
        const double rms_delta = detail::correction(g, p, Reference::rms);
        EXPECT_NEAR(rms_delta, delta, 1e-12 * std::abs(offset) + 1e-15);

        double magnitude = 0;
        for (std::size_t k = 0; k < h.size(); ++k) {
          magnitude =
              std::max(magnitude, std::abs(h[k]) + std::abs(rms_delta * g.unit_aperture[k]));
          h[k] += rms_delta * g.unit_aperture[k];
        }
        const double pv =
            *std::max_element(h.begin(), h.end()) - *std::min_element(h.begin(), h.end());
        const bool flat = pv <= 1e-12 * magnitude;
        const double rms =
            flat ? 0 : std::sqrt(integral(r, centred(h), centred(h)) / g.aperture_area);
        const detail::ProfileFigures f = detail::profile_figures(g, p, rms_delta);
        EXPECT_EQ(f.pv_waves, flat ? 0 : pv);
        EXPECT_NEAR(f.rms_waves, rms, 1e-12 * rms);
      }
    }
  }
}

}  // namespace
}  // namespace foucault::analysis
