// The pieces analyse() is built from, shared by its files and open to the
// tests: the averaging of sets, the fixed geometry of a mirror, one reduction
// of averaged readings into a profile, and the figures of that profile.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/analysis.h"

namespace foucault::analysis::detail {

// The sets of a session combined zone by zone.
struct Averaged {
  std::vector<double> reading_mm;          // x(i), in the user's zero
  std::vector<double> sd_mm;               // NaN where fewer than two readings were averaged
  std::vector<double> sem_mm;              // likewise
  std::vector<int> n;                      // readings averaged in each zone
  std::vector<std::vector<int>> outliers;  // 1-based set numbers, per zone
  int outlier_count = 0;
};

Averaged average_sets(const std::vector<ReadingSet>& sets, int zones, const Options& options);

// The readings of a session that stand far beyond its scatter, and each
// set's zero estimated without them. The readings are taken as one table,
// x(s, i) = mu(i) + zero(s) + noise: one scatter for every reading of the
// session, fitted by least squares. The reading with the largest residual is
// tested against the others by its externally studentised residual (Student's
// t with the degrees of freedom that remain), at a risk of 1 % for the whole
// session (Bonferroni); when it stands beyond, it is flagged, replaced by
// what the others predict, and the next is tested. A reading is never
// flagged when it lies within twice the resolution of the readings of what
// the others predict; nor with fewer than 3 sets or 3 zones, where one slip
// cannot be told from its neighbours'.
struct Outliers {
  std::vector<std::vector<char>> flagged;  // [set][zone]
  std::vector<double> zero_mm;             // each set's zero, without its flagged readings
};

Outliers find_outliers(const std::vector<std::vector<double>>& readings_mm);

// The finest decimal step among the readings (in millimetres, or in inches
// for readings that were typed in inches): 0.01 for 0.52 and 1.06.
double reading_resolution(const std::vector<std::vector<double>>& readings_mm);

// The two-sided tail P(|T| >= t) of Student's t with nu degrees of freedom.
double student_tail(double t, double nu);

// The median of a few values (taken by value: they are reordered).
double median(std::vector<double> values);

// What stays the same for every reduction of one mirror: the zones, the
// theory and the aperture. The profile is linear between the nodes r(0) = 0,
// r(1) ... r(Z); the aperture points are a0 followed by the nodes beyond it.
struct Geometry {
  int zones = 0;
  std::vector<char> visible;  // zone i shows beyond the obstruction (r(i) > a0)
  double k = 1;               // 1 for a moving source, 1/2 for a fixed one
  double radius_mm = 0;
  double wavelength_mm = 0;
  double airy_radius_mm = 0;
  double inner_radius_mm = 0;              // a0
  std::vector<double> node_radius_mm;      // r(0) = 0 ... r(Z)
  std::vector<double> effective_mm;        // h(i), i = 0 ... Z-1
  std::vector<double> waves_per_mm;        // k h(i) (r(i) - r(i-1)) / (R^2 lambda)
  std::vector<double> theory_mm;           // T(i)
  std::vector<double> tolerance_mm;        // Millies-Lacroix t(i)
  std::vector<double> unit_profile;        // q: the heights per mm of correction, at the nodes
  int first_node = 1;                      // first node beyond a0
  double inner_fraction = 0;               // where a0 lies between its two nodes
  std::vector<double> aperture_radius_mm;  // a0, then the nodes beyond it
  std::vector<double> unit_aperture;       // q at the aperture points
  double unit_magnitude = 0;               // the largest |q| there
  double aperture_area = 0;                // r(Z)^2 - a0^2 (the integrals' common 1/pi dropped)
  // Over the aperture, f linear between its points (the common 1/pi dropped):
  // integral of f 2h dh = sum of area_weight(k) f(k); integral of f^2 2h dh =
  // sum of square_diagonal(k) f(k)^2 + square_neighbour(k) f(k) f(k+1).
  std::vector<double> area_weight;
  std::vector<double> square_diagonal;
  std::vector<double> square_neighbour;
  std::vector<double> unit_weight;  // integral of f (q - mean q) 2h dh = sum of unit_weight(k) f(k)
  double unit_variance = 0;         // the area-weighted variance of q
  std::vector<double> fit_abscissa;  // h(i)^2 minus its mean, for the best-fit conic
  double fit_denominator = 0;        // sum of their squares
};

Geometry make_geometry(const Mirror& mirror);

// One reduction's working values, sized once for a geometry so that the
// Monte Carlo draws allocate nothing.
struct Profile {
  explicit Profile(const Geometry& geometry);
  std::vector<double> error_mm;       // e(i)
  std::vector<double> base_nodes;     // H at the nodes with no correction
  std::vector<double> base_aperture;  // the same at the aperture points
  std::vector<double> scratch;        // heights at the aperture points, corrected
  std::vector<double> kinks;          // candidate corrections of the PV reference
  std::vector<double> hull_slope;
  std::vector<double> hull_offset;
};

// Errors and uncorrected profile of averaged readings x(i).
void reduce(const Geometry& geometry, const double* reading_mm, Profile& profile);

// The correction Delta of a reference, for the profile of reduce().
double correction(const Geometry& geometry, Profile& profile, Reference reference);

struct ProfileFigures {
  double pv_waves = 0;   // surface
  double rms_waves = 0;  // surface
};

ProfileFigures profile_figures(const Geometry& geometry, Profile& profile, double correction_mm);

// b_fit of the readings x(i); NaN when the zones' h(i)^2 do not spread.
double best_fit_conic(const Geometry& geometry, const double* reading_mm);

struct MilliesLacroix {
  double ratio = 0;
  double correction_mm = 0;
};

MilliesLacroix millies_lacroix(const Geometry& geometry, const std::vector<double>& error_mm);

// exp(-(2 pi sigma)^2) for a wavefront RMS sigma in waves.
double strehl(double wavefront_rms_waves);

// The p-quantile (0 <= p <= 1) of values, interpolated linearly between the
// order statistics at p (n - 1). Reorders the values.
double percentile(std::vector<double>& values, double p);

// Standard normal deviates from a 64-bit Mersenne twister by Marsaglia's
// polar method. The twister's output is fixed by the C++ standard, and so is
// this sequence, whatever the standard library.
class NormalDeviate {
 public:
  explicit NormalDeviate(std::uint64_t seed) : engine_(seed) {}

