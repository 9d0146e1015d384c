// The report as text for a terminal of 80 columns: the mirror, the zone
// table, the figures with their confidence, the verdicts, the warnings and
// the history.
#include "report/text/text_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "notebook/sessions.h"
#include "notebook/visible_text.h"
#include "report/figuring_texts.h"
#include "report/significant_decimals.h"
#include "report/text/exact_text.h"
#include "report/text/text_layout.h"
#include "report/texts.h"

namespace foucault::report {

namespace {

// How lengths are shown: in the notebook's own units.
struct Lengths {
  // Multiplies a length in millimetres to give the shown unit: 1 for mm, 1/25.4 for inches. The
  // report's lengths stay in millimetres until they are formatted.
  double per_mm;
  std::string_view unit;
  int radius_decimals;   // zone radii, diameters
  // The corrections and the Airy radius are shown with one decimal more than this.
  int reading_decimals;  // readings, errors, tolerances
};

// Inches get more decimals because the unit is larger: 0.0001 in is about 0.0025 mm, close to the
// 0.001 mm step of the metric readings.
Lengths lengths_of(notebook::Units units) {
  if (units == notebook::Units::in) return {1 / notebook::kMmPerInch, "in", 3, 4};
  return {1.0, "mm", 1, 3};
}

using namespace text_layout;

// The text with no blank left at the end of a line, where padded columns
// end a line.
std::string without_trailing_blanks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  std::size_t kept = 0;  // the length of the line up to its last visible character
  for (char c : text) {
    if (c == '\n') {
      // Cuts the result back to just after the line's last visible character. For a line of blanks
      // only, that is the line's start, so an empty line remains.
      result.resize(kept);
      result += '\n';
      kept = result.size();
    } else {
      result += c;
      // Only the plain space counts as blank, so a no-break space is kept. Since the cut happens
      // at a newline, blanks after the last newline would stay.
      if (c != ' ') kept = result.size();
    }
  }
  return result;
}

// Beyond this N a profile is flat for any tester: "λ/>1000".
constexpr double kFlatestN = 1000;

// λ/N as "λ/11.2", "λ/>1000" past a thousand, or "λ/∞" for a flat profile.
std::string lambda_over(double n) {
  // NaN has to be tested first, because it is not finite either and would otherwise be shown as a
  // flat profile.
  if (std::isnan(n)) return "—";
  if (!std::isfinite(n)) return "λ/∞";
  // Exactly 1000 still prints as "λ/1000.0"; only larger values take the short form.
  if (n > kFlatestN) return "λ/>1000";
  return fmt::format("λ/{:.1f}", n);
}

void mirror_part(std::string& out, const Report& report, const Texts& t, const Lengths& len) {
  const analysis::Mirror& m = report.notebook.mirror;
  const int rd = len.radius_decimals;
  out += say(t.mirror, notebook::visible_text(m.name)) + "\n";
  // The focal ratio divides two lengths in millimetres, so it needs no unit factor: 2400 / (2 *
  // 200) gives 6.00. This paragraph and the next end in a comma, and the third closes the sentence
  // with a full stop.
  wrap(
      out,
      fmt::format("{} {} {}, {} {} {} (f/{}),", t.diameter, fixed(m.diameter_mm * len.per_mm, rd),
                  len.unit, t.radius_of_curvature, fixed(m.radius_of_curvature_mm * len.per_mm, rd),
                  len.unit, fixed(m.radius_of_curvature_mm / (2 * m.diameter_mm), 2)),
      "  ", "  ");
  std::string obstruction = m.obstruction_mm > 0
                                ? say(t.obstruction, fixed(m.obstruction_mm * len.per_mm, rd) +
                                                         " " + std::string(len.unit))
                                : std::string(t.no_obstruction);
  wrap(out,
       fmt::format("{} {} ({}), {}, {},", t.conic, fixed(m.conic, 3), conic_name(t.pages, m.conic),
                   tester_name(t.testers, m.tester), obstruction),
       "  ", "  ");
  wrap(out,
       fmt::format("λ {:g} nm, {}.", m.wavelength_nm,
                   effective_radius_name(t.effective_rules, m.effective_radius)),
       "  ", "  ");
  const std::string theory = theory_sentence(m, report.notebook.units, exact_texts(t.pages.lang));
  // An empty sentence has to be skipped here, because wrap writes its indent and a newline even
  // for an empty text.
  if (!theory.empty()) wrap(out, theory, "  ", "  ");
}

void session_part(std::string& out, const Report& report, const Texts& t, const Lengths& len) {
  const analysis::Session& session = report.session;
  // Both ends start from the session's own date, so a session without sets still shows one, and
  // the range always includes that date.
  std::string first = session.date;
  std::string last = session.date;
  notebook::EarlierDates earlier;
  for (const analysis::ReadingSet& set : session.sets) {
    // The dates are compared through EarlierDates and not as plain strings. The second test swaps
    // the arguments to ask for a later date. On equal dates neither end moves, and one date is
    // printed instead of a range.
    if (earlier(set.date, first)) first = set.date;
    if (earlier(last, set.date)) last = set.date;
  }
  std::string dates = first == last ? first : say(t.date_range, first, last);
  std::size_t n = session.sets.size();
  std::string sets = say(n == 1 ? t.pages.sets_one : t.pages.sets_many, n);
  out += "\n";
  wrap(out,
       say(t.session, fmt::format("{}, {}, {}.", notebook::visible_text(session.name), sets,
                                  notebook::visible_text(dates))),
       "", "  ");
  const analysis::Analysis& a = report.analysis;
  wrap(out,
       say(t.reduction_line, average_name(t.pages, a.average), reference_name(t.pages, a.reference),
           fixed(a.correction_mm * len.per_mm, len.reading_decimals + 1, Sign::shown) + " " +
               std::string(len.unit)),
       "  ", "  ");
  for (std::size_t i = 0; i < session.sets.size(); ++i) {
    const analysis::ReadingSet& set = session.sets[i];
    // Sets with neither a note nor an angle get no line, but the number printed is still the
    // position among all sets: if only the third has a note, its line says 3.
    if (set.notes.empty() && !set.angle_deg) continue;
    std::string text = fmt::format("{} {}, {}", t.set_word, i + 1, set.date);
    if (set.angle_deg) text += fmt::format(", {:g}°", *set.angle_deg);
    if (!set.notes.empty()) text += say(t.set_notes, notebook::visible_text(set.notes));
    wrap(out, text, "  ", "    ");
  }
}

void zone_part(std::string& out, const Report& report, const Texts& t, const Lengths& len) {
  const analysis::Analysis& a = report.analysis;
  const int rd = len.radius_decimals;
  const int dd = len.reading_decimals;
  out += "\n";
  // The headings, the units line and the rows share these widths, so a change to one has to be
  // made in all three. The three blanks before the error column match the " ± " of the rows. The
  // columns add up to 78, which leaves room for the " *" mark within 80.
  out += fmt::format("{:>4}{:>8}{:>7}{:>10}   {:<6}{:>9}{:>9}{:>8}{:>7}{:>7}\n", t.col_zone,
                     t.col_radius, t.col_h, t.col_reading, t.col_sem, t.col_theory, t.col_error,
                     t.col_height, t.col_ta, t.col_tolerance);
  out += fmt::format("{:>4}{:>8}{:>7}{:>10}   {:<6}{:>9}{:>9}{:>8}{:>7}{:>7}\n", "", len.unit,
                     len.unit, len.unit, len.unit, len.unit, len.unit, t.waves, "", len.unit);
  bool any_outlier = false;
  bool any_hidden = false;
  for (std::size_t i = 0; i < a.zones.size(); ++i) {
    const analysis::ZoneResult& z = a.zones[i];
    // Without a standard error both this cell and its ± turn into blanks of the same width, which
    // keeps the later columns in place.
    std::string sem = z.sem_mm ? fmt::format("{:<6}", fixed(*z.sem_mm * len.per_mm, dd)) : "";
    std::string line = fmt::format(
        "{:>4}{:>8}{:>7}{:>10} {} {:<6}{:>9}{:>9}{:>8}{:>7}{:>7}", i + 1,
        fixed(z.outer_radius_mm * len.per_mm, rd), fixed(z.effective_radius_mm * len.per_mm, rd),
        fixed(z.reading_mm * len.per_mm, dd), z.sem_mm ? "±" : " ", sem,
        fixed(z.theoretical_mm * len.per_mm, dd),
        fixed(z.corrected_error_mm * len.per_mm, dd, Sign::shown),
        fixed(z.height_waves, 3, Sign::shown), fixed(z.ta_over_airy, 2, Sign::shown),
        fixed(z.ml_tolerance_mm * len.per_mm, dd));
    // The two flags remember that a mark was used, so that its explanation is printed once below
    // the table, and only when some row carries it.
    if (!z.outliers.empty()) {
      line += " *";
      any_outlier = true;
    }
    if (z.hidden) {
      line += " " + std::string(t.hidden);
      any_hidden = true;
    }
    out += line + "\n";
  }
  // The no-break space keeps the length and its unit on one line, since wrap breaks only at plain
  // spaces.
  wrap(out,
       say(t.ta_focus_note, reference_name(t.pages, a.reference),
           fmt::format("{}\u00a0{}", fixed(a.correction_mm * len.per_mm, dd + 1, Sign::shown),
                       len.unit)),
       "  ", "    ");
  if (any_hidden) wrap(out, t.hidden_note, "  ", "    ");
  if (any_outlier) {
    // Builds one list for all zones with outliers: commas separate the sets within a zone,
    // semicolons the zones. Each separator is added only if something already precedes it, so none
    // leads or trails.
    std::string list;
    for (std::size_t i = 0; i < a.zones.size(); ++i) {
      if (a.zones[i].outliers.empty()) continue;
      std::string sets;
      for (int s : a.zones[i].outliers)
        sets.append(sets.empty() ? "" : ", ").append(std::to_string(s));
      list.append(list.empty() ? "" : "; ").append(say(t.outlier_zone, i + 1, sets));
    }
    wrap(out, std::string(t.outlier_note) + " " + list + ".", "  * ", "    ");
  }
}

// The pointer to member picks which distribution to print, so one function serves the four figures
// that have one. An empty result means there is no confidence at all, and row then adds no column.
std::string distribution(const std::optional<analysis::Confidence>& c,
                         analysis::Distribution analysis::Confidence::*member, int decimals) {
  if (!c) return "";
  const analysis::Distribution& d = (*c).*member;
  // One non-finite figure replaces the whole group by a dash, since the mean, the deviation and
  // the interval are read together.
  if (!std::isfinite(d.mean) || !std::isfinite(d.sd) || !std::isfinite(d.p05) ||
      !std::isfinite(d.p95)) {
    return fmt::format("{:>8}", "—");
  }
  // The mean, the ± and the deviation take 8 + 3 + 7 = 18 columns, the width over which
  // figure_part centres their heading.
  return fmt::format("{:>8.{}f} ± {:<7.{}f}{:>8.{}f} … {:<.{}f}", d.mean, decimals, d.sd, decimals,
                     d.p05, decimals, d.p95, decimals);
}

void figure_part(std::string& out, const Report& report, const Texts& t, const Lengths& len) {
  const analysis::Analysis& a = report.analysis;
  const analysis::Mirror& m = report.notebook.mirror;
  const std::optional<analysis::Confidence>& c = a.confidence;
  out += "\n";
  // The figures cover the ring from the obstruction's radius, half its diameter, to the last entry
  // of zones_mm. That list must hold at least one entry, since back() on an empty vector is
  // undefined.
  wrap(out,
       say(t.figures_over,
           fmt::format("{:.{}f}", m.obstruction_mm / 2 * len.per_mm, len.radius_decimals),
           fmt::format("{:.{}f} {}", m.zones_mm.back() * len.per_mm, len.radius_decimals, len.unit),
           fmt::format("{:g}", m.wavelength_nm)),
       "", "  ");
  // The column headings appear only with confidence figures, because without them each row has
  // just a value and perhaps a short extra.
  if (c) {
    out += fmt::format("  {:<22}{:>8}  {:<8}  {:^18}{:^17}\n", "", t.col_value, "", t.col_mean_sd,
                       t.col_interval);
  }
  // The name goes through fit, which counts characters and cuts at 22 columns, so long or accented
  // labels can't shift the values. Unused columns at the end are stripped.
  auto row = [&](std::string_view name, std::string value, std::string extra, std::string conf) {
    std::string line = fmt::format("  {}{:>8}  {:<8}", fit(name, 22), value, extra);
    if (!conf.empty()) line += "  " + conf;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  };
  using C = analysis::Confidence;
  row(t.surface_pv, fixed(a.surface.pv_waves, 3), lambda_over(a.surface.lambda_over_n), "");
  row(t.surface_rms, fixed(a.surface.rms_waves, 3), "", "");
  row(t.wavefront_pv, fixed(a.wavefront.pv_waves, 3), lambda_over(a.wavefront.lambda_over_n),
      distribution(c, &C::wavefront_pv_waves, 3));
  row(t.wavefront_rms, fixed(a.wavefront.rms_waves, 3), "",
      distribution(c, &C::wavefront_rms_waves, 3));
  // Past 0.15 waves RMS the two approximations are marked, and a note says why.
  const bool approximate = !(a.wavefront.rms_waves <= analysis::kStrehlApproximationLimitWaves);
  // The test above is a negated <= and not a plain >, so that an RMS of NaN also counts as out of
  // range and gets the mark and the note.
  const std::string mark = approximate ? std::string(t.approximation_mark) : "";
  row(t.strehl, fixed(a.wavefront.strehl, 3), mark, distribution(c, &C::strehl, 3));
  row(t.strehl_marechal, fixed(a.wavefront.strehl_marechal, 3), mark, "");
  // Carries no mark, since it is not one of the two approximations and is the value that
  // verdict_part judges once they are out of range.
  row(t.strehl_diffraction, fixed(a.wavefront.strehl_diffraction, 3), "", "");
  row(t.best_fit_conic, fixed(a.best_fit_conic, 3), "", distribution(c, &C::best_fit_conic, 3));
  row(t.airy_radius, fixed(a.airy_radius_mm * len.per_mm, len.reading_decimals + 1),
      std::string(len.unit), "");
  if (approximate) wrap(out, t.approximation_note, "  ", "  ");
  if (c) {
    wrap(out, say(t.confidence_from, c->draws, c->seed), "  ", "  ");
    const double floor_waves = c->noise_floor_wavefront_rms_waves;
    // The number of decimals follows the value, because a small floor would vanish with a fixed
    // three: 0.0004 would read 0.000.
    wrap(out, say(t.noise_floor, fixed(floor_waves, significant_decimals(floor_waves, 3, 2))), "  ",
         "  ");
  } else {
    wrap(out, t.no_confidence, "  ", "  ");
  }
  // The model of the surface in use, and what the other would make of the
  // same readings.
  const TesterTexts& models = t.pages.tester_images;
  const bool smooth = a.surface_model == analysis::SurfaceModel::smooth;
  wrap(out, say(models.surface_model, smooth ? models.model_smooth : models.model_steps), "  ",
       "  ");
  // Names the model that is not in use, so the condition is reversed from the line above. The two
  // words are the ones name_of writes in the JSON, in every language.
  wrap(out,
       say(models.other_model, smooth ? "steps" : "smooth",
           fixed(a.other_model.wavefront_pv_waves, 3), fixed(a.other_model.wavefront_rms_waves, 3),
           fixed(a.other_model.strehl, 3)),
       "  ", "  ");

  out += "\n";
  out += fmt::format("  {:<12}{:>14}{:>13}{:>15}{:>9}\n", t.reference, t.correction_column,
                     t.col_surface_pv, t.col_wavefront_rms, t.strehl);
  // Prints the same mirror under each of the three references, with ">" on the one the report
  // uses. The correction takes 11 + 1 + 2 = 14 columns with its unit, which matches the heading's
  // 14.
  auto reference_row = [&](analysis::Reference which, const analysis::ReferenceFigures& f) {
    std::string unit(len.unit);
    out += fmt::format("{} {:<12}{:>11} {:<2}{:>13}{:>15}{:>9}\n", which == a.reference ? ">" : " ",
                       reference_name(t.pages, which),
                       fixed(f.correction_mm * len.per_mm, len.reading_decimals + 1, Sign::shown),
                       unit, fixed(f.surface_pv_waves, 3), fixed(f.wavefront_rms_waves, 3),
                       fixed(f.strehl, 3));
  };
  reference_row(analysis::Reference::edge, a.by_edge);
  reference_row(analysis::Reference::rms, a.by_rms);
  reference_row(analysis::Reference::pv, a.by_pv);
  // The window program closes the profile at the edge: its λ/N is the edge's.
  const double edge_pv = a.by_edge.surface_pv_waves;
  // A profile with no height difference is passed as infinity instead of dividing by zero, and
  // lambda_over prints it as "λ/∞". A PV of 0.1 waves gives "λ/10.0".
  wrap(out, say(t.program_lambda_over_n, lambda_over(edge_pv > 0 ? 1 / edge_pv : INFINITY)), "  ",
       "  ");
}

void verdict_part(std::string& out, const Report& report, const Texts& t, const Lengths& len) {
  const analysis::Analysis& a = report.analysis;
  heading(out, t.verdicts);
  // Past the approximations' range the diffraction Strehl judges.
  const double judged = a.wavefront.rms_waves <= analysis::kStrehlApproximationLimitWaves
                            ? a.wavefront.strehl
                            : a.wavefront.strehl_diffraction;
  std::string strehl = fixed(judged, 3);
  // The unrounded value decides, so 0.7996 fails although it is printed as 0.800. A Strehl that is
  // not finite fails too.
  wrap(out,
       say(std::isfinite(judged) && judged >= 0.8 ? t.verdict_strehl_pass : t.verdict_strehl_fail,
           strehl),
       "  ", "    ");
  std::string couder = fixed(a.couder_max_ratio, 2);
  const std::string_view reference = reference_name(t.pages, a.reference);
  wrap(out, say(a.couder_pass ? t.verdict_couder_pass : t.verdict_couder_fail, reference, couder),
       "  ", "    ");
  std::string ml = fixed(a.millies_lacroix_ratio, 2);
  // A no-break space keeps a length with its unit when the line is broken.
  std::string at = fmt::format(
      "{}\u00a0{}",
      fixed(a.millies_lacroix_correction_mm * len.per_mm, len.reading_decimals + 1, Sign::shown),
      len.unit);
  // This verdict holds at its own correction, which may differ from the one used for the Couder
  // verdict above, so the sentence states it.
  wrap(out, say(a.millies_lacroix_pass ? t.verdict_ml_pass : t.verdict_ml_fail, ml, at), "  ",
       "    ");
  // The two tests can disagree because each is made at its own focus. Only then is the distance
  // between the foci given, without a sign: corrections of -0.120 and 0.030 mm are 0.150 mm apart.
  if (a.couder_pass != a.millies_lacroix_pass) {
    const double apart_mm = a.millies_lacroix_correction_mm - a.correction_mm;
    wrap(
        out,
        say(t.verdict_two_foci,
            fmt::format("{}\u00a0{}",
                        fixed(std::abs(apart_mm) * len.per_mm, len.reading_decimals + 1), len.unit),
            reference),
        "  ", "    ");
  }
  // Adds the Strehl and RMS with astigmatism included. The verdicts above are reached without it,
  // and this line does not change them.
  if (report.astigmatism) {
    const analysis::WithAstigmatism with =
        analysis::with_astigmatism(a.wavefront, *report.astigmatism);
    wrap(out,
         say(figuring_texts(t.pages.lang).verdict_with_astigmatism,
             fixed(with.wavefront_rms_waves, 3), fixed(with.strehl, 3)),
         "  ", "    ");
  }
}

void warning_part(std::string& out, const Report& report, const Texts& t) {
  const analysis::Analysis& a = report.analysis;
  // Returns before the heading, so a report without warnings has no empty section.
  if (a.warnings.empty()) return;
  heading(out, t.warnings);
  for (const analysis::Warning& warning : a.warnings) {
    wrap(out,
         warning_sentence(t, warning, report.options.drop_outliers, report.notebook.mirror.tester),
         "  - ", "    ");
  }
}

void history_part(std::string& out, const Report& report, const Texts& t) {
  if (report.history.empty()) return;
  heading(out, t.history);
  out += fmt::format("  {:<22}{:<12}{:>5}{:>8}{:>8}{:>8}{:>11}\n", t.col_session, t.col_date,
                     t.col_sets, t.col_pv, t.col_rms, t.strehl, t.col_lambda_over_n);
  for (const analysis::HistoryEntry& entry : report.history) {
    // The current session is recognised by its name alone, so entries that share the name would
    // all get the ">".
    bool current = entry.session == report.session.name;
    // The history's column says λ/N once, in its heading.
    std::string n =
        std::isnan(entry.surface_lambda_over_n)
            ? "—"
            : lambda_over(entry.surface_lambda_over_n).substr(std::string_view("λ/").size());
    // The "λ/" was removed from n as three bytes. The dash is also three bytes long and would have
    // been cut to nothing, which is why NaN is handled before the call. Dates are cut to ten
    // characters to fit their column, and shorter ones pass whole.
    out += fmt::format("{} {} {:<11}{:>5}{:>8}{:>8}{:>8}{:>11}\n", current ? ">" : " ",
                       fit(notebook::visible_text(entry.session), 21),
                       notebook::visible_text(entry.date.substr(0, 10)), entry.sets,
                       fixed(entry.wavefront_pv_waves, 3), fixed(entry.wavefront_rms_waves, 3),
                       fixed(entry.strehl, 3), n);
  }
  // Sits after the early return, so the count of earlier sessions is given only beneath a table
  // that has rows.
  if (report.history_earlier > 0) {
    wrap(out, fill(t.pages.history_counted, {std::to_string(report.history_earlier)}), "  ", "  ");
  }
}

// The glass to remove, what the polishing did and the astigmatism.
void figuring_part(std::string& out, const Report& report, const Texts& t, const Lengths& len) {
  const FiguringTexts& f = figuring_texts(t.pages.lang);
  const analysis::GlassToRemove& glass = report.glass_to_remove;
  // Unlike the warnings and the history, this part always has its heading, because the glass line
  // or its "none" sentence follows in every case.
  heading(out, f.heading);
  const auto length = [&](double mm) {
    return fmt::format("{:.{}f} {}", mm * len.per_mm, len.radius_decimals, len.unit);
  };
  if (glass.max_nm > 0) {
    wrap(out,
         say(f.glass_line, fixed(glass.max_nm, 0), length(glass.at_radius_mm),
             fixed(glass.volume_mm3, 4)),
         "  ", "    ");
  } else {
    wrap(out, f.glass_none, "  ", "    ");
  }
  if (report.comparison) {
    const analysis::Comparison& c = *report.comparison;
    out += "\n";
    wrap(out, say(f.compare_heading, c.session), "  ", "    ");
    out += fmt::format("  {:>10}{:>11}{:>11}{:>11}\n", f.col_radius, f.col_then, f.col_now,
                       f.col_change);
    const std::vector<double>& radii = report.analysis.node_radius_mm;
    // Stops at the shorter of the radii and the changes. The heights then and now are read with
    // the same index unchecked, so they must be at least as long as the changes.
    for (std::size_t j = 0; j < radii.size() && j < c.delta_height_nm.size(); ++j) {
      // A change under 0.05 nm would round to zero at one decimal, so it is set to zero first, and
      // fixed prints zero without a sign: +0.04 shows as 0.0, while +0.06 shows as +0.1.
      out += fmt::format("  {:>10}{:>11}{:>11}{:>11}\n",
                         fixed(radii[j] * len.per_mm, len.radius_decimals),
                         fixed(c.then_height_nm[j], 1), fixed(c.now_height_nm[j], 1),
                         fixed(std::abs(c.delta_height_nm[j]) < 0.05 ? 0.0 : c.delta_height_nm[j],
                               1, Sign::shown));
    }
    wrap(out,
         say(f.compare_line, fixed(c.delta_wavefront_rms_waves, 3, Sign::shown),
             fixed(c.delta_strehl, 3, Sign::shown), fixed(c.delta_best_fit_conic, 3, Sign::shown)),
         "  ", "    ");
    wrap(out, say(f.compare_note, reference_name(t.pages, report.analysis.reference)), "  ",
         "    ");
  }
  if (report.astigmatism) {
    const analysis::Astigmatism& a = *report.astigmatism;
    out += "\n";
    wrap(out, f.astigmatism_heading, "  ", "    ");
    // Puts the unit in the same string because these values stand inside sentences. A value that
    // is not finite gives a dash with no unit after it.
    const auto reading = [&](double mm) -> std::string {
      if (!std::isfinite(mm)) return "–";
      return fmt::format("{:.{}f} {}", mm * len.per_mm, len.reading_decimals, len.unit);
    };
    for (const analysis::AstigmatismPair& pair : a.pairs) {
      wrap(out,
           say(f.astigmatism_pair, pair.first_set, pair.second_set,
               fixed(pair.angle_difference_deg, 0), reading(pair.delta_radius_mm),
               fixed(pair.wavefront_pv_waves, 3), fixed(pair.wavefront_rms_waves, 3)),
           "  - ", "    ");
    }
    // With a single pair the mean would repeat the line just printed and there would be no spread
    // to show, so the summary needs at least two.
    if (a.pairs.size() >= 2) {
      wrap(out,
           say(f.astigmatism_mean, a.pairs.size(), reading(a.delta_radius_mm.mean),
               reading(a.delta_radius_mm.sd), fixed(a.wavefront_pv_waves.mean, 3),
               fixed(a.wavefront_pv_waves.sd, 3), fixed(a.wavefront_rms_waves.mean, 3),
               fixed(a.wavefront_rms_waves.sd, 3)),
           "  ", "    ");
    }
  }
}

}  // namespace

std::string text_report(const Report& report, const Texts& texts) {
  // Chosen once from the notebook's units and handed to the parts that print lengths, so they
  // can't differ in unit or decimals.
  const Lengths len = lengths_of(report.notebook.units);
  std::string out;
  // Each part appends to the same string and starts its own section, so the order of these calls
  // is the order of the report.
  mirror_part(out, report, texts, len);
  session_part(out, report, texts, len);
  zone_part(out, report, texts, len);
  figure_part(out, report, texts, len);
  verdict_part(out, report, texts, len);
  warning_part(out, report, texts);
  history_part(out, report, texts);
  figuring_part(out, report, texts, len);
  exact_text_part(out, report, texts.pages.lang);
  if (texts.pages.lang == "fr") out = waves_agreed(std::move(out));
  // Runs last, over the finished text, so that blanks left by padded columns in any part are
  // removed in one place.
  return without_trailing_blanks(out);
}

}  // namespace foucault::report
