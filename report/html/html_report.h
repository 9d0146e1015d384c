// The report as one self-contained HTML page: the mirror, the figures with
// their confidence and verdicts, the warnings, four charts, the zone table and
// the history. Nothing in it is fetched from elsewhere.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/figuring.h"
#include "analysis/margins.h"
#include "analysis/zernike.h"
#include "notebook/notebook.h"
#include "report/html/charts.h"
#include "report/page_texts.h"
#include "report/star.h"
#include "report/star_texts.h"

namespace foucault::report {

struct HtmlReport {
  std::string source;  // the file the sets were read from
  const notebook::Notebook* notebook = nullptr;
  const analysis::Session* session = nullptr;
  const analysis::Analysis* analysis = nullptr;
  const std::vector<analysis::HistoryEntry>* history = nullptr;
  std::vector<std::string> warnings;  // the sentences, in the page's language
  bool draws_off = false;             // no confidence because no draws were asked for
  // The figuring guide: the glass to remove, and where they exist the change
  // from an earlier session and the astigmatism.
  const analysis::GlassToRemove* glass_to_remove = nullptr;
  const analysis::Comparison* comparison = nullptr;
  const analysis::Astigmatism* astigmatism = nullptr;
  // The star test and its words; no section without them. Instead of the
  // star test, how to make it: the page then works it out while it draws
  // its other sections.
  const StarReport* star = nullptr;
  std::function<StarReport()> make_star = nullptr;
  const StarTexts* star_texts = nullptr;
  std::size_t history_earlier = 0;  // the sessions before the history's, counted only
  // The margins, the Zernike terms and a comparison with an interferometer;
  // no section without them.
  const analysis::Margins* margins = nullptr;
  const analysis::ZernikeFit* zernike = nullptr;
  const struct InterferometerComparison* interferometer = nullptr;
  // The surface of the tester's pictures of the measured mirror.
  analysis::SurfaceModel tester_surface = analysis::SurfaceModel::smooth;
};

std::string html_report(const HtmlReport& report, const PageTexts& texts);

// The data of the charts, in the notebook's units (the page draws them).
ProfileChart profile_chart_data(const HtmlReport& report, const PageTexts& texts);
TransverseChart transverse_chart_data(const HtmlReport& report, const PageTexts& texts);
ReadingsChart readings_chart_data(const HtmlReport& report, const PageTexts& texts);
HistoryChart history_chart_data(const HtmlReport& report, const PageTexts& texts);

// How lengths are shown: in the notebook's own units.
struct Lengths {
  double per_mm;
  std::string_view unit;
  int radius_decimals;   // radii, diameters
  int reading_decimals;  // readings, errors, tolerances
};

Lengths lengths_of(notebook::Units units);

// The mirror's data as a table of two columns, in the notebook's units.
Element mirror_table(const notebook::Notebook& notebook, const PageTexts& texts);

}  // namespace foucault::report
