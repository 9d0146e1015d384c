// The pictures of the entry screens: the title disc drawn unseen and kept,
// shown again in greys by exclusive or, and the checkered cylinder of the form.
#include "graphics/title_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "graphics/title_disc.h"
#include "tests/support/script_backend.h"

namespace foucault {
namespace {

using testing::ScriptedRun;

constexpr int kBlockLeft = 170;
constexpr int kBlockTop = 50;
constexpr int kBlockSize = 301;

std::uint8_t block_pixel(const Block& block, int x, int y) {
  return block.pixels.at(static_cast<std::size_t>(y * block.width + x));
}

TEST(TitlePicture, NothingShowsWhileTheDiscIsDrawn) {
  ScriptedRun run;
  draw_title_disc(run.console);
  const IndexedFrame frame = run.console.screen().compose();
  ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(kScreenWidth * kGraphicsHeight));
  std::set<int> used;
  int drawn = 0;
  for (std::uint8_t attribute : frame.pixels) {
    used.insert(attribute);
    drawn += attribute != 0;
    ASSERT_EQ(frame.palette[attribute], (Rgb6{0, 0, 0})) << "attribute " << int{attribute};
  }
  EXPECT_GT(drawn, 30000);
  EXPECT_EQ(used.count(14), 0u);
  for (int attribute : {6, 8, 12, 13, 15}) EXPECT_EQ(used.count(attribute), 1u) << attribute;
}

TEST(TitlePicture, IsSavedFromTheDiscAndTheTextModeComesBack) {
  ScriptedRun drawn;
  draw_title_disc(drawn.console);
  const Screen& disc = drawn.console.screen();

  // The block kept is built in; the console is left as the drawing, the
  // save and the return to text mode leave it.
  ScriptedRun run;
  draw_title_picture(run.console, run.state);
  const Console& after = run.console;
  EXPECT_EQ(after.screen().mode(), ScreenMode::text);
  EXPECT_EQ(after.screen().palette(), standard_palette());
  EXPECT_EQ(after.screen().compose().pixels, ScriptedRun().console.screen().compose().pixels);
  EXPECT_EQ(after.screen().text_lines(), ScriptedRun().console.screen().text_lines());
  EXPECT_EQ(std::pair(after.cursor_row(), after.cursor_column()), std::pair(1, 1));
  EXPECT_EQ(after.color(), 7);
  EXPECT_FALSE(after.has_window());
  EXPECT_EQ(std::pair(after.last_x(), after.last_y()),
            std::pair(drawn.console.last_x(), drawn.console.last_y()));
  EXPECT_EQ(run.state.light_checker_tile, std::string("\x55\x55\x55\x00\xAA\xAA\xAA\x00", 8));

  const Block& image = run.state.title_image;
  ASSERT_EQ(image.width, kBlockSize);
  ASSERT_EQ(image.height, kBlockSize);
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(kBlockSize * kBlockSize));
  int differing = 0;
  for (int y = 0; y < kBlockSize; ++y) {
    for (int x = 0; x < kBlockSize; ++x) {
      differing += block_pixel(image, x, y) != disc.pixel(kBlockLeft + x, kBlockTop + y);
    }
  }
  EXPECT_EQ(differing, 0);

