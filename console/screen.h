// The screen model: the pixels of the graphics mode, the character cells of
// both modes and the palette. A plain object with no knowledge of any host;
// backends only show the indexed frame it composes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace foucault {

enum class ScreenMode { text, graphics };

inline constexpr int kScreenWidth = 640;
inline constexpr int kGraphicsHeight = 480;
inline constexpr int kTextModeHeight = 400;
inline constexpr int kColumns = 80;
inline constexpr int kGraphicsRows = 30;
inline constexpr int kTextRows = 25;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// One palette entry, 6 bits per component as the video hardware holds it.
struct Rgb6 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

using Palette = std::array<Rgb6, 16>;

Palette standard_palette();

// A 6-bit component as 8 bits: round(c * 255 / 63).
constexpr std::uint8_t component_to_8bit(std::uint8_t c6) {
  return static_cast<std::uint8_t>((c6 * 255 + 31) / 63);
}

// What a backend shows: attributes 0..15 per pixel and the palette in force.
struct IndexedFrame {
  int width = kScreenWidth;
  int height = kGraphicsHeight;
  std::vector<std::uint8_t> pixels;  // width * height attributes, row major
  Palette palette{};
};

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0;
};

class Screen {
 public:
  Screen();

  ScreenMode mode() const { return mode_; }
  int rows() const { return mode_ == ScreenMode::text ? kTextRows : kGraphicsRows; }
  int height() const { return mode_ == ScreenMode::text ? kTextModeHeight : kGraphicsHeight; }

  // Switches the mode and blanks everything (cells and pixels to attribute 0).
  void reset(ScreenMode mode);
  void clear();

  // Cells: row and column from 1. In graphics mode writing a cell also
  // paints its 8 x 16 pixels (glyph in the attribute, the rest 0).
  const Cell& cell(int row, int column) const;
  void write_cell(int row, int column, std::uint8_t character, std::uint8_t attribute);
  // Moves every row up by one and blanks the bottom row (pixels too).
  void scroll_up();

  // Pixels (graphics mode only; ignored in text mode and outside the screen).
  std::uint8_t pixel(int x, int y) const;
  void set_pixel(int x, int y, std::uint8_t attribute);
  // The kScreenWidth attributes of pixel row y, for the drawing primitives'
  // inner loops, which clip once before they read or write a run of pixels.
  // Graphics mode only, 0 <= y < kGraphicsHeight.
  std::uint8_t* pixel_row(int y);
  const std::uint8_t* pixel_row(int y) const;

  Palette& palette() { return palette_; }
  const Palette& palette() const { return palette_; }

  // The picture as it stands: 640 x 480 in graphics mode, 640 x 400 in text mode.
  IndexedFrame compose() const;
  // Row y of that picture (0 <= y < height()) into kScreenWidth attributes,
  // for writers that go through it a row at a time without a whole copy.
  void compose_row(int y, std::uint8_t* out) const;
  // The text grid in UTF-8, one line per row, trailing blanks removed.
  std::vector<std::string> text_lines() const;

 private:
  ScreenMode mode_ = ScreenMode::text;
  std::vector<Cell> cells_;           // kGraphicsRows * kColumns, only rows() used
  std::vector<std::uint8_t> pixels_;  // kScreenWidth * kGraphicsHeight
  Palette palette_;
};

}  // namespace foucault
