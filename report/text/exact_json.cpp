// The JSON of the margins, the Zernike terms and the comparison.
#include "report/text/exact_json.h"

#include <cmath>

#include "report/exact_texts.h"

namespace foucault::report {

namespace {

// A number, or null where it does not exist; never -0.
nlohmann::json value(double v) {
  // NaN and both infinities become JSON null, so a key stays in place even when its figure could
  // not be computed.
  if (!std::isfinite(v)) return nullptr;
  // -0.0 compares equal to 0, so this one test turns both zeros into plain 0.0.
  return v == 0 ? 0.0 : v;
}

// The same six keys serve the nominal figures, the structural cases and the change a length
// causes. In that last use the numbers are differences, so a "strehl" of -0.01 there is a loss,
// not a ratio.
nlohmann::json figures(const analysis::HeadlineFigures& f) {
  // Each inner pair begins with a string, which is what makes nlohmann read the braces as an
  // object and not as an array of arrays.
  return {{"wavefront_pv_waves", value(f.wavefront_pv_waves)},
          {"wavefront_rms_waves", value(f.wavefront_rms_waves)},
          {"strehl", value(f.strehl)},
          {"best_fit_conic", value(f.best_fit_conic)},
          {"couder_max_ratio", value(f.couder_max_ratio)},
          {"millies_lacroix_ratio", value(f.millies_lacroix_ratio)}};
}

// These names are part of the JSON's format and do not follow the report's language.
std::string_view length_key(analysis::MarginLength length) {
  switch (length) {
    case analysis::MarginLength::radius_of_curvature:
      return "radius_of_curvature";
    case analysis::MarginLength::diameter:
      return "diameter";
    case analysis::MarginLength::zone_radius:
      return "zone_radius";
    case analysis::MarginLength::obstruction:
      return "obstruction";
    case analysis::MarginLength::source_offset:
      return "source_offset";
  }
  // Reached only by a value outside the enumerators. With no default case above, a compiler that
  // warns about switches can point to an enumerator left out.
  return "";
}

std::string_view rule_key(analysis::EffectiveRadius rule) {
  switch (rule) {
    case analysis::EffectiveRadius::mean:
      return "mean";
    case analysis::EffectiveRadius::rms:
      return "rms";
    case analysis::EffectiveRadius::carlin:
      return "carlin";
    case analysis::EffectiveRadius::listed:
      return "listed";
  }
  return "";
}

// The zone number means something for a zone radius only; for the other lengths it is written as
// null, so that a leftover number is not taken for a zone.
nlohmann::json margin(const analysis::Margin& m) {
  return {{"length", length_key(m.length)},
          {"zone", m.length == analysis::MarginLength::zone_radius ? nlohmann::json(m.zone)
                                                                   : nlohmann::json(nullptr)},
          {"step_mm", value(m.step_mm)},
          {"change", figures(m.change)}};
}

// Used for the report's own fit and again for the fit inside the comparison, so both have one
// layout. The entries on the wavefront, the piston and the method are constants, not read from the
// fit: if the fitting changes, they must be changed here by hand.
nlohmann::json zernike(const analysis::ZernikeFit& z) {
  nlohmann::json terms = nlohmann::json::array();
  for (const analysis::ZernikeTerm& t : z.terms) {
    // The stored fringe index counts from 0, and both countings are written: index 8 gives 8 and
    // 9. Nanometres are waves times the fit's wavelength, so 0.05 waves at 550 nm is 27.5 nm.
    terms.push_back({{"order", t.order},
                     {"fringe_from_0", t.fringe},
                     {"fringe_from_1", t.fringe + 1},
                     {"noll", t.noll},
                     {"peak_waves", value(t.peak_waves)},
                     {"peak_nm", value(t.peak_waves * z.wavelength_nm)},
                     {"rms_waves", value(t.rms_waves)},
                     {"rms_nm", value(t.rms_waves * z.wavelength_nm)}});
  }
  return {{"wavelength_nm", value(z.wavelength_nm)},
          {"inner_radius_mm", value(z.inner_radius_mm)},
          {"normalisation_radius_mm", value(z.edge_mm)},
          {"wavefront", true},
          {"null", z.null_kept ? "kept" : "removed"},
          {"piston_removed", true},
          {"fit", "least squares over the annulus, unobstructed polynomials"},
          {"terms", std::move(terms)},
          {"residual_rms_waves", value(z.residual_rms_waves)}};
}

}  // namespace

void add_tester_json(nlohmann::json& mirror, const analysis::Mirror& m) {
  mirror["hole_mm"] = value(m.hole_mm);
  mirror["source_offset_mm"] = value(m.source_offset_mm);
  mirror["source_beside"] = m.source_beside;
  // A fixed source with no distance given is taken to stand at the radius of curvature: with a
  // radius of 2400 mm and no distance, 2400 is written.
  mirror["source_distance_mm"] =
      m.tester == analysis::Tester::fixed
          ? value(m.source_distance_mm.value_or(m.radius_of_curvature_mm))
          : nlohmann::json(nullptr);
  mirror["theory"] = analysis::closed_form_theory(m) ? "closed_form" : "rays";
}

// Fills an object the caller already holds: its three keys are set, replacing earlier values,
// while the warning is added to those present.
void add_exact_json(nlohmann::json& json, const Report& report, std::string_view lang) {
  const analysis::Margins& g = report.margins;
  nlohmann::json lengths = nlohmann::json::array();
  for (const analysis::Margin& m : g.margins) lengths.push_back(margin(m));
  nlohmann::json structural = nlohmann::json::array();
  for (const analysis::StructuralCase& c : g.structural) {
    // The six figures come first as an object, then the keys that say which model and rule gave
    // them join it.
    nlohmann::json entry = figures(c.figures);
    entry["surface_model"] = c.model == analysis::SurfaceModel::smooth ? "smooth" : "steps";
    entry["effective_radius"] = rule_key(c.rule);
    entry["chosen"] = c.chosen;
    structural.push_back(std::move(entry));
  }
  // The largest margin is repeated in full, not as an index. g.largest is a valid position only
  // when there are margins, hence the test for an empty list before it is used.
  json["margins"] = {
      {"nominal", figures(g.nominal)},
      {"lengths", std::move(lengths)},
      {"largest", g.margins.empty() ? nlohmann::json(nullptr) : margin(g.margins[g.largest])},
      {"structural", std::move(structural)},
      {"structural_spread_wavefront_rms_waves", value(g.structural_spread_rms_waves)},
      {"monte_carlo_band_wavefront_rms_waves",
       g.band_rms_waves ? value(*g.band_rms_waves) : nlohmann::json(nullptr)},
      {"model_dominates", g.model_dominates}};
  if (g.model_dominates) {
    // operator[] creates a missing "warnings" as null, and push_back turns null into an array, so
    // the list need not exist beforehand. The code is the same in every language; only the message
    // follows lang.
    json["warnings"].push_back(
        {{"code", "model_dominates"}, {"message", std::string(exact_texts(lang).model_dominates)}});
  }
  json["zernike"] = zernike(report.zernike);
  // Stays null without an interferometer, so the key is written either way. Within the comparison,
  // "agree" has three states: true, false, and null where no verdict was reached.
  nlohmann::json comparison = nullptr;
  if (report.interferometer) {
    const InterferometerComparison& c = *report.interferometer;
    comparison = {{"file", c.source},
                  {"wavelength_nm", value(c.list.wavelength_nm)},
                  {"aperture_mm", value(c.list.aperture_mm)},
                  {"null", c.list.null_kept ? "kept" : "removed"},
                  {"terms_set_aside", c.list.set_aside},
                  {"inner_radius_mm", value(c.result.inner_radius_mm)},
                  {"outer_radius_mm", value(c.result.outer_radius_mm)},
                  {"rms_difference_waves", value(c.result.rms_difference_waves)},
                  {"own_rms_waves", value(c.result.own_rms_waves)},
                  {"other_rms_waves", value(c.result.other_rms_waves)},
                  {"own_uncertainty_waves", value(c.own_uncertainty_waves)},
                  {"other_uncertainty_waves", value(c.other_uncertainty_waves)},
                  {"agree", c.agree ? nlohmann::json(*c.agree) : nlohmann::json(nullptr)},
                  {"own_terms", zernike(c.own)}};
  }
  json["zernike_comparison"] = std::move(comparison);
}

}  // namespace foucault::report
