// The star test of a reduced session, as every output of foucault-report
// shows it: the wavefront of the chosen reference's profile on the surface
// model asked for, its PSF, encircled energy, MTF and defocused images.
#pragma once

#include <optional>

#include "analysis/analysis.h"
#include "analysis/surface.h"
#include "optics/image.h"
#include "optics/star_test.h"

namespace foucault::report {

// The defocus of the star test's images unless --defocus says otherwise.
constexpr double kDefaultDefocusWaves = 8;
// Sizes of the images: the files of `star`, and the page's pair, small.
constexpr int kStarPngSize = 256;
constexpr int kStarPageSize = 180;

struct StarReport {
  optics::Pupil pupil;
  optics::StarTest test;
  analysis::SurfaceModel model = analysis::SurfaceModel::steps;
  double defocus_waves = kDefaultDefocusWaves;
  // The aperture every figure is taken over, the obstruction's edge to the
  // last zone's outer radius; its diameter is the D of the units.
  double aperture_inner_mm = 0;
  double aperture_outer_mm = 0;
  double radius_unit_mm = 0;     // lambda f / D, the unit of the radii
  double frequency_unit_mm = 0;  // D / (lambda f), the cutoff, cycles per mm
};

// The scale of the star's images, lambda f / D per pixel: `asked` (--scale)
// when given, else the one that holds the whole defocused star.
double defocused_scale(const StarReport& star, int size, std::optional<double> asked);
double focus_scale(const StarReport& star, int size, std::optional<double> asked);

// The image with a scale bar along its bottom left, white, `bar` units of
// lambda f / D long at `per_px` of them per pixel.
optics::Image with_scale_bar(optics::Image image, double per_px, double bar);

// The bar's length for an image of `size` pixels at `per_px`: 1, 2 or 5
// times a power of ten, at most a quarter of the width.
double scale_bar_length(double per_px, int size);

StarReport make_star_report(const analysis::Mirror& mirror, const analysis::Analysis& analysis,
                            analysis::SurfaceModel model, double defocus_waves);

// The star `defocus_waves` inside or outside the focus; both sides share one
// field, so that the pair can be compared ring for ring.
// `per_px` fixes the scale (lambda f / D per pixel); by default the field
// holds the whole star.
optics::Image defocused_image(const StarReport& star, optics::FocusSide side, int size,
                              std::optional<double> per_px = std::nullopt);

// The star at the focus of the reference.
optics::Image focus_image(const StarReport& star, int size,
                          std::optional<double> per_px = std::nullopt);

}  // namespace foucault::report
