// The drawing primitives of the console: window mapping, lines and boxes,
// ellipses, fills, palette and blocks, with clipping and absurd inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <utility>

#include "console/console.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

// A console in graphics mode, on a blank screen.
struct DrawRun : testing::ScriptedRun {
  DrawRun() { console.set_mode(ScreenMode::graphics); }
  const Screen& screen() const { return console.screen(); }
  int pixel(int x, int y) const { return screen().pixel(x, y); }
  // The pixels of the attribute, or of any attribute but 0 when empty.
  PixelSet lit(std::optional<int> attribute = std::nullopt) const {
    PixelSet pixels;
    for (int y = 0; y < kGraphicsHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int a = pixel(x, y);
        if (attribute ? a == *attribute : a != 0) pixels.insert({x, y});
      }
    }
    return pixels;
  }
};

PixelSet rectangle_outline(int left, int top, int right, int bottom) {
  PixelSet pixels;
  for (int x = left; x <= right; ++x) pixels.insert({x, top}), pixels.insert({x, bottom});
  for (int y = top; y <= bottom; ++y) pixels.insert({left, y}), pixels.insert({right, y});
  return pixels;
}

PixelSet rectangle_area(int left, int top, int right, int bottom) {
  PixelSet pixels;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) pixels.insert({x, y});
  }
  return pixels;
}

TEST(WorldWindow, MapsCornersAndPointsToTheRoundedPixel) {
  struct Case {
    double x1, y1, x2, y2;
    Orientation orientation;
    double x, y;
    int column, row;
  };
  const Case cases[] = {
      // The window of the table and the graph, y upward.
      {0, -24, 255, 175, Orientation::upward, 0, 0, 0, 421},
      {0, -24, 255, 175, Orientation::upward, 255, 175, 639, 0},
      {0, -24, 255, 175, Orientation::upward, 0, -24, 0, 479},
      {0, -24, 255, 175, Orientation::upward, 0, 160, 0, 36},
      {0, -24, 255, 175, Orientation::upward, 0, 120, 0, 132},
      {0, -24, 255, 175, Orientation::upward, 0, 80, 0, 229},
      // The same corners given the other way round.
      {255, 175, 0, -24, Orientation::upward, 0, 80, 0, 229},
      // The window of the entry screens, y downward, corners unsorted.
      {0, 430, 640, -50, Orientation::screen, 170, 0, 170, 50},
      {0, 430, 640, -50, Orientation::screen, 320, 200, 320, 249},
      {0, 430, 640, -50, Orientation::screen, 320, 230, 320, 279},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "window (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << ","
                                      << c.y2 << ") point (" << c.x << "," << c.y << ")");
    DrawRun run;
    run.console.set_window(c.x1, c.y1, c.x2, c.y2, c.orientation);
    run.console.plot_point({c.x, c.y});
    EXPECT_EQ(run.lit(), (PixelSet{{c.column, c.row}}));
  }
}

TEST(WorldWindow, FactorDegenerateWindowAndRemoval) {
  DrawRun run;
  Console& console = run.console;
  EXPECT_EQ(console.x_factor(), 1.0);
  EXPECT_EQ(console.to_pixel_y(37.5), 37.5);
  console.set_window(0, -24, 255, 175, Orientation::upward);
  EXPECT_DOUBLE_EQ(console.x_factor(), 639.0 / 255.0);
  // Equal corners leave the window in force.
  console.set_window(3, 0, 3, 10, Orientation::screen);
  console.set_window(0, 5, 10, 5, Orientation::screen);
  EXPECT_DOUBLE_EQ(console.to_pixel_y(-24), 479);
  console.clear_window();
  EXPECT_FALSE(console.has_window());
  EXPECT_EQ(console.to_pixel_x(12), 12);
}

TEST(DrawLine, DottedStyleDrawsEveryOtherPixel) {
  DrawRun run;
  run.console.draw_line({0, 10}, {31, 10}, LineOptions{.color = 4, .style = 0x5555});
  PixelSet odd;
  for (int x = 1; x < 32; x += 2) odd.insert({x, 10});
  EXPECT_EQ(run.lit(4), odd);
  EXPECT_EQ(run.lit().size(), odd.size());
}

TEST(DrawLine, StyleLeavesClearBitsUntouched) {
  DrawRun run;
  run.console.draw_line({0, 5}, {15, 5}, LineOptions{.color = 2, .kind = LineKind::filled_box});
  run.console.draw_line({0, 5}, {15, 5}, LineOptions{.color = 9, .style = 0xF000});
  EXPECT_EQ(run.lit(9), (PixelSet{{0, 5}, {1, 5}, {2, 5}, {3, 5}}));
  EXPECT_EQ(run.lit(2).size(), 12u);
}

