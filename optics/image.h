// An image as plain data: a width, a height and a row-major vector of values,
// computed by the optics and turned into a file or a page only at the edge.
#pragma once

#include <cstdint>
#include <vector>

namespace foucault::optics {

// Brightness per pixel, row by row from the top, column by column from the
// left: 0 is black, 1 the full light of the model that made it.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<double> value;

  double at(int column, int row) const {
    return value[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(column)];
  }
};

// The same as 8-bit grey levels, for a picture that is only shown: a byte a
// pixel where a brightness takes eight.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> level;
};

// The grey level of a brightness, round(255 v) (halves away from zero) with
// v clamped to 0 ... 1; NaN, which no model should give, shows black rather
// than as an undefined cast. The rounding without a call to the library: a
// picture has millions of pixels.
inline std::uint8_t grey_level(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  const double x = 255 * v;
  // x + 0.5 can round up to the next integer just below a half (the sum's
  // last bit), never down: a comparison with the exact half mends it.
  auto n = static_cast<int>(x + 0.5);
  if (x < n - 0.5) --n;
  return static_cast<std::uint8_t>(n);
}

// An 8-bit grey level per pixel, grey_level(v).
std::vector<std::uint8_t> grey_levels(const Image& image);

// The image divided by its brightest pixel (left as it is when all black).
Image scaled_to_brightest(Image image);

}  // namespace foucault::optics
