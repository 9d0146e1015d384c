// The profile graph: header and legend, boundaries and radius labels, the
// polyline and the bars, the result line with its lambda signs and tones, and
// the end of the bar loop whatever the radii.
#include "graphics/profile_graph.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "reduction/reduction.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

using testing::run_until_keys_run_out;

// A console as the graph finds it: graphics mode with the graph's window.
struct GraphRun : testing::ResultsWindowRun {
  using ResultsWindowRun::ResultsWindowRun;
  // A mirror reduced from its radii and readings, at magnification 1.
  void reduce(float d, float f, float b, const std::vector<std::pair<float, float>>& zones) {
    state.mirror = {.diameter_mm = d,
                    .focal_length_mm = f,
                    .conic = b,
                    .zone_count = static_cast<float>(zones.size())};
    for (std::size_t k = 0; k < zones.size(); ++k) {
      state.zones.at(static_cast<int>(k + 1), kRadExt) = zones[k].first;
      state.zones.at(static_cast<int>(k + 1), kDro1) = zones[k].second;
    }
    state.y_scale = 1;
    state.inverse_wavelength = 1785.714f;
    compute_reduction(state);
  }
  bool show() {
    return run_until_keys_run_out([this] { show_profile_graph(console, state); });
  }
  std::uint8_t pixel(int x, int y) const { return console.screen().pixel(x, y); }
  // Whether the pixel column holds the attribute somewhere in rows y_lo..y_hi.
  bool crosses(int x, int y_lo, int y_hi, std::uint8_t attribute) const {
    for (int y = y_lo; y <= y_hi; ++y) {
      if (pixel(x, y) == attribute) return true;
    }
    return false;
  }
  // The pixel columns of a pixel row that hold the attribute.
  std::vector<int> columns_of(int y, std::uint8_t attribute, int from = 0) const {
    std::vector<int> found;
    for (int x = from; x < kScreenWidth; ++x) {
      if (pixel(x, y) == attribute) found.push_back(x);
    }
    return found;
  }
};

// A flat mirror whose profile closes, filled by hand: zone 1 to radius 50,
// zone 2 to 100, everything at the axis.
void load_closed_profile(ProgramState& state, float n) {
  state.mirror = {
      .diameter_mm = 200, .focal_length_mm = 1200, .radius_mm = 2400, .conic = -1, .zone_count = 2};
  for (int i = 1; i <= 2; ++i) {
    state.zones.at(i, kRadExt) = 50.0f * static_cast<float>(i);
    state.zones.at(i, kLargZone) = 50;
    state.zones.at(i, kGraphOrdinate) = 80;
  }
  state.y_scale = 1;
  state.result.x_scale = 2.56f;
  state.result.height_sum = 0;
  state.result.lambda_fraction = n;
}

TEST(TrimBlanks, RemovesOnlyLeadingAndTrailingBlanks) {
  for (auto [text, trimmed] : std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                                               {"   ", ""},
                                                                               {" 8.33", "8.33"},
                                                                               {"  a b  ", "a b"},
                                                                               {"\ta\t ", "\ta\t"},
                                                                               {"x", "x"}}) {
    SCOPED_TRACE("[" + text + "]");
    EXPECT_EQ(trim_blanks(text), trimmed);
  }
}

TEST(ProfileGraph, TwoZonesHeaderLabelsBoundariesAndBars) {
  GraphRun run;
  run.reduce(150, 1250, -1, {{60, 0}, {100, 0.5f}});
  ASSERT_TRUE(run.show());
  EXPECT_EQ(run.state.layout_flag, LayoutFlag::after_graph);
  EXPECT_FALSE(run.backend.keys_left());

  // Row 2: "0", then "60" ending in column 48 (60 x 2.56 / 3.2 - 3 + 2 = 47)
  // and "100" ending in column 80.
  EXPECT_EQ(run.row(2), "0" + std::string(45, ' ') + "60" + std::string(29, ' ') + "100");
  EXPECT_EQ(run.row(3), "    D = mm. 150");
  EXPECT_EQ(run.row(4), "    F = mm. 1250");
  EXPECT_EQ(run.row(5), "    (F/8.33)");
  EXPECT_EQ(run.row(6), "    Y = 1");
  EXPECT_EQ(run.row(7), "    b = -1");
  EXPECT_EQ(run.row(8), "      = 5600 Å");
  EXPECT_EQ(run.row(11), "        / .1");
  EXPECT_EQ(run.console.screen().cell(2, 80).attribute, 14);

  // Above the bars and the profile, a pixel row crosses the left edge and
  // the two boundary lines only: x = 152.6 and 255 in the world.
  EXPECT_EQ(run.columns_of(100, 7, 100), (std::vector<int>{382, 639}));
  EXPECT_EQ(run.pixel(0, 100), 7);
  // The grid lines and the axis run across the whole width.
  EXPECT_EQ(run.columns_of(132, 7).size(), 640u);

  // Two fields of bars, 5 pixels apart: zone 1 from x = 0 to just inside its
  // boundary, zone 2 from its inner edge until x reaches 255.
  const std::vector<int> bars = run.columns_of(400, 9);
  int zone_1 = 0, zone_2 = 0;
  for (int x : bars) (x < 382 ? zone_1 : zone_2)++;
  EXPECT_EQ(zone_1, 77);
  EXPECT_EQ(zone_2, 51);
  EXPECT_EQ(bars.front(), 0);
  EXPECT_LT(bars.back(), 639);

  // The polyline shows between the bars.
  EXPECT_GT(run.columns_of(229, 10).size() + run.columns_of(228, 10).size() +
                run.columns_of(230, 10).size(),
            0u);
}