TEST(DrawLine, BoxOutlineFilledBoxAndTheirStyle) {
  {
    DrawRun run;
    run.console.draw_line({20, 15}, {10, 10}, LineOptions{.color = 3, .kind = LineKind::box});
    EXPECT_EQ(run.lit(), rectangle_outline(10, 10, 20, 15));
  }
  {
    // A filled box takes no style.
    DrawRun run;
    run.console.draw_line({10, 10}, {20, 15},
                          LineOptions{.color = 3, .style = 0x5555, .kind = LineKind::filled_box});
    EXPECT_EQ(run.lit(3), rectangle_area(10, 10, 20, 15));
  }
  {
    // The style runs on round the corners: on a 30-pixel outline every
    // other pixel is drawn and no two drawn pixels touch.
    DrawRun run;
    run.console.draw_line({10, 10}, {20, 15},
                          LineOptions{.color = 3, .style = 0x5555, .kind = LineKind::box});
    const PixelSet drawn = run.lit();
    EXPECT_EQ(drawn.size(), 15u);
    for (const auto& [x, y] : drawn) {
      EXPECT_TRUE(rectangle_outline(10, 10, 20, 15).count({x, y}));
      EXPECT_FALSE(drawn.count({x + 1, y}) || drawn.count({x, y + 1})) << x << "," << y;
    }
  }
}

TEST(DrawLine, RelativeSecondPointAndTheLastPoint) {
  DrawRun run;
  Console& console = run.console;
  console.set_color(6);
  console.draw_line({10, 20}, {5, -3}, LineOptions{.second = SecondPoint::relative});
  EXPECT_EQ(console.last_x(), 15);
  EXPECT_EQ(console.last_y(), 17);
  EXPECT_EQ(run.pixel(15, 17), 6);
  // From the last point, in the current colour.
  console.draw_line_from_last({15, 30});
  EXPECT_EQ(run.pixel(15, 30), 6);
  EXPECT_EQ(run.pixel(15, 24), 6);
  EXPECT_EQ(run.lit().size(), 6u + 13u);

  // Under a window the offset is a world distance and the last point a pixel.
  DrawRun world;
  world.console.set_window(0, -24, 255, 175, Orientation::upward);
  world.console.draw_line({0, 0}, {0, 160},
                          LineOptions{.color = 7, .second = SecondPoint::relative});
  EXPECT_EQ(world.lit(), rectangle_area(0, 36, 0, 421));
  EXPECT_DOUBLE_EQ(world.console.last_y(), world.console.to_pixel_y(160));
  world.console.draw_line_from_last({255, 0},
                                    LineOptions{.color = 7, .second = SecondPoint::relative});
  EXPECT_EQ(world.pixel(639, 36), 7);
}

TEST(DrawLine, ClippedAtTheEdgesAndSafeWithAbsurdCoordinates) {
  DrawRun run;
  Console& console = run.console;
  // Far outside on both sides: only the visible run is drawn.
  console.draw_line({-100000, 5}, {100000, 5}, LineOptions{.color = 1});
  EXPECT_EQ(run.lit(1), rectangle_area(0, 5, 639, 5));
  console.draw_line({-100, -100}, {739, 739}, LineOptions{.color = 2});
  const PixelSet diagonal = run.lit(2);
  EXPECT_EQ(diagonal.size(), 480u);
  EXPECT_TRUE(diagonal.count({0, 0}) && diagonal.count({479, 479}));
  const std::size_t before = run.lit().size();

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Point absurd[][2] = {{{-1e9, 0}, {1e9, 0}}, {{nan, 10}, {20, 10}},    {{0, 0}, {inf, 0}},
                             {{0, -inf}, {5, 5}},   {{1e300, 1e300}, {0, 0}}, {{0, 0}, {0, nan}}};
  for (const auto& line : absurd) {
    for (LineKind kind : {LineKind::line, LineKind::box, LineKind::filled_box}) {
      console.draw_line(line[0], line[1], LineOptions{.color = 12, .kind = kind});
    }
  }
  console.plot_point({nan, 3});
  console.draw_ellipse({nan, 100}, 10);
  console.draw_ellipse({100, 100}, 1e9);
  console.draw_ellipse({100, 100}, inf);
  console.draw_ellipse({100, 100}, 10, EllipseOptions{.start = nan});
  console.draw_ellipse({100, 100}, 10, EllipseOptions{.aspect = inf});
  console.flood_fill({nan, 0}, 12, 15);
  console.flood_fill_tiled({0, inf}, "\xFF\xFF\xFF\xFF", 15);
  console.put_block({nan, 0}, Block{1, 1, {12}}, PutAction::copy);
  // A window that maps everything far away.
  console.set_window(0, 0, 1e-300, 1e-300, Orientation::upward);
  console.draw_line({1, 1}, {2, 2}, LineOptions{.color = 12});
  EXPECT_EQ(run.lit(12).size(), 0u);
  EXPECT_EQ(run.lit().size(), before);
}

