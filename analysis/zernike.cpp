// The symmetric Zernike terms by least squares over the aperture: the normal
// equations of the piston and the five radial polynomials, their integrals by
// Gauss-Legendre quadrature between the profile's breaks (where it is one
// polynomial), solved by Gaussian elimination with partial pivoting.
#include "analysis/zernike.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "analysis/gauss_legendre.h"

namespace foucault::analysis {

namespace {

// With the highest order 10 this is 10 / 2 + 1 = 6. It sizes the arrays here, so raising the order
// also raises the degree the quadrature must carry: R_10 squared times rho is already degree 21.
constexpr std::size_t kTerms = kHighestZernikeOrder / 2 + 1;  // piston and five
constexpr std::size_t kPoints = 12;                           // exact to degree 23

using Quadrature = GaussLegendre<kPoints>;

Quadrature gauss_legendre() { return gauss_legendre_rule<kPoints>(); }

// Integrates f(rho) rho drho over [lo, hi], cut at the breaks.
template <typename F>
double area_integral(const Quadrature& q, const std::vector<double>& pieces, F&& f) {
  // The factor 2 pi is left out, so a caller that wants a mean must divide by (hi^2 - lo^2) / 2.
  // Fewer than two pieces give 0.
  double total = 0;
  for (std::size_t s = 0; s + 1 < pieces.size(); ++s) {
    const double a = pieces[s];
    const double b = pieces[s + 1];
    const double half = (b - a) / 2;
    const double mid = (a + b) / 2;
    for (std::size_t k = 0; k < kPoints; ++k) {
      const double rho = mid + half * q.node[k];
      // The nodes lie strictly inside each piece, so f is never asked for its value on a break,
      // where the profile may change form.
      total += half * q.weight[k] * f(rho) * rho;
    }
  }
  return total;
}

// Returns the sorted ends of the intervals to integrate over, lo and hi included. Equal ends leave
// one point and reversed ends none, so in both cases the callers' loops do not run.
std::vector<double> pieces_of(std::vector<double> breaks, double lo, double hi) {
  breaks.push_back(lo);
  breaks.push_back(hi);
  // The negated test also drops a NaN, which would break the ordering that the sort relies on.
  std::erase_if(breaks, [&](double r) { return !(r >= lo && r <= hi); });
  std::sort(breaks.begin(), breaks.end());
  // A repeated break would make a piece of zero length, whose samples carry no weight.
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

using Radial = std::array<double, kTerms>;

// The coefficients of R_2i(u) as a polynomial in u^2, highest power first:
// (-1)^s (2i - s)! / (s! ((i - s)!)^2) for the power i - s.
constexpr std::array<Radial, kTerms> radial_table() {
  std::array<Radial, kTerms> table{};
  for (std::size_t i = 0; i < kTerms; ++i) {
    for (std::size_t s = 0; s <= i; ++s) {
      // For i = 2 the three passes give 24 / 4 = 6, then -6, then 2 / 2 = 1, so the row is 6u^4 -
      // 6u^2 + 1. Entries past s = i stay 0 and are not read.
      double c = s % 2 == 0 ? 1 : -1;
      for (std::size_t k = 2; k <= 2 * i - s; ++k) c *= static_cast<double>(k);
      for (std::size_t k = 2; k <= s; ++k) c /= static_cast<double>(k);
      for (std::size_t k = 2; k <= i - s; ++k) c /= static_cast<double>(k * k);
      table[i][s] = c;
    }
  }
  return table;
}

constexpr std::array<Radial, kTerms> kRadialTable = radial_table();

// R_0 ... R_10 at u, by Horner's rule in u^2.
Radial radial_values(double u) {
  const double t = u * u;
  Radial r{};
  for (std::size_t i = 0; i < kTerms; ++i) {
    double value = 0;
    // At u = 1 the row 6, -6, 1 runs 6, 0, 1: each polynomial is 1 at the edge, which is what
    // makes its coefficient a peak value.
    for (std::size_t s = 0; s <= i; ++s) value = value * t + kRadialTable[i][s];
    r[i] = value;
  }
  return r;
}

// Solves a x = b in place (b becomes x); a small, well-posed system.
void solve(std::array<std::array<double, kTerms>, kTerms>& a, std::array<double, kTerms>& b,
           int n) {
  // Only the leading n by n block takes part, and it must not be singular. The block is
  // overwritten by its triangular form.
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r) {
      if (std::abs(a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) >
          std::abs(a[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(c)])) {
        pivot = r;
      }
    }
    // The largest entry left in the column becomes the divisor, which keeps the factors f at 1 or
    // below in size. The reference to the row is taken after the swap, so it names the pivot row.
    std::swap(a[static_cast<std::size_t>(c)], a[static_cast<std::size_t>(pivot)]);
    std::swap(b[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(pivot)]);
    const auto& row = a[static_cast<std::size_t>(c)];
    for (int r = c + 1; r < n; ++r) {
      auto& other = a[static_cast<std::size_t>(r)];
      const double f = other[static_cast<std::size_t>(c)] / row[static_cast<std::size_t>(c)];
      for (int k = c; k < n; ++k)
        other[static_cast<std::size_t>(k)] -= f * row[static_cast<std::size_t>(k)];
      b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(c)];
    }
  }
  // Runs from the last row upwards, because each row needs the unknowns after it, which b already
  // holds by then.
  for (int c = n - 1; c >= 0; --c) {
    double sum = b[static_cast<std::size_t>(c)];
    for (int k = c + 1; k < n; ++k) {
      sum -= a[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] *
             b[static_cast<std::size_t>(k)];
    }
    b[static_cast<std::size_t>(c)] =
        sum / a[static_cast<std::size_t>(c)][static_cast<std::size_t>(c)];
  }
}

