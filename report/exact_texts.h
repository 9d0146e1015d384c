// The words of the tester's theory, the margins, the Zernike terms and the
// comparison with an interferometer, in the text and HTML reports.
#pragma once

#include <string>
#include <string_view>

#include "analysis/margins.h"

namespace foucault::report {

// A "{}" stands for a value the report fills in, in order.
struct ExactTexts {
  // The theory: "{} source" ... the offset, across or beside, the distance.
  std::string_view theory_rays;    // "theory by exact rays: {}"
  std::string_view source_moving;  // "the source moving with the knife"
  std::string_view source_fixed;   // "the source fixed {} {} from the vertex"
  std::string_view offset_across;  // "{} {} across the diameter read"
  std::string_view offset_beside;  // "{} {} beside the knife, along the diameter read"
  std::string_view hole;           // "; the mirror's hole {} {}", its separator first
  // The margins.
  std::string_view margins_heading, margins_intro, col_length, col_step, col_pv, col_rms,
      col_strehl, col_conic, col_couder, col_ml;
  std::string_view length_radius, length_diameter, length_zone, length_obstruction, length_offset;
  std::string_view largest;  // the length, its step, the change of the wavefront RMS
  std::string_view structural_heading, col_model, col_rule, model_steps, model_smooth, rule_mean,
      rule_rms, rule_carlin, rule_listed, chosen_mark;
  std::string_view spread_line;     // spread, band
  std::string_view spread_no_band;  // spread, without a Monte Carlo
  std::string_view model_dominates;
  // The Zernike terms.
  std::string_view zernike_heading;      // "... over the aperture {} to {} {}"
  std::string_view zernike_conventions;  // wavelength, the normalising radius and unit
  std::string_view null_removed, null_kept;
  std::string_view col_term, col_fringe, col_noll, col_peak_waves, col_peak_nm, col_rms_waves,
      col_rms_nm;
  std::string_view term_defocus, term_primary, term_secondary, term_tertiary, term_quaternary;
  std::string_view residual;  // "{} waves"
  // The comparison.
  std::string_view compare_heading;  // "Comparison with {}"
  std::string_view compare_line;     // inner, outer, unit, difference waves, nm, own, other
  std::string_view compare_set_aside;
  std::string_view compare_agree, compare_differ, compare_not_judged;
};

// The texts of the language with this tag ("fr" French, otherwise English).
const ExactTexts& exact_texts(std::string_view lang);

// The names of a margin's length ("zone 3 radius"), of an effective-radius
// rule and of the symmetric term of order n (2 ... 10).
std::string margin_length_name(const ExactTexts& texts, const analysis::Margin& margin);
std::string_view rule_name(const ExactTexts& texts, analysis::EffectiveRadius rule);
std::string_view term_name(const ExactTexts& texts, int order);

}  // namespace foucault::report
