// The Foucault and Ronchi images of a mirror, pixel by pixel from the ring
// nulls of its surface.
#include "optics/tester_image.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace foucault::optics {

namespace {

// The part of the lines up to v (in periods, a clear band on [n, n + 1/2)
// for every integer n) that is clear, in periods.
double clear_up_to(double v) {
  const double whole = std::floor(v);
  return whole / 2 + std::min(v - whole, 0.5);
}

// What the pupil point sends through the knife's plane at t (mm from the
// knife's edge or the grating's clear band's middle).
struct Screen {
  TesterPattern pattern = TesterPattern::foucault;
  double slit_mm = 0;
  double cut_mm = 0;
  double side = 1;          // +1 knife covering the right, -1 the left
  double period_mm = 1;     // the grating's
  double slit_periods = 0;  // the slit's image in periods

  double brightness(double t_mm) const {
    const double u = t_mm - cut_mm;
    if (pattern == TesterPattern::foucault) {
      if (slit_mm > 0) return std::clamp(0.5 - side * u / slit_mm, 0.0, 1.0);
      return side * u < 0 ? 1 : side * u > 0 ? 0 : 0.5;
    }
    const double v = u / period_mm + 0.25;
    if (slit_periods > 0) {
      const double half = slit_periods / 2;
      return (clear_up_to(v + half) - clear_up_to(v - half)) / slit_periods;
    }
    return v - std::floor(v) < 0.5 ? 1 : 0;
  }
};

}  // namespace

Framing square_framing(int size_px) {
  const double half = static_cast<double>(size_px) / 2;
  return {size_px, size_px, half, half, half * 0.92};
}

Image tester_image(const analysis::Mirror& mirror, const analysis::Surface* surface,
                   const TesterSetup& setup) {
  const Framing& frame = setup.framing;
  assert(frame.width > 0 && frame.height > 0 && frame.radius_px > 0);
  Image image;
  image.width = frame.width;
  image.height = frame.height;
  image.value.assign(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
                     0.0);

  const double semi_mm = mirror.diameter_mm / 2;
  const double r = mirror.radius_of_curvature_mm;
  const double k = mirror.tester == analysis::Tester::fixed ? 0.5 : 1.0;
  // T(rho) is taken from zone 1's effective radius, as the readings are.
  const std::vector<double> effective = analysis::effective_radii(mirror);
  const double theory_offset =
      effective.empty() ? 0 : analysis::theoretical_reading(mirror, effective.front());
  const double last_zone_mm = mirror.zones_mm.empty() ? semi_mm : mirror.zones_mm.back();
  const double window_slope = std::tan(setup.window_deg * std::numbers::pi / 180);
  const bool whole_half_plane = setup.window_deg >= 90;

  Screen screen;
  screen.pattern = setup.pattern;
  screen.slit_mm = setup.slit_mm;
  screen.cut_mm = setup.cut_mm;
  screen.side = setup.side == KnifeSide::right ? 1 : -1;
  screen.period_mm = setup.lines_per_mm > 0 ? 1 / setup.lines_per_mm : 1;
  screen.slit_periods = setup.slit_mm / screen.period_mm;

  const double mm_per_px = semi_mm / frame.radius_px;
  const double lever = 2 * k / r;  // t per mm of x and mm of X - d
  for (int row = 0; row < frame.height; ++row) {
    const double y = (frame.centre_y_px - (row + 0.5)) * mm_per_px;
    const double y2 = y * y;
    if (y2 > semi_mm * semi_mm) continue;
    double* out =
        image.value.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width);
    for (int column = 0; column < frame.width; ++column) {
      const double x = (column + 0.5 - frame.centre_x_px) * mm_per_px;
      const double rho2 = x * x + y2;
      if (rho2 > semi_mm * semi_mm) continue;
      const double rho = std::sqrt(rho2);
      if (setup.mask &&
          (rho > last_zone_mm || (!whole_half_plane && std::abs(y) > window_slope * std::abs(x)))) {
        continue;
      }
      const double theory = analysis::theoretical_reading(mirror, rho) - theory_offset;
      // 2k (X - d) x / R with X = T - E and E = sigma0 R^2 / (k rho): the
      // error's part is 2 R sigma0 x / rho, finite at the centre.
      double t = lever * (theory - setup.knife_mm) * x;
      if (surface != nullptr && rho > 0) {
        t -= 2 * r * analysis::slope_error(*surface, rho, 0) * (x / rho);
      }
      out[column] = screen.brightness(t);
    }
  }
  return image;
}

}  // namespace foucault::optics
