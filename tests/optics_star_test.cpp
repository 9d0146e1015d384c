// The star test against optics: the Airy pattern and the perfect MTF, the
// annular pupil's closed forms, pure defocus, the identity between the
// Strehl ratio and the area under the MTF, and the look of a sphere used as
// a paraboloid on either side of the focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "analysis/surface.h"
#include "optics/bessel.h"
#include "optics/star_test.h"

namespace foucault::optics {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Bessel, J0AgainstTheStandardLibraryOverTheRangeTheIntegralsUse) {
  double careful = 0;
  double fast = 0;
  for (double x = 0; x < 400; x += 0.00731) {
    const double reference = std::cyl_bessel_j(0.0, x);
    careful = std::max(careful, std::abs(bessel_j0(x) - reference));
    fast = std::max(fast, std::abs(bessel_j0_fast(x) - reference));
  }
  EXPECT_LT(careful, 1e-11);
  EXPECT_LT(fast, 5e-7);
}

// The annular pupil of obstruction e, from its closed forms:
// PSF = [2 (J1(pi r) - e J1(pi e r)) / (pi r (1 - e^2))]^2, and the OTF from
// the areas where two discs of radii r1, r2 at a distance d overlap.
double annulus_psf(double r, double e) {
  if (r == 0) return 1;
  const double x = kPi * r;
  const double amplitude =
      2 * (std::cyl_bessel_j(1.0, x) - e * std::cyl_bessel_j(1.0, e * x)) / (x * (1 - e * e));
  return amplitude * amplitude;
}

double overlap(double r1, double r2, double d) {
  if (r1 <= 0 || r2 <= 0 || d >= r1 + r2) return 0;
  if (d <= std::abs(r1 - r2)) return kPi * std::min(r1, r2) * std::min(r1, r2);
  const double a1 = r1 * r1 * std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
  const double a2 = r2 * r2 * std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
  const double kite = std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
  return a1 + a2 - kite / 2;
}

double annulus_mtf(double nu, double e) {
  const double s = 2 * nu;
  return (overlap(1, 1, s) - 2 * overlap(1, e, s) + overlap(e, e, s)) / (kPi * (1 - e * e));
}

// The encircled energy by Simpson's rule on the closed-form PSF, in steps of
// 1/2000, over the whole light 4 / (pi (1 - e^2)).
double annulus_ee(double radius, double e) {
  if (radius <= 0) return 0;
  const int steps = 2 * static_cast<int>(std::ceil(radius * 1000));
  const double h = radius / steps;
  double sum = 0;
  for (int i = 0; i <= steps; ++i) {
    const double r = h * i;
    const double weight = i == 0 || i == steps ? 1 : i % 2 == 1 ? 4 : 2;
    sum += weight * annulus_psf(r, e) * 2 * kPi * r;
  }
  return sum * h / 3 / (4 / (kPi * (1 - e * e)));
}

TEST(StarTest, UnobstructedPerfectMirrorIsTheAiryPattern) {
  const Pupil pupil = perfect_pupil(0);
  // The first dark ring: the least PSF between 1 and 1.5, by golden section.
  double a = 1.0;
  double b = 1.5;
  while (b - a > 1e-7) {
    const double m1 = a + (b - a) * 0.382;
    const double m2 = a + (b - a) * 0.618;
    const std::vector<double> p = point_spread(pupil, {m1, m2});
    (p[0] < p[1] ? b : a) = p[0] < p[1] ? m2 : m1;
  }
  EXPECT_NEAR((a + b) / 2, 1.2197, 1.2197 * 0.002);
  EXPECT_NEAR(encircled_energy(pupil, 1.2197), 0.838, 0.002);

  const StarTest test = star_test(pupil);
  ASSERT_EQ(test.radius.size(), 101u);
  ASSERT_EQ(test.frequency.size(), 51u);
  EXPECT_NEAR(test.strehl_diffraction, 1, 1e-9);
  EXPECT_NEAR(test.strehl_best_focus, 1, 1e-9);
  EXPECT_NEAR(test.best_focus_waves, 0, 1e-6);
  for (std::size_t i = 0; i < test.frequency.size(); ++i) {
    const double nu = test.frequency[i];
    SCOPED_TRACE(nu);
    const double perfect = 2 / kPi * (std::acos(nu) - nu * std::sqrt(1 - nu * nu));
    EXPECT_NEAR(test.mtf[i], perfect, 0.002);
    EXPECT_NEAR(test.mtf_perfect[i], perfect, 0.002);
  }
  EXPECT_NEAR(test.mtf[25], 0.3910, 1e-4);
}

