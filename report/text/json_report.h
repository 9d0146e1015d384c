// The report as one JSON object: the schema of every output that machines
// read, in one place. Lengths in millimetres; null where a value does not
// exist (an infinite λ/N, a standard deviation of one set).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "analysis/analysis.h"
#include "analysis/figuring.h"
#include "report/report.h"
#include "report/texts.h"

namespace foucault::analysis {

void to_json(nlohmann::json& json, const Mirror& mirror);
void to_json(nlohmann::json& json, const ZoneResult& zone);
void to_json(nlohmann::json& json, const SurfaceFigures& figures);
void to_json(nlohmann::json& json, const WavefrontFigures& figures);
void to_json(nlohmann::json& json, const ReferenceFigures& figures);
void to_json(nlohmann::json& json, const Distribution& distribution);
void to_json(nlohmann::json& json, const Confidence& confidence);
void to_json(nlohmann::json& json, const HistoryEntry& entry);
void to_json(nlohmann::json& json, const GlassToRemove& glass);
void to_json(nlohmann::json& json, const Comparison& comparison);
void to_json(nlohmann::json& json, const Spread& spread);
void to_json(nlohmann::json& json, const AstigmatismPair& pair);
void to_json(nlohmann::json& json, const Astigmatism& astigmatism);
void to_json(nlohmann::json& json, const OtherModelFigures& figures);

std::string_view name_of(Tester tester);
std::string_view name_of(EffectiveRadius rule);
std::string_view name_of(Average average);
std::string_view name_of(Reference reference);
std::string_view name_of(WarningCode code);
std::string_view name_of(SurfaceModel model);

}  // namespace foucault::analysis

namespace foucault::report {

// The whole report; warnings carry their sentence in the language given.
nlohmann::json json_report(const Report& report, const Texts& texts);

}  // namespace foucault::report
