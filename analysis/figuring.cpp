// Glass to remove, the comparison of two sessions and the astigmatism of a
// rotated mirror.
#include "analysis/figuring.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

#include "analysis/detail.h"

namespace foucault::analysis {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Samples of the slope on each piece of the aperture, to find where it
// changes sign inside a piece (the smooth model's extrema between nodes).
constexpr int kSlopeSamples = 32;

// The pieces of the aperture on which the surface is one polynomial: a0, the
// nodes beyond it and, for the smooth model, the effective radii between.
std::vector<double> aperture_breaks(const Mirror& mirror, const Surface& surface) {
  const double a0 = aperture_inner_radius(mirror);
  const double edge = surface.outer_radius_mm.back();
  std::vector<double> breaks = {a0, edge};
  for (double r : surface.outer_radius_mm) breaks.push_back(r);
  if (surface.model != SurfaceModel::steps) {
    for (double h : surface.effective_radius_mm) breaks.push_back(h);
  }
  std::erase_if(breaks, [&](double r) { return r < a0 || r > edge; });
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

// Where the height may reach its extremes: the ends of every piece and the
// points inside one where the slope error changes sign, found by bisection
// to the last bit of the radius.
std::vector<double> extreme_candidates(const Surface& surface, const std::vector<double>& breaks,
                                       double correction_mm) {
  std::vector<double> candidates(breaks);
  const auto slope = [&](double rho) { return slope_error(surface, rho, correction_mm); };
  for (std::size_t p = 0; p + 1 < breaks.size(); ++p) {
    const double lo = breaks[p];
    const double hi = breaks[p + 1];
    double previous_rho = lo;
    double previous = slope(std::nextafter(lo, hi));
    for (int s = 1; s <= kSlopeSamples; ++s) {
      const double rho =
          s == kSlopeSamples ? std::nextafter(hi, lo) : lo + (hi - lo) * s / kSlopeSamples;
      const double value = slope(rho);
      if ((previous < 0) != (value < 0)) {
        double a = previous_rho;
        double b = rho;
        for (int i = 0; i < 200 && a < b; ++i) {
          const double m = a + (b - a) / 2;
          if (m <= a || m >= b) break;
          if ((slope(m) < 0) == (previous < 0)) {
            a = m;
          } else {
            b = m;
          }
        }
        candidates.push_back(a);
      }
      previous = value;
      previous_rho = rho;
    }
  }
  return candidates;
}

// How far back a set looks for its partner: a rotated-mirror check is read
// within a few sets, and a notebook of thousands of sets on one zero must not
// take the square of their number.
constexpr std::size_t kLookBack = 64;

double sample_sd(const std::vector<double>& values, double mean) {
  if (values.size() < 2) return kNan;
  double sum = 0;
  for (double v : values) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

Spread spread_of(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  return {mean, sample_sd(values, mean)};
}

double mean_of(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

// The angle between two directions of the mirror folded into 0 ... 90
// degrees: astigmatism looks the same after half a turn.
double folded_difference_deg(double a, double b) {
  double d = std::fmod(std::abs(a - b), 180.0);
  return d > 90 ? 180 - d : d;
}

}  // namespace

GlassToRemove glass_to_remove(const Mirror& mirror, const Analysis& analysis,
                              const Surface& surface) {
  assert(!surface.outer_radius_mm.empty());
  const double delta = analysis.correction_mm;
  const double nm_per_wave = mirror.wavelength_nm;
  const auto height = [&](double rho) { return height_waves(surface, rho, delta); };
  const std::vector<double> breaks = aperture_breaks(mirror, surface);

  double lowest = std::numeric_limits<double>::infinity();
  double highest = -lowest;
  double highest_at = breaks.front();
  for (double rho : extreme_candidates(surface, breaks, delta)) {
    const double h = height(rho);
    lowest = std::min(lowest, h);
    if (h > highest) {
      highest = h;
      highest_at = rho;
    }
  }

  GlassToRemove glass;
  glass.max_nm = (highest - lowest) * nm_per_wave;
  glass.at_radius_mm = highest_at;
  // Three-point Gauss-Legendre on each piece: exact for polynomials up to
  // the fifth degree, so exact for G(rho) rho with G linear (steps) or
  // quartic (the integral of a cubic slope) between the breaks.
  constexpr std::array<double, 3> kNodes = {-0.7745966692414834, 0.0, 0.7745966692414834};
  constexpr std::array<double, 3> kWeights = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  double integral_waves_mm2 = 0;
  for (std::size_t p = 0; p + 1 < breaks.size(); ++p) {
    const double half = (breaks[p + 1] - breaks[p]) / 2;
    const double middle = (breaks[p + 1] + breaks[p]) / 2;
    for (std::size_t q = 0; q < kNodes.size(); ++q) {
      const double rho = middle + half * kNodes[q];
      integral_waves_mm2 += kWeights[q] * half * (height(rho) - lowest) * rho;
    }
  }
  glass.volume_mm3 = 2 * std::numbers::pi * integral_waves_mm2 * surface.wavelength_mm;
  for (double r : analysis.node_radius_mm) {
    glass.profile_nm.push_back((height(r) - lowest) * nm_per_wave);
  }
  return glass;
}

Comparison compare(const Mirror& mirror, const Analysis& now, const Surface& now_surface,
                   const std::string& then_name, const Analysis& then,
                   const Surface& then_surface) {
  Comparison c;
  c.session = then_name;
  for (double r : now.node_radius_mm) {
    const double h_now = height_waves(now_surface, r, now.correction_mm) * mirror.wavelength_nm;
    const double h_then = height_waves(then_surface, r, then.correction_mm) * mirror.wavelength_nm;
    c.now_height_nm.push_back(h_now);
    c.then_height_nm.push_back(h_then);
    c.delta_height_nm.push_back(h_now - h_then);
  }
  c.delta_wavefront_rms_waves = now.wavefront.rms_waves - then.wavefront.rms_waves;
  c.delta_strehl = now.wavefront.strehl - then.wavefront.strehl;
  c.delta_best_fit_conic = now.best_fit_conic - then.best_fit_conic;
  return c;
}

std::optional<Astigmatism> astigmatism(const Mirror& mirror, const std::vector<ReadingSet>& sets) {
  const double k = mirror.tester == Tester::fixed ? 0.5 : 1.0;
  const double d = mirror.diameter_mm;
  const double r = mirror.radius_of_curvature_mm;
  const double wavelength_mm = mirror.wavelength_nm * 1e-6;
  std::vector<double> means;
  for (const ReadingSet& set : sets) means.push_back(mean_of(set.readings_mm));
  Astigmatism found;
  for (std::size_t later = 1; later < sets.size(); ++later) {
    if (!sets[later].angle_deg) continue;
    // Back along the sets that share the later one's zero, to the nearest a
    // quarter turn away: one pair for each set, so that a long run of turns
    // counts each shift once and stays quick.
    const std::size_t farthest = later > kLookBack ? later - kLookBack : 0;
    for (std::size_t earlier = later; earlier-- > farthest;) {
      if (sets[earlier + 1].rezeroed) break;
      if (!sets[earlier].angle_deg) continue;
      const double apart = folded_difference_deg(*sets[earlier].angle_deg, *sets[later].angle_deg);
      if (apart < 80 || apart > 100) continue;
      AstigmatismPair pair;
      pair.first_set = static_cast<int>(earlier) + 1;
      pair.second_set = static_cast<int>(later) + 1;
      pair.angle_difference_deg = apart;
      pair.delta_radius_mm = k * std::abs(means[later] - means[earlier]);
      pair.wavefront_pv_waves = d * d * pair.delta_radius_mm / (4 * r * r) / wavelength_mm;
      pair.wavefront_rms_waves = pair.wavefront_pv_waves / (2 * std::sqrt(6.0));
      found.pairs.push_back(pair);
      break;
    }
  }
  if (found.pairs.empty()) return std::nullopt;
  std::vector<double> radii, pv, rms;
  for (const AstigmatismPair& pair : found.pairs) {
    radii.push_back(pair.delta_radius_mm);
    pv.push_back(pair.wavefront_pv_waves);
    rms.push_back(pair.wavefront_rms_waves);
  }
  found.delta_radius_mm = spread_of(radii);
  found.wavefront_pv_waves = spread_of(pv);
  found.wavefront_rms_waves = spread_of(rms);
  return found;
}

double combined_wavefront_rms(double wavefront_rms_waves, double astigmatism_rms_waves) {
  return std::hypot(wavefront_rms_waves, astigmatism_rms_waves);
}

WithAstigmatism with_astigmatism(const WavefrontFigures& wavefront,
                                 const Astigmatism& astigmatism) {
  const double rms =
      combined_wavefront_rms(wavefront.rms_waves, astigmatism.wavefront_rms_waves.mean);
  return {rms, detail::strehl(rms)};
}

}  // namespace foucault::analysis