TEST(StarTest, PerfectMirrorsAreTheAnnularPupilsClosedForms) {
  for (double e : {0.0, 1.0 / 3}) {
    SCOPED_TRACE(e);
    const StarTest test = star_test(perfect_pupil(e));
    for (std::size_t i = 0; i < test.radius.size(); ++i) {
      const double r = test.radius[i];
      SCOPED_TRACE(r);
      EXPECT_NEAR(test.psf[i], annulus_psf(r, e), 1e-5);
      EXPECT_NEAR(test.psf_perfect[i], annulus_psf(r, e), 1e-5);
      EXPECT_NEAR(test.encircled_energy[i], annulus_ee(r, e), 1e-4);
    }
    for (std::size_t i = 0; i < test.frequency.size(); ++i) {
      SCOPED_TRACE(test.frequency[i]);
      EXPECT_NEAR(test.mtf[i], annulus_mtf(test.frequency[i], e), 2e-4);
      EXPECT_NEAR(test.mtf_perfect[i], test.mtf[i], 1e-12);
    }
  }
}

// Spherical aberration with zonal kinks: a wavefront that is piecewise
// linear in the radius, slopes of a wave or two either way.
Pupil zonal_pupil() {
  return {0.2, {0.3, 0.5, 0.65, 0.78, 0.9}, [](double u) {
            const double edge[] = {0.2, 0.3, 0.5, 0.65, 0.78, 0.9, 1.0};
            const double slope[] = {1.5, -1.0, 2.0, -1.5, 1.0, -2.0};
            double w = 0;
            for (int i = 0; i < 6; ++i)
              w += slope[i] * std::max(0.0, std::min(u, edge[i + 1]) - edge[i]);
            return w;
          }};
}

TEST(StarTest, StrehlIsTheVolumeUnderTheTransferFunction) {
  // PSF(0) is the integral of the OTF over the frequencies, against the
  // perfect mirror's: two computations (the Hankel integral at the centre, the
  // pupil's autocorrelation) that share no code but the pupil.
  const std::vector<Pupil> pupils = {
      zonal_pupil(),
      {0, {}, [](double u) { return 0.8 * (std::pow(u, 4) - u * u); }},
      {1.0 / 3, {}, [](double u) { return 0.3 * u * u + 0.2 * std::pow(u, 6); }},
  };
  std::vector<double> nu;
  constexpr int kSteps = 400;
  for (int i = 0; i <= kSteps; ++i) nu.push_back(static_cast<double>(i) / kSteps);
  for (const Pupil& pupil : pupils) {
    const std::vector<double> otf = transfer(pupil, nu);
    const std::vector<double> perfect = transfer(perfect_pupil(pupil.obstruction), nu);
    double measured = 0;
    double whole = 0;
    for (int i = 0; i <= kSteps; ++i) {
      const double weight = i == 0 || i == kSteps ? 1 : i % 2 == 1 ? 4 : 2;
      measured += weight * nu[i] * otf[i];
      whole += weight * nu[i] * perfect[i];
    }
    const StarTest test = star_test(pupil);
    EXPECT_NEAR(measured / whole, test.strehl_diffraction, 2e-4);
    EXPECT_NEAR(test.psf.front(), test.strehl_diffraction, 0);
    EXPECT_LE(test.strehl_diffraction, test.strehl_best_focus + 1e-7);
    EXPECT_LT(test.mtf[25], test.mtf_perfect[25]);
  }
}

TEST(StarTest, BestFocusUndoesAPureDefocus) {
  for (double e : {0.0, 1.0 / 3}) {
    for (double defocus : {0.3, -1.5, 4.0}) {
      SCOPED_TRACE(testing::Message() << "obstruction " << e << ", defocus " << defocus);
      const Pupil pupil{e, {}, [defocus](double u) { return defocus * u * u; }};
      EXPECT_NEAR(best_focus_waves(pupil), -defocus, 1e-5);
      const StarTest test = star_test(pupil);
      EXPECT_NEAR(test.strehl_best_focus, 1, 1e-8);
    }
  }
}

TEST(StarTest, PerfectMirrorLooksTheSameEitherSideOfFocusAndAnAberratedOneDoesNot) {
  constexpr int kSize = 64;
  for (double e : {0.0, 0.3}) {
    SCOPED_TRACE(e);
    const Pupil perfect = perfect_pupil(e);
    const double field = star_field(perfect, 8);
    const Image inside = star_image(perfect, side_defocus(FocusSide::inside, 8), kSize, field);
    const Image outside = star_image(perfect, side_defocus(FocusSide::outside, 8), kSize, field);
    ASSERT_EQ(inside.value.size(), static_cast<std::size_t>(kSize * kSize));
    for (std::size_t i = 0; i < inside.value.size(); ++i) {
      ASSERT_NEAR(inside.value[i], outside.value[i], 1e-9);
    }
  }
  const Pupil spherical{0.2, {}, [](double u) { return 0.5 * std::pow(u, 4); }};
  const double field = star_field(spherical, 8);
  const Image inside = star_image(spherical, side_defocus(FocusSide::inside, 8), kSize, field);
  const Image outside = star_image(spherical, side_defocus(FocusSide::outside, 8), kSize, field);
  double difference = 0;
  for (std::size_t i = 0; i < inside.value.size(); ++i) {
    difference = std::max(difference, std::abs(inside.value[i] - outside.value[i]));
  }
  EXPECT_GT(difference, 0.2);
}

