// The workbench's page: the report's document as --html writes it, with the
// controls above it, its script and style sheet linked, and its state for the
// script (the zones' nulls, the sessions, the words).
#pragma once

#include <cstdint>
#include <string>

#include "report/report.h"
#include "report/texts.h"

namespace foucault::report {

// `report_html` is the report's document; `offset_mm` the readings' zero
// against the theory's; `fault` the reader's message when the file no longer
// reads (the figures are then those of its last good version); `session` the
// session asked ("" for the latest, "all"); `journal` whether the sets come
// from the journal, whose lines hold no date, session, angle or re-zeroing.
std::string workbench_page(const std::string& report_html, const Report& report, double offset_mm,
                           const std::string& fault, std::uint64_t generation,
                           const std::string& session, bool journal, Language language);

// The page's script and its style sheet, served as files of their own.
std::string_view workbench_script();
std::string_view workbench_style();

}  // namespace foucault::report
