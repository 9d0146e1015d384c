// The star test as text for a terminal, and as the JSON of `star --json`.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "optics/star_test.h"
#include "report/report.h"
#include "report/star.h"
#include "report/star_texts.h"
#include "report/texts.h"

namespace foucault::optics {

// {strehl_diffraction, strehl_best_focus, best_focus_waves, psf {radius,
// intensity}, encircled_energy {radius, fraction}, mtf {frequency, mtf,
// perfect}}: radii in lambda f / D, frequencies in D / (lambda f).
void to_json(nlohmann::json& json, const StarTest& test);

}  // namespace foucault::optics

namespace foucault::report {

std::string star_text(const Report& report, const StarReport& star, const StarTexts& words,
                      const PageTexts& pages);

}  // namespace foucault::report
