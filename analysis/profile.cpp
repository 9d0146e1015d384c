// The profile of one reduction and its figures: the geometry fixed for a
// mirror, the heights, the three references, PV, RMS, the best-fit conic and
// the Millies-Lacroix ratio.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/detail.h"

namespace foucault::analysis::detail {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Far above the rounding of a few additions, far below any PV a tester can
// show (for a 200 mm f/6 mirror read 10 mm from its zero, 2e-11 waves).
constexpr double kFlatWithinRounding = 1e-12;

// Node values to aperture values: the profile interpolated at a0, then the
// nodes beyond it. out holds one value per aperture point.
void to_aperture(const Geometry& g, const double* nodes, double* out) {
  const std::size_t first = static_cast<std::size_t>(g.first_node);
  const double below = nodes[first - 1];
  const double above = nodes[first];
  out[0] = below + g.inner_fraction * (above - below);
  const std::size_t points = g.aperture_radius_mm.size();
  for (std::size_t k = 1; k < points; ++k) out[k] = nodes[first + k - 1];
}

double dot(const std::vector<double>& weights, const double* values) {
  double sum = 0;
  for (std::size_t k = 0; k < weights.size(); ++k) sum += weights[k] * values[k];
  return sum;
}

// Integral of (f(h) - mean)^2 2h dh over the aperture, f linear between the
// points.
double square_integral(const Geometry& g, const double* f, double mean) {
  const std::size_t points = g.aperture_radius_mm.size();
  double sum = 0;
  double previous = f[0] - mean;
  sum += g.square_diagonal[0] * previous * previous;
  for (std::size_t k = 1; k < points; ++k) {
    const double c = f[k] - mean;
    sum += g.square_diagonal[k] * c * c;
    sum += g.square_neighbour[k - 1] * previous * c;
    previous = c;
  }
  return sum;
}

enum class Envelope { upper, lower };

// The kinks of the upper or lower envelope of the lines offset + slope x,
// given in increasing order of slope, appended to work.kinks. The lower
// envelope is the upper one of the lines turned upside down.
void envelope_kinks(const double* offset, const double* slope, std::size_t count, Envelope envelope,
                    Profile& work) {
  const double step = envelope == Envelope::upper ? 1 : -1;
  std::vector<double>& hs = work.hull_slope;
  std::vector<double>& ha = work.hull_offset;
  hs.clear();
  ha.clear();
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t k = envelope == Envelope::upper ? n : count - 1 - n;
    const double s = step * slope[k];
    const double a = step * offset[k];
    if (!hs.empty() && s <= hs.back()) {  // parallel: the higher line alone counts
      if (a <= ha.back()) continue;
      hs.pop_back();
      ha.pop_back();
    }
    while (hs.size() >= 2) {
      const std::size_t last = hs.size() - 1;
      const double with_last = (ha[last - 1] - ha[last]) / (hs[last] - hs[last - 1]);
      const double with_new = (ha[last - 1] - a) / (s - hs[last - 1]);
      if (with_new > with_last) break;
      hs.pop_back();
      ha.pop_back();
    }
    hs.push_back(s);
    ha.push_back(a);
  }
  for (std::size_t i = 0; i + 1 < hs.size(); ++i) {
    work.kinks.push_back((ha[i] - ha[i + 1]) / (hs[i + 1] - hs[i]));
  }
}

double aperture_pv(const Geometry& g, const Profile& p, double correction_mm) {
  double high = -std::numeric_limits<double>::infinity();
  double low = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < p.base_aperture.size(); ++k) {
    const double h = p.base_aperture[k] + correction_mm * g.unit_aperture[k];
    high = std::max(high, h);
    low = std::min(low, h);
  }
  return high - low;
}

}  // namespace

