// The conversions of an image's values to what a file stores.
#include "optics/image.h"

#include <algorithm>
#include <cmath>

namespace foucault::optics {

std::vector<std::uint8_t> grey_levels(const Image& image) {
  std::vector<std::uint8_t> levels(image.value.size());
  std::transform(image.value.begin(), image.value.end(), levels.begin(), [](double v) {
    // NaN, which no model should give, shows black rather than as an undefined cast.
    const double clamped = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    return static_cast<std::uint8_t>(std::lround(255 * clamped));
  });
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
