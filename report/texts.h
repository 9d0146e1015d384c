// The words and sentences of the report in each language, in one table,
// chosen once from --lang or the locale.
#pragma once

#include <string_view>

#include "analysis/analysis.h"
#include "report/page_texts.h"

namespace foucault::report {

enum class Language { en, fr };

// The texts of one language. Sentences with a {} take one number (fmt). The
// names of conics, averages and references, and the counts of sets, are the
// pages' own (`pages`).
struct Texts {
  std::string_view mirror, diameter, radius_of_curvature, conic;
  TesterNames testers;
  std::string_view no_obstruction, obstruction;
  EffectiveRadiusNames effective_rules;
  std::string_view session, date_range, set_word, set_notes;
  std::string_view reference, correction, correction_column, reduction_line, col_surface_pv,
      col_wavefront_rms;
  std::string_view col_zone, col_radius, col_h, col_reading, col_sem, col_theory, col_error,
      col_height, col_ta, col_tolerance, waves;
  std::string_view outlier_note, outlier_zone;
  std::string_view figures_over, col_value, col_mean_sd, col_interval;
  std::string_view surface_pv, surface_rms, wavefront_pv, wavefront_rms, strehl, strehl_marechal,
      best_fit_conic, airy_radius;
  std::string_view confidence_from, noise_floor, no_confidence;
  // "The program's λ/N (the profile closed at the edge, --reference edge): {}."
  std::string_view program_lambda_over_n;
  std::string_view verdicts, verdict_strehl_pass, verdict_strehl_fail, verdict_couder_pass,
      verdict_couder_fail, verdict_ml_pass, verdict_ml_fail;
  std::string_view warnings, warning_readings_reversed, warning_radius_is_focal_length,
      warning_radius_is_doubled, warning_few_zones, warning_outliers, warning_outliers_dropped;
  // The same two warnings where the notebook's tester cannot be the slip
  // (a moving source cannot have been entered as moving for -0.5, a fixed
  // one as fixed for -2).
  std::string_view warning_radius_is_focal_length_no_tester_slip,
      warning_radius_is_doubled_no_tester_slip;
  // Lengths that fit only in the other unit: the diameter ({} mm, {} in), the
  // readings (the factor they would be off by is the unit's).
  std::string_view warning_diameter_in_inches, warning_readings_in_inches, warning_readings_in_mm;
  // A flagged reading a power of ten off its zone: zone, set, as typed, as
  // meant.
  std::string_view warning_typing_slip;
  std::string_view history, col_session, col_date, col_sets, col_pv, col_rms, col_lambda_over_n;
  // The diffraction Strehl, the foci the verdicts are judged at, hidden zones
  // and readings beyond any mirror.
  std::string_view strehl_diffraction, approximation_mark, approximation_note, verdict_two_foci,
      ta_focus_note, hidden, hidden_note, warning_implausible_readings;
  PageTexts pages;  // the HTML report, the data sheet and the mask
};

const Texts& texts(Language language);

// The language of the locale: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty decides, French when it starts with "fr".
Language language_from_locale(const char* lc_all, const char* lc_messages, const char* lang);

// French sets "onde" in the singular after a number under 2 in size and
// "ondes" from 2 on: every "<number> onde(s)" of the text made to agree.
std::string waves_agreed(std::string text);

// The sentence of a warning in this language, naming only the mix-ups of
// tester the notebook's `tester` allows.
std::string warning_sentence(const Texts& texts, const analysis::Warning& warning,
                             bool outliers_dropped, analysis::Tester tester);

}  // namespace foucault::report
