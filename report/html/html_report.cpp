// The HTML report: its sections, and the data each chart is drawn from.
#include "report/html/html_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "analysis/surface.h"
#include "notebook/sessions.h"
#include "parallel/pool.h"
#include "report/exact_texts.h"
#include "report/html/axis.h"
#include "report/html/exact_section.h"
#include "report/html/figuring_section.h"
#include "report/html/html_page.h"
#include "report/html/star_section.h"
#include "report/html/tester_section.h"
#include "report/significant_decimals.h"
#include "report/text/exact_text.h"
#include "report/texts.h"

namespace foucault::report {

namespace {

// The usual limits of a diffraction-limited mirror: Strehl 0.8, which is
// Maréchal's wavefront RMS of 1/14 wave, and Rayleigh's quarter wave PV.
constexpr double kStrehlLimit = 0.8;
// About 0.0714 wave. Tested with within(), which includes the limit itself: an RMS of 0.071 passes
// and 0.072 fails.
constexpr double kWavefrontRmsLimit = 1.0 / 14.0;
constexpr double kWavefrontPvLimit = 0.25;

// Samples of the theoretical curve across the radius.
constexpr int kCurveSamples = 240;

// A figure, or a dash where it does not exist or is not finite (readings so
// large that the figures overflow).
std::string fixed(double value, int decimals) {
  // This test comes first because a NaN compares false with 1e9 and would otherwise slip through
  // to the plain formatting.
  if (!std::isfinite(value)) return "—";
  // Beyond any sensible figure, three digits and an exponent: "1e+308".
  if (std::abs(value) >= 1e9) return fmt::format("{:.3g}", value);
  return format_fixed(value, decimals);
}

// N of λ/N: infinite for a profile that is flat, which is a figure too, and
// ">1000" past a thousand, where any profile is flat.
std::string lambda_n(double n) {
  // Infinity is caught before fixed() can turn it into a dash. NaN and negative infinity do end as
  // a dash, and exactly 1000 is still printed as a number, since only values above it become
  // ">1000".
  if (n == std::numeric_limits<double>::infinity()) return "∞";
  return std::isfinite(n) && n > 1000 ? ">1000" : fixed(n, 1);
}

// A verdict passes only on a finite figure within its limit.
bool within(double value, double limit) { return std::isfinite(value) && value <= limit; }

// Takes millimetres whatever the notebook's units are and converts here, so callers must not
// convert first: 25.4 mm in an inch notebook with three decimals reads "1.000 in". The unit is
// also written after a dash.
std::string length(double mm, const Lengths& len, int decimals) {
  return fixed(mm * len.per_mm, decimals) + " " + std::string(len.unit);
}

// A date as the notebook wrote it, for reading: "2026-12-12 21:00" for
// "2026-12-12T21:00:00", "2026-12-12" alone for a day.
std::string readable_date(const std::string& date) {
  // The length is tested first so that index 10 and the five characters of the time exist.
  // Anything shorter, or without the "T", is returned as it came; seconds are dropped.
  if (date.size() < 16 || date[10] != 'T') return date;
  return date.substr(0, 10) + " " + date.substr(11, 5);
}

// The id is more than a link target: the base style sheet starts a new printed page at the section
// called "zones", so renaming that one changes the printout.
Element section(std::string_view id, std::string_view heading) {
  Element s("section");
  s.attr("id", id);
  s.add("h2").text(heading);
  return s;
}

}  // namespace

// Works from the notebook alone, without an analysis, so it can be used where none has been made.
// Lengths are stored in millimetres and converted on the way out by length().
Element mirror_table(const notebook::Notebook& notebook, const PageTexts& t) {
  const analysis::Mirror& m = notebook.mirror;
  const Lengths len = lengths_of(notebook.units);
  Element table("table");
  table.attr("class", "mirror");
  const int rd = len.radius_decimals;
  // The focal length is half the radius of curvature: with a radius of 2400 mm and a diameter of
  // 200 mm it is 1200 mm, and the ratio is 6.
  const double f_ratio = m.radius_of_curvature_mm / 2 / m.diameter_mm;
  std::string zones;
  // The zones share one unit, written once after the last of them; the separator is left out while
  // the string is still empty.
  for (double z : m.zones_mm)
    zones.append(zones.empty() ? "" : ", ").append(fixed(z * len.per_mm, rd));
  zones.append(" ").append(len.unit);
  table.add(table_row({t.diameter, length(m.diameter_mm, len, rd)}));
  table.add(table_row({t.radius_of_curvature, length(m.radius_of_curvature_mm, len, rd)}));
  table.add(table_row({t.focal_length, length(m.radius_of_curvature_mm / 2, len, rd)}));
  table.add(table_row({t.f_ratio, "f/" + fixed(f_ratio, 2)}));
  table.add(table_row(
      {t.conic, format_number(m.conic, 4) + " (" + std::string(conic_name(t, m.conic)) + ")"}));
  table.add(table_row({t.tester, tester_name(t.testers, m.tester)}));
  // Zero means that there is no obstruction, and the table says so in words instead of giving a
  // length of zero.
  table.add(table_row({t.obstruction, m.obstruction_mm > 0 ? length(m.obstruction_mm, len, rd)
                                                           : std::string(t.none)}));
  table.add(table_row({t.zones, zones}));
  table.add(table_row(
      {t.effective_radius, effective_radius_name(t.effective_rules, m.effective_radius)}));
  table.add(table_row({t.wavelength, format_number(m.wavelength_nm, 1) + " nm"}));
  return table;
}

namespace {

Element mirror_section(const HtmlReport& r, const PageTexts& t) {
  Element s = section("mirror", t.mirror);
  s.add(mirror_table(*r.notebook, t));
  std::string theory = theory_sentence(r.notebook->mirror, r.notebook->units, exact_texts(t.lang));
  // An empty sentence leaves the paragraph out altogether. Only a plain a to z is raised; the
  // first byte of an accented UTF-8 letter lies outside that range and is left alone, so the
  // character is not damaged.
  if (!theory.empty()) {
    // A sentence of its own here: its first letter a capital.
    if (theory[0] >= 'a' && theory[0] <= 'z') theory[0] = static_cast<char>(theory[0] - 'a' + 'A');
    s.add("p").attr("class", "note").attr("id", "theory").text(theory);
  }
  return s;
}

// The verdict is given by a mark and a word as well as by the colour of its class, so it can still
// be read on a black and white print.
Element verdict_cell(bool pass, const PageTexts& t) {
  Element td("td");
  td.attr("class", pass ? "pass" : "fail")
      .text(std::string(pass ? "✓ " : "✗ ") + std::string(pass ? t.pass : t.fail));
  return td;
}

// A row of the figures: name, value, the 5 % ... 95 % interval, a verdict.
Element figure_row(std::string_view name, const std::string& value, const std::string& interval,
                   const Element* verdict, const std::string& detail = "") {
  Element tr("tr");
  tr.add("td").text(name);
  Element& cell = tr.add("td");
  cell.text(value);
  // The report's style sheet makes this span a block, which puts the detail on a line of its own
  // under the value.
  if (!detail.empty()) cell.add("span").attr("class", "detail").text(detail);
  tr.add("td").text(interval);
  // The verdict is copied, not moved, so the caller keeps its element. Without one an empty cell
  // is added, which keeps the row at the four columns of the heading.
  if (verdict != nullptr) {
    tr.add(*verdict);
  } else {
    tr.add("td");
  }
  return tr;
}

// The member pointer picks which distribution of the confidence result to print, so one function
// serves the Strehl ratio, the PV, the RMS and the conic. A dash means that no confidence was
// worked out; rows for which no interval is offered pass an empty string instead.
std::string interval(const std::optional<analysis::Confidence>& c,
                     analysis::Distribution analysis::Confidence::*member, int decimals) {
  if (!c) return "—";
  const analysis::Distribution& d = (*c).*member;
  return fixed(d.p05, decimals) + " … " + fixed(d.p95, decimals);
}

Element figures_section(const HtmlReport& r, const PageTexts& t, const Lengths& len) {
  const analysis::Analysis& a = *r.analysis;
  const auto& c = a.confidence;
  using C = analysis::Confidence;
  Element s = section("figures", t.figures);
  Element table("table");
  table.attr("class", "figures");
  table.add(table_row({t.col_figure, t.col_value, t.col_confidence, t.col_verdict}, true));
  const std::string waves = std::string(" ").append(t.waves);
  const double lambda = r.notebook->mirror.wavelength_nm;
  // Past the approximations' range the diffraction Strehl judges.
  const bool approximate = !(a.wavefront.rms_waves <= analysis::kStrehlApproximationLimitWaves);
  // The range test above is written as a negated "<=", so an RMS that is NaN also counts as past
  // the range. The judged figure is then the diffraction Strehl, and the finite test below decides
  // whether it can pass at all.
  const double judged = approximate ? a.wavefront.strehl_diffraction : a.wavefront.strehl;
  // Here the limit is a minimum, so within() does not fit. The finite test is needed because an
  // infinite value would satisfy the comparison.
  const Element strehl_verdict = verdict_cell(std::isfinite(judged) && judged >= kStrehlLimit, t);
  const std::string mark = approximate ? " (!)" : "";
  const Element pv_verdict = verdict_cell(within(a.wavefront.pv_waves, kWavefrontPvLimit), t);
  const Element rms_verdict = verdict_cell(within(a.wavefront.rms_waves, kWavefrontRmsLimit), t);
  const Element couder_verdict = verdict_cell(a.couder_pass, t);
  const Element ml_verdict = verdict_cell(a.millies_lacroix_pass, t);

  // The Strehl verdict is shown in just one of two rows: here while the approximation holds, or in
  // the diffraction row below when it does not. The Maréchal row between them carries the "(!)"
  // mark but no verdict in either case.
  Element& strehl =
      table.add(figure_row(t.strehl, fixed(a.wavefront.strehl, 3) + mark,
                           interval(c, &C::strehl, 3), approximate ? nullptr : &strehl_verdict));
  strehl.attr("id", "figure-strehl");
  table.add(
      figure_row(t.strehl_marechal, fixed(a.wavefront.strehl_marechal, 3) + mark, "", nullptr));
  table
      .add(figure_row(t.strehl_diffraction, fixed(a.wavefront.strehl_diffraction, 3), "",
                      approximate ? &strehl_verdict : nullptr))
      .attr("id", "figure-strehl-diffraction");
  table.add(figure_row(
      t.wavefront_pv,
      fixed(a.wavefront.pv_waves, 3) + waves + " (λ/" + lambda_n(a.wavefront.lambda_over_n) + ")",
      interval(c, &C::wavefront_pv_waves, 3), &pv_verdict));
  // The RMS is given in waves and, multiplied by the notebook's wavelength, in nanometres: 0.05
  // wave at 550 nm is 27.5 nm.
  table.add(figure_row(t.wavefront_rms,
                       fixed(a.wavefront.rms_waves, 3) + waves + " (" +
                           fixed(a.wavefront.rms_waves * lambda, 1) + " nm)",
                       interval(c, &C::wavefront_rms_waves, 3), &rms_verdict));
  table.add(figure_row(
      t.surface_pv,
      fixed(a.surface.pv_waves, 3) + waves + " (λ/" + lambda_n(a.surface.lambda_over_n) + ")", "",
      nullptr));
  table.add(figure_row(t.surface_rms, fixed(a.surface.rms_waves, 3) + waves, "", nullptr));
  table.add(figure_row(t.couder, fixed(a.couder_max_ratio, 2), "", &couder_verdict));
  // The ratio belongs to a focus of its own, so the correction at which it was reached is given as
  // the detail; it need not equal the correction in the last rows.
  table.add(figure_row(
      t.millies_lacroix, fixed(a.millies_lacroix_ratio, 2), "", &ml_verdict,
      fill(t.at_correction, {length(a.millies_lacroix_correction_mm, len, len.reading_decimals)})));
  table.add(figure_row(t.best_fit_conic, fixed(a.best_fit_conic, 3),
                       interval(c, &C::best_fit_conic, 3), nullptr));
  // One decimal more than the readings get, as the radius of the Airy disc is a very small length.
  table.add(figure_row(t.airy_radius, length(a.airy_radius_mm, len, len.reading_decimals + 1), "",
                       nullptr));
  table.add(
      figure_row(t.correction, length(a.correction_mm, len, len.reading_decimals), "", nullptr));
  // The noise floor comes out of the confidence result, so the row is missing without one. Its
  // number of decimals is worked out from the value instead of being fixed at three.
  if (c) {
    table.add(figure_row(t.noise_floor,
                         fixed(c->noise_floor_wavefront_rms_waves,
                               significant_decimals(c->noise_floor_wavefront_rms_waves, 3, 2)) +
                             waves,
                         "", nullptr));
  }
  s.add(std::move(table));
  if (approximate)
    s.add("p").attr("class", "note").text("(!) " + std::string(t.approximation_note));
  // The two tests can disagree because they are taken at different foci. The note gives the
  // distance between them without its sign: corrections of 0.120 mm and 0.085 mm are 0.035 mm
  // apart.
  if (a.couder_pass != a.millies_lacroix_pass) {
    s.add("p")
        .attr("class", "note")
        .text(fill(t.two_foci, {std::string(reference_name(t, a.reference)),
                                length(std::abs(a.millies_lacroix_correction_mm - a.correction_mm),
                                       len, len.reading_decimals + 1)}));
  }
  // This paragraph is present in each case, with one of three texts: the draws and seed behind the
  // intervals, that the draws were switched off, or that there is no confidence for another
  // reason.
  Element& note = s.add("p");
  note.attr("class", "note");
  if (c) {
    note.text(fill(t.confidence_note, {std::to_string(c->draws), std::to_string(c->seed)}) + " " +
              std::string(t.noise_floor_note));
  } else {
    note.text(r.draws_off ? t.no_confidence_draws_off : t.no_confidence);
  }
  // The model of the surface in use, and what the other would make of it.
  const TesterTexts& models = t.tester_images;
  // The flag is used twice in opposite senses below: it names the model in use, then the other
  // one, whose figures follow. The words "steps" and "smooth" in the second sentence are literal
  // and do not come from the page's texts.
  const bool smooth = a.surface_model == analysis::SurfaceModel::smooth;
  Element& model = s.add("p");
  model.attr("class", "note").attr("id", "surface-model");
  model.text(
      fill(models.surface_model, {std::string(smooth ? models.model_smooth : models.model_steps)}) +
      " " +
      fill(models.other_model,
           {smooth ? "steps" : "smooth", fixed(a.other_model.wavefront_pv_waves, 3),
            fixed(a.other_model.wavefront_rms_waves, 3), fixed(a.other_model.strehl, 3)}));
  return s;
}

// The caller leaves the section out when there are no warnings; called with none, this would give
// a heading over an empty list.
Element warnings_section(const HtmlReport& r, const PageTexts& t) {
  Element s = section("warnings", t.warnings);
  Element list("ul");
  list.attr("class", "warnings");
  for (const std::string& w : r.warnings) list.add("li").text(w);
  s.add(std::move(list));
  return s;
}

// Each chart takes two steps: a *_chart_data() function turns the analysis into plain numbers in
// page units, and the drawing function sees only those. Changes of unit or of which points to show
// belong in the data functions.
Element charts_section(const HtmlReport& r, const PageTexts& t) {
  Element s = section("charts", t.charts);
  Element grid("div");
  grid.attr("class", "chart-grid");
  grid.add(chart_figure(t.profile_title, profile_chart(profile_chart_data(r, t))));
  grid.add(chart_figure(t.ta_title, transverse_chart(transverse_chart_data(r, t))));
  grid.add(chart_figure(t.readings_title, readings_chart(readings_chart_data(r, t))));
  grid.add(chart_figure(t.history_title, history_chart(history_chart_data(r, t))));
  s.add(std::move(grid));
  return s;
}

Element zones_section(const HtmlReport& r, const PageTexts& t, const Lengths& len) {
  const analysis::Analysis& a = *r.analysis;
  Element s = section("zones", t.zone_table);
  Element table("table");
  table.attr("class", "zones");
  // Units stand in the headings, so the cells hold bare numbers; a column whose conversion changes
  // needs its heading changed too.
  const std::string u = " (" + std::string(len.unit) + ")";
  const std::string outer = std::string(t.col_outer) + u;
  const std::string h = std::string(t.col_h) + u;
  const std::string reading = std::string(t.col_reading) + u;
  const std::string theory = std::string(t.col_theory) + u;
  const std::string error = std::string(t.col_error) + u;
  const std::string corrected = std::string(t.col_corrected) + u;
  const std::string height = std::string(t.col_height) + " (nm)";
  const std::string tolerance = std::string(t.col_tolerance) + u;
  // The column names its focus by the reference's short name; a note under
  // the table spells it out.
  const char* focus = a.reference == analysis::Reference::edge ? "edge"
                      : a.reference == analysis::Reference::pv ? "pv"
                                                               : "rms";
  const std::string ta = fill(t.ta_at_focus, {focus});
  // The order of the columns is tied to two other places: the row built in the loop below, and
  // kReportStyle, which colours the eleventh cell of a row marked "beyond". That cell is the
  // transverse aberration, so inserting a column before it means changing the selector.
  table.add(table_row({t.col_zone, outer, h, reading, t.col_sem, t.col_n, theory, error, corrected,
                       height, ta, tolerance},
                      true));
  bool any_hidden = false;
  const int rd = len.radius_decimals;
  const int xd = len.reading_decimals;
  std::string outlier_sets;
  for (std::size_t i = 0; i < a.zones.size(); ++i) {
    const analysis::ZoneResult& z = a.zones[i];
    std::string zone = std::to_string(i + 1);
    if (z.hidden) {
      zone.append(" ").append(t.hidden);
      any_hidden = true;
    }
    if (!z.outliers.empty()) {
      // The star marks the zone once, however many sets are outliers in it. Each set adds its own
      // entry to the list under the table, parted by semicolons, with zones counted from 1 as in
      // the first column.
      zone += " *";
      for (int set : z.outliers) {
        outlier_sets += (outlier_sets.empty() ? "" : "; ") +
                        fill(t.outlier_zone, {std::to_string(i + 1), std::to_string(set)});
      }
    }
    const double lambda = r.notebook->mirror.wavelength_nm;
    Element tr = table_row(
        {zone, fixed(z.outer_radius_mm * len.per_mm, rd),
         fixed(z.effective_radius_mm * len.per_mm, rd), fixed(z.reading_mm * len.per_mm, xd),
         z.sem_mm ? fixed(*z.sem_mm * len.per_mm, xd) : "—", std::to_string(z.n),
         fixed(z.theoretical_mm * len.per_mm, xd), fixed(z.error_mm * len.per_mm, xd),
         fixed(z.corrected_error_mm * len.per_mm, xd), fixed(z.height_waves * lambda, 1),
         fixed(z.ta_over_airy, 2), fixed(z.ml_tolerance_mm * len.per_mm, xd)});
    // The sign is ignored, as an aberration either way counts. A ratio of exactly 1 is not marked,
    // and neither is NaN, which compares false.
    if (std::abs(z.ta_over_airy) > 1) tr.attr("class", "beyond");
    table.add(std::move(tr));
  }
  // The wrapper lets this wide table scroll sideways by itself on a narrow screen, so the page
  // does not have to.
  s.add("div").attr("class", "wide").add(std::move(table));
  if (!outlier_sets.empty()) {
    s.add("p").attr("class", "note").text(fill(t.outlier_note, {outlier_sets}));
  }
  s.add("p")
      .attr("class", "note")
      .text(fill(t.ta_focus_note, {std::string(reference_name(t, a.reference)),
                                   length(a.correction_mm, len, len.reading_decimals + 1)}));
  if (any_hidden) s.add("p").attr("class", "note").text(t.hidden_note);
  return s;
}

Element history_section(const HtmlReport& r, const PageTexts& t) {
  Element s = section("history", t.history);
  Element table("table");
  table.attr("class", "history");
  table.add(table_row({t.col_session, t.col_date, t.col_sets, t.wavefront_pv, t.wavefront_rms,
                       t.strehl, t.col_lambda_over_n},
                      true));
  for (const analysis::HistoryEntry& e : *r.history) {
    // The last column is the N of the surface, while the PV and RMS columns are of the wavefront,
    // so N is not the inverse of the PV in the same row.
    Element tr = table_row({isolated(e.session), readable_date(e.date), std::to_string(e.sets),
                            fixed(e.wavefront_pv_waves, 3), fixed(e.wavefront_rms_waves, 3),
                            fixed(e.strehl, 3), lambda_n(e.surface_lambda_over_n)});
    // The row of the reported session is found by name, not by position, so it need not be the
    // last.
    if (e.session == r.session->name) tr.attr("class", "current");
    table.add(std::move(tr));
  }
  s.add(std::move(table));
  if (r.history_earlier > 0) {
    s.add("p")
        .attr("class", "note")
        .text(fill(t.history_counted, {std::to_string(r.history_earlier)}));
  }
  return s;
}

// The session's dates: the first, or first to last (the day once when it is
// the same).
std::string session_dates(const analysis::Session& session) {
  std::string first;
  std::string last;
  notebook::EarlierDates earlier;
  // Looks through the whole list, since the sets need not be in order of date. If no date is
  // found, the session's own date is used below.
  for (const analysis::ReadingSet& set : session.sets) {
    if (first.empty() || earlier(set.date, first)) first = set.date;
    if (last.empty() || earlier(last, set.date)) last = set.date;
  }
  if (first.empty()) return readable_date(session.date);
  if (first == last) return readable_date(first);
  const std::string from = readable_date(first);
  const std::string to = readable_date(last);
  // Sixteen characters mean that both dates carry a time, which also makes the cut at 11 valid. On
  // one day the second shows its time alone: "2026-12-12 21:00 … 23:30". A date without a time, or
  // another day, is written in full.
  if (from.size() == 16 && to.size() == 16 && from.compare(0, 10, to, 0, 10) == 0) {
    return from + " … " + to.substr(11);
  }
  return from + " … " + to;
}

// Passed to html_page() as the extra sheet, so it refines the base rules. The two-column chart
// grid is limited to screens at least 1250 px wide; on paper the charts stay in one column.
constexpr std::string_view kReportStyle = R"(
tr.current td{font-weight:600}
tr.beyond td:nth-child(11){color:#b71c1c;font-weight:600}
table.zones{font-size:.85em}
table.zones th,table.zones td{padding:.2em .35em}
table.mirror td:first-child{color:#555}
table.figures{width:100%;max-width:190mm}
@media screen and (min-width:1250px){body{max-width:1200px}
.chart-grid{display:grid;grid-template-columns:1fr 1fr;gap:0 2.5em;align-items:start}}
table.figures td:first-child{min-width:11em}
.detail{display:block;white-space:normal;font-size:.85em;color:#555}
table.history td:first-child{white-space:nowrap}
)";

}  // namespace

// An inch needs more decimals than a millimetre for a like resolution: 0.0001 in is 0.00254 mm, of
// the same order as the last of three decimals in millimetres.
Lengths lengths_of(notebook::Units units) {
  if (units == notebook::Units::in) return {1 / notebook::kMmPerInch, "in", 3, 4};
  return {1.0, "mm", 1, 3};
}

ProfileChart profile_chart_data(const HtmlReport& r, const PageTexts& t) {
  const analysis::Analysis& a = *r.analysis;
  const Lengths len = lengths_of(r.notebook->units);
  const double lambda = r.notebook->mirror.wavelength_nm;
  ProfileChart chart;
  chart.title = std::string(t.profile_title);
  chart.axes = {fill(t.profile_x, {std::string(len.unit)}), std::string(t.profile_y)};
  chart.legend_profile = std::string(t.profile_legend);
  chart.legend_band = std::string(t.profile_band);
  chart.legend_earlier = std::string(t.profile_earlier);
  chart.legend_obstruction = std::string(t.profile_obstruction);
  // The notebook holds the obstruction as a diameter, while the chart's axis is a radius.
  chart.obstruction_radius = r.notebook->mirror.obstruction_mm / 2 * len.per_mm;
  const auto nm = [&](const std::vector<double>& waves) {
    std::vector<double> out;
    for (double w : waves) out.push_back(w * lambda);
    return out;
  };
  for (double radius : a.node_radius_mm) chart.radius.push_back(radius * len.per_mm);
  chart.height_nm = nm(a.node_height_waves);
  // Only the smooth model has a curve between the nodes. With the steps model, or without nodes,
  // the curve's arrays stay empty and the node heights stand alone.
  if (a.surface_model == analysis::SurfaceModel::smooth && !a.node_radius_mm.empty()) {
    const analysis::Surface surface =
        analysis::make_surface(r.notebook->mirror, a, analysis::SurfaceModel::smooth);
    const double edge = a.node_radius_mm.back();
    // Both ends are included, which makes 241 points from the centre to the last node. With an
    // edge of 100 mm, step 120 falls at 50 mm and step 240 at the edge itself.
    for (int i = 0; i <= kCurveSamples; ++i) {
      const double rho = edge * i / kCurveSamples;
      chart.curve_radius.push_back(rho * len.per_mm);
      chart.curve_height_nm.push_back(analysis::height_waves(surface, rho, a.correction_mm) *
                                      lambda);
    }
  }
  const std::size_t nodes = chart.radius.size();
  // The band is taken only if both of its limits have a value for each node, because the chart
  // pairs them with the radii by index. Otherwise both arrays stay empty.
  if (a.confidence && a.confidence->node_height_p05_waves.size() == nodes &&
      a.confidence->node_height_p95_waves.size() == nodes) {
    chart.band_low_nm = nm(a.confidence->node_height_p05_waves);
    chart.band_high_nm = nm(a.confidence->node_height_p95_waves);
  }
  for (const analysis::HistoryEntry& e : *r.history) {
    // The session itself is already the main profile. An earlier one with another number of nodes
    // is passed over, since its heights could not be matched one to one with these radii.
    if (e.session == r.session->name || e.node_height_waves.size() != nodes) continue;
    chart.earlier.push_back({e.session, nm(e.node_height_waves)});
  }
  return chart;
}

TransverseChart transverse_chart_data(const HtmlReport& r, const PageTexts& t) {
  const analysis::Analysis& a = *r.analysis;
  const Lengths len = lengths_of(r.notebook->units);
  TransverseChart chart;
  chart.title = std::string(t.ta_title);
  chart.axes = {fill(t.ta_x, {std::string(len.unit)}), std::string(t.ta_y)};
  chart.legend_ratio = std::string(t.ta_legend);
  chart.legend_band = std::string(t.ta_band);
  // The axis runs to the edge of the mirror, not just to the outermost zone.
  chart.radius_max = r.notebook->mirror.diameter_mm / 2 * len.per_mm;
  for (const analysis::ZoneResult& z : a.zones) {
    if (z.hidden) continue;  // behind the obstruction: no transverse aberration to judge
    chart.radius.push_back(z.effective_radius_mm * len.per_mm);
    chart.ratio.push_back(z.ta_over_airy);
  }
  return chart;
}

ReadingsChart readings_chart_data(const HtmlReport& r, const PageTexts& t) {
  const analysis::Analysis& a = *r.analysis;
  const analysis::Mirror& m = r.notebook->mirror;
  const Lengths len = lengths_of(r.notebook->units);
  ReadingsChart chart;
  chart.title = std::string(t.readings_title);
  chart.axes = {fill(t.readings_x, {std::string(len.unit)}),
                fill(t.readings_y, {std::string(len.unit)})};
  chart.legend_theory = std::string(t.readings_theory);
  chart.legend_tolerance = std::string(t.readings_tolerance);
  const double semi = m.diameter_mm / 2;
  chart.radius_max = semi * len.per_mm;
  // Error bars are all or nothing: one zone without a standard error drops them for the whole
  // chart and changes the legend. Starting from "not empty" stops a list without zones from
  // counting as complete.
  bool sems = !a.zones.empty();
  for (const analysis::ZoneResult& z : a.zones) {
    chart.radius.push_back(z.effective_radius_mm * len.per_mm);
    chart.reading.push_back(z.reading_mm * len.per_mm);
    sems = sems && z.sem_mm.has_value();
  }
  if (sems) {
    for (const analysis::ZoneResult& z : a.zones) chart.sem.push_back(*z.sem_mm * len.per_mm);
  }
  chart.legend_readings = std::string(sems ? t.readings_legend_sem : t.readings_legend);
  // The theory below is measured from the first zone, and front() on an empty list would be
  // undefined.
  if (a.zones.empty()) return chart;

  // The theory relative to zone 1, as the table gives it, slid by the
  // Millies-Lacroix correction, with the tolerance R rho / (k h) either side.
  const double h1 = a.zones.front().effective_radius_mm;
  const double origin = analysis::theoretical_reading(m, h1);
  // Starts at 1 because the tolerance divides by h and has no finite value at the centre. With a
  // semi-diameter of 120 mm the first sample lies at 0.5 mm and the last at the edge.
  for (int j = 1; j <= kCurveSamples; ++j) {
    const double h = semi * j / kCurveSamples;
    const double theory = analysis::theoretical_reading(m, h) - origin;
    const double centre = theory + a.millies_lacroix_correction_mm;
    // Skipped before anything is pushed, so the three curve arrays keep the same length and stay
    // matched by index.
    if (!std::isfinite(centre)) continue;
    chart.curve_radius.push_back(h * len.per_mm);
    chart.curve_reading.push_back(centre * len.per_mm);
    chart.curve_tolerance.push_back(analysis::millies_lacroix_tolerance(m, a.airy_radius_mm, h) *
                                    len.per_mm);
  }
  return chart;
}

HistoryChart history_chart_data(const HtmlReport& r, const PageTexts& t) {
  HistoryChart chart;
  chart.title = std::string(t.history_title);
  chart.rms_title = std::string(t.history_rms);
  chart.strehl_title = std::string(t.history_strehl);
  chart.legend_current = std::string(t.history_current);
  chart.legend_earlier = std::string(t.history_earlier);
  chart.legend_noise_floor = std::string(t.history_noise_floor);
  // The last entry is the fallback, and the loop below replaces it when it meets the session's
  // name. The test for an empty history keeps the unsigned size from wrapping round at minus one.
  chart.current = r.history->empty() ? 0 : r.history->size() - 1;
  // The day is enough to tell sessions apart on the axis (the table has the
  // rest); within one year, month and day, with the year under the axis.
  bool one_year = true;
  // Each date must have at least ten characters and the same first four as the first entry. The
  // length matters later: substr(5, 5) throws on a string shorter than five characters.
  for (const analysis::HistoryEntry& e : *r.history) {
    one_year =
        one_year && e.date.size() >= 10 && e.date.compare(0, 4, r.history->front().date, 0, 4) == 0;
  }
  if (one_year && !r.history->empty()) chart.x_title = r.history->front().date.substr(0, 4);
  for (std::size_t i = 0; i < r.history->size(); ++i) {
    const analysis::HistoryEntry& e = (*r.history)[i];
    // Within one year "2026-12-12" becomes "12-12", with "2026" as the axis title; otherwise the
    // first ten characters are kept and the title is not set.
    chart.sessions.push_back(one_year ? e.date.substr(5, 5) : e.date.substr(0, 10));
    chart.rms_waves.push_back(e.wavefront_rms_waves);
    chart.strehl.push_back(e.strehl);
    if (e.session == r.session->name) chart.current = i;
  }
  if (r.analysis->confidence) {
    chart.noise_floor_waves = r.analysis->confidence->noise_floor_wavefront_rms_waves;
  }
  return chart;
}

std::string html_report(const HtmlReport& r, const PageTexts& t) {
  // These four pointers are required. The margins, the Zernike part, the star and its texts and
  // the glass to remove may be missing, and their sections are then left out.
  assert(r.notebook && r.session && r.analysis && r.history);
  const Lengths len = lengths_of(r.notebook->units);
  const analysis::Mirror& m = r.notebook->mirror;
  const std::string name = m.name.empty() ? std::string(t.untitled_mirror) : isolated(m.name);
  Element html = html_page(t.lang, name + " — " + std::string(t.report_title), kReportStyle);
  Element& body = body_of(html);
  Element header("header");
  header.add("h1").text(name);
  const std::size_t n = r.session->sets.size();
  const std::string sets = fill(n == 1 ? t.sets_one : t.sets_many, {std::to_string(n)});
  header.add("p")
      .attr("class", "meta")
      .text(fill(t.session_line, {isolated(r.session->name), session_dates(*r.session),
                                  sets + ", " + std::string(average_name(t, r.analysis->average)),
                                  std::string(reference_name(t, r.analysis->reference))}));
  body.add(std::move(header));
  // The sections depend on the analysis alone, not on one another: the
  // tester's pictures and the star test (its curves, then its images) are
  // worked out at once beside the others, and the page put together in its
  // order afterwards.
  std::vector<Element> before;
  // Optional, so that each can be filled in from inside its own task. The first task alone writes
  // the two vectors, and each of the others writes one of these, so no result is shared between
  // tasks and none needs a lock.
  std::optional<Element> tester;
  std::optional<Element> star;
  std::vector<Element> after;
  // The results are read as soon as this call returns, so the code relies on it coming back only
  // when the three tasks have finished.
  parallel::run_together(
      [&] {
        // The order of these calls is the order on the page: "before" comes ahead of the tester
        // and star sections, "after" follows them.
        before.push_back(mirror_section(r, t));
        before.push_back(figures_section(r, t, len));
        if (!r.warnings.empty()) before.push_back(warnings_section(r, t));
        before.push_back(charts_section(r, t));
        if (r.glass_to_remove) before.push_back(figuring_section(r, t));
        if (r.margins != nullptr) after.push_back(margins_section(r, t));
        if (r.zernike != nullptr) after.push_back(zernike_section(r, t));
        after.push_back(zones_section(r, t, len));
        after.push_back(history_section(r, t));
      },
      [&] { tester.emplace(tester_section(r, t)); },
      [&] {
        // Without its texts there is no star section, even if star data is present. Data that is
        // ready is used first; make_star() is called only when there is none, and here, so that
        // its work runs beside the other tasks.
        if (r.star_texts == nullptr) return;
        if (r.star != nullptr) {
          star.emplace(star_section(*r.star, *r.star_texts));
        } else if (r.make_star) {
          star.emplace(star_section(r.make_star(), *r.star_texts));
        }
      });
  for (Element& section : before) body.add(std::move(section));
  // The tester's section is made in each report, so it is dereferenced without a test; the star's
  // may be empty.
  body.add(std::move(*tester));
  if (star) body.add(std::move(*star));
  for (Element& section : after) body.add(std::move(section));
  body.add("footer").add("p").attr("class", "note").text(fill(t.made_from, {isolated(r.source)}));
  // The French step runs on the finished document, after the tree has been written out, so it sees
  // the markup and style sheet as well as the text. Other languages skip it.
  return t.lang == "fr" ? waves_agreed(html_document(html)) : html_document(html);
}

}  // namespace foucault::report
