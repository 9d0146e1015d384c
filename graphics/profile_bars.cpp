// The bar walk of the profile graph and its skipping of the bars left of the
// screen.
#include "graphics/profile_bars.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "reduction/single_precision.h"

namespace foucault {
namespace {

constexpr double kBarStep = 1.998;

// A run of steps v -> float(v + d) that each add the same amount: while v and
// v + d stay inside one binade of floats (all multiples of one ulp there),
// each step adds d rounded to that ulp. `count` is how many steps from v on
// are known to be such steps (0 when none is).
struct LinearRun {
  double step = 0;
  double count = 0;
};

LinearRun linear_run(float v, double d) {
  LinearRun run;
  const double value = v;
  if (!std::isfinite(value) || !std::isfinite(d) || std::fabs(value) < FLT_MIN) return run;
  int binary_exponent = 0;
  std::frexp(value, &binary_exponent);
  // |v| lies in [2^e, 2^(e+1)), where floats are the multiples of ulp.
  const int e = binary_exponent - 1;
  const double ulp = std::ldexp(1.0, e - 23);
  const double in_ulps = d / ulp;
  // A tie would round to even: steps of alternating sizes.
  if (in_ulps - std::floor(in_ulps) == 0.5) return run;
  run.step = std::nearbyint(in_ulps) * ulp;
  if (static_cast<double>(to_single(value + d)) - value != run.step) return LinearRun{};

  // Away from both ends of the binade by one ulp, so that no sum rounds
  // onto the finer grid below it or past its top.
  const double low = std::ldexp(1.0, e) + ulp;
  const double high = std::ldexp(1.0, e + 1) - ulp;
  const double a = value > 0 ? low : -high;
  const double b = value > 0 ? high : -low;
  auto inside = [a, b, d](double w) { return w >= a && w <= b && w + d >= a && w + d <= b; };
  if (!inside(value)) return run;
  if (run.step == 0) {
    run.count = HUGE_VAL;
    return run;
  }
  // Both v + j * step and v + j * step + d are linear in j: the last j
  // inside is set by the end of the binade the run heads for.
  const double ahead =
      run.step > 0 ? b - std::max(value, value + d) : std::min(value, value + d) - a;
  run.count = std::floor(ahead / std::fabs(run.step)) + 1;
  return run;
}

}  // namespace

ZoneBarsEnd walk_zone_bars(const ZoneBars& zone, double hidden_below,
                           const std::function<bool(float x)>& visible,
                           const std::function<void(float x, float h)>& draw) {
  ZoneBarsEnd result;
  float x = zone.x;
  float h = zone.h;
  // Every accepted input must end the walk: x or h that is not finite, or x
  // that no longer advances (a step of 1.998 is lost beyond about 2^25),
  // ends the zone.
  for (;;) {
    ++result.iterations;
    result.h = h;
    if (!std::isfinite(x) || !std::isfinite(h)) return result;
    if (x < hidden_below) {
      // Bars left of the screen: pass over as many as follow one another
      // with constant steps of x and of h, and that stay left of the screen
      // and inside the zone.
      const LinearRun along_x = linear_run(x, kBarStep);
      const LinearRun along_h = linear_run(h, zone.rise);
      if (along_x.step > 0) {
        const double end = std::min({hidden_below, zone.outer, 255.0});
        const double inside = std::floor((end - static_cast<double>(x)) / along_x.step) - 1;
        const double skip = std::min({along_x.count, along_h.count, inside});
        if (skip >= 2) {
          x = static_cast<float>(static_cast<double>(x) + skip * along_x.step);
          h = static_cast<float>(static_cast<double>(h) + skip * along_h.step);
          continue;
        }
      }
    } else if (visible(x)) {
      draw(x, h);
    }
    const float next_x = to_single(static_cast<double>(x) + kBarStep);
    h = to_single(static_cast<double>(h) + zone.rise);
    result.h = h;
    if (!(next_x > x)) return result;
    x = next_x;
    if (!(x < zone.outer)) return result;
    if (!(x < 255)) {
      result.end = BarsEnd::all_zones;
      return result;
    }
  }
}

}  // namespace foucault
