// The proposals of the mirror entry: the zone count advised for a diameter and
// focal length, and the outer radius of every zone. The companion's zone mask
// takes them from here too, so that its radii are the program's own; the
// header stands on the standard library alone for that.
#pragma once

#include <cmath>

namespace foucault {

// The values here are kept in single precision, as the program stores them.
// The entry's ranges (D 50 to 1000 mm, F from D to 100 D) keep every one of
// them far inside the float range, where the conversion is exact rounding.

// The advised zone count s = (D^2 / F)^0.4, at least 2, without upper limit.
inline float suggested_zone_count(double diameter_mm, double focal_length_mm) {
  const auto s = static_cast<float>(std::pow(diameter_mm * diameter_mm / focal_length_mm, 0.4));
  return s < 2 ? 2.0f : s;
}

// The zone count stored for an entry of 2 or more (or for the advice, taken
// by an empty entry): at most 10, rounded with halves to even (4.5 gives 4).
inline float accepted_zone_count(float zones) { return std::nearbyint(zones > 10 ? 10.0f : zones); }

// The proposed outer radius of zone i of z, in whole millimetres with halves
// going up: what the list shows and what an empty entry stores. It is rounded
// from the double value, never from a float of it, which can lie on the other
// side of a half (D 983.7, Z 4: zone 2 is 324.4999... and would show 325).
inline float proposed_radius(int i, double z, double diameter_mm) {
  return static_cast<float>(std::floor(std::pow(i / z, 0.6) * diameter_mm / 2.0 + 0.5));
}

}  // namespace foucault
