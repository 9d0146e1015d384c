// The exact theory of a conic mirror on a Foucault tester: effective radii,
// sag and the knife reading of each height.
#include <cmath>

#include "analysis/analysis.h"

namespace foucault::analysis {

std::vector<double> effective_radii(const Mirror& mirror) {
  if (mirror.effective_radius == EffectiveRadius::listed) return mirror.effective_radii_mm;
  std::vector<double> h;
  h.reserve(mirror.zones_mm.size());
  const double a0 = mirror.obstruction_mm / 2;
  double previous = 0;
  for (double outer : mirror.zones_mm) {
    // A zone wholly hidden keeps its own annulus: it is shown, not used.
    const double inner = previous < a0 && a0 < outer ? a0 : previous;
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

// This form of the sag keeps its precision near the axis and for the
// paraboloid (b = -1), where it is exactly h^2 / 2R.
double sag(double h_mm, double radius_of_curvature_mm, double conic) {
  const double r = radius_of_curvature_mm;
  const double under_root = r * r - (1 + conic) * h_mm * h_mm;
  if (under_root < 0) return std::nan("");
  return h_mm * h_mm / (r + std::sqrt(under_root));
}

// The normal at height h meets the axis at R - b z(h): a moving source finds
// the zone's centre of curvature that far behind the paraxial one, and a fixed
// source, which doubles the angles, twice as far.
double theoretical_reading(const Mirror& mirror, double h_mm) {
  const double moving = -mirror.conic * sag(h_mm, mirror.radius_of_curvature_mm, mirror.conic);
  return mirror.tester == Tester::fixed ? 2 * moving : moving;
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
