// The star test of a session, from its analysis.
#include "report/star.h"

#include <algorithm>
#include <cmath>

namespace foucault::report {

// Turns a reduced session into the star test's figures, and draws its images from them.
// make_star_report comes first: the surface gives the pupil, the pupil gives the test, and the
// scales and images below reuse that pupil. Scales and bars are in units of lambda f / D per
// pixel, and a scale times half the size is the half-width drawn.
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
  // The last zone's outer edge bounds the aperture; half the diameter serves when there are no
  // zones.
  star.aperture_outer_mm =
      mirror.zones_mm.empty() ? mirror.diameter_mm / 2 : mirror.zones_mm.back();
  star.aperture_inner_mm = star.pupil.obstruction * star.aperture_outer_mm;
  // At 550 nm, with a radius of curvature of 2400 mm and an outer radius of 100 mm, this is
  // 0.00055 * 1200 / 200 = 0.0033 mm.
  star.radius_unit_mm = lambda_mm * focal_length_mm / (2 * star.aperture_outer_mm);
  star.frequency_unit_mm = 1 / star.radius_unit_mm;
  return star;
}

double defocused_scale(const StarReport& star, int size, std::optional<double> asked) {
  // The field is a half-width, hence the factor 2: a field of 64 over 256 pixels gives 0.5 per
  // pixel.
  return asked ? *asked : 2 * optics::star_field(star.pupil, star.defocus_waves) / size;
}

double focus_scale(const StarReport& star, int size, std::optional<double> asked) {
  return asked ? *asked : 2 * optics::star_field(star.pupil, 0) / size;
}

optics::Image defocused_image(const StarReport& star, optics::FocusSide side, int size,
                              std::optional<double> per_px) {
  // Without a scale the half-width is the field itself, exactly.
  const double half =
      per_px ? *per_px * size / 2 : optics::star_field(star.pupil, star.defocus_waves);
  return optics::star_image(star.pupil, optics::side_defocus(side, star.defocus_waves), size, half);
}

optics::Image focus_image(const StarReport& star, int size, std::optional<double> per_px) {
  const double half = per_px ? *per_px * size / 2 : optics::star_field(star.pupil, 0);
  return optics::star_image(star.pupil, 0, size, half);
}

double scale_bar_length(double per_px, int size) {
  const double most = per_px * size / 4;
  // At 0.1 per pixel and 256 pixels, most is 6.4 and power is 1, so the first step that fits gives
  // a bar of 5. Both arguments must be positive for the logarithm.
  double power = std::pow(10, std::floor(std::log10(most)));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= most) return step * power;
  }
  // Reached only if rounding puts power itself just above most.
  return power;
}

optics::Image with_scale_bar(optics::Image image, double per_px, double bar) {
  // Three pixels high, a sixteenth of the height above the bottom, from a
  // sixteenth of the width in.
  const int length = static_cast<int>(std::lround(bar / per_px));
  // For 256 pixels the bar starts at column 16 and fills rows 237 to 239; a bar of 5 at 0.1 per
  // pixel is 50 columns long. The bounds in the loops keep a tiny image or a long bar from writing
  // outside the pixels.
  const int left = image.width / 16;
  const int bottom = image.height - image.height / 16;
  for (int row = bottom - 3; row < bottom; ++row) {
    for (int column = left; column < std::min(image.width, left + length); ++column) {
      if (row >= 0) image.value[static_cast<std::size_t>(row * image.width + column)] = 1;
    }
  }
  return image;
}

}  // namespace foucault::report