Geometry make_geometry(const Mirror& mirror) {
  Geometry g;
  g.zones = static_cast<int>(mirror.zones_mm.size());
  const std::size_t z = mirror.zones_mm.size();
  g.k = mirror.tester == Tester::fixed ? 0.5 : 1.0;
  g.radius_mm = mirror.radius_of_curvature_mm;
  g.wavelength_mm = mirror.wavelength_nm * 1e-6;
  g.airy_radius_mm = 0.61 * g.wavelength_mm * g.radius_mm / mirror.diameter_mm;
  g.inner_radius_mm = aperture_inner_radius(mirror);
  g.node_radius_mm.assign(1, 0.0);
  g.node_radius_mm.insert(g.node_radius_mm.end(), mirror.zones_mm.begin(), mirror.zones_mm.end());
  g.effective_mm = effective_radii(mirror);
  assert(g.effective_mm.size() == z);
  g.visible.resize(z);
  for (std::size_t i = 0; i < z; ++i) g.visible[i] = mirror.zones_mm[i] > g.inner_radius_mm;

  const double r2 = g.radius_mm * g.radius_mm;
  const double t1 = z > 0 ? theoretical_reading(mirror, g.effective_mm[0]) : 0;
  g.waves_per_mm.resize(z);
  g.theory_mm.resize(z);
  g.tolerance_mm.resize(z);
  g.unit_profile.assign(z + 1, 0.0);
  for (std::size_t i = 0; i < z; ++i) {
    const double h = g.effective_mm[i];
    const double width = g.node_radius_mm[i + 1] - g.node_radius_mm[i];
    g.waves_per_mm[i] = g.k * h * width / (r2 * g.wavelength_mm);
    g.theory_mm[i] = theoretical_reading(mirror, h) - t1;
    g.tolerance_mm[i] = millies_lacroix_tolerance(mirror, g.airy_radius_mm, h);
    g.unit_profile[i + 1] = g.unit_profile[i] + g.waves_per_mm[i];
  }

  // The aperture: a0 and the nodes strictly beyond it. When a0 falls on a
  // node its fraction is 0, so that the node's own value is taken.
  g.first_node = 1;
  while (g.first_node <= g.zones &&
         g.node_radius_mm[static_cast<std::size_t>(g.first_node)] <= g.inner_radius_mm) {
    ++g.first_node;
  }
  if (g.first_node <= g.zones) {
    const double below = g.node_radius_mm[static_cast<std::size_t>(g.first_node - 1)];
    const double above = g.node_radius_mm[static_cast<std::size_t>(g.first_node)];
    g.inner_fraction = (g.inner_radius_mm - below) / (above - below);
  }
  g.aperture_radius_mm.clear();
  if (g.first_node <= g.zones) {
    g.aperture_radius_mm.push_back(g.inner_radius_mm);
    g.aperture_radius_mm.insert(g.aperture_radius_mm.end(), g.node_radius_mm.begin() + g.first_node,
                                g.node_radius_mm.end());
  }
  const std::size_t points = g.aperture_radius_mm.size();
  g.unit_aperture.resize(points);
  if (points > 0) to_aperture(g, g.unit_profile.data(), g.unit_aperture.data());
  for (double q : g.unit_aperture) g.unit_magnitude = std::max(g.unit_magnitude, std::abs(q));

  // The integrals over the aperture of f 2h dh and f g 2h dh, f and g linear
  // between the points: quadratic and cubic on each segment, which Simpson's
  // rule integrates exactly. They are a weighted sum of the values and a
  // tridiagonal quadratic form, whose weights depend on the radii alone.
  g.area_weight.assign(points, 0.0);
  g.square_diagonal.assign(points, 0.0);
  g.square_neighbour.assign(points > 0 ? points - 1 : 0, 0.0);
  for (std::size_t s = 0; s + 1 < points; ++s) {
    const double a = g.aperture_radius_mm[s];
    const double b = g.aperture_radius_mm[s + 1];
    const double m = (a + b) / 2;
    const double sixth = (b - a) / 6;
    g.area_weight[s] += sixth * (2 * a + 4 * m);
    g.area_weight[s + 1] += sixth * (4 * m + 2 * b);
    g.square_diagonal[s] += sixth * (2 * a + 2 * m);
    g.square_diagonal[s + 1] += sixth * (2 * m + 2 * b);
    g.square_neighbour[s] = sixth * 4 * m;
  }
  g.aperture_area = z > 0 ? mirror.zones_mm.back() * mirror.zones_mm.back() -
                                g.inner_radius_mm * g.inner_radius_mm
                          : 0;
  g.unit_weight.assign(points, 0.0);
  if (g.aperture_area > 0 && points > 0) {
    std::vector<double> centred = g.unit_aperture;
    const double mean = dot(g.area_weight, centred.data()) / g.aperture_area;
    for (double& v : centred) v -= mean;
    g.unit_variance = square_integral(g, centred.data(), 0) / g.aperture_area;
    // The integral of f (q - mean q) 2h dh is then a weighted sum of f.
    for (std::size_t k = 0; k < points; ++k) {
      g.unit_weight[k] += g.square_diagonal[k] * centred[k];
      if (k + 1 < points) {
        g.unit_weight[k] += g.square_neighbour[k] / 2 * centred[k + 1];
        g.unit_weight[k + 1] += g.square_neighbour[k] / 2 * centred[k];
      }
    }
  }

  // The conic is fitted to the zones that show: a hidden zone's abscissa is
  // 0, so that its reading takes no part.
  double mean_square = 0;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < z; ++i) {
    if (!g.visible[i]) continue;
    mean_square += g.effective_mm[i] * g.effective_mm[i];
    ++shown;
  }
  if (shown > 0) mean_square /= static_cast<double>(shown);
  g.fit_abscissa.assign(z, 0.0);
  for (std::size_t i = 0; i < z; ++i) {
    if (!g.visible[i]) continue;
    g.fit_abscissa[i] = g.effective_mm[i] * g.effective_mm[i] - mean_square;
    g.fit_denominator += g.fit_abscissa[i] * g.fit_abscissa[i];
  }
  return g;
}

