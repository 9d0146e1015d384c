// The screen model: cells, pixels and palette, and the indexed frame the
// backends show.
#include "console/screen.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "console/cp437.h"
#include "console/font.h"

namespace foucault {
namespace {

constexpr Cell kBlankCell{' ', 0};

std::size_t cell_index(int row, int column) {
  return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
}

std::size_t pixel_index(int x, int y) {
  return static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
}

// Paints one glyph into an attribute buffer of kScreenWidth columns.
void paint_glyph(std::vector<std::uint8_t>& pixels, int row, int column, std::uint8_t character,
                 std::uint8_t attribute) {
  const Glyph& glyph = font_glyphs()[character];
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    const std::uint8_t bits = glyph[static_cast<std::size_t>(dy)];
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const bool ink = (bits & (0x80u >> dx)) != 0;
      pixels[pixel_index(x0 + dx, y0 + dy)] = ink ? attribute : std::uint8_t{0};
    }
  }
}

}  // namespace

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

void Screen::clear() {
  std::fill(cells_.begin(), cells_.end(), kBlankCell);
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
}

const Cell& Screen::cell(int row, int column) const {
  assert(row >= 1 && row <= rows() && column >= 1 && column <= kColumns);
  row = std::clamp(row, 1, rows());
  column = std::clamp(column, 1, kColumns);
  return cells_[cell_index(row, column)];
}

void Screen::write_cell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  if (row < 1 || row > rows() || column < 1 || column > kColumns) return;
  cells_[cell_index(row, column)] = Cell{character, attribute};
  if (mode_ == ScreenMode::graphics) paint_glyph(pixels_, row, column, character, attribute);
}

void Screen::scroll_up() {
  const auto row_cells = static_cast<std::ptrdiff_t>(kColumns);
  const auto used = cells_.begin() + row_cells * rows();
  std::copy(cells_.begin() + row_cells, used, cells_.begin());
  std::fill(used - row_cells, used, kBlankCell);
  if (mode_ == ScreenMode::graphics) {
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
  frame.pixels.assign(static_cast<std::size_t>(kScreenWidth) * kTextModeHeight, 0);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& c = cells_[cell_index(row, column)];
      paint_glyph(frame.pixels, row, column, c.character, c.attribute);
    }
  }
  return frame;
}

std::vector<std::string> Screen::text_lines() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(rows()));
  for (int row = 1; row <= rows(); ++row) {
    std::string bytes;
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t c = cells_[cell_index(row, column)].character;
      bytes += static_cast<char>(c == 0 ? ' ' : c);
    }
    const std::size_t end = bytes.find_last_not_of(' ');
    bytes.erase(end == std::string::npos ? 0 : end + 1);
    lines.push_back(cp437_to_utf8(bytes));
  }
  return lines;
}

}  // namespace foucault
