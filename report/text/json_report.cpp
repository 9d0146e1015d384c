// The JSON conversion of every result, beside the names of the choices.
#include "report/text/json_report.h"

#include <cmath>

#include "report/text/exact_json.h"

namespace foucault::analysis {

namespace {

// A number, or null where it does not exist.
nlohmann::json number(double value) {
  // JSON has no form for NaN or infinity, and this test catches both, so the null stands in the
  // tree itself and not only in the dumped text.
  if (!std::isfinite(value)) return nullptr;
  // Minus zero compares equal to zero, so both signs take this branch and come out as 0.0.
  if (value == 0) return 0.0;  // never -0.0
  return value;
}

nlohmann::json number(const std::optional<double>& value) {
  // An empty optional and one that holds a non-finite number both end as null, because a held
  // value still goes through the overload above. A reader of the JSON can't tell the two apart.
  return value ? number(*value) : nlohmann::json(nullptr);
}

}  // namespace

// Whatever is not fixed is written as "moving", so a third tester would need its own branch here.
std::string_view name_of(Tester tester) { return tester == Tester::fixed ? "fixed" : "moving"; }

// These words are values in the JSON, so changing one changes the output for programs that compare
// it. The switch has no default, which lets a compiler warn when an enumerator has no case.
std::string_view name_of(EffectiveRadius rule) {
  switch (rule) {
    case EffectiveRadius::mean:
      return "mean";
    case EffectiveRadius::rms:
      return "rms";
    case EffectiveRadius::carlin:
      return "carlin";
    case EffectiveRadius::listed:
      return "listed";
  }
  // Reached only by a value outside the four cases, and keeps the function from running off its
  // end without a result.
  return "mean";
}

std::string_view name_of(Average average) {
  switch (average) {
    case Average::mean:
      return "mean";
    case Average::median:
      return "median";
    case Average::trimmed:
      return "trimmed";
  }
  return "mean";
}

// The same words serve as keys under "by_reference" in json_report, where they are written out by
// hand. Keep the two in step, so that the value of "reference" can be used to look up its figures.
std::string_view name_of(Reference reference) {
  switch (reference) {
    case Reference::edge:
      return "edge";
    case Reference::rms:
      return "rms";
    case Reference::pv:
      return "pv";
  }
  // The fallback here is "rms", not the first enumerator as in the two functions above.
  return "rms";
}

std::string_view name_of(WarningCode code) {
  switch (code) {
    case WarningCode::readings_reversed:
      return "readings_reversed";
    case WarningCode::radius_is_focal_length:
      return "radius_is_focal_length";
    case WarningCode::radius_is_doubled:
      return "radius_is_doubled";
    case WarningCode::few_zones:
      return "few_zones";
    case WarningCode::outliers:
      return "outliers";
    case WarningCode::implausible_readings:
      return "implausible_readings";
    case WarningCode::diameter_in_inches:
      return "diameter_in_inches";
    case WarningCode::readings_in_inches:
      return "readings_in_inches";
    case WarningCode::readings_in_mm:
      return "readings_in_mm";
    case WarningCode::typing_slip:
      return "typing_slip";
  }
  // An unlisted code gives an empty string, so a new warning needs its case here for its "code" in
  // the JSON to say anything.
  return "";
}

// The JSON library finds these functions by argument-dependent lookup, so each has to stay in the
// namespace of the type it converts. They are what lets json_report name a whole struct, or a
// vector of them, as a value.
void to_json(nlohmann::json& json, const Mirror& mirror) {
  json = {{"name", mirror.name},
          {"diameter_mm", number(mirror.diameter_mm)},
          {"radius_of_curvature_mm", number(mirror.radius_of_curvature_mm)},
          {"conic", number(mirror.conic)},
          {"tester", name_of(mirror.tester)},
          {"obstruction_mm", number(mirror.obstruction_mm)},
          {"wavelength_nm", number(mirror.wavelength_nm)},
          {"effective_radius", name_of(mirror.effective_radius)},
          {"radius_sd_mm", number(mirror.radius_sd_mm)},
          {"zones_sd_mm", number(mirror.zones_sd_mm)}};
}

// A zone without a standard error keeps its "sem_mm" key with null, so every zone object has the
// same keys. Both the raw and the corrected error go out, while the text report's table prints
// only the corrected one.
void to_json(nlohmann::json& json, const ZoneResult& zone) {
  json = {{"outer_radius_mm", number(zone.outer_radius_mm)},
          {"effective_radius_mm", number(zone.effective_radius_mm)},
          {"reading_mm", number(zone.reading_mm)},
          {"sd_mm", number(zone.sd_mm)},
          {"sem_mm", number(zone.sem_mm)},
          {"n", zone.n},
          {"outliers", zone.outliers},
          {"theoretical_mm", number(zone.theoretical_mm)},
          {"error_mm", number(zone.error_mm)},
          {"corrected_error_mm", number(zone.corrected_error_mm)},
          {"height_waves", number(zone.height_waves)},
          {"ta_over_airy", number(zone.ta_over_airy)},
          {"ml_tolerance_mm", number(zone.ml_tolerance_mm)},
          {"hidden", zone.hidden}};
}

void to_json(nlohmann::json& json, const SurfaceFigures& figures) {
  json = {{"pv_waves", number(figures.pv_waves)},
          {"rms_waves", number(figures.rms_waves)},
          {"lambda_over_n", number(figures.lambda_over_n)}};
}

// All three Strehl ratios go out without a mark on the approximate ones. A reader who wants the
// value judged in the text report has to compare rms_waves with the limit, as verdict_part does.
void to_json(nlohmann::json& json, const WavefrontFigures& figures) {
  json = {{"pv_waves", number(figures.pv_waves)},
          {"rms_waves", number(figures.rms_waves)},
          {"lambda_over_n", number(figures.lambda_over_n)},
          {"strehl", number(figures.strehl)},
          {"strehl_marechal", number(figures.strehl_marechal)},
          {"strehl_diffraction", number(figures.strehl_diffraction)}};
}

void to_json(nlohmann::json& json, const ReferenceFigures& figures) {
  json = {{"correction_mm", number(figures.correction_mm)},
          {"surface_pv_waves", number(figures.surface_pv_waves)},
          {"wavefront_rms_waves", number(figures.wavefront_rms_waves)},
          {"strehl", number(figures.strehl)}};
}

std::string_view name_of(SurfaceModel model) {
  return model == SurfaceModel::smooth ? "smooth" : "steps";
}

void to_json(nlohmann::json& json, const OtherModelFigures& figures) {
  json = {{"wavefront_pv_waves", number(figures.wavefront_pv_waves)},
          {"wavefront_rms_waves", number(figures.wavefront_rms_waves)},
          {"strehl", number(figures.strehl)}};
}

void to_json(nlohmann::json& json, const Distribution& distribution) {
  json = {{"mean", number(distribution.mean)},
          {"sd", number(distribution.sd)},
          {"p05", number(distribution.p05)},
          {"p95", number(distribution.p95)}};
}

// The four distributions are passed whole and go through the Distribution overload, which turns
// each non-finite figure into its own null. The text report instead replaces such a distribution
// by a single dash.
void to_json(nlohmann::json& json, const Confidence& confidence) {
  json = {{"draws", confidence.draws},
          {"seed", confidence.seed},
          {"wavefront_rms_waves", confidence.wavefront_rms_waves},
          {"wavefront_pv_waves", confidence.wavefront_pv_waves},
          {"strehl", confidence.strehl},
          {"best_fit_conic", confidence.best_fit_conic},
          {"noise_floor_wavefront_rms_waves", number(confidence.noise_floor_wavefront_rms_waves)}};
}

// The date goes out in full here, while the text report's history table cuts it to ten characters.
void to_json(nlohmann::json& json, const HistoryEntry& entry) {
  json = {{"session", entry.session},
          {"date", entry.date},
          {"sets", entry.sets},
          {"wavefront_pv_waves", number(entry.wavefront_pv_waves)},
          {"wavefront_rms_waves", number(entry.wavefront_rms_waves)},
          {"strehl", number(entry.strehl)},
          {"surface_lambda_over_n", number(entry.surface_lambda_over_n)}};
}

void to_json(nlohmann::json& json, const GlassToRemove& glass) {
  // Starting from an explicit array makes an empty profile come out as [], where a default JSON
  // value would stay null.
  nlohmann::json profile = nlohmann::json::array();
  // A non-finite height becomes a null element instead of being dropped, so each element keeps the
  // index it has in the profile.
  for (double g : glass.profile_nm) profile.push_back(number(g));
  json = {{"max_nm", number(glass.max_nm)},
          {"at_radius_mm", number(glass.at_radius_mm)},
          {"volume_mm3", number(glass.volume_mm3)},
          {"profile_nm", std::move(profile)}};
}

// Only the change between the sessions is exported. The heights then and now, which the text
// report prints beside it, are not part of this object.
void to_json(nlohmann::json& json, const Comparison& comparison) {
  nlohmann::json delta = nlohmann::json::array();
  for (double d : comparison.delta_height_nm) delta.push_back(number(d));
  json = {{"session", comparison.session},
          {"delta_height_nm", std::move(delta)},
          {"delta_wavefront_rms_waves", number(comparison.delta_wavefront_rms_waves)},
          {"delta_strehl", number(comparison.delta_strehl)},
          {"delta_best_fit_conic", number(comparison.delta_best_fit_conic)}};
}

void to_json(nlohmann::json& json, const Spread& spread) {
  json = {{"mean", number(spread.mean)}, {"sd", number(spread.sd)}};
}

void to_json(nlohmann::json& json, const AstigmatismPair& pair) {
  json = {{"first_set", pair.first_set},
          {"second_set", pair.second_set},
          {"angle_difference_deg", number(pair.angle_difference_deg)},
          {"delta_radius_mm", number(pair.delta_radius_mm)},
          {"wavefront_pv_waves", number(pair.wavefront_pv_waves)},
          {"wavefront_rms_waves", number(pair.wavefront_rms_waves)}};
}

void to_json(nlohmann::json& json, const Astigmatism& astigmatism) {
  json = {{"pairs", astigmatism.pairs},
          {"delta_radius_mm", astigmatism.delta_radius_mm},
          {"wavefront_pv_waves", astigmatism.wavefront_pv_waves},
          {"wavefront_rms_waves", astigmatism.wavefront_rms_waves}};
}

}  // namespace foucault::analysis

