// The surface between the zones under each model.
#include "analysis/surface.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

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
  return surface;
}

double slope_error(const Surface& surface, double rho_mm, double correction_mm) {
  const std::size_t zone = zone_of(surface, rho_mm);
  return steps_slope_per_mm(surface, zone) * (surface.error_mm[zone] + correction_mm);
}

double height_waves(const Surface& surface, double rho_mm, double correction_mm) {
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