  // Defined here so that the draws' inner loops inline them.
  double operator()() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    double v1 = 0;
    double v2 = 0;
    double s = 0;
    do {
      v1 = uniform();
      v2 = uniform();
      s = v1 * v1 + v2 * v2;
    } while (s >= 1 || s == 0);
    const double factor = std::sqrt(-2 * std::log(s) / s);
    spare_ = v2 * factor;
    has_spare_ = true;
    return v1 * factor;
  }

 private:
  // The top 53 bits of the twister's output, as a double in [0, 1), then
  // mapped to [-1, 1). Below 2^53 they convert exactly as a signed integer,
  // which is the cheaper conversion.
  double uniform() {
    const auto top = static_cast<std::int64_t>(engine_() >> 11);
    return 2 * (static_cast<double>(top) * 0x1.0p-53) - 1;
  }

  std::mt19937_64 engine_;
  double spare_ = 0;
  bool has_spare_ = false;
};

// The Monte Carlo confidence of the figures of readings x(i) read with a
// scatter sigma(i) per zone.
// With a radius or zone radii measured to within a standard deviation (the
// mirror's radius_sd_mm, zones_sd_mm), each draw also draws them and reduces
// the readings on that geometry.
Confidence confidence(const Mirror& mirror, const Geometry& geometry,
                      const std::vector<double>& reading_mm, const std::vector<double>& sigma_mm,
                      const Options& options);

}  // namespace foucault::analysis::detail
