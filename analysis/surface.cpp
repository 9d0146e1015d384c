// The surface between the zones under each model.
#include "analysis/surface.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "analysis/monotone_cubic.h"

namespace foucault::analysis {

namespace {

// The zone whose annulus r(i-1) < rho <= r(i) holds rho: zone 1 down to the
// centre, the last zone beyond r(Z).
std::size_t zone_of(const Surface& surface, double rho_mm) {
  const auto& outer = surface.outer_radius_mm;
  const auto it = std::lower_bound(outer.begin(), outer.end(), rho_mm);
  if (it == outer.end()) return outer.size() - 1;
  return static_cast<std::size_t>(it - outer.begin());
}

// The steps model's slope error of zone i per mm of error: k h(i) / R^2.
double steps_slope_per_mm(const Surface& surface, std::size_t zone) {
  const double r = surface.radius_of_curvature_mm;
  return surface.k * surface.effective_radius_mm[zone] / (r * r);
}

// The smooth model's piece holding rho: the index of the knot at its start;
// the last knot for rho beyond it.
std::size_t piece_of(const Surface& surface, double rho_mm) {
  const auto& knots = surface.knot_mm;
  const auto it = std::upper_bound(knots.begin(), knots.end(), rho_mm);
  return static_cast<std::size_t>(it - knots.begin()) - 1;
}

// The smooth model's cubic c(rho), rho >= 0, without the refocus.
double smooth_slope(const Surface& s, double rho_mm) {
  const std::size_t j = piece_of(s, rho_mm);
  if (j + 1 >= s.knot_mm.size()) return s.knot_slope.back();
  const double w = s.knot_mm[j + 1] - s.knot_mm[j];
  return hermite_value((rho_mm - s.knot_mm[j]) / w, w, s.knot_slope[j], s.knot_slope[j + 1],
                       s.knot_tangent[j], s.knot_tangent[j + 1]);
}

// Its integral from the centre to rho, in mm of surface.
double smooth_height_mm(const Surface& s, double rho_mm) {
  const std::size_t j = piece_of(s, rho_mm);
  if (j + 1 >= s.knot_mm.size()) {
    return s.knot_height_mm.back() + s.knot_slope.back() * (rho_mm - s.knot_mm.back());
  }
  const double w = s.knot_mm[j + 1] - s.knot_mm[j];
  return s.knot_height_mm[j] + hermite_integral((rho_mm - s.knot_mm[j]) / w, w, s.knot_slope[j],
                                                s.knot_slope[j + 1], s.knot_tangent[j],
                                                s.knot_tangent[j + 1]);
}

// The knots of the smooth model: the centre with no slope error, then each
// zone's effective radius that lies beyond the knot before it.
void make_smooth(Surface& s) {
  s.knot_mm.assign(1, 0.0);
  s.knot_slope.assign(1, 0.0);
  const double r = s.radius_of_curvature_mm;
  double sum = 0;
  for (double e : s.error_mm) sum += e;
  s.smooth_defocus_mm = sum / static_cast<double>(s.error_mm.size());
  for (std::size_t i = 0; i < s.effective_radius_mm.size(); ++i) {
    const double h = s.effective_radius_mm[i];
    if (!(h > s.knot_mm.back())) continue;
    s.knot_mm.push_back(h);
    s.knot_slope.push_back(s.k * (s.error_mm[i] - s.smooth_defocus_mm) * h / (r * r));
  }
  const std::size_t n = s.knot_mm.size();
  s.knot_tangent.assign(n, 0.0);
  if (n >= 2)
    fritsch_carlson_tangents(s.knot_mm.data(), s.knot_slope.data(), n, s.knot_tangent.data());
  s.knot_height_mm.assign(n, 0.0);
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const double w = s.knot_mm[j + 1] - s.knot_mm[j];
    s.knot_height_mm[j + 1] =
        s.knot_height_mm[j] + hermite_integral(1, w, s.knot_slope[j], s.knot_slope[j + 1],
                                               s.knot_tangent[j], s.knot_tangent[j + 1]);
  }
}

}  // namespace

Surface make_surface(const Mirror& mirror, const Analysis& analysis, SurfaceModel model) {
  assert(!analysis.zones.empty());
  Surface surface;
  surface.model = model;
  surface.k = mirror.tester == Tester::fixed ? 0.5 : 1.0;
  surface.radius_of_curvature_mm = mirror.radius_of_curvature_mm;
  surface.wavelength_mm = mirror.wavelength_nm * 1e-6;
  for (const ZoneResult& zone : analysis.zones) {
    surface.outer_radius_mm.push_back(zone.outer_radius_mm);
    surface.effective_radius_mm.push_back(zone.effective_radius_mm);
    surface.error_mm.push_back(zone.error_mm);
  }
  surface.theory_offset_mm = theoretical_reading(mirror, surface.effective_radius_mm.front());
  if (model == SurfaceModel::smooth) make_smooth(surface);
  return surface;
}

double slope_error(const Surface& surface, double rho_mm, double correction_mm) {
  if (surface.model == SurfaceModel::smooth) {
    const double r = surface.radius_of_curvature_mm;
    const double refocus_mm = surface.smooth_defocus_mm + correction_mm;
    return smooth_slope(surface, rho_mm) + surface.k * refocus_mm * rho_mm / (r * r);
  }
  const std::size_t zone = zone_of(surface, rho_mm);
  return steps_slope_per_mm(surface, zone) * (surface.error_mm[zone] + correction_mm);
}

double height_waves(const Surface& surface, double rho_mm, double correction_mm) {
  if (surface.model == SurfaceModel::smooth) {
    const double r = surface.radius_of_curvature_mm;
    const double refocus_mm = surface.smooth_defocus_mm + correction_mm;
    const double refocus_height_mm = surface.k * refocus_mm * rho_mm * rho_mm / (2 * r * r);
    return (smooth_height_mm(surface, rho_mm) + refocus_height_mm) / surface.wavelength_mm;
  }
  // The slope is constant over each zone: the height is linear between the nodes.
  double height_mm = 0;
  double inner = 0;
  const std::size_t last = zone_of(surface, rho_mm);
  for (std::size_t zone = 0; zone <= last; ++zone) {
    const double outer = zone == last ? rho_mm : surface.outer_radius_mm[zone];
    height_mm += steps_slope_per_mm(surface, zone) * (surface.error_mm[zone] + correction_mm) *
                 (outer - inner);
    inner = outer;
  }
  return height_mm / surface.wavelength_mm;
}

double theory_mm(const Mirror& mirror, const Surface& surface, double rho_mm) {
  return theoretical_reading(mirror, rho_mm) - surface.theory_offset_mm;
}

double reading_error_mm(const Surface& surface, double rho_mm) {
  // sigma(rho) R^2 / (k rho) = e(i) h(i) / rho on zone i.
  const double r = surface.radius_of_curvature_mm;
  return slope_error(surface, rho_mm, 0) * r * r / (surface.k * rho_mm);
}

double null_reading_mm(const Mirror& mirror, const Surface& surface, double rho_mm) {
  return theory_mm(mirror, surface, rho_mm) - reading_error_mm(surface, rho_mm);
}

}  // namespace foucault::analysis