// A sphere tested against a paraboloid's theory is under-corrected: its
// marginal rays focus nearer the mirror. Inside focus they crowd into the
// outermost ring, the brightest; outside focus they have crossed and spread,
// and the edge fades.
TEST(StarTest, SphereUsedAsAParaboloidHasItsBrightRingInsideFocus) {
  analysis::Mirror mirror;
  mirror.diameter_mm = 200;
  mirror.radius_of_curvature_mm = 2400;
  mirror.conic = -1;
  mirror.obstruction_mm = 50;
  for (int i = 1; i <= 10; ++i) mirror.zones_mm.push_back(10.0 * i);
  analysis::Options options;
  options.monte_carlo_draws = 0;
  const analysis::Analysis analysis = analysis::analyse(
      mirror, {analysis::ReadingSet{"2026-12-20", {}, "", std::vector<double>(10, 0.0)}}, options);
  const analysis::Surface surface =
      analysis::make_surface(mirror, analysis, analysis::SurfaceModel::steps);
  const Pupil pupil = measured_pupil(mirror, surface, analysis.correction_mm);
  ASSERT_GT(pupil.wavefront_waves(0.999) - pupil.wavefront_waves(0.7), 0);

  std::vector<double> radii;
  for (int i = 0; i <= 500; ++i) radii.push_back(0.1 * i);
  // Where a side's light is brightest, as a fraction of the radius that
  // holds its light (down to 5 % of the brightest).
  const auto brightest_at = [&](FocusSide side) {
    const std::vector<double> psf = point_spread(pupil, radii, side_defocus(side, 8));
    const auto peak = std::max_element(psf.begin(), psf.end());
    double lit = 0;
    for (std::size_t i = 0; i < psf.size(); ++i) {
      if (psf[i] >= 0.05 * *peak) lit = radii[i];
    }
    return radii[static_cast<std::size_t>(peak - psf.begin())] / lit;
  };
  EXPECT_GT(brightest_at(FocusSide::inside), 0.75);
  EXPECT_LT(brightest_at(FocusSide::outside), 0.6);
}

// The star test's PSF at the reference's focus is the report's diffraction
// Strehl: two quadratures of the same integral, written apart, on mirrors
// from nearly perfect to a sphere read as a paraboloid, under both models.
TEST(StarTest, ItsStrehlIsTheReportsDiffractionStrehl) {
  std::mt19937_64 engine(7);
  std::normal_distribution<double> scatter(0, 0.05);
  for (const double obstruction_mm : {0.0, 200.0 / 3}) {
    for (const analysis::Tester tester : {analysis::Tester::moving, analysis::Tester::fixed}) {
      for (const double conic : {-1.0, 0.0}) {
        analysis::Mirror mirror;
        mirror.diameter_mm = 200;
        mirror.radius_of_curvature_mm = 1600;
        mirror.conic = -1;
        mirror.tester = tester;
        mirror.obstruction_mm = obstruction_mm;
        mirror.zones_mm = {30, 50, 65, 78, 90, 100};
        // Readings of a mirror of conic `conic`, each with a slip of the eye.
        analysis::Mirror measured = mirror;
        measured.conic = conic;
        const std::vector<double> h = analysis::effective_radii(mirror);
        std::vector<double> readings;
        for (double radius : h)
          readings.push_back(analysis::theoretical_reading(measured, radius) + scatter(engine));
        for (const analysis::SurfaceModel model :
             {analysis::SurfaceModel::steps, analysis::SurfaceModel::smooth}) {
          SCOPED_TRACE(::testing::Message() << "obstruction " << obstruction_mm << ", conic "
                                            << conic << ", model " << static_cast<int>(model));
          analysis::Options options;
          options.monte_carlo_draws = 0;
          options.surface = model;
          const analysis::Analysis a =
              analysis::analyse(mirror, {{"2026-12-20", {}, "", readings}}, options);
          const Pupil pupil =
              measured_pupil(mirror, analysis::make_surface(mirror, a, model), a.correction_mm);
          EXPECT_NEAR(point_spread(pupil, {0.0}).front(), a.wavefront.strehl_diffraction, 1e-6);
        }
      }
    }
  }
}

}  // namespace
}  // namespace foucault::optics
