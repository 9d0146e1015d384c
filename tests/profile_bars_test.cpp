// The bar walk of the profile graph: bars left of the screen are passed over
// in few turns, and the bars drawn are those of stepping one bar at a time.
#include "graphics/profile_bars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "reduction/single_precision.h"

namespace foucault {
namespace {

using Bars = std::vector<std::pair<float, float>>;

// The graph's window maps world x 0..255 onto pixels 0..639.
bool visible(float x) { return static_cast<double>(x) * 639.0 / 255.0 >= -1.0; }
constexpr double kHiddenBelow = -2.0 * 255.0 / 639.0;

struct Walk {
  Bars bars;
  ZoneBarsEnd end;
};

Walk fast_walk(const ZoneBars& zone) {
  Walk walk;
  walk.end = walk_zone_bars(zone, kHiddenBelow, visible,
                            [&walk](float x, float h) { walk.bars.emplace_back(x, h); });
  return walk;
}

// One bar at a time, every value stored in single precision after each step.
Walk stepped_walk(const ZoneBars& zone) {
  Walk walk;
  float x = zone.x;
  float h = zone.h;
  for (;;) {
    walk.end.h = h;
    if (!std::isfinite(x) || !std::isfinite(h)) return walk;
    if (visible(x)) walk.bars.emplace_back(x, h);
    const float next_x = to_single(static_cast<double>(x) + 1.998);
    h = to_single(static_cast<double>(h) + zone.rise);
    walk.end.h = h;
    if (!(next_x > x)) return walk;
    x = next_x;
    if (!(x < zone.outer)) return walk;
    if (!(x < 255)) {
      walk.end.end = BarsEnd::all_zones;
      return walk;
    }
  }
}

void expect_same_walk(const ZoneBars& zone) {
  const Walk fast = fast_walk(zone);
  const Walk stepped = stepped_walk(zone);
  EXPECT_EQ(fast.bars, stepped.bars);
  EXPECT_EQ(fast.end.end, stepped.end.end);
  if (std::isnan(stepped.end.h)) {
    EXPECT_TRUE(std::isnan(fast.end.h));
  } else {
    EXPECT_EQ(fast.end.h, stepped.end.h);
  }
}

TEST(ProfileBars, AZoneFromFarLeftOfTheScreenTakesFewTurns) {
  // Radii -12 900 000, 50 and 100 (x scale 2.56): zone 2 starts at
  // x = -3.3e7 and takes 1.65e7 steps of 2 to reach the screen.
  const double outer = 50 * 2.56;
  const double width = (50.0 + 12900000.0) * 2.56;
  for (const double dh : {0.37, 1e6}) {
    SCOPED_TRACE(dh);
    const ZoneBars zone{
        .x = to_single(outer - width), .h = 80, .outer = outer, .rise = dh / width * 1.998};
    const Walk fast = fast_walk(zone);
    EXPECT_LT(fast.end.iterations, 1000u);  // 121 and 149; one by one, 1.65e7
    EXPECT_EQ(fast.bars.size(), 65u);       // x = 0 to 128 in steps of 1.998
    expect_same_walk(zone);
  }
}

TEST(ProfileBars, SameBarsAsSteppingOneByOne) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<ZoneBars> zones = {
      {.x = 0, .h = 80, .outer = 100, .rise = 0.25},         // on the screen only
      {.x = -300, .h = 80, .outer = 300, .rise = 0.01},      // from the left to the end
      {.x = -5e5f, .h = 0, .outer = -10, .rise = 1e-3},      // wholly left of the screen
      {.x = -3e6f, .h = 1e-3f, .outer = 20, .rise = -1e-4},  // h crosses 0
      {.x = -70000, .h = 80, .outer = 60, .rise = 3.9e-3},   // h through many binades
      {.x = -1e9f, .h = 80, .outer = 100, .rise = 1},        // x never advances
      {.x = -1e5f, .h = 80, .outer = 100, .rise = inf},      // h becomes infinite
      {.x = -1e5f, .h = 80, .outer = 100, .rise = nan},
      {.x = -1e5f, .h = 1e-41f, .outer = 100, .rise = 1e-44},  // h subnormal
      {.x = -1e4f, .h = 80, .outer = 100, .rise = 0x1p-18},    // rise a half ulp of h: ties
      {.x = -2, .h = 80, .outer = 3, .rise = 1},               // just left of the screen
  };
  for (const ZoneBars& zone : zones) {
    SCOPED_TRACE(::testing::Message()
                 << zone.x << " " << zone.h << " " << zone.outer << " " << zone.rise);
    expect_same_walk(zone);
  }

  // Random zones from far left, drawn on a fixed seed.
  std::mt19937 random(14);
  std::uniform_real_distribution<double> exponent(0, 7);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int k = 0; k < 200; ++k) {
    const ZoneBars zone{.x = to_single(-std::pow(10.0, exponent(random))),
                        .h = to_single(80 + 100 * unit(random)),
                        .outer = 255 * unit(random) + 100,
                        .rise = std::pow(10.0, -6 * std::fabs(unit(random))) * unit(random)};
    SCOPED_TRACE(::testing::Message()
                 << zone.x << " " << zone.h << " " << zone.outer << " " << zone.rise);
    expect_same_walk(zone);
  }
}

}  // namespace
}  // namespace foucault