TEST(ProfileGraph, PolylineVerticesAtTheGraphOrdinates) {
  GraphRun run;
  load_closed_profile(run.state, 0);
  // Zone 1 up to y = 140 at its outer edge, zone 2 back to the axis; no bars
  // to hide the line (no DH, and the ordinates below are not bar heights).
  run.state.zones.at(1, kGraphOrdinate) = 140;
  run.state.result.height_sum = 1;
  run.state.zones.at(1, kCumulativeDh) = -80;
  run.state.zones.at(1, kDh) = 0;
  run.state.zones.at(2, kDh) = 0;
  ASSERT_TRUE(run.show());
  // The axis shows between the bars, beyond the first zone.
  EXPECT_GT(run.columns_of(229, 14, 321).size(), 300u);
  // Vertex (127.7, 140) -> pixel (320, 84); the line rises from (0, 229).
  EXPECT_EQ(run.pixel(320, 84), 10);
  EXPECT_TRUE(run.crosses(160, 155, 158, 10));
  // The second segment comes back down towards the axis at the edge.
  EXPECT_TRUE(run.crosses(600, 209, 212, 10));
  // Zone 2 starts its bars at 80 - 80 = 0: no bar rises above the base line.
  for (int x : run.columns_of(400, 9)) EXPECT_LT(x, 321);
}

TEST(ProfileGraph, LabelColumnsRoundHalvesToEven) {
  GraphRun run;
  // x_scale = 4: 10 x 4 / 3.2 - 3 + 2 = 11.5 goes to 12, 14 gives 16.5 -> 16.
  run.reduce(200, 1200, -1, {{10, 0}, {14, 0}, {64, 0}});
  ASSERT_TRUE(run.show());
  EXPECT_EQ(run.row(2), "0" + std::string(10, ' ') + "10" + std::string(2, ' ') + "14" +
                            std::string(61, ' ') + "64");
}

TEST(ProfileGraph, LabelsOutsideTheGridAreMovedOntoIt) {
  struct Case {
    std::vector<float> radii;
    std::string row_2;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c :
       std::vector<Case>{{{-50, 100}, "-50" + std::string(74, ' ') + "100"},
                         // 100 would write over the end of 1E+30.
                         {{1e30f, 100}, "0" + std::string(74, ' ') + "1E+30"},
                         {{1.234567f, 100}, "1.234567" + std::string(69, ' ') + "100"},
                         {{nan, 100}, "0" + std::string(76, ' ') + "100"}}) {
    SCOPED_TRACE(c.row_2);
    GraphRun run;
    load_closed_profile(run.state, 0);
    run.state.result.height_sum = 1;
    run.state.zones.at(1, kRadExt) = c.radii[0];
    run.state.zones.at(2, kRadExt) = c.radii[1];
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.row(2), c.row_2);
    // Nothing wrapped onto row 3, whose header starts at column 5.
    EXPECT_EQ(run.row(3).substr(0, 5), "    D");
  }
}

