// The data sheet to print and take to the tester: the mirror, its zones with
// their effective radii and theoretical readings, empty cells for the
// readings of each set, and lines for the date and notes.
#pragma once

#include <string>

#include "notebook/notebook.h"
#include "report/page_texts.h"

namespace foucault::report {

constexpr int kMostSheetSets = 12;

// The sheet for `sets` sets of readings, 1 to kMostSheetSets.
std::string sheet_html(const notebook::Notebook& notebook, int sets, const PageTexts& texts);

}  // namespace foucault::report
