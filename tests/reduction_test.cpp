// The Foucault reduction: the worked mirror, the identities every run keeps,
// the rounding of the λ fraction, and inputs that overflow or vanish.
#include "reduction/reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "reduction/lambda_fraction.h"
#include "reduction/program_state.h"
#include "reduction/zone_table.h"

namespace foucault {
namespace {

// In waves per millimetre, so lengths in mm turn into wavelengths: 1 / 0.00056 mm = 1785.714, the
// 5600 Å named in the graph's result line.
constexpr float kInverseWavelength = 1785.714f;
constexpr float kInf = std::numeric_limits<float>::infinity();
// NaN serves both as a bad reading and as a marker for cells that must stay untouched. It compares
// unequal to itself, so the tests look for it with std::isnan or same_value, not EXPECT_EQ.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A mirror as the entry stages leave it: parameters, radii and readings.
ProgramState make_mirror(float focal_length_mm, float conic, const std::vector<float>& radii_mm,
                         const std::vector<float>& readings_mm, float y_scale = 1) {
  ProgramState state;
  state.mirror.focal_length_mm = focal_length_mm;
  state.mirror.conic = conic;
  state.mirror.zone_count = static_cast<float>(radii_mm.size());
  // The vectors count from 0 and the zone table from 1. Both vectors are indexed by the same i, so
  // readings_mm needs at least as many entries as radii_mm, and the table must have room for that
  // many zones.
  for (std::size_t i = 0; i < radii_mm.size(); ++i) {
    const int zone = static_cast<int>(i) + 1;
    state.zones.at(zone, kRadExt) = radii_mm[i];
    state.zones.at(zone, kDro1) = readings_mm[i];
  }
  state.y_scale = y_scale;
  state.inverse_wavelength = kInverseWavelength;
  return state;
}

// F = 1000, b = -1, two zones of outer radius 60 and 100, readings 0 and 1.2.
ProgramState worked_example() { return make_mirror(1000, -1, {60, 100}, {0, 1.2f}); }

// A 200 mm f/6 paraboloid with four zones, and some further mirrors.
ProgramState f6_paraboloid(const std::vector<float>& readings_mm, float y_scale = 1) {
  return make_mirror(1200, -1, {44, 66, 84, 100}, readings_mm, y_scale);
}

// Between them these cover scales other than 1, a sphere (conic 0), a negative reading, and a
// negative scale combined with radii out of order (60, then 40). A mirror added here must satisfy
// every identity in IdentitiesHoldOnEveryMirror.
std::vector<ProgramState> assorted_mirrors() {
  return {
      worked_example(),
      f6_paraboloid({0, 0.62f, 1.31f, 2.25f}),
      f6_paraboloid({0.1f, 0.5f, 1.6f, 1.9f}, 3.5f),
      make_mirror(3000, -1.2f, {30, 55, 80, 101, 120, 136, 150},
                  {0, .1f, .3f, .5f, .8f, 1.0f, 1.3f}),
      make_mirror(500, 0, {20, 40, 50}, {-0.05f, 0.02f, 0.11f}),
      make_mirror(2500, -0.6f, {60, 40, 120, 200}, {0, 0.3f, 0.5f, 0.9f}, -2),
  };
}

float cell(const ProgramState& state, int zone, ZoneColumn column) {
  return state.zones.at(zone, column);
}

// Equal, or both not a number.
bool same_value(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(Reduction, WorkedExampleGivesEveryValueOfItsTable) {
  ProgramState state = worked_example();
  compute_reduction(state);

  EXPECT_EQ(state.mirror.radius_mm, 2000);
  // 256 divided by the outer radius of the last zone: 256 / 100 = 2.56.
  EXPECT_EQ(state.result.x_scale, 2.56f);

  struct Expected {
    ZoneColumn column;
    double zone1;
    double zone2;
    double tolerance;  // 0: the stored value is the float nearest to the figure
  };
  // The figures chain from row to row. For zone 2: mean radius (60 + 100) / 2 = 80, DRT(0) = 80² /
  // (2 · 2000) = 1.6, DRT(1) = 1.6 - 0.225 = 1.375, error 1.375 - 1.2 = 0.175, KN = 1785.714 · 80
  // / 2000² = 0.035714. Adding corr gives 0.175 - 0.112 = 0.063, the slope is 0.035714 · 0.063 =
  // 0.00225, and times the width 40 the height change is 0.09.
  const Expected expected[] = {
      {kRadMed, 30, 80, 0},
      {kLargZone, 60, 40, 0},
      {kDrt0, 0.225, 1.6, 0},
      {kDrt1, 0, 1.375, 0},
      {kErrObs, 0, 0.175, 1e-7},
      {kKn, 0.013393, 0.035714, 5e-7},
      {kErrCorr, -0.112, 0.063, 1e-7},
      {kPente, -0.0015, 0.00225, 5e-9},
      {kDh, -0.09, 0.09, 1e-7},
      {kCumulativeDh, -0.09, 0, 1e-7},
      {kGraphOrdinate, 79.91, 80, 1e-5},
  };
  // Exact rows compare against the figure narrowed to float, because 0.225 or 1.6 as a double
  // would differ from the stored single-precision value.
  for (const Expected& e : expected) {
    SCOPED_TRACE(::testing::Message() << "column " << e.column);
    if (e.tolerance == 0) {
      EXPECT_EQ(cell(state, 1, e.column), static_cast<float>(e.zone1));
      EXPECT_EQ(cell(state, 2, e.column), static_cast<float>(e.zone2));
    } else {
      EXPECT_NEAR(cell(state, 1, e.column), e.zone1, e.tolerance);
      EXPECT_NEAR(cell(state, 2, e.column), e.zone2, e.tolerance);
    }
  }
  // The inputs and the correction column are left as they were.
  EXPECT_EQ(cell(state, 1, kRadExt), 60);
  EXPECT_EQ(cell(state, 2, kRadExt), 100);
  EXPECT_EQ(cell(state, 2, kDro1), 1.2f);
  EXPECT_EQ(cell(state, 1, kCorr), 0);
  EXPECT_EQ(cell(state, 2, kCorr), 0);

  const ReductionResult& r = state.result;
  // Each zone weighs KN times its width: 0.013393 · 60 = 0.80357 and 0.035714 · 40 = 1.42857,
  // together 2.232142. Only zone 2 has an error, so the weighted sum is 0.175 · 1.42857 = 0.25,
  // and corr = -0.25 / 2.232142 = -0.112.
  EXPECT_NEAR(r.weighted_error_sum, 0.25, 2e-7);
  EXPECT_NEAR(r.weight_sum, 2.232142, 1e-6);
  EXPECT_NEAR(r.corr, -0.112, 1e-7);
  EXPECT_EQ(r.height_sum, cell(state, 2, kCumulativeDh));
  EXPECT_NEAR(r.height_sum, 0, 1e-7);
  // Exact although the last height is only near 0: floats around 80 lie about 7.6e-6 apart, so a
  // remainder of 1e-7 is lost when it is added to 80. The same spacing explains the 1e-5 tolerance
  // on ordinates.
  EXPECT_EQ(r.ordinate_max, 80);
  EXPECT_EQ(r.ordinate_min, cell(state, 1, kGraphOrdinate));
  const float pv = r.ordinate_max - r.ordinate_min;
  EXPECT_NEAR(pv, 0.09, 1e-5);
  EXPECT_NEAR(1 / pv, 11.11, 0.005);  // N before rounding
  // N = 11.11 lies between 10 and 15, where one decimal is kept: floor(111.1 + 0.5) / 10 = 11.1.
  EXPECT_EQ(r.rounding_step, 10);
  EXPECT_EQ(r.lambda_fraction, 11.1f);
}

// The inner radius of zone 1 counts as 0, so its width is 60 and its mean radius 30. Every later
// zone starts at the radius before it: zone 3 has width 130 - 100 = 30 and mean (100 + 130) / 2 =
// 115.
TEST(Reduction, ZoneOneIsMeasuredFromTheCentre) {
  ProgramState state = worked_example();
  state.mirror.zone_count = 3;
  // Zone 3 is given a radius but no reading. That is enough here, because only the widths, mean
  // radii and x scale are checked.
  state.zones.at(3, kRadExt) = 130;
  compute_reduction(state);
  EXPECT_EQ(cell(state, 1, kLargZone), 60);
  EXPECT_EQ(cell(state, 1, kRadMed), 30);
  EXPECT_EQ(cell(state, 3, kLargZone), 30);
  EXPECT_EQ(cell(state, 3, kRadMed), 115);
  EXPECT_EQ(state.result.x_scale, static_cast<float>(256.0 / 130));
}

// Zones above Z are neither read nor written, nor are the input columns
// (1 and 6) and the correction column (8) of zones 1..Z.
TEST(Reduction, TouchesOnlyTheComputedColumnsOfZonesOneToZ) {
  ProgramState clean = worked_example();
  compute_reduction(clean);

  ProgramState state = worked_example();
  // A NaN read from one of these cells would spread into the sums and spoil the comparison with
  // the clean run, while a write over one would leave a value that std::isnan rejects.
  for (int zone = 3; zone <= kMaxZones; ++zone) {
    for (int column = 1; column <= kZoneColumns; ++column) state.zones.at(zone, column) = kNan;
  }
  // A nonzero correction shows both faults at once: if it were read, the other columns would
  // differ from the clean run, and if it were written, the 7 would be gone.
  state.zones.at(1, kCorr) = 7;
  state.zones.at(2, kCorr) = 7;
  compute_reduction(state);

  for (int zone = 1; zone <= kMaxZones; ++zone) {
    for (int column = 1; column <= kZoneColumns; ++column) {
      SCOPED_TRACE(::testing::Message() << "zone " << zone << " column " << column);
      if (zone > 2) {
        EXPECT_TRUE(std::isnan(state.zones.at(zone, column)));
      } else if (column == kCorr) {
        EXPECT_EQ(state.zones.at(zone, column), 7);
      } else {
        EXPECT_EQ(state.zones.at(zone, column), clean.zones.at(zone, column));
      }
    }
  }
  EXPECT_EQ(state.result.lambda_fraction, clean.result.lambda_fraction);
}

TEST(Reduction, ReadingsEqualToTheTheoryGiveAFlatProfile) {
  ProgramState state = f6_paraboloid({0, 0, 0, 0});
  compute_reduction(state);
  // The first pass is run only to obtain DRT(1), which does not depend on the readings. Copied
  // into the readings, it makes every error of the second pass exactly 0.
  for (int zone = 1; zone <= 4; ++zone) state.zones.at(zone, kDro1) = cell(state, zone, kDrt1);
  compute_reduction(state);

  for (int zone = 1; zone <= 4; ++zone) {
    SCOPED_TRACE(zone);
    EXPECT_EQ(cell(state, zone, kErrObs), 0);
    EXPECT_EQ(cell(state, zone, kGraphOrdinate), 80);
  }
  EXPECT_EQ(state.result.corr, 0);
  EXPECT_EQ(state.result.ordinate_max, 80);
  EXPECT_EQ(state.result.ordinate_min, 80);
  // A flat profile has no peak to valley to divide by, and the fraction is then expected to be 0,
  // not infinity.
  EXPECT_EQ(state.result.lambda_fraction, 0);
}

TEST(Reduction, AConstantOffsetOfTheReadingsIsTheCorrection) {
  for (float offset : {0.25f, -0.4f, 1.5f}) {
    SCOPED_TRACE(offset);
    ProgramState state = f6_paraboloid({0, 0, 0, 0});
    compute_reduction(state);
    for (int zone = 1; zone <= 4; ++zone) {
      state.zones.at(zone, kDro1) = cell(state, zone, kDrt1) + offset;
    }
    compute_reduction(state);
    // Every error is DRT(1) - (DRT(1) + offset) = -offset. The weighted mean of equal values is
    // that value whatever the weights, and corr is its negative, hence +offset.
    EXPECT_NEAR(state.result.corr, offset, 1e-6);
    for (int zone = 1; zone <= 4; ++zone) EXPECT_NEAR(cell(state, zone, kErrCorr), 0, 1e-6);
    // Exactly 0 even though the corrected errors may keep a rounding remainder: the heights it
    // produces are too small to move an ordinate off 80.
    EXPECT_EQ(state.result.lambda_fraction, 0);
  }
}

TEST(Reduction, ASphereHasNoTheoreticalReading) {
  ProgramState state = make_mirror(800, 0, {30, 50, 70}, {0.2f, -0.3f, 0.45f});
  compute_reduction(state);
  for (int zone = 1; zone <= 3; ++zone) {
    SCOPED_TRACE(zone);
    EXPECT_EQ(cell(state, zone, kDrt0), 0);
    EXPECT_EQ(cell(state, zone, kDrt1), 0);
    // DRT(1) is 0 in every zone of a sphere, so the error DRT(1) - DRO1 is just the reading with
    // its sign changed.
    EXPECT_EQ(cell(state, zone, kErrObs), -cell(state, zone, kDro1));
  }
}

// Whatever the readings: the profile closes at the edge, the weights add up
// to the closed form, DRT(1) of zone 1 is 0 and the extremes include 80.
TEST(Reduction, IdentitiesHoldOnEveryMirror) {
  for (ProgramState state : assorted_mirrors()) {
    compute_reduction(state);
    const int z = static_cast<int>(state.mirror.zone_count);
    SCOPED_TRACE(::testing::Message() << "Z = " << z << ", F = " << state.mirror.focal_length_mm);
    const ReductionResult& r = state.result;

    double largest_dh = 0;
    // Both extremes start from 80, the reference line, so a profile lying wholly on one side of it
    // still has 80 as one of its extremes.
    float highest = 80;
    float lowest = 80;
    for (int zone = 1; zone <= z; ++zone) {
      largest_dh = std::max(largest_dh, std::fabs(static_cast<double>(cell(state, zone, kDh))));
      highest = std::max(highest, cell(state, zone, kGraphOrdinate));
      lowest = std::min(lowest, cell(state, zone, kGraphOrdinate));
    }
    // The tolerance follows the largest height change, since the remainder of the closing sum
    // grows with the terms that cancel in it.
    EXPECT_NEAR(r.height_sum, 0, 1e-5 * largest_dh);
    EXPECT_EQ(r.height_sum, cell(state, z, kCumulativeDh));
    EXPECT_EQ(r.ordinate_max, highest);
    EXPECT_EQ(r.ordinate_min, lowest);

    const double edge = cell(state, z, kRadExt);
    const double radius = state.mirror.radius_mm;
    // Mean radius times width is (r² - previous r²) / 2, so the sum over the zones telescopes to
    // edge² / 2 even when radii are out of order. For the worked mirror, 1785.714 · 100² / (2 ·
    // 2000²) = 2.232142. A negative y_scale makes s2 negative, which is why the tolerance takes
    // its absolute value.
    const double s2 = kInverseWavelength * state.y_scale * edge * edge / (2 * radius * radius);
    EXPECT_NEAR(r.weight_sum, s2, 1e-5 * std::fabs(s2));

    EXPECT_EQ(cell(state, 1, kDrt1), 0);
    EXPECT_EQ(cell(state, 1, kErrObs), -cell(state, 1, kDro1));
  }
}

// y_scale enters only through KN: doubling it doubles KN, PENTE and the
// heights exactly and leaves corr unchanged; negating it mirrors the profile
// about 80 and makes N negative.
TEST(Reduction, YScaleScalesTheProfileOnly) {
  ProgramState base = f6_paraboloid({0, 0.62f, 1.31f, 2.25f});
  compute_reduction(base);
  ProgramState doubled = f6_paraboloid({0, 0.62f, 1.31f, 2.25f}, 2);
  compute_reduction(doubled);
  ProgramState negated = f6_paraboloid({0, 0.62f, 1.31f, 2.25f}, -1);
  compute_reduction(negated);

  // Exact equality holds because y_scale multiplies both the weighted error sum and the weight sum
  // and cancels in their quotient, and a factor of 2 or -1 adds no rounding in binary floating
  // point.
  EXPECT_EQ(doubled.result.corr, base.result.corr);
  EXPECT_EQ(negated.result.corr, base.result.corr);
  for (int zone = 1; zone <= 4; ++zone) {
    SCOPED_TRACE(zone);
    for (ZoneColumn column : {kKn, kPente, kDh, kCumulativeDh}) {
      EXPECT_EQ(cell(doubled, zone, column), 2 * cell(base, zone, column));
      EXPECT_EQ(cell(negated, zone, column), -cell(base, zone, column));
    }
    const float rise = cell(base, zone, kGraphOrdinate) - 80;
    // Only near, unlike the heights: adding 80 rounds each ordinate to the coarser float spacing
    // there. Negation stays exact because that rounding is symmetric about 80.
    EXPECT_NEAR(cell(doubled, zone, kGraphOrdinate) - 80, 2 * rise, 1e-5);
    EXPECT_EQ(cell(negated, zone, kGraphOrdinate) - 80, -rise);
  }
  // Mirroring swaps the extremes: the lowest point of the base profile becomes the highest of the
  // negated one.
  EXPECT_EQ(negated.result.ordinate_max - 80, 80 - base.result.ordinate_min);
  EXPECT_EQ(negated.result.ordinate_min - 80, 80 - base.result.ordinate_max);

  ASSERT_GT(base.result.lambda_fraction, 0);
  // N is y_scale divided by the peak to valley, so doubling both leaves it nearly unchanged.
  // Rounded ordinates can still tip it over a rounding boundary, which allows a difference of one
  // step, plus a little for float error.
  EXPECT_NEAR(doubled.result.lambda_fraction, base.result.lambda_fraction,
              1.01 / base.result.rounding_step);
  // A negative N is below 10 and keeps two decimals.
  const float pv = base.result.ordinate_max - base.result.ordinate_min;
  EXPECT_EQ(negated.result.rounding_step, 100);
  EXPECT_EQ(negated.result.lambda_fraction,
            static_cast<float>(std::floor(100 * static_cast<double>(-1 / pv) + 0.5) / 100));
  EXPECT_LT(negated.result.lambda_fraction, 0);
}

// Width is outer radius minus the previous one, 40 - 60 = -20, and zone 3 then starts from 40, not
// 60: width 60 and mean radius 70.
TEST(Reduction, RadiiOutOfOrderGiveANegativeWidth) {
  ProgramState state = make_mirror(1000, -1, {60, 40, 100}, {0, 0.3f, 1.2f});
  compute_reduction(state);
  EXPECT_EQ(cell(state, 2, kLargZone), -20);
  EXPECT_EQ(cell(state, 2, kRadMed), 50);
  EXPECT_EQ(cell(state, 3, kLargZone), 60);
  EXPECT_EQ(cell(state, 3, kRadMed), 70);
  // The negative width enters the sums and the height change with its sign.
  EXPECT_EQ(cell(state, 2, kDh),
            static_cast<float>(static_cast<double>(cell(state, 2, kPente)) * -20));
  EXPECT_NEAR(state.result.height_sum, 0, 1e-6);
}

TEST(LambdaFraction, RoundsToTheStepOfItsRange) {
  struct Case {
    float n;
    float expected;
    float step;
  };
  // The step is chosen from the unrounded N: 100 below 10, 10 from 10 to 15 inclusive, 1 above. So
  // 9.996 becomes 10 but keeps step 100. The value is floor(N · step + 0.5) / step, as in 1.125:
  // floor(113) / 100 = 1.13. With step 100, 0.0049 would give floor(0.99) = 0, so nonzero values
  // this small take a finer step.
  const Case cases[] = {
      {0, 0, 100},
      {0.0049f, 0.0049f, 10000},
      {0.004f, 0.004f, 10000},
      {1.125f, 1.13f, 100},
      // Below a half hundredth: two significant digits, never 0.
      {0.0023456f, 0.0023f, 10000},
      {-0.0023456f, -0.0023f, 10000},
      {0.00499f, 0.005f, 10000},
      {0.0000956f, 0.000096f, 1e6f},
      {-0.004996f, -0.005f, 10000},
      {9.994f, 9.99f, 100},
      {9.996f, 10, 100},
      {10, 10, 10},
      {11.1116f, 11.1f, 10},
      {12.34f, 12.3f, 10},
      {12.35f, 12.4f, 10},
      {15, 15, 10},
      {15.04f, 15, 1},
      {15.4f, 15, 1},
      {15.5f, 16, 1},
      {150.2f, 150, 1},
      {-11.1111f, -11.11f, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const LambdaFraction rounded = round_lambda_fraction(c.n);
    EXPECT_EQ(rounded.value, c.expected);
    EXPECT_EQ(rounded.rounding_step, c.step);
  }
  EXPECT_EQ(round_lambda_fraction(kInf).value, kInf);
  EXPECT_TRUE(std::isnan(round_lambda_fraction(kNan).value));
}

// A reading of 500 gives a peak to valley of about 256, so N is about 0.0039. Two decimals would
// turn that into 0; step 10000 keeps it.
TEST(Reduction, AHugePeakToValleyKeepsTwoSignificantDigitsOfN) {
  // A surface error of far more than 200 wavelengths.
  ProgramState state = make_mirror(1000, -1, {60, 100}, {0, 500});
  compute_reduction(state);
  const double pv = state.result.ordinate_max - state.result.ordinate_min;
  EXPECT_GT(pv, 200);
  EXPECT_GT(state.result.lambda_fraction, 0);
  EXPECT_EQ(state.result.rounding_step, 10000);
  // Half a step of 1/10000 is the most that rounding can move N.
  EXPECT_NEAR(state.result.lambda_fraction, 1 / pv, 0.00005);
}

// Values beyond single precision or vanishing divisors give infinities and
// NaNs, never a crash, and never a write outside zones 1..Z.
TEST(Reduction, ExtremeInputsStayInsideTheTable) {
  struct Case {
    const char* what;
    ProgramState state;
  };
  std::vector<Case> cases = {
      {"huge readings", f6_paraboloid({3e38f, -3e38f, 1e30f, -1e30f})},
      {"infinite reading", f6_paraboloid({0, kInf, 0, 0})},
      {"NaN reading", f6_paraboloid({0, kNan, 0, 0})},
      {"tiny y scale", f6_paraboloid({0, 0.6f, 1.3f, 2.2f}, 1e-30f)},
      {"vanishing y scale", f6_paraboloid({0, 0.6f, 1.3f, 2.2f}, 1e-45f)},
      {"huge y scale", f6_paraboloid({0, 0.6f, 1.3f, 2.2f}, 1e30f)},
      {"huge negative y scale", f6_paraboloid({0, 0.6f, 1.3f, 2.2f}, -3e38f)},
      {"negative radii", make_mirror(1000, -1, {-60, -100}, {0, 1.2f})},
      {"zero radius", make_mirror(1000, -1, {60, 0}, {0, 1.2f})},
      {"zero focal length", make_mirror(0, -1, {60, 100}, {0, 1.2f})},
      {"huge conic", make_mirror(1000, -3e38f, {60, 100}, {0, 1.2f})},
      {"huge radii", make_mirror(1000, -1, {3e38f, -3e38f}, {0, 1.2f})},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int z = static_cast<int>(c.state.mirror.zone_count);
    // The 5 marks the KN column of the unused zones, so a loop running past Z would overwrite it
    // and be noticed.
    for (int zone = z + 1; zone <= kMaxZones; ++zone) c.state.zones.at(zone, kKn) = 5;
    compute_reduction(c.state);
    for (int zone = z + 1; zone <= kMaxZones; ++zone) EXPECT_EQ(cell(c.state, zone, kKn), 5);
    // Several of these cases can end in NaN, where EXPECT_EQ would fail even if both sides agree.
    EXPECT_TRUE(same_value(c.state.result.height_sum, cell(c.state, z, kCumulativeDh)));
  }
}

// Z is a whole number from 2 to 10 after the entry; anything else is taken
// to the nearest count of zones the table has.
TEST(Reduction, ADamagedZoneCountStaysInsideTheTable) {
  const struct {
    float zone_count;
    // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. NaN, 0 and negative counts become 1,
    // and 25 or infinity become 20, the size of the table.
    int zones_used;
  } cases[] = {{kNan, 1}, {0, 1}, {-3, 1}, {2.4f, 2}, {2.5f, 2}, {3.5f, 4}, {25, 20}, {kInf, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone_count);
    ProgramState state = make_mirror(1000, -1, {60, 100}, {0, 1.2f});
    // Each zone gets its own radius, 103 for zone 3 up to 120 for zone 20, so the x scale reveals
    // which zone was taken as the last: a count of 25 must give 256 / 120.
    for (int zone = 3; zone <= kMaxZones; ++zone) state.zones.at(zone, kRadExt) = 100.0f + zone;
    // Set after make_mirror, which has already stored a count of 2 from the number of radii.
    state.mirror.zone_count = c.zone_count;
    compute_reduction(state);
    EXPECT_EQ(state.result.x_scale, static_cast<float>(256.0 / cell(state, c.zones_used, kRadExt)));
  }
}

}  // namespace
}  // namespace foucault
