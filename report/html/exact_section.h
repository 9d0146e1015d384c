// The margins, the structural spread, the Zernike terms and the comparison
// with an interferometer on the HTML page.
#pragma once

#include "report/html/html_report.h"
#include "report/html/markup.h"
#include "report/page_texts.h"

namespace foucault::report {

// The sections; the report must hold its margins and terms.
Element margins_section(const HtmlReport& report, const PageTexts& texts);
Element zernike_section(const HtmlReport& report, const PageTexts& texts);

}  // namespace foucault::report
