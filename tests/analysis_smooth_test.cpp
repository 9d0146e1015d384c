// The figures under the smooth model of the surface, against the surface's
// own heights integrated apart (Simpson's rule on a fine grid, a dense scan
// for the PV), and the invariants a reduction must keep whatever the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/surface.h"

namespace foucault::analysis {
namespace {

// One session to reduce, with a reading for each entry of zones_mm in the same order. The zones
// are outer radii in rising order, and the last must be the edge of the measured surface, since
// the figures test integrates up to zones_mm.back().
struct Case {
  const char* name;
  Tester tester;
  double obstruction_mm;
  std::vector<double> zones_mm;
  std::vector<double> readings_mm;
};

// Later tests pick cases by index: the perfect mirror is built from the second, the Monte Carlo
// test uses the first. Reordering the table would change what they test. The inner limit is half
// the obstruction, so 50 mm hides everything inside a radius of 25 mm.
const Case kCases[] = {
    {"200 f/6 turned edge", Tester::moving, 0, {44, 66, 84, 100}, {0.1, 0.45, 0.98, 1.9}},
    {"obstructed, fixed source",
     Tester::fixed,
     50,
     {30, 50, 65, 78, 90, 100},
     {0.0, 0.52, 1.21, 1.88, 2.80, 3.71}},
    {"hill in the middle", Tester::moving, 20, {35, 60, 80, 100}, {0.3, 0.2, 1.2, 1.5}},
};

// All cases share one f/6 paraboloid: half the 2400 mm radius gives a 1200 mm focal length over a
// 200 mm aperture.
Mirror mirror_of(const Case& c) {
  Mirror m;
  m.diameter_mm = 200;
  m.radius_of_curvature_mm = 2400;
  m.conic = -1;
  m.tester = c.tester;
  m.obstruction_mm = c.obstruction_mm;
  m.zones_mm = c.zones_mm;
  return m;
}

// With draws left at 0 no Monte Carlo runs, so the figures come from the readings alone. The
// reading scatter is given outright because a single set has no spread of its own to estimate it
// from.
Analysis reduce(const Mirror& m, const std::vector<double>& readings, SurfaceModel model,
                Reference reference = Reference::rms, int draws = 0) {
  Options o;
  o.surface = model;
  o.reference = reference;
  o.monte_carlo_draws = draws;
  o.reading_sd_mm = 0.02;
  return analyse(m, {ReadingSet{"2026-12-20", {}, "", readings}}, o);
}

// PV and RMS of H(rho) + correction over a0 ... r(Z), by Simpson's rule and a
// scan, on 40000 steps.
struct Numeric {
  double pv = 0;
  double rms = 0;
};

// The means are weighted by area: a ring at rho counts as 2 rho d rho, and pi cancels against the
// division by rz^2 - a0^2. For a0 = 25 and rz = 100 that divisor is 9375.
Numeric numeric(const Surface& s, double a0, double rz, double correction) {
  const int steps = 40000;
  const auto h = [&](double rho) { return height_waves(s, rho, correction); };
  double high = -std::numeric_limits<double>::infinity();
  double low = std::numeric_limits<double>::infinity();
  double m1 = 0;
  double m2 = 0;
  // Each pass takes two steps as one Simpson panel with its midpoint, so steps must be even; an
  // odd count would carry the last panel past rz.
  for (int n = 0; n < steps; n += 2) {
    const double a = a0 + (rz - a0) * n / steps;
    const double m = a0 + (rz - a0) * (n + 1) / steps;
    const double b = a0 + (rz - a0) * (n + 2) / steps;
    const double ha = h(a), hm = h(m), hb = h(b);
    m1 += (b - a) / 6 * (ha * 2 * a + 4 * hm * 2 * m + hb * 2 * b);
    m2 += (b - a) / 6 * (ha * ha * 2 * a + 4 * hm * hm * 2 * m + hb * hb * 2 * b);
    for (double v : {ha, hm, hb}) {
      high = std::max(high, v);
      low = std::min(low, v);
    }
  }
  const double area = rz * rz - a0 * a0;
  const double mean = m1 / area;
  // For a nearly flat surface rounding can leave the variance slightly below zero; the clamp keeps
  // the square root from returning NaN.
  return {high - low, std::sqrt(std::max(0.0, m2 / area - mean * mean))};
}

TEST(SmoothModel, FiguresAreThoseOfTheSurfaceItDescribesUnderEachReference) {
  for (const Case& c : kCases) {
    const Mirror m = mirror_of(c);
    for (Reference reference : {Reference::edge, Reference::rms, Reference::pv}) {
      SCOPED_TRACE(testing::Message() << c.name << ", reference " << static_cast<int>(reference));
      const Analysis a = reduce(m, c.readings_mm, SurfaceModel::smooth, reference);
      EXPECT_EQ(a.surface_model, SurfaceModel::smooth);
      const Surface s = make_surface(m, a, SurfaceModel::smooth);
      const double a0 = c.obstruction_mm / 2;
      const double rz = c.zones_mm.back();
      // The analysis's own correction goes into the integration, so the figures are compared at
      // the same focus. Whether that focus is the right one is tested apart, in the switch below.
      const double delta = a.correction_mm;
      const Numeric n = numeric(s, a0, rz, delta);
      EXPECT_NEAR(a.surface.pv_waves, n.pv, 1e-7);
      EXPECT_NEAR(a.surface.rms_waves, n.rms, 1e-7);
      // Reflection doubles a height error in the wavefront.
      EXPECT_NEAR(a.wavefront.rms_waves, 2 * a.surface.rms_waves, 1e-15);
      for (std::size_t j = 0; j < a.node_radius_mm.size(); ++j) {
        EXPECT_NEAR(a.node_height_waves[j], height_waves(s, a.node_radius_mm[j], delta), 1e-12);
      }
      // Each reference does what it says: the edge closed, the RMS and the
      // PV least (a step of a micron either way only adds).
      switch (reference) {
        case Reference::edge:
          // Heights are integrated from the centre, so zero here puts the edge level with it.
          EXPECT_NEAR(height_waves(s, rz, delta), 0, 1e-12);
          break;
        case Reference::rms:
          // Height is linear in the correction, which makes both the RMS and the PV convex in it.
          // A rise on either side therefore proves the least value overall, not just a local dip.
          for (double step : {-1e-3, 1e-3}) {
            EXPECT_GT(numeric(s, a0, rz, delta + step).rms, n.rms);
          }
          break;
        case Reference::pv:
          for (double step : {-1e-3, 1e-3}) {
            EXPECT_GT(numeric(s, a0, rz, delta + step).pv, n.pv);
          }
          EXPECT_NEAR(a.by_pv.surface_pv_waves, a.surface.pv_waves, 1e-15);
          break;
      }
    }
  }
}

TEST(SmoothModel, TheMicrometersZeroChangesOnlyTheCorrection) {
  // Every reading moved alike: the same mirror read from another zero.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Mirror m = mirror_of(c);
    std::vector<double> moved = c.readings_mm;
    // A reading of 0.1 becomes 0.83. Each zone's error, theory less reading, falls by 0.73, and
    // since the slope depends on error plus correction, a correction 0.73 larger restores the same
    // surface.
    for (double& x : moved) x += 0.73;
    for (SurfaceModel model : {SurfaceModel::steps, SurfaceModel::smooth}) {
      const Analysis a = reduce(m, c.readings_mm, model);
      const Analysis b = reduce(m, moved, model);
      EXPECT_NEAR(b.correction_mm, a.correction_mm + 0.73, 1e-9);
      EXPECT_NEAR(b.wavefront.pv_waves, a.wavefront.pv_waves, 1e-9);
      EXPECT_NEAR(b.wavefront.rms_waves, a.wavefront.rms_waves, 1e-9);
      EXPECT_NEAR(b.other_model.wavefront_rms_waves, a.other_model.wavefront_rms_waves, 1e-9);
    }
  }
}

TEST(SmoothModel, APerfectMirrorIsFlatAndTheModelsAgreeOnWhatTheOtherGives) {
  const Case& c = kCases[1];
  const Mirror m = mirror_of(c);
  const std::vector<double> h = effective_radii(m);
  std::vector<double> perfect;
  for (double hi : h) {
    // The added 0.4 gives the perfect readings an arbitrary zero, which the reduction has to
    // absorb.
    perfect.push_back(theoretical_reading(m, hi) - theoretical_reading(m, h[0]) + 0.4);
  }
  const Analysis flat = reduce(m, perfect, SurfaceModel::smooth);
  // The comparison with zero is exact: rounding residue left by the 0.4 offset would fail it, and
  // would make the lambda figure below finite.
  EXPECT_EQ(flat.surface.pv_waves, 0);
  EXPECT_EQ(flat.wavefront.rms_waves, 0);
  EXPECT_TRUE(std::isinf(flat.surface.lambda_over_n));

  // Each model's figures are the other's "other model", and the steps
  // figures do not move when the other model is worked out beside them.
  for (Reference reference : {Reference::edge, Reference::rms, Reference::pv}) {
    const Analysis steps = reduce(m, c.readings_mm, SurfaceModel::steps, reference);
    const Analysis smooth = reduce(m, c.readings_mm, SurfaceModel::smooth, reference);
    // Equality is exact, so both routes must do the same arithmetic under the same reference.
    EXPECT_EQ(steps.other_model.wavefront_pv_waves, smooth.wavefront.pv_waves);
    EXPECT_EQ(steps.other_model.wavefront_rms_waves, smooth.wavefront.rms_waves);
    EXPECT_EQ(steps.other_model.strehl, smooth.wavefront.strehl);
    EXPECT_EQ(smooth.other_model.wavefront_rms_waves, steps.wavefront.rms_waves);
    EXPECT_EQ(smooth.other_model.wavefront_pv_waves, steps.wavefront.pv_waves);
    // Without this, a reduction that ignored the chosen model would pass all the equalities above.
    EXPECT_NE(smooth.wavefront.rms_waves, steps.wavefront.rms_waves);
  }
}

TEST(SmoothModel, EveryDrawIsReducedUnderTheModelChosen) {
  // With a small scatter the draws centre on the figures of the readings.
  const Case& c = kCases[0];
  const Mirror m = mirror_of(c);
  const Analysis a = reduce(m, c.readings_mm, SurfaceModel::smooth, Reference::rms, 400);
  ASSERT_TRUE(a.confidence);
  const Analysis steps = reduce(m, c.readings_mm, SurfaceModel::steps, Reference::rms, 400);
  const double smooth_rms = a.wavefront.rms_waves;
  EXPECT_NEAR(a.confidence->wavefront_rms_waves.mean, smooth_rms, 0.1 * smooth_rms);
  // The mean of 400 draws has a standard error of sd / 20, so a gap of 0.2 sd is four times that.
  // Draws reduced under the wrong model would bring the two means together.
  EXPECT_GT(
      std::abs(a.confidence->wavefront_rms_waves.mean - steps.confidence->wavefront_rms_waves.mean),
      0.2 * a.confidence->wavefront_rms_waves.sd);
  ASSERT_EQ(a.confidence->node_height_p05_waves.size(), a.node_height_waves.size());
  // Node 0 is skipped because heights are counted from the centre, leaving no spread there to
  // test.
  for (std::size_t j = 1; j < a.node_height_waves.size(); ++j) {
    EXPECT_LE(a.confidence->node_height_p05_waves[j], a.node_height_waves[j] + 1e-9);
    EXPECT_GE(a.confidence->node_height_p95_waves[j], a.node_height_waves[j] - 1e-9);
  }
}

}  // namespace
}  // namespace foucault::analysis
