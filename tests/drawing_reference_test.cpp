// The fast drawing loops against slow references written the plain way: a
// fill that visits pixel by pixel with a visited array, lines stepped and
// clipped pixel by pixel, blocks combined pixel by pixel. Compared on the
// program's own pictures and on seeded random shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "graphics/profile_graph.h"
#include "graphics/title_disc.h"
#include "graphics/title_picture.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

using testing::ScriptedRun;

const std::string kLightChecker("\x55\x55\x55\x00\xAA\xAA\xAA\x00", 8);
const std::string kDarkChecker("\x00\x00\x00\xAA\x00\x00\x00\x55", 8);

bool on_screen(long long x, long long y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kGraphicsHeight;
}

// The region of a fill as first written: a pixel stack and a visited array,
// every 4-connected pixel whose attribute is not the border's, as indices
// into the screen's pixels.
std::vector<int> reference_region(const std::vector<std::uint8_t>& pixels, int x, int y,
                                  int border) {
  std::vector<int> region;
  if (!on_screen(x, y) || pixels[static_cast<std::size_t>(y * kScreenWidth + x)] == border)
    return region;
  std::vector<std::uint8_t> visited(pixels.size(), 0);
  std::vector<int> pending{y * kScreenWidth + x};
  visited[static_cast<std::size_t>(pending.back())] = 1;
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    region.push_back(index);
    const int px = index % kScreenWidth;
    const int py = index / kScreenWidth;
    const int neighbours[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& [nx, ny] : neighbours) {
      if (!on_screen(nx, ny)) continue;
      const auto next = static_cast<std::size_t>(ny * kScreenWidth + nx);
      if (visited[next]) continue;
      visited[next] = 1;
      if (pixels[next] != border) pending.push_back(static_cast<int>(next));
    }
  }
  return region;
}

int reference_tile_attribute(const std::string& tile, int x, int y) {
  const std::size_t rows = tile.size() / 4;
  int attribute = 0;
  for (std::size_t plane = 0; plane < 4; ++plane) {
    const auto byte =
        static_cast<unsigned char>(tile[(static_cast<std::size_t>(y) % rows) * 4 + plane]);
    if ((byte >> (7 - x % 8)) & 1u) attribute |= 1 << plane;
  }
  return attribute;
}

// A fill with the reference on a copy of the screen, and with the console;
// the two screens must agree in every pixel. An empty tile means a plain fill.
void expect_same_fill(Console& console, int x, int y, int border, int fill,
                      const std::string& tile) {
  std::vector<std::uint8_t> want = console.screen().compose().pixels;
  for (const int index : reference_region(want, x, y, border)) {
    const int attribute =
        tile.empty() ? fill
                     : reference_tile_attribute(tile, index % kScreenWidth, index / kScreenWidth);
    want[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(attribute);
  }
  if (tile.empty()) {
    console.flood_fill({double(x), double(y)}, fill, border);
  } else {
    console.flood_fill_tiled({double(x), double(y)}, tile, border);
  }
  const std::vector<std::uint8_t> got = console.screen().compose().pixels;
  const auto at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
  ASSERT_TRUE(got == want) << "fill from " << x << "," << y << " border " << border
                           << ": first difference at pixel " << at % kScreenWidth << ","
                           << at / kScreenWidth;
}

// Fills from a grid of starts over a picture, each on the picture as it
// was, the borders and the kinds of fill taken in turn.
void expect_same_fills_over(const Screen& picture, const std::vector<int>& borders) {
  const std::string tiles[] = {std::string(), kLightChecker, kDarkChecker};
  int turn = 0;
  for (int y = 3; y < kGraphicsHeight; y += 67) {
    for (int x = 5; x < kScreenWidth; x += 91, ++turn) {
      const std::string& tile = tiles[turn % 3];
      const int border = borders[static_cast<std::size_t>(turn) % borders.size()];
      ScriptedRun run;
      run.console.set_mode(ScreenMode::graphics);
      run.console.screen() = picture;
      expect_same_fill(run.console, x, y, border, (x + y) % 16, tile);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// The screens the program fills on, kept as they stood after drawing.
TEST(DrawingReference, FillsOverTheProgramsPictures) {
  {
    SCOPED_TRACE("title disc");
    ScriptedRun run;
    draw_title_disc(run.console);
    expect_same_fills_over(run.console.screen(), {15, 12});
  }
  {
    SCOPED_TRACE("entry form");
    ScriptedRun run;
    draw_entry_form(run.console, run.state);
    expect_same_fills_over(run.console.screen(), {15, 14, 7});
  }
}

// The pictures the program draws with its own fills, as they were drawn by
// the fills first written (pixel checksums of the whole screen).
TEST(DrawingReference, TheProgramsPicturesAreUnchanged) {
  auto checksum = [](const Screen& screen) {
    std::uint32_t hash = 2166136261u;
    for (std::uint8_t p : screen.compose().pixels) hash = (hash ^ p) * 16777619u;
    return hash;
  };
  ScriptedRun disc;
  draw_title_disc(disc.console);
  EXPECT_EQ(checksum(disc.console.screen()), 167343975u);
  ScriptedRun form;
  draw_entry_form(form.console, form.state);
  EXPECT_EQ(checksum(form.console.screen()), 3821022742u);
}

// Random outlines in random colours, then fills from random starts with
// random borders, fill colours and tiles, on the same screen one after the
// other: fills over fills, fills of the border colour, starts at the edges.
TEST(DrawingReference, FillsOverRandomShapes) {
  std::mt19937 random(20240611);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int screen = 0; screen < 6; ++screen) {
    SCOPED_TRACE(screen);
    ScriptedRun run;
    Console& console = run.console;
    console.set_mode(ScreenMode::graphics);
    for (int shape = 0; shape < 40; ++shape) {
      const int colour = uniform(0, 15);
      switch (uniform(0, 2)) {
        case 0:
          console.draw_line({double(uniform(-50, 690)), double(uniform(-50, 530))},
                            {double(uniform(-50, 690)), double(uniform(-50, 530))},
                            LineOptions{.color = colour});
          break;
        case 1:
          console.draw_line({double(uniform(-50, 690)), double(uniform(-50, 530))},
                            {double(uniform(-50, 690)), double(uniform(-50, 530))},
                            LineOptions{.color = colour, .kind = LineKind::box});
          break;
        default:
          console.draw_ellipse({double(uniform(0, 639)), double(uniform(0, 479))}, uniform(1, 300),
                               EllipseOptions{.color = colour, .aspect = uniform(1, 20) / 10.0});
          break;
      }
    }
    for (int fill = 0; fill < 20; ++fill) {
      std::string tile;
      if (fill % 3 == 1) {
        for (int k = 4 * uniform(1, 6); k > 0; --k) tile += static_cast<char>(uniform(0, 255));
      }
      const int x = fill % 5 == 0 ? uniform(0, 1) * 639 : uniform(0, 639);
      const int y = fill % 7 == 0 ? uniform(0, 1) * 479 : uniform(0, 479);
      expect_same_fill(console, x, y, uniform(0, 15), uniform(0, 15), tile);
      if (HasFatalFailure()) return;
    }
  }
}

// A line stepped pixel by pixel from its first end: the minor coordinate
// rounded to the nearest, halves away from the first end, each pixel clipped.
std::vector<std::uint8_t> reference_line(long long x0, long long y0, long long x1, long long y1,
                                         std::uint16_t style, int colour) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kScreenWidth) * kGraphicsHeight, 0);
  const long long dx = x1 - x0;
  const long long dy = y1 - y0;
  const long long n = std::max(std::llabs(dx), std::llabs(dy));
  for (long long i = 0; i <= n; ++i) {
    auto along = [&](long long d) {
      if (n == 0) return 0LL;
      const long long k = (2 * i * std::llabs(d) + n) / (2 * n);
      return d >= 0 ? k : -k;
    };
    const long long x = x0 + along(dx);
    const long long y = y0 + along(dy);
    if (((style >> (15 - (i & 15))) & 1u) && on_screen(x, y))
      pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(colour);
  }
  return pixels;
}