// The area-weighted RMS of d over lo ... hi after the least-squares piston
// and defocus (a + c rho^2) are taken away.
double rms_without_focus(const std::function<double(double)>& d, double lo, double hi) {
  const Quadrature q = gauss_legendre();
  std::vector<double> pieces;
  constexpr int kSlices = 32;
  // Even slices stand in for breaks. The other test's terms may be of any order, and short slices
  // keep the quadrature accurate beyond the degree that one interval covers.
  for (int s = 0; s <= kSlices; ++s) pieces.push_back(lo + (hi - lo) * s / kSlices);
  std::array<std::array<double, kTerms>, kTerms> a{};
  std::array<double, kTerms> b{};
  auto basis = [](int k, double rho) { return k == 0 ? 1.0 : rho * rho; };
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          area_integral(q, pieces, [&](double r) { return basis(i, r) * basis(j, r); });
    }
    b[static_cast<std::size_t>(i)] =
        area_integral(q, pieces, [&](double r) { return basis(i, r) * d(r); });
  }
  // Only two unknowns are used of the six the arrays have room for: b[0] becomes the piston and
  // b[1] the defocus per mm^2.
  solve(a, b, 2);
  // This is the integral of rho drho, without 2 pi just as in area_integral, so the factor cancels
  // in the mean. It needs hi > lo, which compare_terms checks first.
  const double area = (hi * hi - lo * lo) / 2;
  const double squares = area_integral(q, pieces, [&](double r) {
    const double rest = d(r) - b[0] - b[1] * r * r;
    return rest * rest;
  });
  return std::sqrt(std::max(0.0, squares / area));
}

}  // namespace

// Works the factorials out at each call rather than reading the table, so it also takes orders
// above 10, which another test's terms may have.
double zernike_radial(int order, double u) {
  // R_n^0(u) = sum over s of (-1)^s (n - s)! / (s! ((n/2 - s)!)^2) u^(n - 2s).
  const int m = order / 2;
  double sum = 0;
  for (int s = 0; s <= m; ++s) {
    double c = s % 2 == 0 ? 1 : -1;
    for (int k = 2; k <= order - s; ++k) c *= k;
    for (int k = 2; k <= s; ++k) c /= k;
    for (int k = 2; k <= m - s; ++k) c /= k * k;
    // The last power is 0, and std::pow gives 1 for it even at u = 0, so the centre value comes
    // out as (-1)^m.
    sum += c * std::pow(u, order - 2 * s);
  }
  return sum;
}

