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

// An 8-bit grey level per pixel, round(255 v) with v clamped to 0 ... 1.
std::vector<std::uint8_t> grey_levels(const Image& image);

// The image divided by its brightest pixel (left as it is when all black).
Image scaled_to_brightest(Image image);

}  // namespace foucault::optics
