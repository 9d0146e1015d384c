// The zone table as CSV: a header row, then one row per zone, lengths in mm.
#pragma once

#include <string>

#include "report/report.h"

namespace foucault::report {

std::string csv_report(const Report& report);

}  // namespace foucault::report
