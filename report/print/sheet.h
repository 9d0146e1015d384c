// The data sheet to print and take to the tester: the mirror, its zones with
// their effective radii and theoretical readings, empty cells for the
// readings of each set, and lines for the date and notes.
#pragma once

#include <string>
#include <vector>

#include "notebook/notebook.h"
#include "report/page_texts.h"

namespace foucault::report {

constexpr int kMostSheetSets = 12;

// The sheet for `sets` sets of readings, 1 to kMostSheetSets.
std::string sheet_html(const notebook::Notebook& notebook, int sets, const PageTexts& texts);

// One zone's row, as both the page and the PDF write it: its number, outer
// and effective radii and theoretical reading from zone 1, in the notebook's
// units.
struct SheetRow {
  std::string zone, outer, h, theory;
};
std::vector<SheetRow> sheet_rows(const notebook::Notebook& notebook);

// The same sheet as a PDF on one A4 page, upright for up to six sets and
// across beyond, drawn with cairo; or an empty string and the reason in
// `error`.
std::string sheet_pdf(const notebook::Notebook& notebook, int sets, const PageTexts& texts,
                      std::string& error);

}  // namespace foucault::report
