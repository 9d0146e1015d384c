// Storing a value computed in double as the single-precision value the
// program keeps, and the zone count Z as a loop bound.
#pragma once

#include <cmath>
#include <limits>

#include "reduction/zone_table.h"

namespace foucault {

// Rounds to the nearest float. A magnitude beyond the float range becomes an
// infinity of the same sign, as the hardware conversion gives, but without
// leaving it to a conversion the language does not define.
inline float to_single(double value) {
  // Half an ulp above the largest float: from here on the nearest is infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// The integer part of a quotient of stored values, taken once the quotient is
// rounded to the 6 significant digits its single-precision operands carry. A
// quotient that is whole in decimal often lands just below it in binary
// (1219.2 * 100 / 203.2 gives 599.99998): it truncates to the whole number.
inline double floor_at_six_digits(double quotient) {
  if (!std::isfinite(quotient) || quotient == 0) return std::floor(quotient);
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(quotient))));
  // Scaled by exact powers of ten only, so that a rounded quotient that is a
  // whole number stays exactly one.
  const double rounded =
      exponent >= 5
          ? std::round(quotient / std::pow(10.0, exponent - 5)) * std::pow(10.0, exponent - 5)
          : std::round(quotient * std::pow(10.0, 5 - exponent)) / std::pow(10.0, 5 - exponent);
  return std::floor(rounded);
}

// Z as a whole number of zones, clamped to the rows of the zone table. The
// entry only accepts 2 to 10; the clamp keeps a damaged value (not a whole
// number, out of range, not a number) from ever indexing outside the table.
inline int zone_count(const MirrorSetup& mirror) {
  const double z = mirror.zone_count;
  if (!(z >= 1)) return 1;
  if (z >= kMaxZones) return kMaxZones;
  return static_cast<int>(std::nearbyint(z));
}

}  // namespace foucault