namespace foucault::report {

// Gathers the pieces that need a loop or a condition first, then builds the object in one
// expression, and last adds the keys that depend on the finished object.
nlohmann::json json_report(const Report& report, const Texts& texts) {
  const analysis::Analysis& a = report.analysis;
  nlohmann::json dates = nlohmann::json::array();
  // The dates follow the order of the sets, neither sorted nor freed of duplicates, so date i
  // belongs to set i.
  for (const analysis::ReadingSet& set : report.session.sets) dates.push_back(set.date);
  nlohmann::json warnings = nlohmann::json::array();
  for (const analysis::Warning& warning : a.warnings) {
    // The code is the same in every language, while the message depends on the texts passed in, so
    // programs should test the code.
    warnings.push_back({{"code", analysis::name_of(warning.code)},
                        {"message", warning_sentence(texts, warning, report.options.drop_outliers,
                                                     report.notebook.mirror.tester)}});
  }
  // Stays null when the report has no astigmatism, so the key is present in either case.
  nlohmann::json astigmatism = nullptr;
  if (report.astigmatism) {
    // This assignment replaces the whole value, so it has to come before the two combined figures
    // are added, or they would be lost.
    astigmatism = *report.astigmatism;
    // The combined figures are computed here and not read from the report. verdict_part makes the
    // same call with the same arguments, which keeps the text and the JSON in agreement.
    const analysis::WithAstigmatism with =
        analysis::with_astigmatism(a.wavefront, *report.astigmatism);
    astigmatism["combined_wavefront_rms_waves"] = analysis::number(with.wavefront_rms_waves);
    astigmatism["combined_strehl"] = analysis::number(with.strehl);
  }
  // The library's default object sorts its keys, so the order written here is not the order of the
  // output. Under "couder" the correction repeats the top-level one, while "millies_lacroix" has a
  // correction of its own. Missing confidence or comparison is written as null, not left out.
  nlohmann::json out = {
      {"mirror", report.notebook.mirror},
      {"session",
       {{"name", report.session.name},
        {"sets", report.session.sets.size()},
        {"dates", std::move(dates)}}},
      {"average", analysis::name_of(a.average)},
      {"reference", analysis::name_of(a.reference)},
      {"correction_mm", analysis::number(a.correction_mm)},
      {"zones", a.zones},
      {"surface", a.surface},
      {"wavefront", a.wavefront},
      {"by_reference", {{"edge", a.by_edge}, {"rms", a.by_rms}, {"pv", a.by_pv}}},
      {"best_fit_conic", analysis::number(a.best_fit_conic)},
      {"airy_radius_mm", analysis::number(a.airy_radius_mm)},
      {"couder",
       {{"max_ratio", analysis::number(a.couder_max_ratio)},
        {"correction_mm", analysis::number(a.correction_mm)},
        {"pass", a.couder_pass}}},
      {"millies_lacroix",
       {{"ratio", analysis::number(a.millies_lacroix_ratio)},
        {"correction_mm", analysis::number(a.millies_lacroix_correction_mm)},
        {"pass", a.millies_lacroix_pass}}},
      {"surface_model", analysis::name_of(a.surface_model)},
      {"other_model", a.other_model},
      {"warnings", std::move(warnings)},
      {"confidence", a.confidence ? nlohmann::json(*a.confidence) : nlohmann::json(nullptr)},
      {"history", report.history},
      {"glass_to_remove", report.glass_to_remove},
      {"compare", report.comparison ? nlohmann::json(*report.comparison) : nlohmann::json(nullptr)},
      {"astigmatism", astigmatism},
  };
  // A history of the latest sessions says how many came before them.
  if (report.history_earlier > 0) out["history_earlier_sessions"] = report.history_earlier;
  // Has to follow the construction above, since it is given the "mirror" entry that already stands
  // in the object.
  add_tester_json(out["mirror"], report.notebook.mirror);
  add_exact_json(out, report, texts.pages.lang);
  return out;
}

}  // namespace foucault::report