TEST(ProfileGraph, LabelsThatWouldOverwriteOneAnotherAreLeftOut) {
  struct Case {
    std::vector<float> radii;
    std::string row_2;
  };
  for (const Case& c : std::vector<Case>{
           // 98, 99 and 100 would each write over 97 (columns 77 and 78).
           {{90, 95, 97, 98, 99, 100}, "0" + std::string(69, ' ') + "90  9597"},
           // Decreasing radii: 69 would write over 70.
           {{70, 69, 200}, "0" + std::string(25, ' ') + "70" + std::string(49, ' ') + "200"},
           {{100, 100}, "0" + std::string(76, ' ') + "100"}}) {
    SCOPED_TRACE(c.row_2);
    GraphRun run;
    std::vector<std::pair<float, float>> zones;
    for (float r : c.radii) zones.push_back({r, 0});
    run.reduce(200, 1200, -1, zones);
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.row(2), c.row_2);
    // Every boundary line is drawn all the same, just below row 2.
    for (float r : c.radii) {
      const double x = r * run.state.result.x_scale - 1;
      EXPECT_EQ(run.pixel(static_cast<int>(std::lround(x * 639 / 255)), 40), 7) << r;
    }
  }
}

TEST(ProfileGraph, NegativeBarGoesDownToTheIntegerPartBelow) {
  GraphRun run;
  load_closed_profile(run.state, 0);
  run.state.result.height_sum = 1;
  // Zone 2 starts at 80 - 82.3 = -2.3 and stays there: bars from y = 0 down
  // to y = -3 (pixel rows 421 to 428), not to -2 (row 426).
  run.state.zones.at(1, kCumulativeDh) = -82.3f;
  ASSERT_TRUE(run.show());
  const int x = 321;  // the first bar of zone 2, at x = 128
  for (int y = 421; y <= 428; ++y) EXPECT_EQ(run.pixel(x, y), 9) << y;
  EXPECT_EQ(run.pixel(x, 429), 0);
  EXPECT_EQ(run.pixel(x, 420), 0);
  EXPECT_NEAR(run.state.zones.at(2, kGraphOrdinate), -2.3f, 1e-5);
}

// The stroke list of the lambda sign from its start (x0, y0).
std::set<std::pair<int, int>> lambda_pixels(int x0, int y0) {
  const std::vector<std::vector<std::pair<int, int>>> strokes = {
      {{0, 0}, {1, 0}, {1, 1}, {-1, 1}},
      {{1, 2}, {2, 2}, {2, 5}, {1, 5}, {-2, 8}, {-2, 9}},
      {{4, 9}, {5, 9}, {5, 8}, {4, 8}, {4, 6}, {3, 7}, {3, 4}, {1, 2}, {1, 3}}};
  std::set<std::pair<int, int>> pixels;
  for (const auto& stroke : strokes) {
    for (std::size_t k = 0; k + 1 < stroke.size(); ++k) {
      auto [xa, ya] = stroke[k];
      auto [xb, yb] = stroke[k + 1];
      const int steps = std::max(std::abs(xb - xa), std::abs(yb - ya));
      for (int s = 0; s <= steps; ++s) {
        pixels.insert({x0 + xa + (xb - xa) * s / steps, y0 + ya + (yb - ya) * s / steps});
      }
    }
  }
  return pixels;
}

std::set<std::pair<int, int>> lit_in_box(const GraphRun& run, int x0, int y0) {
  std::set<std::pair<int, int>> lit;
  for (int y = y0 - 1; y <= y0 + 10; ++y) {
    for (int x = x0 - 3; x <= x0 + 6; ++x) {
      if (run.pixel(x, y) != 0) {
        EXPECT_EQ(run.pixel(x, y), 14);
        lit.insert({x, y});
      }
    }
  }
  return lit;
}

