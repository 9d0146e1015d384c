// The screen model: palette, cells over pixels, scrolling, composition and
// the text dump.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/cp437.h"
#include "console/font.h"

namespace foucault {
namespace {

TEST(Palette, StandardColoursInSixBits) {
  // Bits 2, 1 and 0 of the index add 42 to red, green and blue, and bit 3 adds 21 to all three: 9
  // is {21, 21, 63}. Index 6 breaks the rule, with green 21 instead of 42.
  const Rgb6 expected[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                             {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                             {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                             {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  const Palette palette = standard_palette();
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(palette[static_cast<std::size_t>(i)], expected[i]);
  }
}

TEST(Palette, ComponentsTo8BitsRoundToNearest) {
  for (int c = 0; c < 64; ++c) {
    SCOPED_TRACE(c);
    // The scale is 85/21, so no value falls halfway between two integers. 32 gives 129.52 and must
    // become 130, where truncation would give 129.
    EXPECT_EQ(component_to_8bit(static_cast<std::uint8_t>(c)), std::lround(c * 255.0 / 63.0));
  }
}

// True when the pixels of the cell show exactly the glyph of `character`
// in `attribute` on attribute 0.
::testing::AssertionResult cell_shows(const std::vector<std::uint8_t>& pixels, int row, int column,
                                      unsigned char character, std::uint8_t attribute) {
  const Glyph& glyph = font_glyphs()[character];
  for (int dy = 0; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      // Cells count from 1 and pixels from 0: cell (2, 2) starts at x 8, y 16.
      const int x = (column - 1) * kCellWidth + dx;
      const int y = (row - 1) * kCellHeight + dy;
      // Bit 7 of a glyph row is its leftmost pixel; dx = 3 tests 0x10.
      const bool ink = (glyph[static_cast<std::size_t>(dy)] & (0x80u >> dx)) != 0;
      const std::uint8_t expected = ink ? attribute : 0;
      // The frame is stored row by row, so the index depends on the width alone and serves both
      // the 400 and the 480 line modes. Nothing checks the bounds here: the frame must contain the
      // cell.
      const std::uint8_t actual = pixels[static_cast<std::size_t>(y * kScreenWidth + x)];
      if (actual != expected) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                             << int{actual} << ", expected " << int{expected};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Screen, StartsInTextModeBlank) {
  const Screen screen;
  EXPECT_EQ(screen.mode(), ScreenMode::text);
  EXPECT_EQ(screen.rows(), 25);
  EXPECT_EQ(screen.palette(), standard_palette());
  const auto lines = screen.text_lines();
  // Stops here on a wrong count, since an empty list would pass the loop below without a single
  // comparison.
  ASSERT_EQ(lines.size(), 25u);
  for (const auto& line : lines) EXPECT_EQ(line, "");
}

TEST(Screen, GraphicsCharacterPaintsItsWholeCell) {
  Screen screen;
  screen.reset(ScreenMode::graphics);
  // A drawing under the cell, and one next to it.
  for (int x = 8; x < 24; ++x) screen.set_pixel(x, 20, 9);
  // This cell covers x 8..15 and y 16..31, so it replaces the left half of the line at y 20. Any 9
  // left between the strokes of the glyph fails cell_shows, which expects 0 there.
  screen.write_cell(2, 2, 'A', 14);
  EXPECT_EQ(screen.cell(2, 2).character, 'A');
  EXPECT_EQ(screen.cell(2, 2).attribute, 14);
  const IndexedFrame frame = screen.compose();
  ASSERT_EQ(frame.height, 480);
  EXPECT_TRUE(cell_shows(frame.pixels, 2, 2, 'A', 14));
  EXPECT_EQ(screen.pixel(16, 20), 9);  // the next cell keeps its drawing

  // A blank erases the drawing in its cell.
  screen.write_cell(2, 3, ' ', 14);
  // A blank has no ink, so its attribute 14 must not appear anywhere.
  for (int x = 16; x < 24; ++x) EXPECT_EQ(screen.pixel(x, 20), 0);
}

TEST(Screen, TextModeKeepsCellsAndComposesThemAt640x400) {
  Screen screen;
  screen.set_pixel(3, 3, 5);  // no pixels in text mode
  EXPECT_EQ(screen.pixel(3, 3), 0);
  // The two opposite corners: this cell ends at pixel (639, 399), the last of the frame, which
  // catches an offset in either direction.
  screen.write_cell(25, 80, 0x82, 7);
  screen.write_cell(1, 1, 'X', 12);
  const IndexedFrame frame = screen.compose();
  EXPECT_EQ(frame.width, 640);
  EXPECT_EQ(frame.height, 400);
  ASSERT_EQ(frame.pixels.size(), 640u * 400u);
  EXPECT_TRUE(cell_shows(frame.pixels, 25, 80, 0x82, 7));
  EXPECT_TRUE(cell_shows(frame.pixels, 1, 1, 'X', 12));
  EXPECT_TRUE(cell_shows(frame.pixels, 1, 2, ' ', 0));
}

TEST(Screen, ScrollMovesCellsAndPixelsUpOneRow) {
  Screen screen;
  screen.reset(ScreenMode::graphics);
  screen.write_cell(1, 1, 'a', 7);
  screen.write_cell(2, 1, 'b', 7);
  screen.write_cell(30, 5, 'z', 7);
  // A scroll moves pixels by one cell height, 16: y 19 goes to 3, and 479 to 463.
  screen.set_pixel(100, 16 + 3, 4);  // in row 2
  screen.set_pixel(200, 479, 6);     // bottom row
  screen.scroll_up();
  EXPECT_EQ(screen.cell(1, 1).character, 'b');
  EXPECT_EQ(screen.cell(29, 5).character, 'z');
  EXPECT_EQ(screen.cell(30, 5).character, ' ');
  EXPECT_EQ(screen.pixel(100, 3), 4);
  EXPECT_EQ(screen.pixel(100, 19), 0);
  EXPECT_EQ(screen.pixel(200, 463), 6);
  const IndexedFrame frame = screen.compose();
  for (int y = 464; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(frame.pixels[static_cast<std::size_t>(y * 640 + x)], 0) << x << ", " << y;
    }
  }
  EXPECT_TRUE(cell_shows(frame.pixels, 1, 1, 'b', 7));
}

TEST(Screen, TextModeScrollUsesTheTwentyFiveRows) {
  Screen screen;
  screen.write_cell(25, 1, 'q', 7);
  // The blank row enters at 25, the last row of text mode, not at 30 as in graphics mode.
  screen.scroll_up();
  EXPECT_EQ(screen.cell(24, 1).character, 'q');
  EXPECT_EQ(screen.cell(25, 1).character, ' ');
}

TEST(Screen, TextLinesAreUtf8WithoutTrailingBlanks) {
  Screen screen;
  // One byte per character, so each index is one cell: é takes two bytes in UTF-8 but one here.
  // The 13 characters fill columns 5 to 17.
  const std::string text = cp437("Diamétre «»  ");
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Through uint8_t because plain char may be signed, which would make é negative.
    screen.write_cell(3, static_cast<int>(i) + 5, static_cast<std::uint8_t>(text[i]), 7);
  }
  screen.write_cell(4, 1, 0, 7);  // a NUL counts as a blank
  screen.write_cell(4, 2, 'x', 7);
  screen.write_cell(4, 3, 0, 7);
  const auto lines = screen.text_lines();
  // Row 3 is index 2. The four blanks before the text stay, and the two after it go.
  EXPECT_EQ(lines[2], "    Diamétre «»");
  EXPECT_EQ(lines[3], " x");
}

TEST(Screen, ResetBlanksEverythingAndRestoresThePalette) {
  Screen screen;
  screen.reset(ScreenMode::graphics);
  screen.set_pixel(1, 1, 3);
  screen.write_cell(30, 80, 'k', 2);
  screen.palette()[3] = Rgb6{1, 2, 3};
  screen.clear();
  EXPECT_EQ(screen.pixel(1, 1), 0);
  EXPECT_EQ(screen.cell(30, 80).character, ' ');
  EXPECT_EQ(screen.palette()[3], (Rgb6{1, 2, 3}));  // clear keeps the palette
  // Drawn again because clear has just erased it; otherwise the check after the resets would prove
  // nothing.
  screen.set_pixel(1, 1, 3);
  screen.reset(ScreenMode::text);
  EXPECT_EQ(screen.rows(), 25);
  EXPECT_EQ(screen.palette(), standard_palette());
  // Pixels exist only in graphics mode, so the test returns to it to see that the old one is gone.
  screen.reset(ScreenMode::graphics);
  EXPECT_EQ(screen.pixel(1, 1), 0);
  EXPECT_EQ(screen.rows(), 30);
}

}  // namespace
}  // namespace foucault
