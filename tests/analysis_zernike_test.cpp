// The symmetric Zernike terms: known terms fitted back, the closed form of a
// conic error, and the comparison of two sets of terms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/surface.h"
#include "analysis/zernike.h"

namespace foucault::analysis {
namespace {

// The radial polynomials as written out: Noll's table.
TEST(AnalysisZernike, RadialPolynomials) {
  const double u = 0.7;
  const double u2 = u * u;
  EXPECT_NEAR(zernike_radial(0, u), 1, 1e-15);
  EXPECT_NEAR(zernike_radial(2, u), 2 * u2 - 1, 1e-15);
  EXPECT_NEAR(zernike_radial(4, u), 6 * u2 * u2 - 6 * u2 + 1, 1e-14);
  EXPECT_NEAR(zernike_radial(6, u), 20 * std::pow(u, 6) - 30 * u2 * u2 + 12 * u2 - 1, 1e-14);
  EXPECT_NEAR(zernike_radial(8, u),
              70 * std::pow(u, 8) - 140 * std::pow(u, 6) + 90 * u2 * u2 - 20 * u2 + 1, 1e-13);
  for (int n = 0; n <= 10; n += 2) EXPECT_NEAR(zernike_radial(n, 1), 1, 1e-12) << n;
}

// A wavefront made of known terms gives them back, over the disc and over
// an annulus, where the unobstructed polynomials are no longer orthogonal.
TEST(AnalysisZernike, KnownTermsComeBack) {
  const std::vector<double> known = {0.3, -0.12, 0.05, -0.02, 0.008, -0.003};
  auto w = [&](double rho) {
    double sum = 0;
    for (std::size_t i = 0; i < known.size(); ++i) {
      sum += known[i] * zernike_radial(static_cast<int>(2 * i), rho / 150);
    }
    return sum;
  };
  for (double inner : {0.0, 30.0, 75.0}) {
    SCOPED_TRACE(inner);
    const std::vector<double> c = fit_radial_terms(w, {}, inner, 150);
    ASSERT_EQ(c.size(), known.size());
    for (std::size_t i = 0; i < known.size(); ++i) EXPECT_NEAR(c[i], known[i], 1e-9) << i;
  }
}

// A conic error dK seen at the centre of curvature is the wavefront
// dK D^4 u^4 / (64 R^3); u^4 = R_4 / 6 + R_2 / 2 + 1 / 3, so its Fringe Z8
// is dK D^4 / (384 R^3): 781.25 nm for a 300 mm f/5 and dK = 1.
TEST(AnalysisZernike, ConicErrorHasItsClosedFormZ8) {
  const double d = 300;
  const double r = 3000;
  auto w_nm = [&](double rho) {
    return 1e6 * std::pow(d, 4) * std::pow(rho / 150, 4) / (64 * r * r * r);
  };
  const std::vector<double> c = fit_radial_terms(w_nm, {}, 0, 150);
  EXPECT_NEAR(c[2], 781.25, 1e-9);
  EXPECT_NEAR(c[1], 3 * 781.25, 1e-9);  // defocus: half of u^4's peak
  for (std::size_t i = 3; i < c.size(); ++i) EXPECT_NEAR(c[i], 0, 1e-9);

  // The same mirror read: a sphere (b = 0) against a paraboloid, on 30
  // zones; the reduction's first-order slopes and its zones keep it within
  // a percent, and the null kept gives the sphere's own wavefront, flat.
  Mirror m;
  m.diameter_mm = d;
  m.radius_of_curvature_mm = r;
  m.conic = -1;
  for (int i = 1; i <= 30; ++i) m.zones_mm.push_back(5.0 * i);
  Mirror sphere = m;
  sphere.conic = 0;
  const std::vector<double> h = effective_radii(m);
  ReadingSet set;
  for (double hi : h) set.readings_mm.push_back(theoretical_reading(sphere, hi));
  Options options;
  options.monte_carlo_draws = 0;
  options.surface = SurfaceModel::smooth;
  const Analysis a = analyse(m, {set}, options);
  const Surface s = make_surface(m, a, options.surface);
  const ZernikeFit fit = zernike_terms(m, s, a.correction_mm);
  ASSERT_EQ(fit.terms.size(), 5u);
  EXPECT_EQ(fit.terms[1].fringe, 8);
  EXPECT_EQ(fit.terms[1].noll, 11);
  EXPECT_NEAR(fit.terms[1].peak_waves * m.wavelength_nm, 781.25, 8);
  EXPECT_NEAR(fit.terms[1].rms_waves, fit.terms[1].peak_waves / std::sqrt(5.0), 1e-15);
  const ZernikeFit kept = zernike_terms(m, s, a.correction_mm, true);
  EXPECT_NEAR(kept.terms[1].peak_waves * m.wavelength_nm, 0, 8);
}

// Two tests of one mirror: the same terms agree whatever their wavelength
// and normalising radius; a difference in Z8 alone shows as its own RMS,
// defocus and piston set aside.
TEST(AnalysisZernike, ComparisonOfTwoTests) {
  ZernikeFit own;
  own.edge_mm = 100;
  own.wavelength_nm = 560;
  for (int n = 2; n <= 10; n += 2) own.terms.push_back({n, 0, 0, n == 4 ? 0.1 : 0.0, 0});
  OtherTerms same{100, {{4, 56.0}, {2, 30.0}}};
  EXPECT_NEAR(compare_terms(own, same).rms_difference_waves, 0, 1e-12);
  OtherTerms off{100, {{4, 0.0}}};
  const ZernikeComparison c = compare_terms(own, off);
  // R_4 over the disc with piston and defocus removed: RMS 1 / sqrt(5).
  EXPECT_NEAR(c.rms_difference_waves, 0.1 / std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(c.own_rms_waves, 0.1 / std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(c.other_rms_waves, 0, 1e-12);
}

}  // namespace
}  // namespace foucault::analysis
