// The reduction under either model of the surface. The steps model is the
// profile of profile.cpp; the smooth model's slope error is the monotone
// cubic through (0, 0) and (h(i), k (e(i) - e-bar) h(i) / R^2), held beyond
// h(Z), plus the refocus k (e-bar + Delta) rho / R^2 (analysis/surface.h).
//
// Its figures, exact to rounding: the height is the cubic's integral in
// closed form (a quartic on each piece); the RMS integrates (H - mean)^2 2 rho
// over the aperture with five Gauss-Legendre points a piece, exact for the
// degree 9 it has; the PV takes the heights at the aperture's ends, the
// pieces' ends and the roots of the slope error (bisected to the last bit on
// each stretch where it is monotone), and the PV reference minimises that
// convex function of Delta by golden section.
#include "analysis/model_reduction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "analysis/monotone_cubic.h"

namespace foucault::analysis::detail {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// As for the steps model: a profile flat to within the rounding of its own
// terms is flat.
constexpr double kFlatWithinRounding = 1e-12;

// Five-point Gauss-Legendre on [-1, 1]: exact for polynomials of degree 9.
constexpr double kGaussNode[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                  0.9061798459386640};
constexpr double kGaussWeight[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                    0.4786286704993665, 0.2369268850561891};

double polynomial(const double c[4], double s) { return c[0] + s * (c[1] + s * (c[2] + s * c[3])); }

// The places in (a, b) where the cubic c turns: the roots of its derivative
// 3 c3 s^2 + 2 c2 s + c1, solved in the form that keeps both digits.
int turning_points(const double c[4], double a, double b, double out[2]) {
  const double qa = 3 * c[3];
  const double qb = 2 * c[2];
  const double qc = c[1];
  double roots[2];
  int found = 0;
  if (qa == 0) {
    if (qb != 0) roots[found++] = -qc / qb;
  } else {
    const double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      const double q = -(qb + std::copysign(std::sqrt(disc), qb)) / 2;
      if (q != 0) {
        roots[found++] = q / qa;
        roots[found++] = qc / q;
      } else {
        roots[found++] = 0;
      }
    }
  }
  int inside = 0;
  for (int i = 0; i < found; ++i) {
    if (roots[i] > a && roots[i] < b) out[inside++] = roots[i];
  }
  if (inside == 2 && out[0] > out[1]) std::swap(out[0], out[1]);
  return inside;
}

}  // namespace

double SmoothGeometry::radius_at(const Place& place) const {
  if (place.piece + 1 < knot_mm.size()) {
    return knot_mm[place.piece] + place.s * piece_width(place.piece);
  }
  return knot_mm.back() + place.s;
}

