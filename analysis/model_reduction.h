// One reduction of averaged readings under either model of the surface
// between the zones, for analyse() and every Monte Carlo draw: the errors,
// the references, PV and RMS over the aperture and the heights at the nodes.
// Sized once for a mirror, so that the draws allocate nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "analysis/detail.h"

namespace foucault::analysis::detail {

// The smooth model's fixed geometry: the cubic's knots (the centre, then the
// distinct h(i)), the pieces between them and the one beyond the last knot
// where the slope error is held, and a Gauss-Legendre rule over the aperture.
struct SmoothGeometry {
  double k = 1;
  double radius_mm = 0;
  double wavelength_mm = 0;
  double inner_radius_mm = 0;          // a0
  double outer_radius_mm = 0;          // r(Z)
  std::vector<double> knot_mm;         // u(0) = 0, then h(i) where it increases
  std::vector<std::size_t> knot_zone;  // the zone of each knot after the centre
  // A place on the surface: the piece (j from knot j, j = knots - 1 beyond the
  // last knot) and its fraction s there (distance beyond the last knot).
  struct Place {
    std::size_t piece = 0;
    double s = 0;
  };
  std::vector<Place> node_place;  // r(0) = 0 ... r(Z)
  // The aperture's stretches, a piece each, from s_begin to s_end.
  struct Stretch {
    std::size_t piece = 0;
    double s_begin = 0;
    double s_end = 0;
  };
  std::vector<Stretch> stretches;
  std::vector<Place> point_place;    // the quadrature's points
  std::vector<double> point_weight;  // integral of f 2 rho d rho = sum of weight f
  std::vector<double> point_unit;    // q at the points: waves per mm of correction
  double aperture_area = 0;          // r(Z)^2 - a0^2
  double unit_mean = 0;
  double unit_variance = 0;
  double unit_magnitude = 0;  // the largest |q| over the aperture
  double unit_range = 0;      // q(r(Z)) - q(a0)

  double unit(double rho_mm) const {  // q(rho) = k rho^2 / (2 R^2 lambda)
    return k * rho_mm * rho_mm / (2 * radius_mm * radius_mm * wavelength_mm);
  }
  double radius_at(const Place& place) const;
  double piece_width(std::size_t piece) const {
    return piece + 1 < knot_mm.size() ? knot_mm[piece + 1] - knot_mm[piece] : 1;
  }
};

SmoothGeometry make_smooth_geometry(const Geometry& geometry);

// A reduction under the model chosen: the steps model's Profile, or the
// smooth model's cubic.
class ModelReduction {
 public:
  ModelReduction(const Geometry& geometry, SurfaceModel model);

  SurfaceModel model() const { return model_; }
  // The errors e(i) and the uncorrected surface of readings x(i).
  void reduce(const double* reading_mm);
  const std::vector<double>& error_mm() const { return steps_.error_mm; }
  double correction(Reference reference);
  ProfileFigures figures(double correction_mm);
  // The height H(r(j)) in waves with the correction.
  double node_height(std::size_t node, double correction_mm) const;

 private:
  // Uncorrected height (waves) at a place, and the slope error's power
  // coefficients on a piece (per mm of rho, in the piece's fraction s).
  double base_height(const SmoothGeometry::Place& place) const;
  void slope_coefficients(std::size_t piece, double correction_mm, double c[4]) const;
  double smooth_pv(double correction_mm) const;

  const Geometry& g_;
  SurfaceModel model_;
  Profile steps_;
  SmoothGeometry sg_;
  double defocus_mm_ = 0;             // e-bar, the mean error, kept out of the cubic
  std::vector<double> slope_;         // the cubic's values at the knots
  std::vector<double> tangent_;       // and its tangents
  std::vector<double> knot_height_;   // H0 at the knots, waves
  std::vector<double> point_height_;  // H0 at the quadrature's points
};

}  // namespace foucault::analysis::detail
