// The report as text, in the notebook's units and the language chosen.
#pragma once

#include <string>

#include "report/report.h"
#include "report/texts.h"

namespace foucault::report {

std::string text_report(const Report& report, const Texts& texts);

}  // namespace foucault::report