Profile::Profile(const Geometry& geometry) {
  const std::size_t z = static_cast<std::size_t>(geometry.zones);
  const std::size_t points = geometry.aperture_radius_mm.size();
  error_mm.resize(z);
  base_nodes.resize(z + 1);
  base_aperture.resize(points);
  scratch.resize(points);
  kinks.reserve(2 * points);
  hull_slope.reserve(points);
  hull_offset.reserve(points);
}

void reduce(const Geometry& g, const double* reading_mm, Profile& p) {
  p.base_nodes[0] = 0;
  for (std::size_t i = 0; i < p.error_mm.size(); ++i) {
    p.error_mm[i] = g.theory_mm[i] - reading_mm[i];
    p.base_nodes[i + 1] = p.base_nodes[i] + g.waves_per_mm[i] * p.error_mm[i];
  }
  if (!p.base_aperture.empty()) to_aperture(g, p.base_nodes.data(), p.base_aperture.data());
}

double correction(const Geometry& g, Profile& p, Reference reference) {
  switch (reference) {
    case Reference::edge: {
      // The profile closed at the edge: H(Z) = 0.
      const double unit = g.unit_profile.back();
      return unit != 0 ? -p.base_nodes.back() / unit : 0;
    }
    case Reference::rms: {
      // RMS^2(Delta) = var(H0) + 2 Delta cov(H0, q) + Delta^2 var(q): its
      // minimum is at -cov / var.
      if (!(g.unit_variance > 0)) return 0;
      const double* h = p.base_aperture.data();
      const double mean = dot(g.area_weight, h) / g.aperture_area;
      double cov = 0;
      for (std::size_t k = 0; k < g.unit_weight.size(); ++k)
        cov += (h[k] - mean) * g.unit_weight[k];
      return -cov / g.aperture_area / g.unit_variance;
    }
    case Reference::pv: {
      // The PV is the distance between the upper and the lower envelope of
      // the lines H0(k) + Delta q(k) of the aperture points: convex and
      // piecewise linear, its minimum is at a kink of one of the envelopes.
      const std::size_t count = p.base_aperture.size();
      if (count < 2) return 0;
      p.kinks.clear();
      envelope_kinks(p.base_aperture.data(), g.unit_aperture.data(), count, Envelope::upper, p);
      envelope_kinks(p.base_aperture.data(), g.unit_aperture.data(), count, Envelope::lower, p);
      double best = 0;
      double best_pv = std::numeric_limits<double>::infinity();
      for (double candidate : p.kinks) {
        const double pv = aperture_pv(g, p, candidate);
        if (pv < best_pv) {
          best_pv = pv;
          best = candidate;
        }
      }
      return best;
    }
  }
  return 0;
}