TEST(ProfileGraph, ResultLineWithLambdaSignsAndTones) {
  struct Case {
    float n;
    std::string row_28;
  };
  for (const Case& c : std::vector<Case>{
           {8.33f, "Max. surface error for   = 5600 Å:   / 8.33    ( wawefront error:   / 4.16 )"},
           {-8.33f, "Max. surface error for   = 5600 Å:   / 8.33    ( wawefront error:   / 4.17 )"},
           {12.5f, "Max. surface error for   = 5600 Å:   / 12.5    ( wawefront error:   / 6.25 )"},
           // Stored 12.3999996, 10.1999998 and -16.8600006: half of them is
           // still cut at the hundredth they show.
           {12.4f, "Max. surface error for   = 5600 Å:   / 12.4    ( wawefront error:   / 6.2 )"},
           {10.2f, "Max. surface error for   = 5600 Å:   / 10.2    ( wawefront error:   / 5.1 )"},
           {-16.86f,
            "Max. surface error for   = 5600 Å:   / 16.86   ( wawefront error:   / 8.43 )"},
           // A nearly perfect profile: every digit of half of N, up to the
           // last column.
           {218453.0f,
            "Max. surface error for   = 5600 Å:   / 218453  ( wawefront error:   / 109226.5 )"}}) {
    SCOPED_TRACE(c.n);
    GraphRun run;
    load_closed_profile(run.state, c.n);
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.row(28), c.row_28);
    const Screen& screen = run.console.screen();
    EXPECT_EQ(screen.cell(28, 1).attribute, 14);
    EXPECT_EQ(screen.cell(28, 6).attribute, 15);   // "surface"
    EXPECT_EQ(screen.cell(28, 14).attribute, 14);  // "error"
    EXPECT_EQ(screen.cell(28, 50).attribute, 15);  // "wawefront"
    const int closing = static_cast<int>(cp437(c.row_28).size());
    EXPECT_EQ(screen.cell(28, closing).attribute, 14);  // ")"

    for (auto [x0, y0] : std::vector<std::pair<int, int>>{{190, 434}, {285, 434}, {533, 434}}) {
      SCOPED_TRACE(x0);
      EXPECT_EQ(lit_in_box(run, x0, y0), lambda_pixels(x0, y0));
    }

    const std::vector<double> rising = {1000, 1500, 2000, 2500, 3000};
    const auto& tones = run.backend.tones();
    ASSERT_EQ(tones.size(), 10u);
    for (std::size_t k = 0; k < tones.size(); ++k) {
      EXPECT_EQ(tones[k].freq_hz, rising[k % 5]);
      EXPECT_EQ(tones[k].duration_ticks, 1);
    }
  }
}

TEST(ProfileGraph, WavefrontFractionIsHalfTheShownNCutToHundredths) {
  for (auto [n, w] : std::vector<std::pair<float, std::string>>{{12.4f, " 6.2 "},
                                                                {8.33f, " 4.16 "},
                                                                {-8.33f, " 4.17 "},
                                                                {9.99f, " 4.99 "},
                                                                {-9.99f, " 5 "},
                                                                {15, " 7.5 "},
                                                                {-15, " 7.5 "},
                                                                {16, " 8 "},
                                                                {0.03f, " .01 "},
                                                                {-0.03f, " .02 "},
                                                                {10001, " 5000.5 "},
                                                                {218453, " 109226.5 "},
                                                                {-218453, " 109226.5 "},
                                                                // A flat profile's N.
                                                                {0, " 0 "},
                                                                // Seven digits at most.
                                                                {2184531, " 1092265 "}}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(wavefront_fraction_text(n), w);
  }
}

TEST(ProfileGraph, ResultLineOfAFlatAndOfAHopelessProfile) {
  struct Case {
    float n;
    std::string row_28;
  };
  for (const Case& c : std::vector<Case>{
           // A flat profile: infinity in place of both numbers.
           {0, "Max. surface error for   = 5600 Å:   / ∞       ( wawefront error:   / ∞ )"},
           // Hundreds of wavelengths: two significant digits, halves up for W.
           {0.0023f,
            "Max. surface error for   = 5600 Å:   / .0023   ( wawefront error:   / .0012 )"},
           {-0.0023f,
            "Max. surface error for   = 5600 Å:   / .0023   ( wawefront error:   / .0012 )"},
           {0.0022f,
            "Max. surface error for   = 5600 Å:   / .0022   ( wawefront error:   / .0011 )"},
           {0.0011f,
            "Max. surface error for   = 5600 Å:   / .0011   ( wawefront error:   / .00055 )"},
           {0.01f, "Max. surface error for   = 5600 Å:   / .01     ( wawefront error:   / .005 )"},
           {0.000099f,
            "Max. surface error for   = 5600 Å:   / .000099 ( wawefront error:   / .00005 )"},
           {0.02f,
            "Max. surface error for   = 5600 Å:   / .02     ( wawefront error:   / .01 )"}}) {
    SCOPED_TRACE(c.n);
    GraphRun run;
    load_closed_profile(run.state, c.n);
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.row(28), c.row_28);
    EXPECT_EQ(run.backend.tones().size(), 10u);
  }
}

TEST(ProfileGraph, HeaderFRatioCutToHundredthsOfTheStoredValues) {
  struct Case {
    float diameter, focal;
    std::string row_5;
  };
  for (const Case& c : std::vector<Case>{{120, 1000, "    (F/8.33)"},
                                         {203.2f, 1219.2f, "    (F/6)"},
                                         {150, 1000, "    (F/6.66)"}}) {
    SCOPED_TRACE(c.row_5);
    GraphRun run;
    load_closed_profile(run.state, 8);
    run.state.mirror.diameter_mm = c.diameter;
    run.state.mirror.focal_length_mm = c.focal;
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.row(5), c.row_5);
  }
}

