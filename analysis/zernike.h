// The rotationally symmetric Zernike terms of the measured wavefront, the
// common ground of a Foucault reduction and an interferometer, and the
// comparison of two such sets of terms.
#pragma once

#include <functional>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/surface.h"

namespace foucault::analysis {

// The terms are the radial polynomials R_n^0(u) of even order n, u the radius
// over the aperture's outer edge r(Z), fitted together with the piston by
// least squares, area-weighted, over the aperture a0 ... r(Z) (the
// unobstructed polynomials over the annulus). Orders 2 (defocus) to 10
// (quaternary spherical).
inline constexpr int kHighestZernikeOrder = 10;

struct ZernikeTerm {
  int order = 0;          // n
  int noll = 0;           // Noll's index j: 4, 11, 22, 37, 56
  int fringe = 0;         // the Fringe index counted from 0 (Z3, Z8, Z15, Z24, Z35)
  double peak_waves = 0;  // the coefficient of R_n^0 (peak-normalised, Fringe)
  double rms_waves = 0;   // the coefficient of sqrt(n + 1) R_n^0 (RMS-normalised, Noll)
};

struct ZernikeFit {
  double inner_radius_mm = 0;  // a0
  double edge_mm = 0;          // r(Z), where u = 1
  double wavelength_nm = 0;
  // Whether the wavefront is the mirror's own at its centre of curvature
  // (the conic's departure from the sphere kept) or its error from the
  // target conic (the null removed, the report's usual choice).
  bool null_kept = false;
  double piston_waves = 0;
  std::vector<ZernikeTerm> terms;  // n = 2, 4, ... 10
  double residual_rms_waves = 0;   // what the terms leave, area-weighted
};

// R_n^0(u) for even n >= 0.
double zernike_radial(int order, double u);

// The peak-normalised coefficients of R_0^0 ... R_10^0 (six) fitted to w(rho)
// over inner ... edge, u = rho / edge. w is integrated exactly when it is a
// polynomial of degree up to 12 between consecutive `breaks` (sorted, within
// inner ... edge; the ends need not be listed).
std::vector<double> fit_radial_terms(const std::function<double(double)>& w,
                                     std::vector<double> breaks, double inner_mm, double edge_mm);

// The wavefront at the centre of curvature, 2 H(rho) in waves, of a surface
// with the given correction; with the null kept, plus twice the target
// conic's departure from the sphere of radius R.
double wavefront_waves(const Mirror& mirror, const Surface& surface, double rho_mm,
                       double correction_mm, bool null_kept);

// The terms of the measured wavefront over the mirror's aperture.
ZernikeFit zernike_terms(const Mirror& mirror, const Surface& surface, double correction_mm,
                         bool null_kept = false);

// Another test's terms, peak-normalised, in nm, over a circle of its own
// radius; orders without a term count as 0.
struct OtherTerms {
  double edge_mm = 0;
  std::vector<std::pair<int, double>> peak_nm;  // (n, coefficient)
};

struct ZernikeComparison {
  double inner_radius_mm = 0;  // the annulus compared
  double outer_radius_mm = 0;
  // The area-weighted RMS of the difference of the two symmetric
  // wavefronts, piston and defocus (which each test sets at its own focus)
  // removed by least squares over the annulus, in waves of the report.
  double rms_difference_waves = 0;
  // The same for each wavefront alone, for scale.
  double own_rms_waves = 0;
  double other_rms_waves = 0;
};

// Both wavefronts from their terms of order 4 and above, on the annulus
// where both exist.
ZernikeComparison compare_terms(const ZernikeFit& own, const OtherTerms& other);

}  // namespace foucault::analysis