  // The strip of twelve boxes, each overlapping the next by one column, seen
  // where no fill reaches it.
  for (int x = 271; x <= 319; ++x) {
    const int box = std::min(12, (x - 267) / 4);
    EXPECT_EQ(block_pixel(image, x - kBlockLeft, 185 - kBlockTop), box) << "x " << x;
  }
  // The outer circle is an outline of 15 but for its arc of colour 8, between
  // the horizontal radius on the right and the level y = 150; the only other
  // 8 is the strip's box.
  EXPECT_EQ(block_pixel(image, 320 - kBlockLeft, 50 - kBlockTop), 15);
  EXPECT_EQ(block_pixel(image, 320 - kBlockLeft, 350 - kBlockTop), 15);
  for (int y : {120, 220, 280}) {
    int x = 0;
    while (x < kBlockSize - 1 && block_pixel(image, x, y - kBlockTop) == 0) ++x;
    EXPECT_EQ(block_pixel(image, x, y - kBlockTop), 15) << "leftmost on row " << y;
  }
  int grey_arc = 0;
  std::map<int, int> counts;
  for (int y = 0; y < kBlockSize; ++y) {
    for (int x = 0; x < kBlockSize; ++x) {
      const int attribute = block_pixel(image, x, y);
      ++counts[attribute];
      const int disc_x = kBlockLeft + x;
      const int disc_y = kBlockTop + y;
      if (attribute != 8 || (disc_x >= 299 && disc_x <= 302 && disc_y >= 150 && disc_y <= 250))
        continue;
      ++grey_arc;
      EXPECT_GE(disc_x, 455);
      EXPECT_GE(disc_y, 145);
      EXPECT_LE(disc_y, 201);
    }
  }
  EXPECT_GT(grey_arc, 20);
  // The regions: filled with 6, 12 and 13.
  for (int attribute : {6, 12, 13}) EXPECT_GT(counts[attribute], 500) << attribute;
  EXPECT_EQ(counts[14], 0);
}

// The screen in graphics mode, cleared, with the title picture just shown.
struct ShownPicture {
  ShownPicture() {
    draw_title_picture(run.console, run.state);
    run.console.set_mode(ScreenMode::graphics);
  }
  void show() {
    run.console.clear_screen();
    show_title_picture(run.console, run.state);
  }
  ScriptedRun run;
};

TEST(TitlePicture, ShowsInGreysWithThePaletteOfSinglePrecision) {
  ShownPicture shown;
  shown.show();
  const Palette& palette = shown.run.console.screen().palette();
  const int greys[] = {8, 12, 16, 20, 25, 29, 33, 37, 41, 46, 50};
  for (int attribute = 2; attribute <= 12; ++attribute) {
    const auto g = static_cast<std::uint8_t>(greys[attribute - 2]);
    EXPECT_EQ(palette[static_cast<std::size_t>(attribute)], (Rgb6{g, g, g})) << attribute;
  }
  EXPECT_EQ(palette[1], (Rgb6{2, 2, 2}));
  EXPECT_EQ(palette[13], (Rgb6{18, 9, 0}));
  const Palette standard = standard_palette();
  for (int attribute : {0, 14, 15}) EXPECT_EQ(palette[attribute], standard[attribute]) << attribute;
  EXPECT_EQ(shown.run.console.color(), 9);
  // The screen-oriented window of the entry screens.
  EXPECT_EQ(std::nearbyint(shown.run.console.to_pixel_x(170)), 170);
  EXPECT_EQ(std::nearbyint(shown.run.console.to_pixel_y(0)), 50);
  EXPECT_EQ(std::nearbyint(shown.run.console.to_pixel_y(430)), 479);
}

TEST(TitlePicture, IsPutByExclusiveOr) {
  ShownPicture shown;
  Console& console = shown.run.console;
  const Screen& screen = console.screen();
  const Block& image = shown.run.state.title_image;
  // Over a white square the outlines (15) cancel and the regions invert.
  console.draw_line({kBlockLeft, kBlockTop},
                    {kBlockLeft + kBlockSize - 1, kBlockTop + kBlockSize - 1},
                    LineOptions{.color = 15, .kind = LineKind::filled_box});
  show_title_picture(console, shown.run.state);
  int differing = 0;
  for (int y = 0; y < kBlockSize; ++y) {
    for (int x = 0; x < kBlockSize; ++x) {
      differing += screen.pixel(kBlockLeft + x, kBlockTop + y) != (block_pixel(image, x, y) ^ 15);
    }
  }
  EXPECT_EQ(differing, 0);

  // On a cleared screen it appears as saved, and a second put removes it.
  shown.show();
  differing = 0;
  for (int y = 0; y < kBlockSize; ++y) {
    for (int x = 0; x < kBlockSize; ++x) {
      differing += screen.pixel(kBlockLeft + x, kBlockTop + y) != block_pixel(image, x, y);
    }
  }
  EXPECT_EQ(differing, 0);
  console.put_block({170, 0}, image, PutAction::xor_);
  const IndexedFrame frame = screen.compose();
  for (std::uint8_t attribute : frame.pixels) ASSERT_EQ(attribute, 0);
}

