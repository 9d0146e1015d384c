// Readings from photographs of the Ronchi test: the band edges found on each
// photograph to a fraction of a pixel, and the grating's model fitted to
// them by least squares, with the parameters' covariance. Pure computation
// on plain data: the photographs come in as linear luminance.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "optics/photometry.h"

namespace foucault::optics {

// A photograph's linear luminance, row by row from the top.
struct LuminanceView {
  int width = 0;
  int height = 0;
  const float* value = nullptr;
};

// One band edge: where the brightness crosses the middle of its bright and
// dark neighbours along a scan line across the grating's lines.
struct BandEdge {
  double x_mm = 0;  // the pupil point, x to the right, y up, from the centre
  double y_mm = 0;
  double sd_mm = 0;       // the standard error of its position along the scan
  bool rising = false;    // brighter beyond it, along the scan direction
  int line = 0;           // the scan line it lies on
  double image_x_px = 0;  // where it lies on the photograph
  double image_y_px = 0;
};

struct EdgeSearch {
  double axis_deg = 0;         // the scan direction (across the lines), anticlockwise
  int lines = 64;              // at most; fewer on a small disc, some 8 pixels apart
  double rim_fraction = 0.98;  // the scans stop this far out (the rim is dark or soft)
};

// The edges along scan lines across the lines, each line's profile the mean
// of a strip 5 pixels wide (bilinear), its bright and dark levels the
// running extremes over a band and a half, the crossing of their middle
// found by a straight line fitted to the samples about it, and its
// standard error from that fit (the delta method), never less than the
// profile's own noise gives.
std::vector<BandEdge> find_band_edges(const LuminanceView& image, const Disc& disc, double semi_mm,
                                      const EdgeSearch& search);

// One photograph as the fit takes it.
struct RonchiFrame {
  std::vector<BandEdge> edges;
  double offset_mm = 0;  // the grating's micrometer reading, as typed
  double axis_deg = 0;   // the direction across the lines, as given
  std::string name;      // for messages
};

// What the fit lets free besides each photograph's offset, lateral phase
// and grating direction: the conic, or the readings of the zones under the
// surface model (the first zone's held at 0: a common shift of the readings
// is the offsets').
enum class RonchiUnknowns { conic, readings };

struct FrameFit {
  double offset_mm = 0;  // d, in the scale where zone 1's null is 0
  double offset_sd_mm = 0;
  double phase_mm = 0;  // where the clear band's middle stands, c
  double axis_deg = 0;
  double axis_sd_deg = 0;
  int edges_used = 0;
  int bands = 0;                    // distinct band edges among those used
  double phase_rms = 0;             // of the edges used, in half-periods
  double residual_rms_mm = 0;       // of the edges used, along the scan, in the pupil
  std::vector<int> order;           // per edge: its half-period number m
  std::vector<double> residual_mm;  // per edge, along the scan; NaN when dropped
  std::vector<char> used;
};

struct RonchiFit {
  std::vector<FrameFit> frames;
  double conic = 0;  // RonchiUnknowns::conic
  double conic_sd = 0;
  std::vector<double> readings_mm;  // RonchiUnknowns::readings: x(i), zone 1 at 0
  // Their standard errors about their mean: the set's zero is free.
  std::vector<double> readings_sd_mm;
  double scale = 1;  // the residuals' root mean square in standard errors
  int points = 0;
  int parameters = 0;
  double phase_rms = 0;          // the residuals' RMS in half-periods of the grating
  std::vector<double> estimate;  // every parameter, as the model takes them
  // The covariance of the photographs' offsets d, row by row (mm^2).
  std::vector<double> offset_covariance;
};

struct RonchiSetup {
  double lines_per_mm = 100 / 25.4;
  analysis::SurfaceModel surface = analysis::SurfaceModel::smooth;
  double search_mm = 4;  // how far the offsets may stand from the typed ones
  // The readings' surface fitted on each zone halved (the first whole), or
  // on the zones themselves when they are already thin rings.
  bool split_zones = true;
};

// The grating's model: the ray from the pupil point (x, y) crosses the
// grating at t = 2k (X(rho) - d) (x cos a + y sin a) / R (first order), a
// the direction across the lines and X the ring's null (the conic's theory,
// or the readings' surface); a band edge lies where (t - c) / (p / 2) - 1/2
// is a whole number m, odd where the light enters a clear line and even
// where it leaves. Each edge is given its m from a coarse search of the
// offset (the phase's coherence over the edges) and again from the fit
// each time it converges; an edge more than a quarter of a half-period
// from its m is left out. Weighted least squares (Levenberg-Marquardt), the
// covariance the inverse of the normal equations scaled by the residuals'
// variance. Throws std::invalid_argument with a sentence for a photograph
// with too few edges.
RonchiFit fit_ronchi(const analysis::Mirror& mirror, const std::vector<RonchiFrame>& frames,
                     const RonchiSetup& setup, RonchiUnknowns unknowns);

// The crossing of the grating, (t - c) / (p / 2) - 1/2, of each pupil point
// (x, y) of photograph `frame` under the fit: for drawing the fitted bands.
struct PupilPoint {
  double x_mm = 0;
  double y_mm = 0;
};
std::vector<double> ronchi_phases(const analysis::Mirror& mirror, const RonchiFit& fit, int frame,
                                  const RonchiSetup& setup, RonchiUnknowns unknowns,
                                  const std::vector<PupilPoint>& points);

}  // namespace foucault::optics