std::vector<double> fit_radial_terms(const std::function<double(double)>& w,
                                     std::vector<double> breaks, double inner_mm, double edge_mm) {
  const Quadrature q = gauss_legendre();
  const std::vector<double> pieces = pieces_of(std::move(breaks), inner_mm, edge_mm);
  // The quadrature's points as weighted samples: the least-squares problem
  // whose normal equations the integrals would make. It is solved by
  // Householder's QR instead, whose error grows with the samples' condition,
  // the square root of the normal equations' (large over a narrow annulus).
  std::vector<Radial> rows;
  std::vector<double> y;
  for (std::size_t s = 0; s + 1 < pieces.size(); ++s) {
    const double half = (pieces[s + 1] - pieces[s]) / 2;
    const double mid = (pieces[s + 1] + pieces[s]) / 2;
    for (std::size_t k = 0; k < kPoints; ++k) {
      const double rho = mid + half * q.node[k];
      // Each row and its reading carry the square root of the area weight, so that products of two
      // of them sum to the area integral. The root needs rho >= 0, hence an inner radius that is
      // not negative.
      const double root = std::sqrt(half * q.weight[k] * rho);
      Radial r = radial_values(rho / edge_mm);
      for (double& v : r) v *= root;
      rows.push_back(r);
      y.push_back(root * w(rho));
    }
  }
  const std::size_t m = rows.size();
  Radial diagonal{};
  for (std::size_t c = 0; c < kTerms && c < m; ++c) {
    double norm = 0;
    for (std::size_t r = c; r < m; ++r) norm += rows[r][c] * rows[r][c];
    norm = std::sqrt(norm);
    // A column with nothing left keeps a diagonal of 0, which the back substitution takes as the
    // sign to leave that coefficient at 0.
    if (norm == 0) continue;
    // Alpha takes the sign opposite to the leading entry, so the subtraction adds sizes and loses
    // no digits. For a column (3, 4) alpha is -5, v is (8, 4) with squared length 80, and f = 2 *
    // 40 / 80 = 1 takes the column to (-5, 0).
    const double alpha = rows[c][c] > 0 ? -norm : norm;
    rows[c][c] -= alpha;  // the reflector v = x - alpha e1, in place
    double length = 0;
    for (std::size_t r = c; r < m; ++r) length += rows[r][c] * rows[r][c];
    // Starts after column c, whose storage now holds the reflector needed for the remaining
    // columns and for y. The triangle's own diagonal entry is therefore kept apart in `diagonal`.
    for (std::size_t k = c + 1; k < kTerms; ++k) {
      double dot = 0;
      for (std::size_t r = c; r < m; ++r) dot += rows[r][c] * rows[r][k];
      const double f = 2 * dot / length;
      for (std::size_t r = c; r < m; ++r) rows[r][k] -= f * rows[r][c];
    }
    double dot = 0;
    for (std::size_t r = c; r < m; ++r) dot += rows[r][c] * y[r];
    const double f = 2 * dot / length;
    for (std::size_t r = c; r < m; ++r) y[r] -= f * rows[r][c];
    diagonal[c] = alpha;
  }
  std::vector<double> x(kTerms, 0.0);
  // The test comes before the decrement, so the unsigned index runs from 5 down to 0 and stops
  // without wrapping.
  for (std::size_t c = kTerms; c-- > 0;) {
    if (diagonal[c] == 0) continue;
    double sum = y[c];
    for (std::size_t k = c + 1; k < kTerms; ++k) sum -= rows[c][k] * x[k];
    x[c] = sum / diagonal[c];
  }
  return x;
}

double wavefront_waves(const Mirror& mirror, const Surface& surface, double rho_mm,
                       double correction_mm, bool null_kept) {
  double w = 2 * height_waves(surface, rho_mm, correction_mm);
  if (null_kept) {
    const double r = mirror.radius_of_curvature_mm;
    // Negative for a paraboloid: with R = 2400 and rho = 100 the sags are 2.08333 and 2.08424 mm,
    // and twice the difference is about -3.3 waves at 550 nm. Where either surface does not reach
    // rho, sag gives NaN and so does the wavefront.
    const double departure_mm = sag(rho_mm, r, mirror.conic) - sag(rho_mm, r, 0);
    w += 2 * departure_mm / surface.wavelength_mm;
  }
  return w;
}

