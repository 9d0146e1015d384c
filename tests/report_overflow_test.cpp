// Figures that overflow: readings of a notebook built by hand (the readers
// refuse such values) so large that the surface and its figures are not
// finite. No verdict may pass on them, and no output may show "nan", "inf"
// or a number of hundreds of digits.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "report/html/html_report.h"
#include "report/report.h"
#include "report/text/csv_report.h"
#include "report/text/json_report.h"
#include "report/text/text_report.h"
#include "report/texts.h"

namespace foucault::report {
namespace {

Report overflowing() {
  notebook::Notebook book;
  book.mirror.name = "huge";
  book.mirror.diameter_mm = 200;
  book.mirror.radius_of_curvature_mm = 2400;
  book.mirror.zones_mm = {44, 66, 84, 100};
  book.sessions = {
      {"2026-12-20", "2026-12-20", {{"2026-12-20", {}, "", {0, 1e308, -1e308, 1e308}}}}};
  analysis::Options options;
  options.monte_carlo_draws = 20;
  options.reading_sd_mm = 0.01;
  return make_report("huge.toml", std::move(book), {}, options);
}

TEST(OverflowingFigures, FailEveryVerdictAndShowAsADash) {
  const Report report = overflowing();
  const analysis::Analysis& a = report.analysis;
  EXPECT_FALSE(a.couder_pass);
  EXPECT_FALSE(a.millies_lacroix_pass);

  const std::string text = text_report(report, texts(Language::en));
  for (const std::string_view bad : {"nan", "inf", "passes", "≥ 0.8"}) {
    EXPECT_EQ(text.find(bad), std::string::npos) << bad << " in\n" << text;
  }
  EXPECT_NE(text.find("—"), std::string::npos);
  // No figure of more than a table column's digits.
  EXPECT_FALSE(std::regex_search(text, std::regex("[0-9]{12}"))) << text;

  HtmlReport page{
      report.source, &report.notebook, &report.session, &report.analysis, &report.history, {},
      false};
  const std::string html = html_report(page, texts(Language::en).pages);
  EXPECT_EQ(html.find("✓"), std::string::npos);
  EXPECT_EQ(html.find("∞"), std::string::npos);
  EXPECT_EQ(html.find("nan"), std::string::npos);
  EXPECT_FALSE(std::regex_search(html, std::regex("[0-9]{20}")));

  const std::string csv = csv_report(report);
  EXPECT_EQ(csv.find("nan"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("inf"), std::string::npos) << csv;

  const nlohmann::json json = json_report(report, texts(Language::en));
  EXPECT_EQ(json["couder"]["pass"], false);
  EXPECT_EQ(json["millies_lacroix"]["pass"], false);
  EXPECT_NE(json.dump().find("null"), std::string::npos);
}

}  // namespace
}  // namespace foucault::report