TEST(DrawingReference, LinesClippedAtEveryEdge) {
  std::mt19937 random(77);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int line = 0; line < 400; ++line) {
    // Ends well inside, near the edges or far outside, in every direction.
    auto coordinate = [&](int size) {
      switch (uniform(0, 2)) {
        case 0:
          return uniform(0, size - 1);
        case 1:
          return uniform(-3, 2) + (uniform(0, 1) ? 0 : size - 1);
        default:
          return uniform(-2000, size + 2000);
      }
    };
    const int x0 = coordinate(kScreenWidth), y0 = coordinate(kGraphicsHeight);
    const int x1 = coordinate(kScreenWidth), y1 = line % 4 == 0 ? y0 : coordinate(kGraphicsHeight);
    const auto style = static_cast<std::uint16_t>(line % 2 == 0 ? 0xFFFF : uniform(0, 0xFFFF));
    ScriptedRun run;
    run.console.set_mode(ScreenMode::graphics);
    run.console.draw_line({double(x0), double(y0)}, {double(x1), double(y1)},
                          LineOptions{.color = 9, .style = style});
    ASSERT_EQ(run.console.screen().compose().pixels, reference_line(x0, y0, x1, y1, style, 9))
        << x0 << "," << y0 << " to " << x1 << "," << y1 << " style " << style;
  }
}

TEST(DrawingReference, BlocksPutAnywhereWithEveryAction) {
  ScriptedRun source;
  draw_title_disc(source.console);
  Block block;
  source.console.save_block({150, 30}, {300, 200}, block);
  std::mt19937 random(5);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int put = 0; put < 60; ++put) {
    const auto action = static_cast<PutAction>(put % 5);
    const int left = uniform(-200, 700);
    const int top = uniform(-200, 520);
    ScriptedRun run;
    draw_entry_form(run.console, run.state);
    run.console.clear_window();
    Screen expected = run.console.screen();
    for (int y = 0; y < block.height; ++y) {
      for (int x = 0; x < block.width; ++x) {
        if (!on_screen(left + x, top + y)) continue;
        const int saved = block.pixels[static_cast<std::size_t>(y * block.width + x)];
        const int shown = expected.pixel(left + x, top + y);
        const int results[] = {shown | saved, shown & saved, ~saved & 15, saved, shown ^ saved};
        expected.set_pixel(left + x, top + y, static_cast<std::uint8_t>(results[put % 5]));
      }
    }
    run.console.put_block({double(left), double(top)}, block, action);
    ASSERT_EQ(run.console.screen().compose().pixels, expected.compose().pixels)
        << "action " << put % 5 << " at " << left << "," << top;
  }
}

}  // namespace
}  // namespace foucault
