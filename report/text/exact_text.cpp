// The margins, the structural spread, the Zernike terms and the comparison
// with an interferometer in the text report.
#include "report/text/exact_text.h"

#include <cmath>

#include "report/text/text_layout.h"

namespace foucault::report {

using namespace text_layout;

namespace {

// The columns of the figures: "+0.0038" or "+3.5e-4" and a blank.
constexpr std::size_t kFigureColumn = 8;

// Below this a change is the rounding of the reduction, not the length's.
constexpr double kNoChange = 5e-7;

// Lengths are held in mm; a printed one is multiplied by per_mm and given this many decimals.
struct Unit {
  double per_mm;
  std::string_view name;
  int decimals;
};

// Inches get more decimals because the unit is larger: 200 mm prints as 200.0 mm or 7.874 in.
Unit unit_of(notebook::Units units) {
  if (units == notebook::Units::in) return {1 / notebook::kMmPerInch, "in", 3};
  return {1.0, "mm", 1};
}

// With changes set, the decimals passed to each cell are ignored and change_text chooses the form
// from the size of the number.
std::string figures_row(const analysis::HeadlineFigures& f, bool changes) {
  auto cell = [&](double v, int decimals) {
    return fit(changes ? change_text(v) : fixed(v, decimals), kFigureColumn);
  };
  return cell(f.wavefront_pv_waves, 3) + cell(f.wavefront_rms_waves, 4) + cell(f.strehl, 3) +
         cell(f.best_fit_conic, 3) + cell(f.couder_max_ratio, 2) + cell(f.millies_lacroix_ratio, 2);
}

// Must keep the order and the width of the cells in figures_row, as nothing else ties a title to
// its column.
std::string figures_header(const ExactTexts& t) {
  return fit(t.col_pv, kFigureColumn) + fit(t.col_rms, kFigureColumn) +
         fit(t.col_strehl, kFigureColumn) + fit(t.col_conic, kFigureColumn) +
         fit(t.col_couder, kFigureColumn) + fit(t.col_ml, kFigureColumn);
}

std::string model_name(const ExactTexts& t, analysis::SurfaceModel model) {
  return std::string(model == analysis::SurfaceModel::smooth ? t.model_smooth : t.model_steps);
}

// Both tables give 29 columns to what precedes the figures, 21 + 8 in the first and 10 + 19 in the
// second, so the figures of one stand under those of the other.
void margins_part(std::string& out, const Report& report, const ExactTexts& t) {
  const analysis::Margins& g = report.margins;
  heading(out, t.margins_heading);
  wrap(out, t.margins_intro, "  ", "  ");
  out += "  " + fit(t.col_length, 21) + fit(t.col_step, 8) + figures_header(t) + "\n";
  for (const analysis::Margin& m : g.margins) {
    // The step stays in mm even when the notebook is in inches.
    out += "  " + fit(margin_length_name(t, m), 21) + fit(fmt::format("{:+g} mm", m.step_mm), 8) +
           figures_row(m.change, true) + "\n";
  }
  if (!g.margins.empty()) wrap(out, largest_sentence(t, g), "  ", "  ");

  heading(out, t.structural_heading);
  out += "  " + fit(t.col_model, 10) + fit(t.col_rule, 19) + figures_header(t) + "\n";
  for (const analysis::StructuralCase& c : g.structural) {
    std::string rule(rule_name(t, c.rule));
    // The mark shares the rule's column, so rule and mark together have to fit in its 19 places.
    if (c.chosen) rule += " " + std::string(t.chosen_mark);
    out += "  " + fit(model_name(t, c.model), 10) + fit(rule, 19) + figures_row(c.figures, false) +
           "\n";
  }
  wrap(out, spread_sentence(t, g), "  ", "  ");
  if (g.model_dominates) wrap(out, t.model_dominates, "  ", "  ");
}

void zernike_part(std::string& out, const Report& report, const ExactTexts& t) {
  const analysis::ZernikeFit& z = report.zernike;
  const Unit u = unit_of(report.notebook.units);
  // Titles that hold numbers or a file's name are wrapped like sentences.
  out += '\n';
  wrap(out,
       say(t.zernike_heading, fixed(z.inner_radius_mm * u.per_mm, u.decimals),
           fixed(z.edge_mm * u.per_mm, u.decimals), u.name),
       "", "");
  wrap(out,
       say(t.zernike_conventions, fmt::format("{:g}", z.wavelength_nm),
           z.null_kept ? t.null_kept : t.null_removed, fixed(z.edge_mm * u.per_mm, u.decimals),
           u.name),
       "  ", "  ");
  out += "  " + fit(t.col_term, 22) + fit(t.col_fringe, 7) + fit(t.col_noll, 6) +
         fit(t.col_peak_waves, 11) + fit(t.col_peak_nm, 10) + fit(t.col_rms_waves, 11) +
         fit(t.col_rms_nm, 8) + "\n";
  for (const analysis::ZernikeTerm& term : z.terms) {
    // The fringe label uses the index that counts from 0, the one the JSON calls fringe_from_0.
    out += "  " + fit(term_name(t, term.order), 22) + fit(zernike_label(term.fringe), 7) +
           fit(zernike_label(term.noll), 6) + fit(fixed(term.peak_waves, 4, Sign::shown), 11) +
           fit(fixed(term.peak_waves * z.wavelength_nm, 1, Sign::shown), 10) +
           fit(fixed(term.rms_waves, 4, Sign::shown), 11) +
           fit(fixed(term.rms_waves * z.wavelength_nm, 1, Sign::shown), 8) + "\n";
  }
  wrap(out, say(t.residual, fixed(z.residual_rms_waves, 4)), "  ", "  ");
}

// Without a comparison nothing is added, not even the blank line.
void interferometer_part(std::string& out, const Report& report, const ExactTexts& t) {
  if (!report.interferometer) return;
  const InterferometerComparison& c = *report.interferometer;
  const Unit u = unit_of(report.notebook.units);
  out += '\n';
  wrap(out, say(t.compare_heading, c.source), "", "");
  // The difference in waves is turned into nanometres at the mirror's own wavelength, not at the
  // one in the interferometer's list.
  const double lambda = report.notebook.mirror.wavelength_nm;
  wrap(
      out,
      say(t.compare_line, fixed(c.result.inner_radius_mm * u.per_mm, u.decimals),
          fixed(c.result.outer_radius_mm * u.per_mm, u.decimals), u.name,
          fixed(c.result.rms_difference_waves, 4), fixed(c.result.rms_difference_waves * lambda, 1),
          fixed(c.result.own_rms_waves, 4), fixed(c.result.other_rms_waves, 4)),
      "  ", "  ");
  if (c.list.set_aside > 0) wrap(out, say(t.compare_set_aside, c.list.set_aside), "  ", "  ");
  // This asks whether a verdict exists, not whether it is favourable; the verdict itself is read
  // below.
  if (!c.agree) {
    wrap(out, t.compare_not_judged, "  ", "  ");
  } else {
    // The two uncertainties add in quadrature: 0.003 and 0.004 waves give 0.005. The sum is only
    // shown, as the verdict comes ready in c.agree.
    const double combined = std::hypot(c.own_uncertainty_waves, c.other_uncertainty_waves);
    wrap(out,
         say(*c.agree ? t.compare_agree : t.compare_differ, fixed(combined, 4),
             fixed(c.own_uncertainty_waves, 4), fixed(c.other_uncertainty_waves, 4)),
         "  ", "  ");
  }
}

}  // namespace

// Chooses among four forms: a dash for a value that is not finite, "0" below kNoChange, four
// decimals from 0.001 up, and a short exponent between. The exponent is written by hand because
// the standard form, "+3.5e-04", would fill all eight places and touch the next column.
std::string change_text(double value) {
  if (!std::isfinite(value)) return "—";
  // Must come before the logarithm below, which has no finite value at zero.
  if (std::abs(value) < kNoChange) return "0";
  if (std::abs(value) >= 0.001) return fixed(value, 4, Sign::shown);
  // Two figures and a short exponent: "+3.5e-4".
  const int exponent = static_cast<int>(std::floor(std::log10(std::abs(value))));
  double mantissa = value / std::pow(10.0, exponent);
  int shown = exponent;
  // Rounding to one decimal can carry the mantissa to 10. For 0.000997 it is 9.97 with exponent
  // -4, which would print as "+10.0e-4"; divided once more it gives "+1.0e-3".
  if (std::abs(std::round(mantissa * 10) / 10) >= 10) {
    mantissa /= 10;
    ++shown;
  }
  return fmt::format("{:+.1f}e{}", mantissa, shown);
}

// Returns an empty string when there are no margins, before g.largest is used as an index.
std::string largest_sentence(const ExactTexts& t, const analysis::Margins& g) {
  if (g.margins.empty()) return "";
  const analysis::Margin& most = g.margins[g.largest];
  return say(t.largest, margin_length_name(t, most), fmt::format("{:+g}", most.step_mm), "mm",
             change_text(most.change.wavefront_rms_waves));
}

// The band is optional, and the two sentences take different numbers of values, so each is filled
// by its own call.
std::string spread_sentence(const ExactTexts& t, const analysis::Margins& g) {
  const std::string spread = fixed(g.structural_spread_rms_waves, 4);
  return g.band_rms_waves ? say(t.spread_line, spread, fixed(*g.band_rms_waves, 4))
                          : say(t.spread_no_band, spread);
}

// Empty for a mirror within the closed-form theory and without a hole. Otherwise the description
// is built in a fixed order, source, offset, hole, and set into the sentence about rays.
std::string theory_sentence(const analysis::Mirror& m, notebook::Units units, const ExactTexts& t) {
  if (analysis::closed_form_theory(m) && m.hole_mm == 0) return "";
  const Unit u = unit_of(units);
  // One decimal more than elsewhere, as these lengths can be small: an offset of 0.5 mm reads
  // 0.0197 in, where three decimals would give 0.020.
  auto length = [&](double mm) { return fixed(mm * u.per_mm, u.decimals + 1); };
  std::string what;
  if (m.tester == analysis::Tester::fixed) {
    what = say(t.source_fixed, length(m.source_distance_mm.value_or(m.radius_of_curvature_mm)),
               u.name);
  } else {
    what = std::string(t.source_moving);
  }
  if (m.source_offset_mm != 0) {
    what += ", " + say(m.source_beside ? t.offset_beside : t.offset_across,
                       length(m.source_offset_mm), u.name);
  }
  // No separator is put in here, unlike the offset's comma, so the hole's text has to bring its
  // own.
  if (m.hole_mm > 0) what += say(t.hole, length(m.hole_mm), u.name);
  return say(t.theory_rays, what);
}

std::string zernike_label(int index) {
  // Appended in place: GCC 12 warns falsely of an overlap when a literal is
  // prepended to a number's text.
  std::string label = "Z";
  label += std::to_string(index);
  return label;
}

// The table of texts is looked up once and shared, so the three parts are in one language; each
// appends to what out already holds.
void exact_text_part(std::string& out, const Report& report, std::string_view lang) {
  const ExactTexts& t = exact_texts(lang);
  margins_part(out, report, t);
  zernike_part(out, report, t);
  interferometer_part(out, report, t);
}

}  // namespace foucault::report
