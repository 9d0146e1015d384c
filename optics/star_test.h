// What the eyepiece shows: the star's image of the measured mirror by
// diffraction (the point spread function, its encircled energy, the
// modulation transfer function) beside a perfect mirror of the same
// obstruction, the best focus, and the defocused images of the star test.
//
// The pupil is the annulus a0 <= rho <= a = D/2, evenly lit, at the
// wavelength lambda and the focal length f = R/2; radii in the focal plane are
// in units of lambda f / D, spatial frequencies in units of the cutoff
// D / (lambda f), pupil radii as fractions u = rho / a. With the wavefront
// W(u) in waves,
//   PSF(r) = |int exp(2 pi i W(u)) J0(pi r u) u du|^2 / ((1 - e^2) / 2)^2,
// e = a0 / a, so that the perfect mirror of the same obstruction has
// PSF(0) = 1.
#pragma once

#include <functional>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/surface.h"
#include "optics/image.h"

namespace foucault::optics {

struct Pupil {
  double obstruction = 0;  // e = a0 / a, from 0 to below 1
  // Radii u inside (e, 1) where the wavefront's slope or curvature may jump
  // (the zones' edges and effective radii): the integrals are split there.
  std::vector<double> kinks;
  // W(u) in waves; empty for a perfect mirror.
  std::function<double(double)> wavefront_waves;
};

Pupil perfect_pupil(double obstruction);

// The measured mirror's wavefront W(u) = 2 H(u a), H the surface height of
// `surface` in waves with the correction of the chosen reference, over the
// aperture the figures are taken on: a the last zone's outer radius (the
// readings say nothing beyond it), e the obstruction's edge over a.
Pupil measured_pupil(const analysis::Mirror& mirror, const analysis::Surface& surface,
                     double correction_mm);

// The PSF at each radius (lambda f / D), with `defocus_waves` of u^2 added to
// the wavefront. Gauss-Legendre quadrature of 12 points on pieces of the
// pupil cut at the kinks and holding at most one cycle of the integrand:
// relative error below 1e-8 from the quadrature and 1e-6 from J0.
std::vector<double> point_spread(const Pupil& pupil, const std::vector<double>& radii,
                                 double defocus_waves = 0);

// The fraction of all the light, sum_0^inf PSF 2 pi r dr (by Parseval,
// 4 / (pi (1 - e^2)) in these units), that falls within `radius`: Simpson's
// rule on the PSF at steps of at most 1/80, the PSF being band-limited to one
// cycle per unit of radius; error below 1e-5.
double encircled_energy(const Pupil& pupil, double radius);

// The optical transfer function at each frequency nu (0 ... 1 of the cutoff):
// the autocorrelation of the pupil over its area, real for a pupil of
// rotational symmetry (negative where the contrast reverses). In polar
// coordinates about one copy of the pupil, cut at the circles where the
// other's edges and kinks make it singular; Gauss-Legendre in the angle and,
// after rho = (a + b)/2 - (b - a)/2 cos(theta), in the radius, so that the
// square-root singularities where the circles touch are smooth. The pupil is
// looked up in a table of 4096 steps. Error below 2e-4.
std::vector<double> transfer(const Pupil& pupil, const std::vector<double>& frequencies);

// The defocus epsilon (waves of u^2) that, added to the wavefront, makes
// PSF(0) largest: a scan at steps of 0.05 wave over the range the wavefront's
// slopes span (within +-50 waves), then golden-section search to 1e-7
// wave.
double best_focus_waves(const Pupil& pupil);

// The star test on the grids of the reports: radii 0, 0.05 ... 5 and
// frequencies 0, 0.02 ... 1, for the mirror and for a perfect one.
struct StarTest {
  double strehl_diffraction = 0;  // PSF(0) at the focus of the reference
  double strehl_best_focus = 0;   // PSF(0) at the best focus
  double best_focus_waves = 0;
  std::vector<double> radius;
  std::vector<double> psf;
  std::vector<double> psf_perfect;
  std::vector<double> encircled_energy;
  std::vector<double> encircled_energy_perfect;
  std::vector<double> frequency;
  std::vector<double> mtf;
  std::vector<double> mtf_perfect;
};

constexpr int kStarRadii = 101;       // 0 ... 5 by 0.05
constexpr int kStarFrequencies = 51;  // 0 ... 1 by 0.02

StarTest star_test(const Pupil& pupil);

// Which side of the focus a defocused image is taken: inside, between the
// mirror and its focus, or outside, beyond it.
enum class FocusSide { inside, outside };

// The defocus, in waves of u^2 added to W, of the plane `waves` from the
// focus on `side`. Propagated from the pupil, the converging wave
// exp(-i pi rho^2 / (lambda f)) reaches a plane at z from the mirror with
// exp(+i pi rho^2 / (lambda z)): inside focus (z < f) the pupil's phase
// gains a positive multiple of u^2. The surface standing H above the
// reference shortens the path by 2H, a phase of -2 pi W in that convention;
// in the convention of the PSF above (exp(+2 pi i W), its complex conjugate,
// which has the same intensity) inside focus therefore adds -waves u^2 and
// outside focus +waves u^2.
double side_defocus(FocusSide side, double waves);

// The half width, in lambda f / D, of a field that holds the image with
// `defocus_waves` (either sign) whole: the geometric blur, twice the largest
// slope of the wavefront in waves per unit u, with a margin.
double star_field(const Pupil& pupil, double defocus_waves);

// The image of a star with `defocus_waves`, `size` pixels square over
// +-half_width (lambda f / D), each pixel the mean of the PSF at 3 x 3
// points over its area (the radial profile sampled at half a pixel and
// interpolated by cubic Catmull-Rom), scaled to its brightest pixel.
Image star_image(const Pupil& pupil, double defocus_waves, int size, double half_width);

}  // namespace foucault::optics
