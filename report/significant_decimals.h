// How many decimals a small figure needs so that it does not read as zero.
#pragma once

#include <algorithm>
#include <cmath>

namespace foucault::report {

// The decimals that show `value` with at least `significant` significant
// digits, and never fewer than `at_least` (at most 9): the noise floor of a
// careful tester is 0.0004 waves, which three decimals show as 0.000.
inline int significant_decimals(double value, int at_least, int significant) {
  if (!std::isfinite(value) || value == 0) return at_least;
  const int leading = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  return std::clamp(significant - 1 - leading, at_least, 9);
}

}  // namespace foucault::report
