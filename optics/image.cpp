// The conversions of an image's values to what a file stores.
#include "optics/image.h"

#include <algorithm>

namespace foucault::optics {

std::vector<std::uint8_t> grey_levels(const Image& image) {
  std::vector<std::uint8_t> levels;
  levels.reserve(image.value.size());
  for (double v : image.value) levels.push_back(grey_level(v));
  return levels;
}

Image scaled_to_brightest(Image image) {
  double brightest = 0;
  for (double v : image.value) brightest = std::max(brightest, v);
  if (brightest > 0)
    for (double& v : image.value) v /= brightest;
  return image;
}

}  // namespace foucault::optics
