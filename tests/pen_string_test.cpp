// Pen strings: the frames, the lambda sign and the double arrow, the reading
// of blanks and case, the one-move flags, and malformed strings.
#include "console/pen_string.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

struct PenRun : testing::ScriptedRun {
  PenRun() { console.set_mode(ScreenMode::graphics); }
  // Every pixel that is not 0, and their attributes.
  PixelSet lit() const {
    PixelSet pixels;
    for (int y = 0; y < kGraphicsHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (console.screen().pixel(x, y) != 0) pixels.insert({x, y});
      }
    }
    return pixels;
  }
  std::set<int> attributes() const {
    std::set<int> used;
    for (const auto& [x, y] : lit()) used.insert(console.screen().pixel(x, y));
    return used;
  }
};

// The pixels of straight strokes through the vertices; every stroke of the
// system's strings is horizontal, vertical or diagonal.
PixelSet polyline(const std::vector<std::pair<int, int>>& vertices) {
  PixelSet pixels{vertices.front()};
  for (std::size_t k = 1; k < vertices.size(); ++k) {
    auto [x, y] = vertices[k - 1];
    const auto [tx, ty] = vertices[k];
    while (x != tx || y != ty) {
      x += (tx > x) - (tx < x);
      y += (ty > y) - (ty < y);
      pixels.insert({x, y});
    }
  }
  return pixels;
}

PixelSet join(std::initializer_list<PixelSet> parts) {
  PixelSet all;
  for (const PixelSet& part : parts) all.insert(part.begin(), part.end());
  return all;
}

PixelSet rectangle(int left, int top, int right, int bottom) {
  return polyline({{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}});
}

// The strokes of the lambda sign from its start (x0, y0).
PixelSet lambda_pixels(int x0, int y0) {
  auto at = [&](std::vector<std::pair<int, int>> offsets) {
    for (auto& [x, y] : offsets) x += x0, y += y0;
    return polyline(offsets);
  };
  return join({at({{0, 0}, {1, 0}, {1, 1}, {-1, 1}}),
               at({{1, 2}, {2, 2}, {2, 5}, {1, 5}, {-2, 8}, {-2, 9}}),
               at({{4, 9}, {5, 9}, {5, 8}, {4, 8}, {4, 6}, {3, 7}, {3, 4}, {1, 2}, {1, 3}})});
}

