// The margins and Zernike sections of the HTML report: the text report's
// tables, in the page's own markup.
#include "report/html/exact_section.h"

#include <cassert>
#include <cmath>
#include <string>

#include "report/exact_texts.h"
#include "report/html/html_page.h"
#include "report/text/exact_text.h"
#include "report/text/text_layout.h"

namespace foucault::report {

namespace {

using text_layout::fixed;
using text_layout::say;
using text_layout::Sign;

Element section(std::string_view id, std::string_view heading) {
  Element s("section");
  s.attr("id", id);
  s.add("h2").text(heading);
  return s;
}

// Adds six cells in the order of the headings in figure_headers; a figure added or moved here must
// be added or moved there too, or the columns no longer match. With `changes` set, change_text
// formats the value and the decimals given below are ignored.
void figure_cells(Element& tr, const analysis::HeadlineFigures& f, bool changes) {
  auto cell = [&](double v, int decimals) {
    tr.add("td").attr("class", "number").text(changes ? change_text(v) : fixed(v, decimals));
  };
  cell(f.wavefront_pv_waves, 3);
  cell(f.wavefront_rms_waves, 4);
  cell(f.strehl, 3);
  cell(f.best_fit_conic, 3);
  cell(f.couder_max_ratio, 2);
  cell(f.millies_lacroix_ratio, 2);
}

// Appends to a row that already has its leading headings: the caller adds two of its own first, so
// both margins tables are eight columns wide.
void figure_headers(Element& tr, const ExactTexts& t) {
  for (std::string_view name :
       {t.col_pv, t.col_rms, t.col_strehl, t.col_conic, t.col_couder, t.col_ml}) {
    tr.add("th").text(name);
  }
}

}  // namespace

// The assert is gone in a build with NDEBUG, so the caller must check that the margins are there.
// The first table shows how the figures change for a step in each length, the second the figures
// themselves under each model and rule.
Element margins_section(const HtmlReport& r, const PageTexts& texts) {
  assert(r.margins != nullptr);
  const ExactTexts& t = exact_texts(texts.lang);
  const analysis::Margins& g = *r.margins;
  Element s = section("margins", t.margins_heading);
  s.add("p").attr("class", "note").text(t.margins_intro);
  Element& table = s.add("table");
  Element& head = table.add("tr");
  head.add("th").text(t.col_length);
  head.add("th").text(t.col_step);
  figure_headers(head, t);
  for (const analysis::Margin& m : g.margins) {
    Element& tr = table.add("tr");
    tr.add("td").text(margin_length_name(t, m));
    // The "+" shows the sign of a positive step too and "g" drops trailing zeros, so 0.50 reads
    // "+0.5 mm". The step stays in millimetres whatever the notebook's units.
    tr.add("td").attr("class", "number").text(fmt::format("{:+g} mm", m.step_mm));
    figure_cells(tr, m.change, true);
  }
  // Without margins there is no largest one to name, so the sentence is left out.
  if (!g.margins.empty()) s.add("p").text(largest_sentence(t, g));
  s.add("h3").text(t.structural_heading);
  Element& cases = s.add("table");
  Element& top = cases.add("tr");
  top.add("th").text(t.col_model);
  top.add("th").text(t.col_rule);
  figure_headers(top, t);
  for (const analysis::StructuralCase& c : g.structural) {
    Element& tr = cases.add("tr");
    if (c.chosen) tr.attr("class", "chosen");
    tr.add("td").text(c.model == analysis::SurfaceModel::smooth ? t.model_smooth : t.model_steps);
    const std::string rule(rule_name(t, c.rule));
    // The chosen case is marked in words as well as by the row's class, so it can be told without
    // the style sheet.
    tr.add("td").text(c.chosen ? rule + " " + std::string(t.chosen_mark) : rule);
    figure_cells(tr, c.figures, false);
  }
  s.add("p").text(spread_sentence(t, g));
  if (g.model_dominates) s.add("p").attr("class", "fail").text(t.model_dominates);
  return s;
}

// Needs the terms and the notebook, whose units set how radii are shown; the comparison with an
// interferometer is optional and comes last.
Element zernike_section(const HtmlReport& r, const PageTexts& texts) {
  assert(r.zernike != nullptr);
  const ExactTexts& t = exact_texts(texts.lang);
  const analysis::ZernikeFit& z = *r.zernike;
  const Lengths len = lengths_of(r.notebook->units);
  const int rd = len.radius_decimals;
  Element s = section("zernike", say(t.zernike_heading, fixed(z.inner_radius_mm * len.per_mm, rd),
                                     fixed(z.edge_mm * len.per_mm, rd), len.unit));
  s.add("p")
      .attr("class", "note")
      .text(say(t.zernike_conventions, fmt::format("{:g}", z.wavelength_nm),
                z.null_kept ? t.null_kept : t.null_removed, fixed(z.edge_mm * len.per_mm, rd),
                len.unit));
  Element& table = s.add("table");
  Element& head = table.add("tr");
  for (std::string_view name : {t.col_term, t.col_fringe, t.col_noll, t.col_peak_waves,
                                t.col_peak_nm, t.col_rms_waves, t.col_rms_nm}) {
    head.add("th").text(name);
  }
  for (std::size_t i = 0; i < z.terms.size(); ++i) {
    const analysis::ZernikeTerm& term = z.terms[i];
    Element& tr = table.add("tr");
    tr.add("td").text(term_name(t, term.order));
    tr.add("td").text(zernike_label(term.fringe));
    tr.add("td").text(zernike_label(term.noll));
    // Each coefficient is given in waves and again in nm, multiplied by the fit's own wavelength:
    // 0.05 waves at 550 nm reads "+0.0500" and "+27.5". The order must follow the four last
    // headings above.
    for (const std::string& v : {fixed(term.peak_waves, 4, Sign::shown),
                                 fixed(term.peak_waves * z.wavelength_nm, 1, Sign::shown),
                                 fixed(term.rms_waves, 4, Sign::shown),
                                 fixed(term.rms_waves * z.wavelength_nm, 1, Sign::shown)}) {
      tr.add("td").attr("class", "number").text(v);
    }
  }
  s.add("p").text(say(t.residual, fixed(z.residual_rms_waves, 4)));
  if (r.interferometer != nullptr) {
    const InterferometerComparison& c = *r.interferometer;
    // The comparison's nm come from the notebook's wavelength, not from the one stored with the
    // fit.
    const double lambda = r.notebook->mirror.wavelength_nm;
    s.add("h3").text(say(t.compare_heading, c.source));
    s.add("p").text(say(t.compare_line, fixed(c.result.inner_radius_mm * len.per_mm, rd),
                        fixed(c.result.outer_radius_mm * len.per_mm, rd), len.unit,
                        fixed(c.result.rms_difference_waves, 4),
                        fixed(c.result.rms_difference_waves * lambda, 1),
                        fixed(c.result.own_rms_waves, 4), fixed(c.result.other_rms_waves, 4)));
    if (c.list.set_aside > 0) s.add("p").text(say(t.compare_set_aside, c.list.set_aside));
    // `agree` has three states: no value means that no judgement was made, and only past this test
    // may it be dereferenced.
    if (!c.agree) {
      s.add("p").attr("class", "note").text(t.compare_not_judged);
    } else {
      // The two uncertainties add as the root of the sum of their squares, as independent ones do:
      // 0.003 and 0.004 waves combine to 0.005, not 0.007.
      const double combined = std::hypot(c.own_uncertainty_waves, c.other_uncertainty_waves);
      s.add("p")
          .attr("class", *c.agree ? "pass" : "fail")
          .text(say(*c.agree ? t.compare_agree : t.compare_differ, fixed(combined, 4),
                    fixed(c.own_uncertainty_waves, 4), fixed(c.other_uncertainty_waves, 4)));
    }
  }
  return s;
}

}  // namespace foucault::report