TEST(DrawEllipse, CircleIsClosedAndRoundWithTheCentreAsLastPoint) {
  DrawRun run;
  run.console.draw_ellipse({100, 100}, 20, EllipseOptions{.color = 15});
  const PixelSet outline = run.lit();
  for (const auto& [x, y] : outline) {
    EXPECT_NEAR(std::hypot(x - 100, y - 100), 20, 0.75) << x << "," << y;
  }
  for (auto p :
       {std::pair{120, 100}, std::pair{80, 100}, std::pair{100, 80}, std::pair{100, 120}}) {
    EXPECT_TRUE(outline.count(p)) << p.first << "," << p.second;
  }
  EXPECT_EQ(run.console.last_x(), 100);
  EXPECT_EQ(run.console.last_y(), 100);
  // Closed: a fill from the centre stays inside.
  run.console.flood_fill({100, 100}, 4, 15);
  const PixelSet inside = run.lit(4);
  EXPECT_GT(inside.size(), 1000u);
  for (const auto& [x, y] : inside) ASSERT_LT(std::hypot(x - 100, y - 100), 20) << x << "," << y;
}

TEST(DrawEllipse, AspectAndRadiusInWorldUnits) {
  DrawRun run;
  run.console.draw_ellipse({300, 200}, 40, EllipseOptions{.color = 5, .aspect = 0.5});
  EXPECT_EQ(run.pixel(340, 200), 5);
  EXPECT_EQ(run.pixel(300, 180), 5);
  EXPECT_EQ(run.pixel(300, 220), 5);
  EXPECT_EQ(run.pixel(300, 179), 0);

  // The radius is scaled by the x factor: 100 world units are 250.6 pixels.
  DrawRun world;
  world.console.set_window(0, -24, 255, 175, Orientation::upward);
  world.console.draw_ellipse({127.5, 75.5}, 100, EllipseOptions{.color = 5});
  int left = kScreenWidth;
  int right = -1;
  for (const auto& [x, y] : world.lit(5)) left = std::min(left, x), right = std::max(right, x);
  EXPECT_EQ(right - left, 2 * 251);
}

TEST(DrawEllipse, ArcsRunCounterClockwiseOnTheScreen) {
  for (Orientation orientation : {Orientation::upward, Orientation::screen}) {
    SCOPED_TRACE(orientation == Orientation::upward ? "upward" : "screen");
    DrawRun run;
    run.console.set_window(0, 0, 639, 479, orientation);
    const double cy = orientation == Orientation::upward ? 279 : 200;
    run.console.draw_ellipse({320, cy}, 50,
                             EllipseOptions{.color = 3, .start = 0, .end = std::numbers::pi / 2});
    const PixelSet arc = run.lit(3);
    EXPECT_TRUE(arc.count({370, 200}) && arc.count({320, 150}));
    for (const auto& [x, y] : arc) EXPECT_TRUE(x >= 320 && y <= 200) << x << "," << y;
  }
  // A start without end runs to the full turn: from pi, the lower half.
  DrawRun lower;
  lower.console.draw_ellipse({320, 200}, 50, EllipseOptions{.color = 3, .start = std::numbers::pi});
  EXPECT_TRUE(lower.lit(3).count({320, 250}));
  for (const auto& [x, y] : lower.lit(3)) EXPECT_GE(y, 200) << x << "," << y;
}

TEST(DrawEllipse, StartBeyondEndRunsThroughTheFullTurn) {
  DrawRun whole;
  whole.console.draw_ellipse({320, 200}, 150, EllipseOptions{.color = 3});
  DrawRun parts;
  parts.console.draw_ellipse({320, 200}, 150, EllipseOptions{.color = 8, .start = 0, .end = 0.34});
  parts.console.draw_ellipse({320, 200}, 150, EllipseOptions{.color = 3, .start = 0.34, .end = 0});
  EXPECT_EQ(parts.lit(), whole.lit());
  const PixelSet grey = parts.lit(8);
  EXPECT_GT(grey.size(), 40u);
  for (const auto& [x, y] : grey) EXPECT_TRUE(x > 455 && y >= 150 && y < 200) << x << "," << y;
}