TEST(PenString, FramesAreClosedOutlinesInColour10) {
  struct Case {
    std::string text;
    PixelSet pixels;
    std::pair<double, double> end;
  };
  const Case cases[] = {
      {"B m16,16 c10 Nr475 d320 r475 u320", rectangle(16, 16, 491, 336), {491, 16}},
      {"B  m100,10 c 10 nr 430 d 170 r430 u170  ", rectangle(100, 10, 530, 180), {530, 10}},
      {"Bm100,10c10nr430d170r430u170", rectangle(100, 10, 530, 180), {530, 10}},
      // Tabs, and blanks between the digits of a number.
      {"\tB m 1 00 ,\t10 C1 0 NR 4 30 D170 R430 U17 0", rectangle(100, 10, 530, 180), {530, 10}},
      {"B m100,275 c10 Nr430 d170 r430 u170", rectangle(100, 275, 530, 445), {530, 275}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PenRun run;
    run.console.draw_pen_string(c.text);
    EXPECT_EQ(run.lit(), c.pixels);
    EXPECT_EQ(run.attributes(), std::set<int>{10});
    // The first stroke left the pen in place: the last one ends in the
    // top right corner.
    EXPECT_EQ(run.console.last_x(), c.end.first);
    EXPECT_EQ(run.console.last_y(), c.end.second);
  }
}

TEST(PenString, LambdaPixelsAndFinalPosition) {
  PenRun run;
  run.console.draw_pen_string(lambda_at("BM 35,114"));
  const PixelSet expected = lambda_pixels(35, 114);
  EXPECT_EQ(run.lit(), expected);
  EXPECT_EQ(run.attributes(), std::set<int>{14});
  EXPECT_EQ(expected.begin()->first, 33);
  EXPECT_EQ(expected.rbegin()->first, 40);
  EXPECT_EQ(run.console.last_x(), 36);
  EXPECT_EQ(run.console.last_y(), 117);
}

TEST(PenString, SamePixelsUnderAWorldWindow) {
  PenRun plain;
  plain.console.draw_pen_string(lambda_at("BM 190,434"));
  for (Orientation orientation : {Orientation::upward, Orientation::screen}) {
    PenRun world;
    world.console.set_window(0, -24, 255, 175, orientation);
    world.console.draw_pen_string(lambda_at("BM 190,434"));
    EXPECT_EQ(world.lit(), plain.lit());
    EXPECT_EQ(world.lit(), lambda_pixels(190, 434));
    EXPECT_EQ(world.console.last_y(), 437);
  }
}

TEST(PenString, DoubleArrow) {
  PenRun run;
  run.console.draw_pen_string("c14 BM 35,178  E2 L4 F2 U18 G2 R4 H1");
  EXPECT_EQ(run.lit(), polyline({{35, 178},
                                 {37, 176},
                                 {33, 176},
                                 {35, 178},
                                 {35, 160},
                                 {33, 162},
                                 {37, 162},
                                 {36, 161}}));
  EXPECT_EQ(run.attributes(), std::set<int>{14});
}

TEST(PenString, BlindAndNoUpdateActOnOneMoveOnly) {
  struct Case {
    std::string text;
    PixelSet pixels;
    std::pair<double, double> end;
  };
  const Case cases[] = {
      {"bm10,10 bd1 br2 r1", polyline({{12, 11}, {13, 11}}), {13, 11}},
      {"BM10,10 NR3 D2",
       join({polyline({{10, 10}, {13, 10}}), polyline({{10, 10}, {10, 12}})}),
       {10, 12}},
      {"BM10,10 NBR3 D2", polyline({{10, 10}, {10, 12}}), {10, 12}},
      // A missing number moves one pixel.
      {"BM10,10 R E F", polyline({{10, 10}, {11, 10}, {12, 9}, {13, 10}}), {13, 10}},
      {"BM10,10 G H U L", polyline({{10, 10}, {9, 11}, {8, 10}, {8, 9}, {7, 9}}), {7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PenRun run;
    run.console.draw_pen_string(c.text);
    EXPECT_EQ(run.lit(), c.pixels);
    EXPECT_EQ(run.console.last_x(), c.end.first);
    EXPECT_EQ(run.console.last_y(), c.end.second);
  }
}

TEST(PenString, StartsAtTheLastPointAndKeepsTheCurrentColour) {
  PenRun run;
  Console& console = run.console;
  console.set_color(12);
  console.plot_point({50, 60});
  // Before any C the strokes take the current colour.
  console.draw_pen_string("R2 C3 D2");
  EXPECT_EQ(console.screen().pixel(51, 60), 12);
  EXPECT_EQ(console.screen().pixel(52, 62), 3);
  EXPECT_EQ(console.color(), 12);
  // The last point of a world window is a pixel.
  console.set_window(0, -24, 255, 175, Orientation::upward);
  console.plot_point({0, 0});
  console.draw_pen_string("C5 R3");
  EXPECT_EQ(console.screen().pixel(3, 421), 5);
}

TEST(PenString, StrokesAreClippedAndMalformedStringsStopThere) {
  struct Case {
    std::string text;
    PixelSet pixels;
  };
  const PixelSet five = polyline({{0, 5}, {5, 5}});
  const Case cases[] = {
      {"BM0,5 R5 X R5", five},
      {"BM0,5 R5 C", five},
      {"BM0,5 R5 C16 R5", five},
      {"BM0,5 R5 M10 R5", five},
      {"BM0,5 R5 M10, R5", five},
      {"BM0,5 R5 M,10 R5", five},
      {"BM0,5 R5 \x82 R5", five},
      {"", {}},
      {"BM 630,5 R 20", polyline({{630, 5}, {639, 5}})},
      {"BM 0,0 R99999999999999999999 L3", {}},
      {"BM 5,5 U999", polyline({{5, 5}, {5, 0}})},
      // A stroke to a pixel millions away is not drawn at all.
      {"BM 5,5 U9999999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PenRun run;
    run.console.draw_pen_string(c.text);
    EXPECT_EQ(run.lit(), c.pixels);
  }
  // In text mode nothing is drawn and the last point stays.
  testing::ScriptedRun text;
  text.console.draw_pen_string("BM 9,9 R3");
  EXPECT_EQ(text.console.last_x(), 0);
}

}  // namespace
}  // namespace foucault