SmoothGeometry make_smooth_geometry(const Geometry& g) {
  SmoothGeometry sg;
  sg.k = g.k;
  sg.radius_mm = g.radius_mm;
  sg.wavelength_mm = g.wavelength_mm;
  sg.inner_radius_mm = g.inner_radius_mm;
  sg.outer_radius_mm = g.node_radius_mm.back();
  sg.knot_mm.assign(1, 0.0);
  for (std::size_t i = 0; i < g.effective_mm.size(); ++i) {
    if (!(g.effective_mm[i] > sg.knot_mm.back())) continue;
    sg.knot_mm.push_back(g.effective_mm[i]);
    sg.knot_zone.push_back(i);
  }
  const std::size_t last = sg.knot_mm.size() - 1;
  const auto place = [&](double rho) {
    const auto it = std::upper_bound(sg.knot_mm.begin(), sg.knot_mm.end(), rho);
    const std::size_t j = static_cast<std::size_t>(it - sg.knot_mm.begin()) - 1;
    if (j < last) return SmoothGeometry::Place{j, (rho - sg.knot_mm[j]) / sg.piece_width(j)};
    return SmoothGeometry::Place{last, rho - sg.knot_mm[last]};
  };
  for (double r : g.node_radius_mm) sg.node_place.push_back(place(r));

  // The aperture a0 ... r(Z), cut at the knots.
  const double a0 = sg.inner_radius_mm;
  const double rz = sg.outer_radius_mm;
  for (std::size_t j = 0; j <= last; ++j) {
    const double start = sg.knot_mm[j];
    const double end = j < last ? sg.knot_mm[j + 1] : std::numeric_limits<double>::infinity();
    const double from = std::max(start, a0);
    const double to = std::min(end, rz);
    if (!(to > from)) continue;
    const SmoothGeometry::Place begin{j,
                                      j < last ? (from - start) / sg.piece_width(j) : from - start};
    const SmoothGeometry::Place finish{j, j < last ? (to - start) / sg.piece_width(j) : to - start};
    sg.stretches.push_back({j, begin.s, finish.s});
    const double middle = (from + to) / 2;
    const double half = (to - from) / 2;
    for (int n = 0; n < 5; ++n) {
      const double rho = middle + half * kGaussNode[n];
      sg.point_place.push_back({j, j < last ? (rho - start) / sg.piece_width(j) : rho - start});
      sg.point_weight.push_back(half * kGaussWeight[n] * 2 * rho);
      sg.point_unit.push_back(sg.unit(rho));
    }
  }
  sg.aperture_area = rz * rz - a0 * a0;
  if (sg.aperture_area > 0 && !sg.point_weight.empty()) {
    double mean = 0;
    for (std::size_t p = 0; p < sg.point_weight.size(); ++p) {
      mean += sg.point_weight[p] * sg.point_unit[p];
    }
    mean /= sg.aperture_area;
    double variance = 0;
    for (std::size_t p = 0; p < sg.point_weight.size(); ++p) {
      const double c = sg.point_unit[p] - mean;
      variance += sg.point_weight[p] * c * c;
    }
    sg.unit_mean = mean;
    sg.unit_variance = variance / sg.aperture_area;
  }
  sg.unit_magnitude = std::max(std::abs(sg.unit(a0)), std::abs(sg.unit(rz)));
  sg.unit_range = sg.unit(rz) - sg.unit(a0);
  return sg;
}

ModelReduction::ModelReduction(const Geometry& geometry, SurfaceModel model)
    : g_(geometry), model_(model), steps_(geometry) {
  if (model_ != SurfaceModel::smooth) return;
  sg_ = make_smooth_geometry(geometry);
  const std::size_t knots = sg_.knot_mm.size();
  slope_.assign(knots, 0.0);
  tangent_.assign(knots, 0.0);
  knot_height_.assign(knots, 0.0);
  point_height_.assign(sg_.point_place.size(), 0.0);
}

void ModelReduction::reduce(const double* reading_mm) {
  detail::reduce(g_, reading_mm, steps_);
  if (model_ != SurfaceModel::smooth) return;
  const std::size_t knots = sg_.knot_mm.size();
  const double r2 = sg_.radius_mm * sg_.radius_mm;
  double sum = 0;
  for (double e : steps_.error_mm) sum += e;
  defocus_mm_ = steps_.error_mm.empty() ? 0 : sum / static_cast<double>(steps_.error_mm.size());
  for (std::size_t j = 1; j < knots; ++j) {
    const double e = steps_.error_mm[sg_.knot_zone[j - 1]] - defocus_mm_;
    slope_[j] = sg_.k * e * sg_.knot_mm[j] / r2;
  }
  if (knots >= 2)
    fritsch_carlson_tangents(sg_.knot_mm.data(), slope_.data(), knots, tangent_.data());
  for (std::size_t j = 0; j + 1 < knots; ++j) {
    const double w = sg_.piece_width(j);
    knot_height_[j + 1] = knot_height_[j] + hermite_integral(1, w, slope_[j], slope_[j + 1],
                                                             tangent_[j], tangent_[j + 1]) /
                                                sg_.wavelength_mm;
  }
  for (std::size_t p = 0; p < point_height_.size(); ++p) {
    point_height_[p] = base_height(sg_.point_place[p]);
  }
}

