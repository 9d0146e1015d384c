// The diffraction integral at the centre of the star image.
//
// Method: Gauss-Legendre quadrature of 10 points per panel. The radius is
// cut at a0, a and every zone's outer and effective radius between them,
// where a model of the surface may bend, so that the integrand is smooth on
// each segment; each segment is cut into panels over which the phase 2 pi W
// varies by at most half a radian (from the largest slope found on a dense
// sampling of the segment, doubled for safety). There, the quadrature's error
// bound is below 1e-30 of the panel's width squared: the result is exact to
// the rounding of the sums, about 1e-13.
#include "analysis/diffraction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "analysis/gauss_legendre.h"

namespace foucault::analysis {
namespace {

constexpr std::size_t kPoints = 10;
constexpr double kPanelPhase = 0.5;     // radians
constexpr int kSlopeSamples = 16;       // per segment, for the phase's rate
constexpr double kMostPanels = 200000;  // in all: beyond, the figure is left out

using Rule = GaussLegendre<kPoints>;

Rule make_rule() { return gauss_legendre_rule<kPoints>(); }

const Rule& rule() {
  static const Rule kRule = make_rule();
  return kRule;
}

}  // namespace

double strehl_diffraction(const Surface& surface, double inner_radius_mm, double outer_radius_mm,
                          double correction_mm) {
  const double a0 = inner_radius_mm;
  const double a = outer_radius_mm;
  if (!(a > a0) || surface.outer_radius_mm.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::vector<double> cuts{a0, a};
  for (const std::vector<double>* radii :
       {&surface.outer_radius_mm, &surface.effective_radius_mm}) {
    for (double r : *radii) {
      if (r > a0 && r < a) cuts.push_back(r);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  // The number of panels of each segment, before any is integrated.
  std::vector<double> panels(cuts.size() - 1);
  double total = 0;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double u = cuts[k];
    const double v = cuts[k + 1];
    double steepest = 0;
    for (int j = 0; j <= kSlopeSamples; ++j) {
      // Just inside the segment's ends: the steps model's slope belongs to
      // the zone whose annulus holds the radius.
      const double f = (j + 0.5) / (kSlopeSamples + 1);
      steepest = std::max(steepest, std::abs(slope_error(surface, u + f * (v - u), correction_mm)));
    }
    // dW / d rho = 2 sigma / lambda waves per mm.
    const double phase = 2 * 2 * std::numbers::pi * 2 * steepest / surface.wavelength_mm * (v - u);
    if (!std::isfinite(phase)) return std::numeric_limits<double>::quiet_NaN();
    panels[k] = std::max(1.0, std::ceil(phase / kPanelPhase));
    total += panels[k];
    if (total > kMostPanels) return std::numeric_limits<double>::quiet_NaN();
  }

  // The piston is taken out, so that the phase stays small and exact.
  const double piston = 2 * height_waves(surface, a0, correction_mm);
  const Rule& gl = rule();
  std::complex<double> sum = 0;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double width = (cuts[k + 1] - cuts[k]) / panels[k];
    const auto count = static_cast<long>(panels[k]);
    for (long p = 0; p < count; ++p) {
      const double centre = cuts[k] + (static_cast<double>(p) + 0.5) * width;
      std::complex<double> panel = 0;
      for (std::size_t j = 0; j < kPoints; ++j) {
        const double rho = centre + gl.node[j] * width / 2;
        const double w = 2 * height_waves(surface, rho, correction_mm) - piston;
        panel += gl.weight[j] * rho * std::polar(1.0, 2 * std::numbers::pi * w);
      }
      sum += panel * (width / 2);
    }
  }
  const double perfect = (a * a - a0 * a0) / 2;
  return std::norm(sum) / (perfect * perfect);
}

}  // namespace foucault::analysis
