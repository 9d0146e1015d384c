// The exact theory of a conic mirror on a Foucault tester: effective radii,
// sag and the knife reading of each height.
//
// The tester's geometry: the vertex at the origin, the axis z towards the
// tester, the diameter read along x. A zone is represented by its two
// effective points (+-h, 0, z(h)). The source S lies beside the knife's edge
// at the lateral offset, across the diameter read (along y, the slit below or
// above the knife) or along it (along x, the slit to one side). A fixed source
// stays at its axial distance from the vertex (R unless given); a moving one
// moves with the knife, S = knife + offset. The knife of a zone stands where
// the two rays from S reflected at (+-h, 0, z(h)) by the conic's exact normal
// cross (their point of closest approach); for a moving source, where that
// crossing is the knife of its own source.
#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/analysis.h"

namespace foucault::analysis {

namespace {

using Vector = std::array<double, 3>;

Vector operator+(const Vector& a, const Vector& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vector operator-(const Vector& a, const Vector& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vector operator*(double s, const Vector& a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vector unit(const Vector& a) { return (1 / std::sqrt(dot(a, a))) * a; }

// Below this height, as a fraction of R, the two rays of a zone are too
// nearly parallel for their crossing to keep its digits: the reading there
// is the paraxial one extrapolated from this height and half of it (in h^2,
// exact to the h^4 terms, a part in 1e12 of R).
constexpr double kSmallestRayHeight = 1e-3;

// The crossing of the rays from S reflected at (+-h, 0, z(h)).
Vector crossing(const Mirror& m, const Vector& source, double h) {
  const double r = m.radius_of_curvature_mm;
  const double z = sag(h, r, m.conic);
  // dz/dh of the conic, h / sqrt(R^2 - (1 + b) h^2): the normal at (+-h, 0,
  // z) is (-+dz/dh, 0, 1), normalised.
  const double slope = h / std::sqrt(r * r - (1 + m.conic) * h * h);
  std::array<Vector, 2> point;
  std::array<Vector, 2> ray;
  for (int side = 0; side < 2; ++side) {
    const double sign = side == 0 ? 1 : -1;
    point[side] = {sign * h, 0, z};
    const Vector normal = unit({-sign * slope, 0, 1});
    const Vector in = unit(point[side] - source);
    ray[side] = in - 2 * dot(in, normal) * normal;
  }
  // The closest approach of p0 + t d0 and p1 + u d1, from the cross product
  // of the directions, which keeps its precision for nearly parallel rays.
  const Vector across = cross(ray[0], ray[1]);
  const double width = dot(across, across);
  const Vector between = point[1] - point[0];
  const double t = dot(cross(between, ray[1]), across) / width;
  const double u = dot(cross(between, ray[0]), across) / width;
  return 0.5 * ((point[0] + t * ray[0]) + (point[1] + u * ray[1]));
}

Vector offset_vector(const Mirror& m) {
  return m.source_beside ? Vector{m.source_offset_mm, 0, 0} : Vector{0, m.source_offset_mm, 0};
}

// The knife of height h (h > 0), as a point.
Vector knife_point(const Mirror& m, double h) {
  const double r = m.radius_of_curvature_mm;
  const Vector offset = offset_vector(m);
  if (m.tester == Tester::fixed) {
    const Vector source = Vector{0, 0, m.source_distance_mm.value_or(r)} + offset;
    return crossing(m, source, h);
  }
  // The knife is the crossing of its own source's rays: K = C(K + offset).
  // Near the zone's centre of curvature C turns a point about it (its
  // derivative is near -1), so the mean of K and C(K + offset) converges
  // within a few steps; it starts from the knife of a source on the knife.
  Vector knife = {-offset[0] / 2, -offset[1] / 2, r - m.conic * sag(h, r, m.conic)};
  for (int step = 0; step < 200; ++step) {
    const Vector next = 0.5 * (knife + crossing(m, knife + offset, h));
    const Vector change = next - knife;
    knife = next;
    if (std::sqrt(dot(change, change)) <= 1e-15 * r) break;
  }
  return knife;
}

// The knife of height h at any height, small ones extrapolated.
Vector knife_at(const Mirror& m, double h) {
  const double smallest = kSmallestRayHeight * m.radius_of_curvature_mm;
  if (h >= smallest) return knife_point(m, h);
  const Vector at = knife_point(m, smallest);
  const Vector half = knife_point(m, smallest / 2);
  // K(h) = K0 + c h^2: K0 from the two heights, then along the parabola.
  const Vector centre = (1.0 / 3) * (4 * half - at);
  const double f = (h / smallest) * (h / smallest);
  return centre + f * (at - centre);
}

}  // namespace

std::vector<double> effective_radii(const Mirror& mirror) {
  if (mirror.effective_radius == EffectiveRadius::listed) return mirror.effective_radii_mm;
  std::vector<double> h;
  h.reserve(mirror.zones_mm.size());
  const double hole = mirror.hole_mm / 2;
  double previous = 0;
  for (double outer : mirror.zones_mm) {
    // A zone wholly in the hole keeps its own annulus: it is shown, not used.
    const double inner = previous < hole && hole < outer ? hole : previous;
    previous = outer;
    const double mean = (inner + outer) / 2;
    const double rms = std::sqrt((inner * inner + outer * outer) / 2);
    switch (mirror.effective_radius) {
      case EffectiveRadius::mean:
        h.push_back(mean);
        break;
      case EffectiveRadius::rms:
        h.push_back(rms);
        break;
      case EffectiveRadius::carlin:
      case EffectiveRadius::listed:
        h.push_back((mean + rms) / 2);
        break;
    }
  }
  return h;
}

double aperture_inner_radius(const Mirror& mirror) {
  return std::max(mirror.hole_mm, mirror.obstruction_mm) / 2;
}

// This form of the sag keeps its precision near the axis and for the
// paraboloid (b = -1), where it is exactly h^2 / 2R.
double sag(double h_mm, double radius_of_curvature_mm, double conic) {
  const double r = radius_of_curvature_mm;
  const double under_root = r * r - (1 + conic) * h_mm * h_mm;
  if (under_root < 0) return std::nan("");
  return h_mm * h_mm / (r + std::sqrt(under_root));
}

bool closed_form_theory(const Mirror& mirror) {
  return mirror.tester == Tester::moving && mirror.source_offset_mm == 0;
}

// A moving source on the knife: the normal at height h meets the axis at
// R - b z(h), and the rays return along it. The closed form is the exact one.
double theoretical_reading(const Mirror& mirror, double h_mm) {
  if (closed_form_theory(mirror)) {
    return -mirror.conic * sag(h_mm, mirror.radius_of_curvature_mm, mirror.conic);
  }
  return knife_at(mirror, std::abs(h_mm))[2] - mirror.radius_of_curvature_mm;
}

KnifePosition knife_position(const Mirror& mirror, double h_mm) {
  const double r = mirror.radius_of_curvature_mm;
  if (closed_form_theory(mirror)) return {0, r - mirror.conic * sag(h_mm, r, mirror.conic)};
  const Vector knife = knife_at(mirror, std::abs(h_mm));
  return {mirror.source_beside ? knife[0] : knife[1], knife[2]};
}

double millies_lacroix_tolerance(const Mirror& mirror, double airy_radius_mm, double h_mm) {
  const double k = mirror.tester == Tester::fixed ? 0.5 : 1.0;
  return mirror.radius_of_curvature_mm * airy_radius_mm / (k * h_mm);
}

bool surface_exists(const Mirror& mirror) {
  if (mirror.zones_mm.empty()) return true;
  const double r = mirror.radius_of_curvature_mm;
  if (!std::isfinite(sag(mirror.zones_mm.back(), r, mirror.conic))) return false;
  for (double h : effective_radii(mirror)) {
    if (!std::isfinite(sag(h, r, mirror.conic))) return false;
  }
  return true;
}

}  // namespace foucault::analysis
