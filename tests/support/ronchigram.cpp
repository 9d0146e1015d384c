/*
 * Traces rays from a point on the axis to a mirror and back to the grating's plane, and encodes
 * the light that passes as a grey image. ronchigram places the plane with ring_null_mm, takes each
 * mirror point from surface_z and its normal from gradient, and lets clear_length weigh the slit's
 * image against the lines. The optional surface error enters through both a height and a gradient,
 * which must describe the same shape. One seeded generator supplies a noise value per pixel in row
 * order, so changing the loop order changes the picture.
 */
#include "tests/support/ronchigram.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "tools/frames/frame_maker.h"

namespace foucault::testing {

namespace {

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a) { return (1 / std::sqrt(dot(a, a))) * a; }

// The conic's sag and slope, from rho^2 - 2 R z + (1 + b) z^2 = 0.
double conic_sag(const RonchiMirror& m, double rho) {
  // This form of the root has no division by 1 + b, so it also holds for conic -1: with R = 2400
  // and rho = 100 the sag is 10000 / 4800 = 2.083 mm. The square root needs (1 + b) rho^2 <= R^2.
  return rho * rho /
         (m.radius_mm + std::sqrt(m.radius_mm * m.radius_mm - (1 + m.conic) * rho * rho));
}

double conic_slope(const RonchiMirror& m, double rho) {
  // Differentiating the conic's equation gives rho - R z' + (1 + b) z z' = 0, solved here for z'.
  return rho / (m.radius_mm - (1 + m.conic) * conic_sag(m, rho));
}

double surface_z(const RonchiMirror& m, double x, double y) {
  return conic_sag(m, std::hypot(x, y)) + (m.error_height ? m.error_height(x, y) : 0);
}

// The surface's gradient (dz/dx, dz/dy).
std::pair<double, double> gradient(const RonchiMirror& m, double x, double y) {
  const double rho = std::hypot(x, y);
  const double s = conic_slope(m, rho);
  // At the vertex the direction x / rho is undefined, and the conic's slope is 0 there.
  std::pair<double, double> g{rho > 0 ? s * x / rho : 0, rho > 0 ? s * y / rho : 0};
  if (m.error_gradient) {
    const auto [ex, ey] = m.error_gradient(x, y);
    g.first += ex;
    g.second += ey;
  }
  return g;
}

// How much of [a, b] (mm) the clear lines cover: clear where
// (t - phase) / p, taken modulo 1, lies within a quarter of 0.
double clear_length(double a, double b, double phase, double period) {
  // The clear length from -infinity's reference up to t: whole periods
  // give half a period each; the rest is clipped to the clear part.
  const auto up_to = [&](double t) {
    // The quarter shift makes each clear part start at a whole v. For period 1 and phase 0,
    // up_to(0.5) is 0.5 and up_to(-0.5) is 0, so one full period holds 0.5 clear. floor, unlike
    // truncation, keeps this right for negative v.
    const double v = (t - phase) / period + 0.25;
    const double whole = std::floor(v);
    return period * (whole * 0.5 + std::min(v - whole, 0.5));
  };
  return up_to(b) - up_to(a);
}

}  // namespace

double ring_null_mm(const RonchiMirror& mirror, double rho) {
  // The normal at (rho, z) meets the axis at z + rho / z'.
  return surface_z(mirror, rho, 0) + rho / gradient(mirror, rho, 0).first - mirror.radius_mm;
}

std::string ronchigram(const RonchiMirror& mirror, const RonchiShot& shot, double zone1_mm) {
  const double grating_z = mirror.radius_mm + ring_null_mm(mirror, zone1_mm) + shot.offset_mm;
  // The source lies in the grating's plane, so a change of offset_mm moves both together.
  const Vec source{0, 0, grating_z};
  const double a = shot.axis_deg * std::numbers::pi / 180;
  const double period = 1 / shot.lines_per_mm;
  const double semi = mirror.diameter_mm / 2;
  const double mm_per_px = semi / shot.radius_px;
  std::mt19937_64 random(shot.seed);
  std::normal_distribution<double> noise(0, shot.noise);
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(shot.width * shot.height), 0);
  for (int row = 0; row < shot.height; ++row) {
    for (int col = 0; col < shot.width; ++col) {
      double light = 0;
      const int n = shot.supersample;
      for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
          const double px = col + (sx + 0.5) / n;
          const double py = row + (sy + 0.5) / n;
          const double x = (px - shot.centre_x_px) * mm_per_px;
          // Rows count downward while the mirror's y points up.
          const double y = (shot.centre_y_px - py) * mm_per_px;
          const double rho = std::hypot(x, y);
          // Rays off the mirror add nothing but still count in n * n, which gives edge pixels
          // partial light.
          if (rho > semi) continue;
          const Vec p{x, y, surface_z(mirror, x, y)};
          // The surface z - f(x, y) = 0: its normal (-f_x, -f_y, 1).
          const auto [gx, gy] = gradient(mirror, x, y);
          const Vec normal = unit(Vec{-gx, -gy, 1});
          const Vec in = unit(p - source);
          const Vec out = in - 2 * dot(in, normal) * normal;
          // Stretches the reflected ray until its z reaches the grating's plane.
          const double along = (grating_z - p.z) / out.z;
          const double tx = p.x + along * out.x;
          const double ty = p.y + along * out.y;
          const double t = tx * std::cos(a) + ty * std::sin(a);
          // The clear share of the slit's width, from 0 to 1, divided among the n * n rays.
          // slit_mm must be above 0.
          light += clear_length(t - shot.slit_mm / 2, t + shot.slit_mm / 2, shot.phase_mm, period) /
                   shot.slit_mm / (n * n);
        }
      }
      const double across = (col + 0.5) / shot.width * 2 - 1;
      const double down = (row + 0.5) / shot.height * 2 - 1;
      const double vignette = (1 + shot.vignetting * across) * (1 - 0.1 * down * down);
      double v = 0.8 / (1 + shot.vignetting) * light * vignette + noise(random);
      // Noise can push v below 0, where the fractional power would give NaN, so the clamp comes
      // before the gamma.
      v = std::clamp(v, 0.0, 1.0);
      v = std::pow(v, 1 / shot.gamma);
      grey[static_cast<std::size_t>(row * shot.width + col)] =
          static_cast<std::uint8_t>(std::lround(255 * v));
    }
  }
  if (shot.jpeg_quality > 0) {
    return frames::encode_jpeg(shot.width, shot.height, 1, grey, shot.jpeg_quality);
  }
  // encode_png takes 16-bit samples even at a depth of 8, so the greys are widened without
  // scaling.
  return frames::encode_png(shot.width, shot.height, 1, 8,
                            std::vector<std::uint16_t>(grey.begin(), grey.end()));
}

}  // namespace foucault::testing