class EntryForm : public ::testing::Test {
 protected:
  void SetUp() override {
    draw_title_picture(run_.console, run_.state);
    draw_entry_form(run_.console, run_.state);
  }
  const Screen& screen() const { return run_.console.screen(); }
  ScriptedRun run_;
};

TEST_F(EntryForm, CheckeredFacesAnchoredToTheScreen) {
  // The band between the two ellipses, and the upper face (the diameter
  // runs along pixel row 249).
  for (int x = 300; x <= 340; ++x) {
    for (int y = 328; y <= 350; ++y) {
      ASSERT_EQ(screen().pixel(x, y), (x + y) % 2 == 1 ? 7 : 0) << x << "," << y;
    }
    for (int y = 200; y <= 300; ++y) {
      if (y >= 247 && y <= 251) continue;
      ASSERT_EQ(screen().pixel(x, y), (x + y) % 2 == 0 ? 8 : 0) << x << "," << y;
    }
  }
  // Over the whole screen: the parities hold and neither fill leaks out.
  int light = 0;
  int dark = 0;
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int attribute = screen().pixel(x, y);
      const double dx = (x - 320) / 150.0;
      if (attribute == 7) {
        ++light;
        ASSERT_EQ((x + y) % 2, 1) << x << "," << y;
        // Between the sides, under the centre line, above the lower ellipse.
        ASSERT_GE(x, 169);
        ASSERT_LE(x, 470);
        ASSERT_GT(y, 249);
        ASSERT_LE(y, 279 + 75 * std::sqrt(std::max(0.0, 1 - dx * dx)) + 1.5) << x << "," << y;
      } else if (attribute == 8) {
        ++dark;
        ASSERT_EQ((x + y) % 2, 0) << x << "," << y;
        ASSERT_LE(dx * dx + ((y - 249) / 75.0) * ((y - 249) / 75.0), 1.05) << x << "," << y;
      } else {
        ASSERT_TRUE(attribute == 0 || attribute == 14 || attribute == 15) << x << "," << y;
      }
    }
  }
  EXPECT_GT(light, 3000);
  EXPECT_GT(dark, 15000);
}

TEST_F(EntryForm, OutlinesDiameterAndState) {
  for (int x = 172; x <= 466; ++x) ASSERT_EQ(screen().pixel(x, 249), 14) << x;
  // The two sides between the ellipses.
  EXPECT_EQ(screen().pixel(169, 265), 15);
  EXPECT_EQ(screen().pixel(469, 265), 15);
  // The lower ellipse's bottom and the upper one's top.
  EXPECT_EQ(screen().pixel(320, 354), 15);
  EXPECT_EQ(screen().pixel(320, 174), 15);
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{320, 100}, std::pair{320, 420},
                             std::pair{100, 249}, std::pair{560, 249}}) {
    EXPECT_EQ(screen().pixel(x, y), 0) << x << "," << y;
  }
  const Console& console = run_.console;
  EXPECT_EQ(screen().mode(), ScreenMode::graphics);
  EXPECT_EQ(console.color(), 7);
  EXPECT_EQ(std::nearbyint(console.to_pixel_x(320)), 320);
  EXPECT_EQ(std::nearbyint(console.to_pixel_y(200)), 249);
  EXPECT_EQ(std::nearbyint(console.to_pixel_y(230)), 279);
  EXPECT_EQ(std::nearbyint(console.to_pixel_y(-50)), 0);
}

}  // namespace
}  // namespace foucault
