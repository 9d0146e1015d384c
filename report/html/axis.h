// Chart axes with "nice" ticks (Heckbert's method: steps of 1, 2 or 5 times a
// power of ten, the scale widened to whole steps so that it holds the data),
// and the fitting of the tick count to the room the labels need.
#pragma once

#include <string>
#include <vector>

namespace foucault::report {

// Whether the scale is stretched to hold zero, for quantities measured from it.
enum class Zero { include, free };

// Which way the axis runs: along it, horizontal labels need their width,
// vertical ones their height.
enum class Direction { horizontal, vertical };

struct Axis {
  double lo = 0;  // the ends of the scale: whole multiples of the step
  double hi = 1;
  double step = 1;
  int decimals = 0;           // the fewest that tell the ticks apart
  std::vector<double> ticks;  // lo, lo + step, ..., hi
  std::string label(double value) const;
};

// The nice number near x > 0: the nearest of 1, 2, 5 x 10^k when rounding,
// otherwise the smallest of them not below x.
double nice_number(double x, bool round);

// About `target_ticks` ticks over the data range [lo, hi] (either order). An
// empty or non-finite range gets a small scale around its value.
Axis nice_axis(double lo, double hi, int target_ticks, Zero zero);

// The axis with the most ticks whose labels, in characters of `font_px`,
// stay clear of each other over `length_px`.
Axis fit_axis(double lo, double hi, Zero zero, double length_px, Direction direction,
              double font_px);

// The value in fixed notation with `decimals` decimals, never "-0".
std::string format_fixed(double value, int decimals);

}  // namespace foucault::report