ProfileFigures profile_figures(const Geometry& g, Profile& p, double correction_mm) {
  const std::size_t points = p.base_aperture.size();
  if (points == 0 || !(g.aperture_area > 0)) return {kNan, kNan};
  double* h = p.scratch.data();
  double high = -std::numeric_limits<double>::infinity();
  double low = std::numeric_limits<double>::infinity();
  double area_sum = 0;
  for (std::size_t k = 0; k < points; ++k) {
    h[k] = p.base_aperture[k] + correction_mm * g.unit_aperture[k];
    high = std::max(high, h[k]);
    low = std::min(low, h[k]);
    area_sum += g.area_weight[k] * h[k];
  }
  ProfileFigures f;
  f.pv_waves = high - low;
  // A profile flat to within the rounding of its own terms is flat: one
  // zone, or readings equal to the theory, then give a PV of 0 (and a lambda
  // / N without end) rather than a few units in the last place. The size of
  // the terms, the largest |H0(k)| + |Delta q(k)|, is at most the largest
  // |H(k)| + 2 |Delta q(k)|: it is worked out only when the PV is not well
  // above that bound's threshold (twice it, for the rounding of H).
  const double bound =
      std::max(std::abs(high), std::abs(low)) + 2 * std::abs(correction_mm) * g.unit_magnitude;
  if (f.pv_waves <= 2 * kFlatWithinRounding * bound) {
    double magnitude = 0;
    for (std::size_t k = 0; k < points; ++k) {
      magnitude = std::max(
          magnitude, std::abs(p.base_aperture[k]) + std::abs(correction_mm * g.unit_aperture[k]));
    }
    if (f.pv_waves <= kFlatWithinRounding * magnitude) return {0, 0};
  }
  // The variance from the heights less their mean, not from the moments of
  // the base profile and q: those are often far larger than the variance
  // that remains once corrected, and their difference would lose its digits.
  const double mean = area_sum / g.aperture_area;
  f.rms_waves = std::sqrt(square_integral(g, h, mean) / g.aperture_area);
  return f;
}

double best_fit_conic(const Geometry& g, const double* reading_mm) {
  if (!(g.fit_denominator > 0)) return kNan;
  // The slope of k x(i) against h(i)^2; the abscissae are centred, so the
  // intercept drops out.
  double sum = 0;
  for (std::size_t i = 0; i < g.fit_abscissa.size(); ++i) {
    sum += g.fit_abscissa[i] * g.k * reading_mm[i];
  }
  return -2 * g.radius_mm * sum / g.fit_denominator;
}

// The largest of the weighted distances |e(i) + Delta| / t(i) is least where
// a rising line (e(i) + Delta) / t(i) crosses a falling one -(e(j) + Delta) /
// t(j); in one dimension the pair whose crossing is highest decides it, at
// |e(i) - e(j)| / (t(i) + t(j)). A zone read on the axis (h = 0) has no
// tolerance to keep and takes no part, nor does a zone the obstruction hides.
MilliesLacroix millies_lacroix(const Geometry& g, const std::vector<double>& e) {
  MilliesLacroix best;
  if (e.empty()) return best;
  auto counts = [&](std::size_t i) { return g.visible[i] && std::isfinite(g.tolerance_mm[i]); };
  best.correction_mm = -e[0];
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (counts(i)) {
      best.correction_mm = -e[i];
      break;
    }
  }
  double worst = -1;
  for (std::size_t i = 0; i < e.size(); ++i) {
    for (std::size_t j = i + 1; j < e.size(); ++j) {
      const double ti = g.tolerance_mm[i];
      const double tj = g.tolerance_mm[j];
      if (!counts(i) || !counts(j)) continue;
      const double ratio = std::abs(e[i] - e[j]) / (ti + tj);
      if (ratio > worst) {
        worst = ratio;
        best.ratio = ratio;
        best.correction_mm = -(e[i] * tj + e[j] * ti) / (ti + tj);
      }
    }
  }
  return best;
}

double strehl(double wavefront_rms_waves) {
  const double phase = 2 * std::numbers::pi * wavefront_rms_waves;
  return std::exp(-phase * phase);
}

}  // namespace foucault::analysis::detail