TEST(ProfileGraph, LegendLambdaSignsAndArrow) {
  GraphRun run;
  load_closed_profile(run.state, 4);
  run.state.result.height_sum = 1;
  ASSERT_TRUE(run.show());
  EXPECT_EQ(lit_in_box(run, 35, 114), lambda_pixels(35, 114));
  EXPECT_EQ(lit_in_box(run, 50, 162), lambda_pixels(50, 162));
  // The shaft of the double arrow and the bases of its two heads.
  for (int y = 160; y <= 178; ++y) EXPECT_EQ(run.pixel(35, y), 14) << y;
  for (int x = 33; x <= 37; ++x) {
    EXPECT_EQ(run.pixel(x, 176), 14) << x;
    EXPECT_EQ(run.pixel(x, 162), 14) << x;
  }
}

TEST(ProfileGraph, ResultOnlyWhileTheProfileCloses) {
  struct Case {
    float height_sum, y_scale;
    bool shown;
  };
  for (const Case& c : std::vector<Case>{{15, 1000, false},
                                         {-15, 1000, false},
                                         {14.99f, 1000, true},
                                         {-14.99f, 1000, true},
                                         {0.02f, 1, false},
                                         {0, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.height_sum) + " / " + std::to_string(c.y_scale));
    GraphRun run;
    load_closed_profile(run.state, 8);
    run.state.result.height_sum = c.height_sum;
    run.state.y_scale = c.y_scale;
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.backend.tones().size(), c.shown ? 10u : 0u);
    EXPECT_EQ(run.row(28).empty(), !c.shown);
    EXPECT_EQ(run.columns_of(434, 14).empty(), !c.shown);
    // Either way the input line under the graph is where the cursor waits.
    if (!c.shown) {
      EXPECT_EQ(run.console.cursor_row(), 28);
      EXPECT_EQ(run.console.cursor_column(), 1);
    }
  }
}

TEST(ProfileGraph, InputLineBlankedUnderTheGraph) {
  GraphRun run;
  load_closed_profile(run.state, 8);
  run.state.result.height_sum = 1;
  run.console.locate(28, 1);
  run.console.print_text(std::string(80, 'z'));
  ASSERT_TRUE(run.show());
  // clear_screen already blanks it; the line is blanked again, column 80 aside.
  EXPECT_EQ(run.row(28), "");
}

TEST(ProfileGraph, BarLoopEndsWhateverTheRadii) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> radii_cases = {
      {100, 50},      // a negative width
      {-1e9f, 100},   // steps of 1.998 no longer advance x
      {-1e7f, 100},   // x starts far to the left and advances slowly
      {1e30f, 100},   // a huge width and a huge ordinate
      {1e-30f, 100},  // a zone so thin its width vanishes
      {-100, 100},    // the inner edge far outside the screen
      {50, 50, 100},  // a zone of width 0
      {inf, 100},     // radii beyond single precision
      {nan, 100},    {100, nan}, {50, 1e38f, 100},
  };
  for (const auto& radii : radii_cases) {
    SCOPED_TRACE(::testing::PrintToString(radii));
    GraphRun run;
    std::vector<std::pair<float, float>> zones;
    for (float r : radii) zones.push_back({r, 0.01f});
    run.reduce(200, 1200, -1, zones);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.show());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(run.backend.waits(), 1u);
    EXPECT_EQ(run.row(3).substr(0, 5), "    D");
  }

  // Hand-filled cells the reduction never leaves: infinite and NaN widths,
  // rises and positions.
  for (auto [width, dh] : std::vector<std::pair<float, float>>{
           {inf, 1}, {nan, 1}, {0, 0}, {0, 1}, {1e-40f, 1e30f}, {-inf, 1}, {50, inf}, {50, nan}}) {
    SCOPED_TRACE(std::to_string(width) + " " + std::to_string(dh));
    GraphRun run;
    load_closed_profile(run.state, 8);
    run.state.zones.at(1, kLargZone) = width;
    run.state.zones.at(1, kDh) = dh;
    run.state.zones.at(2, kDh) = dh;
    ASSERT_TRUE(run.show());
    EXPECT_EQ(run.backend.waits(), 1u);
  }
}

}  // namespace
}  // namespace foucault
