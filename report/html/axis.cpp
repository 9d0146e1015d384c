// Nice numbers, loose labelling and the label room along an axis.
#include "report/html/axis.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace foucault::report {

namespace {

// Below this, a quotient of two doubles is taken as the whole number it misses.
constexpr double kSlack = 1e-9;

// The average advance of a digit in the charts' sans-serif font, in ems.
constexpr double kCharEm = 0.6;

}  // namespace

std::string format_fixed(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 12);
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0 || !std::isfinite(rounded)) rounded = 0;
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                    std::chars_format::fixed, decimals);
  return std::string(buffer.data(), result.ptr);
}

std::string Axis::label(double value) const { return format_fixed(value, decimals); }

double nice_number(double x, bool round) {
  const double exponent = std::floor(std::log10(x));
  const double power = std::pow(10.0, exponent);
  const double fraction = x / power;  // in [1, 10)
  double nice = 10;
  if (round) {
    if (fraction < 1.5 - kSlack) {
      nice = 1;
    } else if (fraction < 3 - kSlack) {
      nice = 2;
    } else if (fraction < 7 - kSlack) {
      nice = 5;
    }
  } else {
    if (fraction <= 1 + kSlack) {
      nice = 1;
    } else if (fraction <= 2 + kSlack) {
      nice = 2;
    } else if (fraction <= 5 + kSlack) {
      nice = 5;
    }
  }
  return nice * power;
}

Axis nice_axis(double lo, double hi, int target_ticks, Zero zero) {
  // Ends so far apart that their span overflows are as useless as infinite ones.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) lo = hi = 0;
  if (lo > hi) std::swap(lo, hi);
  if (zero == Zero::include) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  if (hi - lo <= std::max(std::abs(hi), std::abs(lo)) * kSlack) {
    // One value: a scale from zero to it, or a little either side.
    const double v = (lo + hi) / 2;
    if (v == 0) {
      lo = zero == Zero::include ? 0 : -1;
      hi = 1;
    } else if (zero == Zero::include) {
      lo = std::min(v, 0.0);
      hi = std::max(v, 0.0);
    } else {
      lo = v - std::abs(v) * 0.1;
      hi = v + std::abs(v) * 0.1;
    }
  }
  target_ticks = std::max(target_ticks, 2);
  // Heckbert rounds the range to a nice number first; the step taken from
  // the range itself comes closer to the ticks asked for (he gets 4 for 6
  // over -12.3 ... 7.9, this 6).
  const double step = nice_number((hi - lo) / (target_ticks - 1), true);
  const double first = std::floor(lo / step + kSlack);
  const double last = std::ceil(hi / step - kSlack);

  Axis axis;
  axis.step = step;
  axis.lo = first * step;
  axis.hi = last * step;
  axis.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + kSlack)));
  for (double k = first; k <= last + 0.5; k += 1) {
    const double tick = k * step;
    axis.ticks.push_back(std::abs(tick) < step * kSlack ? 0.0 : tick);
  }
  return axis;
}

Axis fit_axis(double lo, double hi, Zero zero, double length_px, Direction direction,
              double font_px) {
  // From many ticks down to two, the first axis whose labels leave a gap.
  const int most = std::clamp(static_cast<int>(length_px / (2 * font_px)), 2, 12);
  Axis axis;
  for (int target = most; target >= 2; --target) {
    axis = nice_axis(lo, hi, target, zero);
    const double spacing = length_px * axis.step / (axis.hi - axis.lo);
    double room = 1.8 * font_px;
    if (direction == Direction::horizontal) {
      std::size_t widest = 0;
      for (double tick : axis.ticks) widest = std::max(widest, axis.label(tick).size());
      room = (static_cast<double>(widest) * kCharEm + 1.0) * font_px;
    }
    if (spacing >= room) break;
  }
  return axis;
}

}  // namespace foucault::report
