// The screen model: cells, pixels and palette, and the indexed frame the
// backends show.
#include "console/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "console/cp437.h"
#include "console/font.h"

namespace foucault {
namespace {

// Keeps a grid of character cells and a buffer of one attribute byte per pixel, and composes the
// picture from one of them. In graphics mode a cell write paints its glyph into the pixels at
// once, so text and drawing share one buffer and the later write wins. In text mode the pixel
// buffer stays out of use and each picture row is painted from the cells on demand. Both buffers
// have the graphics mode's size from the start, so a mode switch only blanks them and restores the
// palette.
constexpr Cell kBlankCell{' ', 0};

// Rows and columns count from 1: row 2, column 3 is index 80 + 2 = 82. Nothing is checked here, so
// callers must pass a position inside the grid.
std::size_t cell_index(int row, int column) {
  return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
}

std::size_t pixel_index(int x, int y) {
  return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
}

// Each byte of a glyph row spread to eight bytes, 1 where its bit is set,
// leftmost pixel first in memory.
constexpr std::array<std::uint64_t, 256> kSpreadBits = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::uint64_t spread = 0;
    // Bit 7 goes to the lowest byte: 0xC0, ink in the two leftmost pixels, becomes 0x0101.
    for (int dx = 0; dx < kCellWidth; ++dx) {
      if (bits & (0x80u >> dx)) spread |= std::uint64_t{1} << (8 * dx);
    }
    table[bits] = spread;
  }
  return table;
}();

// Eight pixels of one glyph row: the attribute where the glyph has ink, 0
// elsewhere.
void paint_glyph_row(std::uint8_t* target, std::uint8_t character, std::uint8_t attribute,
                     int glyph_row) {
  // The table puts the leftmost pixel in the lowest byte, which comes first in memory only on a
  // little-endian machine; elsewhere each glyph would be mirrored.
  static_assert(std::endian::native == std::endian::little);
  const std::uint8_t bits = font_glyphs()[character][static_cast<std::size_t>(glyph_row)];
  // Each byte is 0 or 1: the product carries into no other byte.
  const std::uint64_t row_pixels = kSpreadBits[bits] * attribute;
  // memcpy allows any alignment of the target, which may lie in a buffer handed to compose_row.
  std::memcpy(target, &row_pixels, sizeof row_pixels);
}

// Paints one glyph into an attribute buffer of kScreenWidth columns.
void paint_glyph(std::vector<std::uint8_t>& pixels, int row, int column, std::uint8_t character,
                 std::uint8_t attribute) {
  std::uint8_t* target =
      pixels.data() + pixel_index((column - 1) * kCellWidth, (row - 1) * kCellHeight);
  for (int dy = 0; dy < kCellHeight; ++dy, target += kScreenWidth) {
    paint_glyph_row(target, character, attribute, dy);
  }
}

}  // namespace

// The levels 0, 21, 42 and 63 become 0, 85, 170 and 255 in component_to_8bit.
Palette standard_palette() {
  return {{
      {0, 0, 0},
      {0, 0, 42},
      {0, 42, 0},
      {0, 42, 42},
      {42, 0, 0},
      {42, 0, 42},
      {42, 21, 0},
      {42, 42, 42},
      {21, 21, 21},
      {21, 21, 63},
      {21, 63, 21},
      {21, 63, 63},
      {63, 21, 21},
      {63, 21, 63},
      {63, 63, 21},
      {63, 63, 63},
  }};
}

Screen::Screen()
    : cells_(static_cast<std::size_t>(kGraphicsRows) * kColumns, kBlankCell),
      pixels_(static_cast<std::size_t>(kScreenWidth) * kGraphicsHeight, 0),
      palette_(standard_palette()) {}

void Screen::reset(ScreenMode mode) {
  mode_ = mode;
  clear();
  palette_ = standard_palette();
}

// The palette is left alone; only reset restores it.
void Screen::clear() {
  std::fill(cells_.begin(), cells_.end(), kBlankCell);
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
}

// With assertions compiled out, the clamp keeps the read inside the grid: row 40 in text mode
// gives row 25.
const Cell& Screen::cell(int row, int column) const {
  assert(row >= 1 && row <= rows() && column >= 1 && column <= kColumns);
  row = std::clamp(row, 1, rows());
  column = std::clamp(column, 1, kColumns);
  return cells_[cell_index(row, column)];
}