double ModelReduction::base_height(const SmoothGeometry::Place& place) const {
  const std::size_t j = place.piece;
  const double refocus = defocus_mm_ * sg_.unit(sg_.radius_at(place));
  if (j + 1 < sg_.knot_mm.size()) {
    const double w = sg_.piece_width(j);
    return knot_height_[j] + refocus +
           hermite_integral(place.s, w, slope_[j], slope_[j + 1], tangent_[j], tangent_[j + 1]) /
               sg_.wavelength_mm;
  }
  return knot_height_.back() + refocus + slope_.back() * place.s / sg_.wavelength_mm;
}

void ModelReduction::slope_coefficients(std::size_t j, double correction_mm, double c[4]) const {
  const double refocus = sg_.k * (defocus_mm_ + correction_mm) / (sg_.radius_mm * sg_.radius_mm);
  if (j + 1 < sg_.knot_mm.size()) {
    const double w = sg_.piece_width(j);
    const double v0 = slope_[j];
    const double v1 = slope_[j + 1];
    const double m0 = w * tangent_[j];
    const double m1 = w * tangent_[j + 1];
    c[0] = v0 + refocus * sg_.knot_mm[j];
    c[1] = m0 + refocus * w;
    c[2] = -3 * v0 - 2 * m0 + 3 * v1 - m1;
    c[3] = 2 * v0 + m0 - 2 * v1 + m1;
  } else {
    c[0] = slope_.back() + refocus * sg_.knot_mm.back();
    c[1] = refocus;
    c[2] = c[3] = 0;
  }
}

double ModelReduction::smooth_pv(double correction_mm) const {
  double high = -std::numeric_limits<double>::infinity();
  double low = std::numeric_limits<double>::infinity();
  const auto take = [&](std::size_t piece, double s) {
    const SmoothGeometry::Place place{piece, s};
    const double h = base_height(place) + correction_mm * sg_.unit(sg_.radius_at(place));
    high = std::max(high, h);
    low = std::min(low, h);
  };
  for (const SmoothGeometry::Stretch& stretch : sg_.stretches) {
    double c[4];
    slope_coefficients(stretch.piece, correction_mm, c);
    double bounds[4] = {stretch.s_begin, 0, 0, 0};
    int count = 1 + turning_points(c, stretch.s_begin, stretch.s_end, bounds + 1);
    bounds[count++] = stretch.s_end;
    for (int b = 0; b < count; ++b) take(stretch.piece, bounds[b]);
    // A root of the slope error between two of them, where it is monotone.
    for (int b = 0; b + 1 < count; ++b) {
      double lo = bounds[b];
      double hi = bounds[b + 1];
      double p_lo = polynomial(c, lo);
      if (!(p_lo * polynomial(c, hi) < 0)) continue;
      // Newton's steps from the middle, a bisection wherever a step would
      // leave the bracket, which shrinks every time: a handful of steps.
      double x = (lo + hi) / 2;
      for (int iteration = 0; iteration < 100; ++iteration) {
        const double p = polynomial(c, x);
        if (p == 0) break;
        if ((p < 0) == (p_lo < 0)) {
          lo = x;
          p_lo = p;
        } else {
          hi = x;
        }
        const double slope = c[1] + x * (2 * c[2] + x * 3 * c[3]);
        double next = slope != 0 ? x - p / slope : lo;
        if (!(next > lo && next < hi)) next = (lo + hi) / 2;
        if (next == x || !(next > lo && next < hi)) break;
        x = next;
      }
      take(stretch.piece, x);
    }
  }
  return high - low;
}

