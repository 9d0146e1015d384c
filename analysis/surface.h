// The measured surface as a function of the radius, between and beyond the
// zones: its slope error, its height and each ring's null on the tester. The
// readings give one slope per zone; how the surface runs between them is a
// model, chosen here once for every figure, chart and image drawn from it.
#pragma once

#include <vector>

#include "analysis/analysis.h"

namespace foucault::analysis {

// SurfaceModel, the choice between the two models, is declared with the
// analysis's options (analysis/analysis.h), which carry it.

// One reduced mirror's surface, with the errors e(i) taken with no
// correction; the functions below add the correction they are given.
struct Surface {
  SurfaceModel model = SurfaceModel::steps;
  double k = 1;  // 1 for a moving source, 1/2 for a fixed one
  double radius_of_curvature_mm = 0;
  double wavelength_mm = 0;
  std::vector<double> outer_radius_mm;      // r(1) ... r(Z)
  std::vector<double> effective_radius_mm;  // h(i)
  std::vector<double> error_mm;             // e(i) = T(i) - x(i)
  double theory_offset_mm = 0;              // t(h(1)), which T(rho) is taken from
  // The smooth model: the mean error e-bar, whose refocus k e-bar rho / R^2
  // it carries as it is, and the cubic of the rest of the slope error: its
  // knots (the centre, then the distinct h(i)), its values and tangents there
  // (per mm) and its integral from the centre to each knot (mm of surface).
  double smooth_defocus_mm = 0;
  std::vector<double> knot_mm;
  std::vector<double> knot_slope;
  std::vector<double> knot_tangent;
  std::vector<double> knot_height_mm;
};

// The surface of an analysis of `mirror` (its zones' radii and errors).
Surface make_surface(const Mirror& mirror, const Analysis& analysis, SurfaceModel model);

// The surface slope error sigma(rho) (dimensionless) with correction Delta:
// steps: k (e(i) + Delta) h(i) / R^2 on r(i-1) < rho <= r(i), zone 1 down to
// the centre and the last zone's value held beyond r(Z); smooth: the monotone
// cubic (Fritsch-Carlson) c through (0, 0) and (h(i), k (e(i) - e-bar) h(i) /
// R^2), e-bar the mean of the e(i), held at its last value beyond h(Z), plus
// the refocus k (e-bar + Delta) rho / R^2. It passes through every
// (h(i), k (e(i) + Delta) h(i) / R^2); the refocus is kept out of the cubic
// and its hold so that the micrometer's zero, which moves every e(i) alike,
// changes nothing but the correction.
double slope_error(const Surface& surface, double rho_mm, double correction_mm);

// The surface height H(rho) in waves, the integral of the slope error from
// the centre (H(0) = 0), with correction Delta; exact for both models (the
// smooth one integrates its cubic in closed form).
double height_waves(const Surface& surface, double rho_mm, double correction_mm);

// The theoretical reading T(rho) = t(rho) - t(h(1)), in the readings' scale.
double theory_mm(const Mirror& mirror, const Surface& surface, double rho_mm);

// The reading error E(rho) of the ring at rho, from the uncorrected slope
// error: sigma(rho, 0) R^2 / (k rho); E(h(i)) = e(i). Defined for rho > 0.
double reading_error_mm(const Surface& surface, double rho_mm);

// The null of the ring at rho on the tester, X(rho) = T(rho) - E(rho): the
// micrometer position at which that ring shows no shading; X(h(i)) = x(i).
double null_reading_mm(const Mirror& mirror, const Surface& surface, double rho_mm);

}  // namespace foucault::analysis