// An arc ends on the outline pixel nearest to its exact end, so a line
// drawn to the nearby point of the circle closes the shape: here the end at
// 0.94 radians, about a pixel and a half short of the line at y = 150.
TEST(DrawEllipse, ArcEndsMeetLinesDrawnToTheCurve) {
  DrawRun run;
  Console& console = run.console;
  console.draw_ellipse({320, 200}, 60, EllipseOptions{.start = 5.29, .end = 0.94});
  console.draw_ellipse({320, 200}, 100, EllipseOptions{.start = 5.76, .end = 0.52});
  console.draw_line({407, 150}, {353, 150});
  console.draw_line({470, 200}, {380, 200});
  console.flood_fill({400, 190}, 12, 15);
  const PixelSet filled = run.lit(12);
  EXPECT_GT(filled.size(), 1000u);
  for (const auto& [x, y] : filled)
    ASSERT_TRUE(x > 350 && x < 420 && y > 150 && y < 200) << x << "," << y;
}

// A comb: a frame whose top edge grows teeth down to near the bottom, with
// other colours already inside. Every gap between the teeth fills; nothing
// crosses the border.
TEST(FloodFill, FillsACombCompletelyAndNeverCrossesTheBorder) {
  DrawRun run;
  Console& console = run.console;
  console.draw_line({12, 30}, {98, 30}, LineOptions{.color = 2, .style = 0x0F0F});
  console.draw_line({10, 10}, {100, 60}, LineOptions{.color = 15, .kind = LineKind::box});
  for (int x = 20; x <= 90; x += 10) {
    console.draw_line({double(x), 10}, {double(x), 55}, LineOptions{.color = 15});
  }
  console.plot_point({33, 20});
  const PixelSet border = run.lit(15);
  console.flood_fill({15, 58}, 4, 15);
  EXPECT_EQ(run.lit(15), border);
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 110; ++x) {
      const bool inside = x > 10 && x < 100 && y > 10 && y < 60;
      const int expected = border.count({x, y}) ? 15 : inside ? 4 : 0;
      ASSERT_EQ(run.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(FloodFill, StartOnTheBorderOrOffTheScreenDoesNothing) {
  DrawRun run;
  run.console.draw_line({0, 50}, {639, 50}, LineOptions{.color = 15});
  run.console.flood_fill({10, 50}, 4, 15);
  run.console.flood_fill({-1, 10}, 4, 15);
  run.console.flood_fill({700, 10}, 4, 15);
  EXPECT_TRUE(run.lit(4).empty());
  // A fill of the whole screen but the line.
  run.console.flood_fill({0, 0}, 4, 15);
  EXPECT_EQ(run.lit(4).size(), 640u * 50u);
}

TEST(FloodFillTiled, PlanesBitsAndRowsAnchoredToTheScreen) {
  DrawRun run;
  run.console.draw_line({8, 8}, {40, 20}, LineOptions{.color = 15, .kind = LineKind::box});
  // Row 0: plane k has bit 7 - k set, so column x mod 8 = k gets 2^k;
  // row 1: all planes of the leftmost pixel (15 is the border colour);
  // row 2: nothing; its extra byte is ignored.
  const std::string tile(
      "\x80\x40\x20\x10"
      "\x80\x80\x80\x80"
      "\x00\x00\x00\x00"
      "\x01",
      13);
  run.console.flood_fill_tiled({20, 15}, tile, 15);
  for (int y = 9; y < 20; ++y) {
    for (int x = 9; x < 40; ++x) {
      int expected = 0;
      if (y % 3 == 0 && x % 8 < 4) expected = 1 << (x % 8);
      if (y % 3 == 1 && x % 8 == 0) expected = 15;
      ASSERT_EQ(run.pixel(x, y), expected) << x << "," << y;
    }
  }
}

// The region is decided by the border colour alone: a tile of the border
// colour and of 0 neither stops the fill early nor makes it loop.
TEST(FloodFillTiled, TileOfTheBorderColourFillsCompletelyAndEnds) {
  DrawRun run;
  Console& console = run.console;
  console.draw_ellipse({200, 200}, 60, EllipseOptions{.color = 15});
  console.flood_fill({200, 200}, 9, 15);
  const PixelSet region = run.lit(9);
  ASSERT_GT(region.size(), 10000u);
  console.flood_fill_tiled({200, 200}, std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8), 15);
  for (const auto& [x, y] : region)
    ASSERT_EQ(run.pixel(x, y), y % 2 == 0 ? 15 : 0) << x << "," << y;
  // The even rows are now of the border colour: a fill on an odd row
  // stays on that row.
  console.flood_fill_tiled({200, 201}, std::string("\x00\x00\x00\x00\xAA\x00\x00\x00", 8), 15);
  for (const auto& [x, y] : region) {
    const int expected = y % 2 == 0 ? 15 : (y == 201 && x % 2 == 0) ? 1 : 0;
    ASSERT_EQ(run.pixel(x, y), expected) << x << "," << y;
  }
  // An empty tile or one shorter than a row does nothing.
  console.flood_fill_tiled({200, 201}, "", 15);
  console.flood_fill_tiled({200, 201}, "\x0F\x0F", 15);
  EXPECT_EQ(run.pixel(200, 201), 1);
}

TEST(SetPalette, RecoloursWhatIsDrawn) {
  DrawRun run;
  run.console.draw_line({0, 0}, {9, 9}, LineOptions{.color = 4, .kind = LineKind::filled_box});
  run.console.set_palette(4, 65536 * 10 + 256 * 20 + 30);
  const IndexedFrame frame = run.screen().compose();
  EXPECT_EQ(frame.palette[4], (Rgb6{30, 20, 10}));
  EXPECT_EQ(frame.pixels[0], 4);
  // Out of range: a component above 63, a negative colour, attribute 16.
  for (auto [attribute, colour] :
       {std::pair{4, 64L}, std::pair{4, 64L * 256}, std::pair{4, 64L * 65536}, std::pair{4, -1L},
        std::pair{16, 0L}, std::pair{-1, 0L}}) {
    run.console.set_palette(attribute, colour);
  }
  Palette expected = standard_palette();
  expected[4] = Rgb6{30, 20, 10};
  EXPECT_EQ(run.screen().palette(), expected);
}

TEST(Blocks, SaveIsInclusiveAndReadsZeroOffTheScreen) {
  DrawRun run;
  run.console.plot_point({0, 0});
  run.console.plot_point({1, 1});
  Block block;
  run.console.save_block({1, 1}, {-1, -1}, block);
  ASSERT_EQ(block.width, 3);
  ASSERT_EQ(block.height, 3);
  EXPECT_EQ(block.pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 15, 0, 0, 0, 15}));
}

