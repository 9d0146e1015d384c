// The words of the HTML pages (the report, the data sheet) and of the mask.
// Each language's are part of its table of texts (report/texts.h). A "{}" in
// a text takes one value, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "report/tester_texts.h"

namespace foucault::report {

// The names of the testers and of the effective-radius rules: the text
// report's sentence and the pages' table each word them their own way.
struct TesterNames {
  std::string_view moving, fixed;
};

struct EffectiveRadiusNames {
  std::string_view mean, rms, carlin, listed;
};

struct PageTexts {
  std::string_view lang;  // the page's language tag
  std::string_view report_title;
  std::string_view untitled_mirror;
  std::string_view session_line;  // "Session {} of {}, {}"
  std::string_view sets_one, sets_many;
  std::string_view average_mean, average_median, average_trimmed;
  std::string_view reference_edge, reference_rms, reference_pv;
  std::string_view mirror;
  std::string_view diameter, radius_of_curvature, focal_length, f_ratio, conic, tester, obstruction,
      zones, effective_radius, wavelength;
  std::string_view sphere, paraboloid, ellipse_prolate, ellipse_oblate, hyperboloid;
  TesterNames testers;
  EffectiveRadiusNames effective_rules;
  std::string_view none;
  std::string_view figures;
  std::string_view col_figure, col_value, col_confidence, col_verdict;
  std::string_view strehl, strehl_marechal, wavefront_pv, wavefront_rms, surface_pv, surface_rms,
      couder, millies_lacroix, best_fit_conic, airy_radius, correction, noise_floor;
  std::string_view waves;
  std::string_view pass, fail;
  std::string_view at_correction;    // "at a correction of {}"
  std::string_view confidence_note;  // "{} draws, seed {}: ..."
  std::string_view noise_floor_note;
  std::string_view no_confidence, no_confidence_draws_off;
  std::string_view warnings;
  std::string_view charts;
  std::string_view profile_title, profile_x, profile_y, profile_legend, profile_band,
      profile_earlier, profile_obstruction;
  std::string_view ta_title, ta_x, ta_y, ta_legend, ta_band;
  std::string_view readings_title, readings_x, readings_y, readings_legend, readings_legend_sem,
      readings_theory, readings_tolerance;
  std::string_view history_title, history_rms, history_strehl, history_current, history_earlier,
      history_noise_floor;
  std::string_view zone_table;
  std::string_view col_zone, col_outer, col_h, col_reading, col_sem, col_n, col_theory, col_error,
      col_corrected, col_height, col_ta, col_tolerance;
  std::string_view outlier_note, outlier_zone;
  std::string_view history;
  std::string_view col_session, col_date, col_sets, col_lambda_over_n;
  std::string_view made_from;  // "Made by foucault-report from {}."
  // The data sheet.
  std::string_view sheet_title, sheet_readings, sheet_set, sheet_date, sheet_observer, sheet_notes,
      sheet_tester_note;
  std::string_view sheet_time, sheet_angle;  // the rows of each set's time and angle
  // The mask.
  std::string_view mask_title;  // "Zone mask, {} mm, {} zones"
  std::string_view mask_layout_program, mask_layout_equal_area;
  std::string_view mask_heading;  // "Zone mask, D {} mm"
  std::string_view mask_zones;    // "{} zones: {}"
  std::string_view mask_advised;  // "advised at f/{}: {} zones"
  std::string_view mask_cut;      // what the grey windows are
  std::string_view mask_scale;
  TesterTexts tester_images;  // the surface model and the tester's pictures
  // The diffraction Strehl, the foci the verdicts are judged at, hidden zones.
  std::string_view strehl_diffraction, approximation_note, two_foci, ta_at_focus, hidden,
      hidden_note, ta_focus_note;
  // Below a history of the latest sessions: "… and {} earlier sessions, ...".
  std::string_view history_counted;
};

// The text with each "{}" replaced by the next value.
std::string fill(std::string_view text, const std::vector<std::string>& values);

// The names every output gives a mirror's conic, the average of the sets,
// the reference of the correction, the tester and the effective-radius rule.
std::string_view conic_name(const PageTexts& t, double conic);
std::string_view average_name(const PageTexts& t, analysis::Average average);
std::string_view reference_name(const PageTexts& t, analysis::Reference reference);
std::string_view tester_name(const TesterNames& names, analysis::Tester tester);
std::string_view effective_radius_name(const EffectiveRadiusNames& names,
                                       analysis::EffectiveRadius rule);

}  // namespace foucault::report
