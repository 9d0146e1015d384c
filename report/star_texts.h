// The words of the star test in each language: the text of `star` and the
// page's section. A "{}" takes one value, in order.
#pragma once

#include <string_view>

#include "analysis/surface.h"
#include "report/texts.h"

namespace foucault::report {

struct StarTexts {
  // The text of `star`.
  std::string_view title;       // "Star test of {}\nSession {}, {} reference, {} surface."
  std::string_view units_line;  // "{} nm, f/{}, obstruction {} % of the diameter: ..."
  // "Every figure over the aperture {} to {} mm ..."; the images' scale.
  std::string_view aperture_line, images_scale;
  std::string_view strehl_diffraction, strehl_from_rms, formulas_out_of_range, best_focus, mtf_half,
      ee_ring;
  std::string_view col_radius, col_psf, col_perfect, col_ee, col_frequency, col_mtf;
  std::string_view surface_steps, surface_smooth;
  // The page.
  std::string_view section;
  std::string_view section_note;
  std::string_view psf_title, ee_title, mtf_title;
  std::string_view radius_axis, psf_axis, ee_axis, frequency_axis, mtf_axis;
  std::string_view legend_mirror, legend_perfect;
  std::string_view inside, outside;  // "inside focus, {} waves"
  std::string_view images_note;
};

const StarTexts& star_texts(Language language);

// The name of a surface model in these texts.
std::string_view surface_name(const StarTexts& texts, analysis::SurfaceModel model);

}  // namespace foucault::report