ZernikeFit zernike_terms(const Mirror& mirror, const Surface& surface, double correction_mm,
                         bool null_kept) {
  ZernikeFit fit;
  fit.inner_radius_mm = aperture_inner_radius(mirror);
  // The surface must have at least one zone, and the last outer radius is taken as the edge where
  // u = 1.
  fit.edge_mm = surface.outer_radius_mm.back();
  fit.wavelength_nm = surface.wavelength_mm * 1e6;
  fit.null_kept = null_kept;
  std::vector<double> breaks = surface.outer_radius_mm;
  // A smooth profile may change its polynomial at the effective radii too, so they become breaks.
  // Their order does not matter, since pieces_of sorts.
  if (surface.model == SurfaceModel::smooth) {
    breaks.insert(breaks.end(), surface.effective_radius_mm.begin(),
                  surface.effective_radius_mm.end());
  }
  auto w = [&](double rho) {
    return wavefront_waves(mirror, surface, rho, correction_mm, null_kept);
  };
  const std::vector<double> c = fit_radial_terms(w, breaks, fit.inner_radius_mm, fit.edge_mm);
  fit.piston_waves = c[0];
  for (int i = 1; i < static_cast<int>(kTerms); ++i) {
    const int n = 2 * i;
    ZernikeTerm t;
    t.order = n;
    t.noll = n * (n + 1) / 2 + 1;
    t.fringe = (i + 1) * (i + 1) - 1;
    t.peak_waves = c[static_cast<std::size_t>(i)];
    // The mean square of R_n^0 over the full disc is 1 / (n + 1), so 1 wave peak of order 4 is 1 /
    // sqrt(5) = 0.447 waves RMS. Over an annulus this is the convention rather than the term's
    // actual RMS there.
    t.rms_waves = t.peak_waves / std::sqrt(n + 1.0);
    fit.terms.push_back(t);
  }
  const Quadrature q = gauss_legendre();
  const std::vector<double> pieces = pieces_of(breaks, fit.inner_radius_mm, fit.edge_mm);
  const double area = (fit.edge_mm * fit.edge_mm - fit.inner_radius_mm * fit.inner_radius_mm) / 2;
  const double squares = area_integral(q, pieces, [&](double rho) {
    double rest = w(rho);
    const Radial r = radial_values(rho / fit.edge_mm);
    for (std::size_t i = 0; i < kTerms; ++i) rest -= c[i] * r[i];
    return rest * rest;
  });
  // An aperture of no area has no residual to average and reports 0.
  fit.residual_rms_waves = area > 0 ? std::sqrt(std::max(0.0, squares / area)) : 0;
  return fit;
}

ZernikeComparison compare_terms(const ZernikeFit& own, const OtherTerms& other) {
  ZernikeComparison c;
  c.inner_radius_mm = own.inner_radius_mm;
  c.outer_radius_mm = std::min(own.edge_mm, other.edge_mm);
  const double nm_per_wave = own.wavelength_nm;
  // Each wavefront scales the shared rho in mm by its own edge: 50 mm is u = 0.5 for an edge of
  // 100 and 0.625 for one of 80.
  auto own_w = [&](double rho) {
    double w = 0;
    for (const ZernikeTerm& t : own.terms) {
      if (t.order >= 4) w += t.peak_waves * zernike_radial(t.order, rho / own.edge_mm);
    }
    return w;
  };
  auto other_w = [&](double rho) {
    double w = 0;
    for (const auto& [n, nm] : other.peak_nm) {
      // Dividing by the report's wavelength puts both sides in the same waves, so 55 nm at 550 nm
      // is 0.1. An order listed twice adds up.
      if (n >= 4) w += nm / nm_per_wave * zernike_radial(n, rho / other.edge_mm);
    }
    return w;
  };
  // Also true for equal radii and for a NaN in either, so the fits below have an annulus of real
  // width.
  if (!(c.outer_radius_mm > c.inner_radius_mm)) {
    c.rms_difference_waves = c.own_rms_waves = c.other_rms_waves = std::nan("");
    return c;
  }
  // Piston and defocus are fitted anew for each of the three. Orders 4 and above still contain a
  // rho^2 part, and over a smaller circle or an annulus they are no longer free of focus.
  c.rms_difference_waves = rms_without_focus([&](double rho) { return own_w(rho) - other_w(rho); },
                                             c.inner_radius_mm, c.outer_radius_mm);
  c.own_rms_waves = rms_without_focus(own_w, c.inner_radius_mm, c.outer_radius_mm);
  c.other_rms_waves = rms_without_focus(other_w, c.inner_radius_mm, c.outer_radius_mm);
  return c;
}

}  // namespace foucault::analysis
