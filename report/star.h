// The star test of a reduced session, as every output of foucault-report
// shows it: the wavefront of the chosen reference's profile on the surface
// model asked for, its PSF, encircled energy, MTF and defocused images.
#pragma once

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
  double radius_unit_mm = 0;     // lambda f / D, the unit of the radii
  double frequency_unit_mm = 0;  // D / (lambda f), the cutoff, cycles per mm
};

StarReport make_star_report(const analysis::Mirror& mirror, const analysis::Analysis& analysis,
                            analysis::SurfaceModel model, double defocus_waves);

// The star `defocus_waves` inside or outside the focus; both sides share one
// field, so that the pair can be compared ring for ring.
optics::Image defocused_image(const StarReport& star, optics::FocusSide side, int size);

// The star at the focus of the reference.
optics::Image focus_image(const StarReport& star, int size);

}  // namespace foucault::report
