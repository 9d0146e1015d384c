// Readings from photographs of the knife-edge test: the mirror's disc on the
// frames, the brightness of each zone's left and right windows, and the
// knife position where the two match. Pure computation on plain data: the
// frames come in as rows of linear luminance from whoever decoded them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/analysis.h"
#include "optics/image.h"

namespace foucault::optics {

// The mirror on the frames, in pixels: the centre in the frame's continuous
// coordinates (x to the right, y down, pixel (c, r) centred on c + 1/2,
// r + 1/2) and the radius of the semi-diameter D/2.
struct Disc {
  double x_px = 0;
  double y_px = 0;
  double radius_px = 0;
};

// Finds the disc on the brightest value of each pixel over some frames: the
// lit pixels (over a quarter of the brightest level), the boundary points
// between lit and unlit pixel centres, and a least-squares circle (Kasa's
// algebraic fit) through those that lie on the outer rim, taken again with
// the points within a pixel of the last circle, so that the straight edges
// of a zone screen's windows and the centre drop out. Through a screen, the
// lit windows reach D/2 along the axis; without one, the whole disc is lit.
// Nothing when too few pixels are lit to make a disc of.
// `lit_fraction` is the part of the bright level a lit pixel passes: a
// quarter for frames sampled at pixel centres, where any threshold between
// the dark and the dimmest window finds the same edge; a half for frames
// reduced by averaging, whose rim pixels are as bright as the part of them
// the disc covers.
std::optional<Disc> find_disc(const Image& brightest, double lit_fraction = 0.25);

// Where the windows are: each zone's annulus (as fractions of D/2, the
// outer edges increasing, the first zone from the centre) within
// +-window_deg of the screen's axis, on its left and on its right.
// Each window is measured in `parts` rings of equal width, each put on
// its own scale before they are pooled: the light of a camera falls off
// across a window, and a gain per part follows it where one per window
// would leave a slope that the knife's shading correlates with.
struct RegionLayout {
  std::vector<double> outer_fraction;
  double axis_deg = 0;  // the axis turned anticlockwise from the horizontal
  double window_deg = 15;
  int parts = 1;
  // The mirror's central hole, as a fraction of D/2: no pixel inside it
  // belongs to a window, and a zone's parts divide what is left of it.
  double hole_fraction = 0;
  // Pixels that no frame lights (behind the screen's card, a bevel, a
  // hole), one a pixel row by row, each covering `unlit_scale` x
  // `unlit_scale` of the frame's: left out of every window, so that a
  // window is measured, and its theory taken, over its lit part. None when
  // empty.
  std::vector<std::uint8_t> unlit;
  int unlit_width = 0;
  int unlit_scale = 1;
};

// Which window part each pixel's centre falls in, as runs of pixels along
// each row: label 2 (i parts + j) for part j of zone i's left window, one
// more for its right (zones and parts counted from 0). Pixels in no window
// belong to no run.
struct RegionMap {
  struct Run {
    int from = 0;  // columns [from, to)
    int to = 0;
    int label = 0;
  };
  int width = 0;
  int height = 0;
  int zones = 0;
  int parts = 1;
  std::vector<Run> runs;                // row by row
  std::vector<std::size_t> row_start;   // row r's runs: [row_start[r], row_start[r + 1])
  std::vector<long long> pixels;        // the pixels of each window part
  std::vector<long long> unlit_pixels;  // and those left out of it as unlit
};

// At most this many zones or rings times parts: two windows each in a
// 16-bit label.
inline constexpr int kMaxRegionZones = 8000;

// Rows are worked out on `threads` threads (0: the pool's); the map is
// the same whatever their number.
RegionMap region_map(int width, int height, const Disc& disc, const RegionLayout& layout,
                     int threads = 1);

// Adds one row of luminance to the sums of the windows (2 per zone).
void add_row(const RegionMap& map, int row, const float* luminance, double* sums);

// The same, and to `clipped` (as the sums) the pixels of the row at
// `level` or above: those clipped at the top of the camera's range.
void add_row(const RegionMap& map, int row, const float* luminance, double* sums, float level,
             double* clipped);

// The mean brightness of one zone's two windows over the frames.
struct WindowCurves {
  std::vector<double> left;
  std::vector<double> right;
};

// How the windows' brightness is put on one scale.
enum class Normalisation {
  // A pair of windows mirror each other across the knife: in the knife-edge
  // model a pupil point and its mirror image share the light of one slit,
  // B(x) + B(-x) = 1, so fully lit windows would give left + right = 1 on
  // every frame. The gains a and b that best make a L + b R = 1 over the
  // frames (least squares) undo uneven lighting and vignetting whether or
  // not any frame lights a window fully. Falls back to `largest` when the
  // frames do not tell the two gains apart.
  complement,
  // Each window divided by its largest value over the frames.
  largest,
  // Each window divided by its brightness on a frame with the knife
  // withdrawn (given as that frame's window means).
  flat,
};

// The gains that put a pair of windows on one scale.
struct Gains {
  double left = 1;
  double right = 1;
  // The variance of ln(left / right) from the fit of the gains (its
  // residuals and its normal equations); 0 when they were not fitted.
  double log_ratio_variance = 0;
  // How far the scaled windows miss left + right = 1, root mean square over
  // the frames fitted: what the model leaves out (a camera's curve, noise
  // clipped at black) and so a bound on the contrast's error at the null.
  double complement_rms = 0;
};

// `use`, when not empty, picks the frames (by index) the gains are fitted
// to; by default all of them.
Gains window_gains(const WindowCurves& curves, Normalisation normalisation, double flat_left = 1,
                   double flat_right = 1, const std::vector<int>& use = {});

// The contrast C = (L - R) / (L + R) of each frame, after normalisation.
std::vector<double> contrast(const WindowCurves& curves, Normalisation normalisation,
                             double flat_left = 1, double flat_right = 1);

// The contrast of a zone measured in parts: each part's pair scaled by its
// gains, then the parts pooled with their pixel counts as weights, as
// (L - R) / (L + R); or, `over_sum` false, as (L - R) over the range in
// which it runs straight, min(S0, 2 F - S0), S0 the sum at the null (the
// middle of L + R on the three frames nearest it), F a window fully lit
// (the brightest window over the frames): on a flat frame's scale
// the sum carries what the knife does not do (a slit cut off its middle, a
// source's image drifting across the knife), and divided frame by frame it
// would bend the contrast about the null and bias a line's root.
std::vector<double> pooled_contrast(const std::vector<WindowCurves>& parts,
                                    const std::vector<Gains>& gains,
                                    const std::vector<double>& left_pixels,
                                    const std::vector<double>& right_pixels, bool over_sum = true);

// The null of one zone: a straight line fitted (least squares) to the
// frames with |C| <= 0.5 that run unbroken either side of the sign change
// of C over the knife positions; its root, and the root's standard error
// from the fit's residuals (the delta method: s / |b| times
// sqrt(1/n + (d0 - mean d)^2 / Sxx)) and, with 6 frames or more, from the
// line's bias: the shift of a cubic's root through the same frames.
struct NullFit {
  bool found = false;  // at least 3 frames in range, on both sides of the null
  double knife_mm = 0;
  double sd_mm = 0;
  int frames_used = 0;
  double intercept = 0;  // C = intercept + slope d over the frames used
  double slope = 0;
  // How far a cubic through the same frames puts the root from the line's:
  // the line's bias from the curve's shape, counted in sd_mm.
  double shape_mm = 0;
  std::vector<int> used;  // the frames' indices, in the order given
  // When not found: the knife positions that would bracket the null, as far
  // as the frames tell (empty when they tell nothing).
  std::optional<double> needed_from_mm;
  std::optional<double> needed_to_mm;
};

NullFit fit_null(const std::vector<double>& knife_mm, const std::vector<double>& contrast);

// One zone as measured: its windows' parts over the frames, each with its
// pixels, the frames on which it may be used (not clipped; empty: all),
// and, with a flat frame, its two windows' brightness on it.
struct ZoneParts {
  std::vector<WindowCurves> curves;
  std::vector<double> left_pixels;
  std::vector<double> right_pixels;
  std::vector<std::vector<int>> usable;
  std::vector<double> flat_left;  // empty without a flat frame
  std::vector<double> flat_right;
  std::vector<char> clipped;  // per frame: clipped in some part, left out of the null
};

// The zone's null and its error budget. The gains of each part (or the
// flat frame) put it on one scale; the parts are pooled; a line through the
// contrast near its sign change gives the null (fit_null), taken again with
// the gains from the frames as far from the null on either side, so that
// what the complement rule leaves out weighs alike on both. Its standard
// error adds, in quadrature, the line's (its residuals and its bias from the
// curve's shape), the gains' (the variance of ln(a / b) through
// dC / d ln(a / b) = 1/2 per part, weighted by the part's pixels) and the
// complement rule's misses (their RMS, as a contrast, through the slope).
struct ZoneNullFit {
  NullFit fit;
  std::vector<double> contrast;  // pooled, one per frame
  double line_sd_mm = 0;
  double gain_sd_mm = 0;
  double model_sd_mm = 0;
  // The largest of the parts' misses of the complement rule (Gains):
  // large when the light itself changes from frame to frame.
  double complement_rms = 0;
};

ZoneNullFit zone_null(const std::vector<double>& knife_mm, const ZoneParts& zone);

// What the reader adds to the null of each window, T(h(i)) - Tbar(i): the
// null of a whole window is, to first order, the rho^2-weighted mean of the
// ring nulls over its annulus (rho^2 from the window's area and the knife's
// lever), so the theory's own mean Tbar(i) is taken away and the theory at
// the notebook's effective radius put in its place. Integrated by 24-point
// Gauss-Legendre on each annulus (to 1e-12 mm for any conic that exists).
std::vector<double> window_offsets_mm(const analysis::Mirror& mirror);

// The same mean of the theory, t(rho), over the pixels of each zone's two
// windows, each weighted by its lever |u| (its distance from the line
// across the axis through the centre): what the measured null of the
// window's pixels stands for. Its difference from the annulus's own mean
// is what sampling the windows at pixel centres moves the null by, to
// first order.
std::vector<double> pixel_theory_means_mm(const analysis::Mirror& mirror, const RegionMap& map,
                                          const Disc& disc, double axis_deg, int threads = 1);

// The rho^2-weighted mean of the theory t(rho) over each zone's annulus.
std::vector<double> window_theory_means_mm(const analysis::Mirror& mirror);

// The rho^2-weighted radius of an annulus, 3 (b^4 - a^4) / (4 (b^3 - a^3)):
// where the reading of a whole window applies.
double window_radius_mm(double inner_mm, double outer_mm);

}  // namespace foucault::optics