TEST(Blocks, EachActionCombinesSavedAndShownAttributes) {
  struct Case {
    PutAction action;
    int first, second;  // on screen 6 and 10, saved 5 and 3
  };
  const Case cases[] = {{PutAction::or_, 7, 11},
                        {PutAction::and_, 4, 2},
                        {PutAction::inverted_copy, 10, 12},
                        {PutAction::copy, 5, 3},
                        {PutAction::xor_, 3, 9}};
  const Block block{2, 1, {5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    DrawRun run;
    run.console.draw_line({100, 50}, {100, 50}, LineOptions{.color = 6});
    run.console.draw_line({101, 50}, {101, 50}, LineOptions{.color = 10});
    run.console.put_block({100, 50}, block, c.action);
    EXPECT_EQ(run.pixel(100, 50), c.first);
    EXPECT_EQ(run.pixel(101, 50), c.second);
    EXPECT_EQ(run.lit().size(), 2u);
  }
}

TEST(Blocks, ExclusiveOrTwiceRestoresTheScreenAlsoAtTheEdges) {
  DrawRun run;
  Console& console = run.console;
  console.draw_ellipse({320, 240}, 200, EllipseOptions{.color = 15});
  console.flood_fill({320, 240}, 6, 15);
  console.draw_line({0, 0}, {639, 479}, LineOptions{.color = 11});
  Block block;
  console.save_block({250, 150}, {400, 330}, block);
  const IndexedFrame before = run.screen().compose();
  for (Point at : {Point{300, 200}, Point{-60, -20}, Point{560, 400}}) {
    console.put_block(at, block, PutAction::xor_);
    EXPECT_NE(run.screen().compose().pixels, before.pixels);
    console.put_block(at, block, PutAction::xor_);
    EXPECT_EQ(run.screen().compose().pixels, before.pixels);
  }
  // Under a window the top-left corner is the mapped point.
  console.set_window(0, 430, 640, -50, Orientation::screen);
  console.put_block({170, 0}, Block{1, 1, {1}}, PutAction::xor_);
  EXPECT_EQ(run.pixel(170, 50), before.pixels[50 * kScreenWidth + 170] ^ 1);
}

}  // namespace
}  // namespace foucault
