// The words of the figuring guide in the text and HTML reports: the glass to
// remove, what the polishing did and the astigmatism of a rotated mirror.
#pragma once

#include <string_view>

namespace foucault::report {

// A "{}" stands for a value the report fills in, in order.
struct FiguringTexts {
  std::string_view heading;
  std::string_view glass_line;  // largest depth, where, volume
  std::string_view glass_none;  // a surface level with the reference
  std::string_view compare_heading;
  std::string_view col_radius, col_then, col_now, col_change;
  std::string_view compare_line;  // change of wavefront RMS, Strehl, best-fit conic
  std::string_view astigmatism_heading;
  std::string_view astigmatism_pair;  // the sets, their angle, dR, PV, RMS
  std::string_view astigmatism_mean;  // the pairs, dR, PV and RMS with their spreads
  std::string_view verdict_with_astigmatism;
  std::string_view chart_glass, chart_compare;
  std::string_view compare_note;  // the heights relative to each session's reference
  std::string_view legend_then, legend_now, legend_change;
  std::string_view chart_radius, chart_nm;
  // The mask.
  std::string_view mask_layout_notebook, mask_layout_staggered;
  std::string_view mask_heading_inches;  // "Zone mask, D {} in"
  std::string_view mask_cut_inches;
  std::string_view mask_scale_inches;  // "{} in: check the print"
  std::string_view mask_page;          // "page {} of {}: row {}, column {}"
  std::string_view mask_join;          // how the sheets go together
};

// The texts of the language with this tag ("fr" French, otherwise English).
const FiguringTexts& figuring_texts(std::string_view lang);

}  // namespace foucault::report
