// Nice scales: steps of 1, 2, 5 x 10^k that hold the data, labels that tell
// the ticks apart with the fewest decimals, and labels that never crowd.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "report/html/axis.h"

namespace foucault::report {
namespace {

// Tests scale building from the bottom up: rounding one number, then laying ticks over a range,
// then fitting horizontal labels to a length. The first two steps are pinned by tables of exact
// answers. The last sweeps ranges and lengths and asserts properties of the result, so another
// choice of step may still pass. Most tolerances are a fraction of the step, which suits a step of
// 2e-6 as well as one of 2000.
TEST(Axis, NiceNumbers) {
  struct Case {
    double x;
    double rounded;
    double ceiling;
  };
  // Together the rows bracket the cuts between mantissas: 2.9 rounds to 2 but 3.2 to 5, and 6.9 to
  // 5 but 7.5 to 10. For 230 the mantissa is 2.3, hence 200 rounded and 500 as the ceiling. A
  // number already nice, even 1e-6, must come back unchanged in both modes.
  const Case cases[] = {{1, 1, 1},       {1.4, 1, 2},     {1.6, 2, 2},     {2.9, 2, 5},
                        {3.2, 5, 5},     {6.9, 5, 10},    {7.5, 10, 10},   {0.034, 0.05, 0.05},
                        {230, 200, 500}, {0.1, 0.1, 0.1}, {0.3, 0.5, 0.5}, {1e-6, 1e-6, 1e-6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_DOUBLE_EQ(nice_number(c.x, true), c.rounded);
    EXPECT_DOUBLE_EQ(nice_number(c.x, false), c.ceiling);
  }
}

TEST(Axis, ScalesHoldTheDataOnNiceSteps) {
  struct Case {
    double lo, hi;
    Zero zero;
    double axis_lo, axis_hi, step;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, 100, Zero::include, 0, 100, 20, {"0", "20", "40", "60", "80", "100"}},
      {3, 97, Zero::include, 0, 100, 20, {"0", "20", "40", "60", "80", "100"}},
      {-12.3, 7.9, Zero::include, -15, 10, 5, {"-15", "-10", "-5", "0", "5", "10"}},
      {-0.034,
       -0.011,
       Zero::include,
       -0.035,
       0,
       0.005,
       {"-0.035", "-0.030", "-0.025", "-0.020", "-0.015", "-0.010", "-0.005", "0.000"}},
      {0.91, 0.99, Zero::free, 0.9, 1, 0.02, {"0.90", "0.92", "0.94", "0.96", "0.98", "1.00"}},
      {1.5, 2.5, Zero::free, 1.4, 2.6, 0.2, {"1.4", "1.6", "1.8", "2.0", "2.2", "2.4", "2.6"}},
      {0, 0, Zero::include, 0, 1, 0.2, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {5, 5, Zero::free, 4.5, 5.5, 0.2, {"4.4", "4.6", "4.8", "5.0", "5.2", "5.4", "5.6"}},
      {100, 0, Zero::include, 0, 100, 20, {"0", "20", "40", "60", "80", "100"}},
      {0,
       1e-5,
       Zero::include,
       0,
       1e-5,
       2e-6,
       {"0.000000", "0.000002", "0.000004", "0.000006", "0.000008", "0.000010"}},
      {0,
       12000,
       Zero::include,
       0,
       12000,
       2000,
       {"0", "2000", "4000", "6000", "8000", "10000", "12000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    const Axis axis = nice_axis(c.lo, c.hi, 6, c.zero);
    EXPECT_DOUBLE_EQ(axis.step, c.step);
    // min and max let the reversed row, 100 down to 0, pass through the same containment checks as
    // the others.
    EXPECT_LE(axis.lo, std::min(c.lo, c.hi) + c.step * 1e-9);
    EXPECT_GE(axis.hi, std::max(c.lo, c.hi) - c.step * 1e-9);
    // Equal ends are checked by containment and labels alone: the row 5 .. 5 lists 4.5 and 5.5,
    // while its ticks run from 4.4 to 5.6.
    if (c.lo != c.hi) {
      EXPECT_NEAR(axis.lo, c.axis_lo, c.step * 1e-9);
      EXPECT_NEAR(axis.hi, c.axis_hi, c.step * 1e-9);
    }
    std::vector<std::string> labels;
    for (double t : axis.ticks) labels.push_back(axis.label(t));
    // Comparing the whole vector fixes the count, the order and the decimals shared by the labels,
    // such as "-0.030" beside "-0.035", and a zero without a sign.
    EXPECT_EQ(labels, c.labels);
  }
}

TEST(Axis, NonFiniteDataGetsAPlainScale) {
  const Axis axis = nice_axis(NAN, INFINITY, 5, Zero::include);
  EXPECT_EQ(axis.lo, 0);
  EXPECT_EQ(axis.hi, 1);
}

// Over many ranges and lengths: the labels are distinct, the scale holds the
// data, and horizontal labels leave room between them.
TEST(Axis, FittedLabelsNeverCrowd) {
  const double ranges[][2] = {{0, 100}, {-3.2, 0.4}, {0, 0.0123},   {0.9, 1},      {-250, 1250},
                              {0, 7},   {12, 13},    {-1e-3, 1e-3}, {0, 123456.0}, {-0.5, 0.5}};
  for (const auto& r : ranges) {
    for (double length : {150.0, 250.0, 400.0, 560.0}) {
      SCOPED_TRACE(std::to_string(r[0]) + " .. " + std::to_string(r[1]) + " over " +
                   std::to_string(length));
      const Axis axis = fit_axis(r[0], r[1], Zero::free, length, Direction::horizontal, 12);
      ASSERT_GE(axis.ticks.size(), 2u);
      EXPECT_LE(axis.lo, r[0] + axis.step * 1e-9);
      EXPECT_GE(axis.hi, r[1] - axis.step * 1e-9);
      std::set<std::string> labels;
      std::size_t widest = 0;
      for (double t : axis.ticks) {
        labels.insert(axis.label(t));
        widest = std::max(widest, axis.label(t).size());
      }
      EXPECT_EQ(labels.size(), axis.ticks.size());
      const double spacing = length * axis.step / (axis.hi - axis.lo);
      // A character is taken as 0.6 of the type size of 12, and the gap as one size more: a widest
      // label of four characters needs 4 * 0.6 * 12 + 12 = 40.8 between ticks.
      EXPECT_GE(spacing, widest * 0.6 * 12 + 12);
    }
  }
}

}  // namespace
}  // namespace foucault::report
