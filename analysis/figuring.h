// The figuring guide: where glass stands above the reference surface, what
// the polishing between two sessions changed, and the astigmatism a rotated
// mirror shows on a micrometer that was not re-zeroed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/surface.h"

namespace foucault::analysis {

// G(rho) = H(rho) - min H over the aperture a0 ... r(Z), in nanometres of
// surface, with the analysis's own correction: the glass that stands above
// the reference surface and that polishing has to take away.
struct GlassToRemove {
  double max_nm = 0;        // the largest G over the aperture
  double at_radius_mm = 0;  // where it is
  double volume_mm3 = 0;    // the integral of G 2 pi rho d rho over the aperture
  // G at the analysis's nodes r(0) = 0 ... r(Z); below a0 (inside the
  // obstruction) it may be negative, since the lowest point is taken over the
  // aperture alone.
  std::vector<double> profile_nm;
};

GlassToRemove glass_to_remove(const Mirror& mirror, const Analysis& analysis,
                              const Surface& surface);

// The change from an earlier session ("then") to the one reported ("now"),
// both reduced with the same reference and the same model of the surface.
struct Comparison {
  std::string session;                   // the earlier session's name
  std::vector<double> now_height_nm;     // H_now at the nodes
  std::vector<double> then_height_nm;    // H_then at the nodes
  std::vector<double> delta_height_nm;   // H_now - H_then at the nodes
  double delta_wavefront_rms_waves = 0;  // now minus then
  double delta_strehl = 0;               // now minus then
  double delta_best_fit_conic = 0;       // now minus then; NaN when either does not exist
};

Comparison compare(const Mirror& mirror, const Analysis& now, const Surface& now_surface,
                   const std::string& then_name, const Analysis& then, const Surface& then_surface);

// One pair of sets that shares a zero and whose angles differ by 80 to 100
// degrees (modulo 180: astigmatism repeats every half turn).
struct AstigmatismPair {
  int first_set = 0;   // 1-based, within the session
  int second_set = 0;  // the later one
  double angle_difference_deg = 0;
  double delta_radius_mm = 0;  // |Delta R| = k |delta|, delta the shift of the mean readings
  double wavefront_pv_waves = 0;
  double wavefront_rms_waves = 0;
};

// The mean over the pairs and their sample standard deviation (NaN with one pair).
struct Spread {
  double mean = 0;
  double sd = 0;
};

struct Astigmatism {
  std::vector<AstigmatismPair> pairs;
  Spread delta_radius_mm;
  Spread wavefront_pv_waves;
  Spread wavefront_rms_waves;
};

// Pure astigmatism leaves every re-zeroed set the same; it shows only as a
// shift of the whole set between two angles of the mirror read on one zero.
// Each set is paired with the nearest set before it whose angle is 80 to 100
// degrees away and that shares its zero: the later and every set between
// them keep the zero of the set before (rezeroed = false).
// The two meridians' radii differ by Delta R = k delta, and the wavefront's
// astigmatism is PV = D^2 |Delta R| / (4 R^2), RMS = PV / (2 sqrt 6).
// Nothing when no pair qualifies.
std::optional<Astigmatism> astigmatism(const Mirror& mirror, const std::vector<ReadingSet>& sets);

// The wavefront RMS with the astigmatism counted in: sqrt(RMS^2 + RMS_astig^2).
double combined_wavefront_rms(double wavefront_rms_waves, double astigmatism_rms_waves);

// The verdicts' figures with the astigmatism's mean RMS counted in.
struct WithAstigmatism {
  double wavefront_rms_waves = 0;
  double strehl = 0;  // exp(-(2 pi sigma)^2), as the analysis's own
};
WithAstigmatism with_astigmatism(const WavefrontFigures& wavefront, const Astigmatism& astigmatism);

}  // namespace foucault::analysis
