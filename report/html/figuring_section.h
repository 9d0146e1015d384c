// The figuring guide on the HTML page: where to take glass away, what the
// last polishing did, and the astigmatism of a rotated mirror.
#pragma once

#include "report/html/html_report.h"
#include "report/html/markup.h"
#include "report/page_texts.h"

namespace foucault::report {

// The section; the report must hold its glass to remove.
Element figuring_section(const HtmlReport& report, const PageTexts& texts);

// The charts' data, in the notebook's units.
ProfileChart glass_chart_data(const HtmlReport& report, const PageTexts& texts);
ComparisonChart comparison_chart_data(const HtmlReport& report, const PageTexts& texts);

}  // namespace foucault::report
