// The star test of a session, from its analysis.
#include "report/star.h"

namespace foucault::report {

// Derives the star test from a reduced session: the surface gives the pupil, and the pupil gives
// the test and, later, the images. The image functions read only the finished StarReport, so it
// must be made first.
StarReport make_star_report(const analysis::Mirror& mirror, const analysis::Analysis& analysis,
                            analysis::SurfaceModel model, double defocus_waves) {
  StarReport star;
  star.model = model;
  star.defocus_waves = defocus_waves;
  const analysis::Surface surface = analysis::make_surface(mirror, analysis, model);
  star.pupil = optics::measured_pupil(mirror, surface, analysis.correction_mm);
  star.test = optics::star_test(star.pupil);
  const double lambda_mm = mirror.wavelength_nm * 1e-6;
  const double focal_length_mm = mirror.radius_of_curvature_mm / 2;
  // With 550 nm, a radius of curvature of 2400 mm and a diameter of 200 mm, this is 0.00055 × 1200
  // / 200 = 0.0033 mm, and the cutoff about 303 cycles per mm.
  star.radius_unit_mm = lambda_mm * focal_length_mm / mirror.diameter_mm;
  star.frequency_unit_mm = 1 / star.radius_unit_mm;
  return star;
}

optics::Image defocused_image(const StarReport& star, optics::FocusSide side, int size) {
  const double field = optics::star_field(star.pupil, star.defocus_waves);
  return optics::star_image(star.pupil, optics::side_defocus(side, star.defocus_waves), size,
                            field);
}

optics::Image focus_image(const StarReport& star, int size) {
  return optics::star_image(star.pupil, 0, size, optics::star_field(star.pupil, 0));
}

}  // namespace foucault::report