void Screen::write_cell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  // The limit follows the mode, so a write to row 26 is dropped in text mode but lands in graphics
  // mode.
  if (row < 1 || row > rows() || column < 1 || column > kColumns) return;
  cells_[cell_index(row, column)] = Cell{character, attribute};
  if (mode_ == ScreenMode::graphics) paint_glyph(pixels_, row, column, character, attribute);
}

void Screen::scroll_up() {
  const auto row_cells = static_cast<std::ptrdiff_t>(kColumns);
  const auto used = cells_.begin() + row_cells * rows();
  // The ranges overlap, which std::copy permits because the destination begins before the source.
  std::copy(cells_.begin() + row_cells, used, cells_.begin());
  std::fill(used - row_cells, used, kBlankCell);
  if (mode_ == ScreenMode::graphics) {
    // One text row is 640 * 16 = 10240 pixels. The whole buffer moves, so lines and points drawn
    // on the screen scroll with the text.
    const auto band = static_cast<std::ptrdiff_t>(kScreenWidth) * kCellHeight;
    std::copy(pixels_.begin() + band, pixels_.end(), pixels_.begin());
    std::fill(pixels_.end() - band, pixels_.end(), std::uint8_t{0});
  }
}

std::uint8_t Screen::pixel(int x, int y) const {
  if (mode_ != ScreenMode::graphics || x < 0 || x >= kScreenWidth || y < 0 ||
      y >= kGraphicsHeight) {
    return 0;
  }
  return pixels_[pixel_index(x, y)];
}

void Screen::set_pixel(int x, int y, std::uint8_t attribute) {
  if (mode_ != ScreenMode::graphics || x < 0 || x >= kScreenWidth || y < 0 ||
      y >= kGraphicsHeight) {
    return;
  }
  pixels_[pixel_index(x, y)] = attribute;
}

std::uint8_t* Screen::pixel_row(int y) {
  assert(mode_ == ScreenMode::graphics && y >= 0 && y < kGraphicsHeight);
  return pixels_.data() + pixel_index(0, y);
}

const std::uint8_t* Screen::pixel_row(int y) const {
  assert(mode_ == ScreenMode::graphics && y >= 0 && y < kGraphicsHeight);
  return pixels_.data() + pixel_index(0, y);
}

IndexedFrame Screen::compose() const {
  IndexedFrame frame;
  frame.width = kScreenWidth;
  frame.height = height();
  frame.palette = palette_;
  if (mode_ == ScreenMode::graphics) {
    frame.pixels = pixels_;
    return frame;
  }
  frame.pixels.resize(static_cast<std::size_t>(kScreenWidth) * kTextModeHeight);
  for (int y = 0; y < kTextModeHeight; ++y) compose_row(y, frame.pixels.data() + pixel_index(0, y));
  return frame;
}

void Screen::compose_row(int y, std::uint8_t* out) const {
  assert(y >= 0 && y < height());
  if (mode_ == ScreenMode::graphics) {
    std::copy_n(pixels_.data() + pixel_index(0, y), kScreenWidth, out);
    return;
  }
  // Pixel row 35 falls in text row 35 / 16 + 1 = 3, at glyph row 35 % 16 = 3.
  const int row = y / kCellHeight + 1;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& c = cells_[cell_index(row, column)];
    paint_glyph_row(out + (column - 1) * kCellWidth, c.character, c.attribute, y % kCellHeight);
  }
}

std::vector<std::string> Screen::text_lines() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(rows()));
  for (int row = 1; row <= rows(); ++row) {
    std::string bytes;
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t c = cells_[cell_index(row, column)].character;
      // Character 0 counts as a blank, so it is trimmed at the end of a row too.
      bytes += static_cast<char>(c == 0 ? ' ' : c);
    }
    const std::size_t end = bytes.find_last_not_of(' ');
    // A row of blanks becomes an empty line but is still added, so the result has rows() entries.
    bytes.erase(end == std::string::npos ? 0 : end + 1);
    lines.push_back(cp437_to_utf8(bytes));
  }
  return lines;
}

}  // namespace foucault