double ModelReduction::correction(Reference reference) {
  if (model_ != SurfaceModel::smooth) return detail::correction(g_, steps_, reference);
  switch (reference) {
    case Reference::edge: {
      const double unit = sg_.unit(sg_.outer_radius_mm);
      return unit != 0 ? -base_height(sg_.node_place.back()) / unit : 0;
    }
    case Reference::rms: {
      if (!(sg_.unit_variance > 0)) return 0;
      double mean = 0;
      for (std::size_t p = 0; p < point_height_.size(); ++p) {
        mean += sg_.point_weight[p] * point_height_[p];
      }
      mean /= sg_.aperture_area;
      double cov = 0;
      for (std::size_t p = 0; p < point_height_.size(); ++p) {
        cov +=
            sg_.point_weight[p] * (point_height_[p] - mean) * (sg_.point_unit[p] - sg_.unit_mean);
      }
      return -cov / sg_.aperture_area / sg_.unit_variance;
    }
    case Reference::pv: {
      // PV(Delta) >= |Delta| Q - PV(0), Q the range of q over the aperture,
      // and its least value is at most PV(0): the minimum lies within
      // |Delta| <= 2 PV(0) / Q.
      const double pv0 = smooth_pv(0);
      if (!(sg_.unit_range > 0) || !(pv0 > 0)) return 0;
      double lo = -2 * pv0 / sg_.unit_range;
      double hi = -lo;
      const double ratio = (std::sqrt(5.0) - 1) / 2;
      double x1 = hi - ratio * (hi - lo);
      double x2 = lo + ratio * (hi - lo);
      double f1 = smooth_pv(x1);
      double f2 = smooth_pv(x2);
      // To the last digits of Delta, or of the bracket for a Delta near 0.
      const double floor_mm = 1e-14 * (hi - lo);
      for (int iteration = 0;
           iteration < 200 && hi - lo > 1e-13 * (std::abs(lo) + std::abs(hi)) + floor_mm;
           ++iteration) {
        if (f1 <= f2) {
          hi = x2;
          x2 = x1;
          f2 = f1;
          x1 = hi - ratio * (hi - lo);
          f1 = smooth_pv(x1);
        } else {
          lo = x1;
          x1 = x2;
          f1 = f2;
          x2 = lo + ratio * (hi - lo);
          f2 = smooth_pv(x2);
        }
      }
      return f1 <= f2 ? x1 : x2;
    }
  }
  return 0;
}

ProfileFigures ModelReduction::figures(double correction_mm) {
  if (model_ != SurfaceModel::smooth) return profile_figures(g_, steps_, correction_mm);
  if (point_height_.empty() || !(sg_.aperture_area > 0)) return {kNan, kNan};
  ProfileFigures f;
  f.pv_waves = smooth_pv(correction_mm);
  double magnitude = 0;
  double mean = 0;
  for (std::size_t p = 0; p < point_height_.size(); ++p) {
    magnitude = std::max(magnitude, std::abs(point_height_[p]));
    mean += sg_.point_weight[p] * (point_height_[p] + correction_mm * sg_.point_unit[p]);
  }
  magnitude += std::abs(correction_mm) * sg_.unit_magnitude;
  if (f.pv_waves <= kFlatWithinRounding * magnitude) return {0, 0};
  mean /= sg_.aperture_area;
  double squares = 0;
  for (std::size_t p = 0; p < point_height_.size(); ++p) {
    const double c = point_height_[p] + correction_mm * sg_.point_unit[p] - mean;
    squares += sg_.point_weight[p] * c * c;
  }
  f.rms_waves = std::sqrt(squares / sg_.aperture_area);
  return f;
}

double ModelReduction::node_height(std::size_t node, double correction_mm) const {
  if (model_ != SurfaceModel::smooth) {
    return steps_.base_nodes[node] + correction_mm * g_.unit_profile[node];
  }
  const SmoothGeometry::Place& place = sg_.node_place[node];
  return base_height(place) + correction_mm * sg_.unit(sg_.radius_at(place));
}

}  // namespace foucault::analysis::detail
