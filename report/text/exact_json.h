// The margins, the Zernike terms and the comparison with an interferometer
// in the JSON report.
#pragma once

#include <nlohmann/json.hpp>

#include "report/report.h"

namespace foucault::report {

// Adds `margins`, `zernike` and `zernike_comparison` to the report's object,
// and the warning of a model that weighs more than the readings.
void add_exact_json(nlohmann::json& json, const Report& report, std::string_view lang);

// The mirror's tester geometry: hole_mm, source_offset_mm, source_beside,
// source_distance_mm (null for a moving source) and the theory used.
void add_tester_json(nlohmann::json& mirror, const analysis::Mirror& m);

}  // namespace foucault::report
