// The figuring section of the HTML report.
#include "report/html/figuring_section.h"

#include <cassert>
#include <cmath>
#include <string>

#include "report/figuring_texts.h"
#include "report/html/axis.h"

namespace foucault::report {

namespace {

// The test must come before format_fixed, which turns a non-finite value into 0: a figure that
// could not be computed would otherwise read as a real zero.
std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "—";
  return format_fixed(value, decimals);
}

// The sign is chosen from the rounded text, not from the value: -0.0004 at 3 decimals becomes
// "0.000", since format_fixed drops a negative zero, and so reads "+0.000". The dash stays without
// a sign.
std::string signed_fixed(double value, int decimals) {
  const std::string text = fixed(value, decimals);
  return text.empty() || text[0] == '-' || text == "—" ? text : "+" + text;
}

// Takes millimetres and converts them here, so callers must not scale the value beforehand.
std::string length(double mm, const Lengths& len, int decimals) {
  if (!std::isfinite(mm)) return "—";
  return format_fixed(mm * len.per_mm, decimals) + " " + std::string(len.unit);
}

}  // namespace

// Needs the glass to remove. Its profile must have one depth per node of the analysis, as the
// radii are taken from there. The band, the smooth curve and the earlier sessions stay empty.
ProfileChart glass_chart_data(const HtmlReport& r, const PageTexts& t) {
  const FiguringTexts& f = figuring_texts(t.lang);
  const Lengths len = lengths_of(r.notebook->units);
  ProfileChart chart;
  // The chart's id also names its clip region, so it must differ from the default "profile", which
  // another profile chart on the page may carry.
  chart.id = "glass";
  chart.title = std::string(f.chart_glass);
  chart.axes = {fill(t.profile_x, {std::string(len.unit)}), std::string(f.chart_nm)};
  chart.legend_profile = std::string(f.chart_glass);
  chart.legend_obstruction = std::string(t.profile_obstruction);
  // The obstruction is held as a diameter and the chart wants a radius: 50 mm gives 25 mm, then
  // converted to the shown unit.
  chart.obstruction_radius = r.notebook->mirror.obstruction_mm / 2 * len.per_mm;
  for (double radius : r.analysis->node_radius_mm) chart.radius.push_back(radius * len.per_mm);
  chart.height_nm = r.glass_to_remove->profile_nm;
  return chart;
}

// Dereferences the comparison, so it may be called only when there is one. The three series share
// the current analysis's nodes and must match them in number.
ComparisonChart comparison_chart_data(const HtmlReport& r, const PageTexts& t) {
  const FiguringTexts& f = figuring_texts(t.lang);
  const Lengths len = lengths_of(r.notebook->units);
  const analysis::Comparison& c = *r.comparison;
  ComparisonChart chart;
  chart.title = fill(f.chart_compare, {c.session});
  chart.axes = {fill(t.profile_x, {std::string(len.unit)}), std::string(f.chart_nm)};
  for (double radius : r.analysis->node_radius_mm) chart.radius.push_back(radius * len.per_mm);
  chart.then_nm = c.then_height_nm;
  chart.now_nm = c.now_height_nm;
  chart.change_nm = c.delta_height_nm;
  // The placeholder is appended to the legend's word first and filled afterwards, giving for
  // example "then (May)" for a session named May.
  chart.legend_then = fill(std::string(f.legend_then) + " ({})", {c.session});
  chart.legend_now = fill(std::string(f.legend_now) + " ({})", {r.session->name});
  chart.legend_change = std::string(f.legend_change);
  return chart;
}

Element figuring_section(const HtmlReport& r, const PageTexts& t) {
  assert(r.glass_to_remove);
  const FiguringTexts& f = figuring_texts(t.lang);
  const Lengths len = lengths_of(r.notebook->units);
  const analysis::GlassToRemove& glass = *r.glass_to_remove;
  Element s("section");
  s.attr("id", "figuring");
  s.add("h2").text(f.heading);
  // A depth of zero takes the sentence without placeholders. The radius goes through length for
  // its unit; the volume stays in mm³ in any units.
  s.add("p")
      .attr("class", "glass")
      .text(glass.max_nm > 0
                ? fill(f.glass_line, {fixed(glass.max_nm, 0),
                                      length(glass.at_radius_mm, len, len.radius_decimals),
                                      fixed(glass.volume_mm3, 4)})
                : std::string(f.glass_none));
  // The charts side by side, at the size of the report's other charts.
  Element charts("div");
  charts.attr("class", "chart-grid");
  charts.add(chart_figure(f.chart_glass, profile_chart(glass_chart_data(r, t))));

  // The grid is complete before it is moved into the section; `charts` must not be used after
  // this.
  s.add(std::move(charts));

  // What the polishing did: its heading, its figures and then its own chart.
  if (r.comparison) {
    const analysis::Comparison& c = *r.comparison;
    s.add("h3").text(fill(f.compare_heading, {c.session}));
    s.add("p")
        .attr("class", "compare")
        .text(fill(f.compare_line,
                   {signed_fixed(c.delta_wavefront_rms_waves, 3), signed_fixed(c.delta_strehl, 3),
                    signed_fixed(c.delta_best_fit_conic, 3)}));
    // The note names the reference of the current analysis, because heights measured from a
    // reference can shift with focus without any glass having gone.
    s.add("p")
        .attr("class", "note")
        .text(fill(f.compare_note, {std::string(reference_name(t, r.analysis->reference))}));
    Element compared("div");
    compared.attr("class", "chart-grid");
    compared.add(chart_figure(fill(f.chart_compare, {c.session}),
                              comparison_chart(comparison_chart_data(r, t))));
    s.add(std::move(compared));
  }

  if (r.astigmatism) {
    const analysis::Astigmatism& a = *r.astigmatism;
    s.add("h3").text(f.astigmatism_heading);
    Element list("ul");
    list.attr("class", "astigmatism");
    for (const analysis::AstigmatismPair& pair : a.pairs) {
      list.add("li").text(
          fill(f.astigmatism_pair,
               {std::to_string(pair.first_set), std::to_string(pair.second_set),
                fixed(pair.angle_difference_deg, 0),
                length(pair.delta_radius_mm, len, len.reading_decimals),
                fixed(pair.wavefront_pv_waves, 3), fixed(pair.wavefront_rms_waves, 3)}));
    }
    s.add(std::move(list));
    // A mean needs two pairs: with one it would repeat the line above and have no spread to show.
    if (a.pairs.size() >= 2) {
      s.add("p").text(
          fill(f.astigmatism_mean,
               {std::to_string(a.pairs.size()),
                length(a.delta_radius_mm.mean, len, len.reading_decimals),
                length(a.delta_radius_mm.sd, len, len.reading_decimals),
                fixed(a.wavefront_pv_waves.mean, 3), fixed(a.wavefront_pv_waves.sd, 3),
                fixed(a.wavefront_rms_waves.mean, 3), fixed(a.wavefront_rms_waves.sd, 3)}));
    }
    // Outside the test on the number of pairs, so a single pair also gets this verdict. It
    // combines the analysis's wavefront with the astigmatism and leaves the analysis's own figures
    // as they are.
    const analysis::WithAstigmatism with = analysis::with_astigmatism(r.analysis->wavefront, a);
    s.add("p")
        .attr("class", "verdict")
        .text(fill(f.verdict_with_astigmatism,
                   {fixed(with.wavefront_rms_waves, 3), fixed(with.strehl, 3)}));
  }
  return s;
}

}  // namespace foucault::report
