// The HTML report and the data sheet, written from a mirror reduced by the
// analysis: what they hold, what they leave out without confidence, and that
// nothing in them can reach outside the page.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "report/html/axis.h"
#include "report/html/html_report.h"
#include "report/print/sheet.h"
#include "report/texts.h"

namespace foucault::report {
namespace {

analysis::ReadingSet set(std::string date, std::vector<double> readings) {
  return {std::move(date), {}, "", std::move(readings)};
}

notebook::Notebook three_sessions() {
  notebook::Notebook book;
  book.mirror.name = "200 f/6 <Pyrex> & co";
  book.mirror.diameter_mm = 200;
  book.mirror.radius_of_curvature_mm = 2400;
  book.mirror.zones_mm = {44, 66, 84, 100};
  book.sessions = {
      {"2026-12-01", "2026-12-01", {set("2026-12-01", {0, 0.40, 0.80, 1.30})}},
      {"2026-12-10",
       "2026-12-10",
       {set("2026-12-10", {0, 0.50, 1.00, 1.58}), set("2026-12-10", {0.01, 0.52, 1.03, 1.62})}},
      {"2026-12-20",
       "2026-12-20",
       {set("2026-12-20", {0, 0.52, 1.06, 1.66}), set("2026-12-20", {0.02, 0.55, 1.05, 1.69}),
        set("2026-12-20", {-0.01, 0.53, 1.07, 1.67})}},
  };
  return book;
}

struct Reduced {
  notebook::Notebook book;
  analysis::Session session;
  analysis::Analysis analysis;
  std::vector<analysis::HistoryEntry> history;
  HtmlReport report() const {
    return {"mirror.toml", &book, &session, &analysis, &history, {"A warning <b>sentence</b>."}};
  }
};

Reduced reduce(notebook::Notebook book, std::size_t session) {
  analysis::Options options;
  options.monte_carlo_draws = 200;
  Reduced r{std::move(book), {}, {}, {}};
  r.session = r.book.sessions.at(session);
  r.analysis = analysis::analyse(r.book.mirror, r.session.sets, options);
  r.history = analysis::history(r.book.mirror, r.book.sessions, options);
  return r;
}

int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// The page less its embedded pictures, src="data:image/png;base64,...".
std::string without_data_addresses(std::string html) {
  const std::string start = "src=\"data:image/png;base64,";
  for (std::size_t at; (at = html.find(start)) != std::string::npos;) {
    html.erase(at, html.find('"', at + start.size()) + 1 - at);
  }
  return html;
}

TEST(HtmlReport, HoldsTheFiguresTheChartsAndNothingFromOutside) {
  const Reduced r = reduce(three_sessions(), 2);
  ASSERT_TRUE(r.analysis.confidence);
  const std::string html = html_report(r.report(), texts(Language::en).pages);
  for (const char* id : {"chart-profile", "chart-transverse", "chart-readings", "chart-history"}) {
    EXPECT_EQ(count(html, std::string("id=\"") + id + "\""), 1) << id;
  }
  EXPECT_NE(html.find(format_fixed(r.analysis.wavefront.strehl, 3)), std::string::npos);
  EXPECT_NE(html.find(format_fixed(r.analysis.wavefront.rms_waves, 3)), std::string::npos);
  EXPECT_NE(html.find(format_fixed(r.analysis.confidence->strehl.p05, 3) + " … " +
                      format_fixed(r.analysis.confidence->strehl.p95, 3)),
            std::string::npos);
  EXPECT_EQ(count(html, "class=\"band\""), 2);     // the profile's and the Airy disc's
  EXPECT_EQ(count(html, "class=\"earlier\""), 2);  // two sessions before this one
  EXPECT_EQ(count(html, "class=\"error-bar\""), 4);
  EXPECT_EQ(count(html, "<tr class=\"current\">"), 1);
  // Text from the notebook and the warnings is escaped, never markup.
  EXPECT_NE(html.find("200 f/6 &lt;Pyrex&gt; &amp; co"), std::string::npos);
  EXPECT_NE(html.find("A warning &lt;b&gt;sentence&lt;/b&gt;."), std::string::npos);
  // Nothing to fetch, nothing to run, nothing that is not a number; the
  // pictures are data within the page.
  const std::string own = without_data_addresses(html);
  for (const char* outside :
       {"http:", "https:", "src=", "url(http", "<script", "<link", "@import", "nan", "inf"}) {
    EXPECT_EQ(own.find(outside), std::string::npos) << outside;
  }
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
}

TEST(HtmlReport, OneSetShowsNoConfidence) {
  const Reduced r = reduce(three_sessions(), 0);
  ASSERT_FALSE(r.analysis.confidence);
  const std::string html = html_report(r.report(), texts(Language::fr).pages);
  EXPECT_EQ(count(html, "class=\"band\""), 1);  // the Airy disc's only
  EXPECT_EQ(count(html, "class=\"error-bar\""), 0);
  EXPECT_EQ(count(html, "class=\"earlier\""), 2);  // every other session, in grey
  EXPECT_NE(html.find("Pas d&#39;intervalles de confiance"), std::string::npos);
  EXPECT_EQ(html.find("plancher de bruit"), std::string::npos);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"fr\">", 0), 0u);
}

// The tolerance widens without bound towards the centre: its outline stays
// within a plot height of the box, and is drawn inside the clip.
TEST(HtmlReport, TheTrumpetIsHeldToTheChart) {
  const Reduced r = reduce(three_sessions(), 2);
  const ReadingsChart data = readings_chart_data(r.report(), texts(Language::en).pages);
  ASSERT_FALSE(data.curve_radius.empty());
  EXPECT_GT(data.curve_tolerance.front(), 100 * data.curve_tolerance.back());
  const std::string svg = readings_chart(data).write(Syntax::html);
  const std::regex path("<path d=\"([^\"]*)\"[^>]*class=\"tolerance\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, path));
  const std::string d = m[1];
  const std::regex number("-?[0-9.]+");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), number); it != std::sregex_iterator();
       ++it) {
    const double v = std::stod(it->str());
    EXPECT_GT(v, -320);
    EXPECT_LT(v, 640);
  }
  const std::size_t clip = svg.find("clip-path=\"url(#clip-readings)\"");
  ASSERT_NE(clip, std::string::npos);
  EXPECT_LT(clip, svg.find("class=\"tolerance\""));
}

TEST(HtmlReport, InchesAreShownInInches) {
  notebook::Notebook book = three_sessions();
  book.units = notebook::Units::in;
  const Reduced r = reduce(std::move(book), 2);
  const std::string html = html_report(r.report(), texts(Language::en).pages);
  EXPECT_NE(html.find("7.874 in"), std::string::npos);  // the diameter
  EXPECT_NE(html.find("radius (in)"), std::string::npos);
}

// Many sessions: the labels under the history thin out, stay inside the
// chart and never touch, the latest one always shown.
TEST(HtmlReport, HistoryLabelsNeverCrowd) {
  for (std::size_t n : {1u, 3u, 12u, 40u}) {
    SCOPED_TRACE(n);
    HistoryChart chart;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string day = std::to_string(10 + i % 18);
      chart.sessions.push_back("2026-11-" + day);
      chart.rms_waves.push_back(0.1 / static_cast<double>(i + 1));
      chart.strehl.push_back(1 - 0.3 / static_cast<double>(i + 1));
    }
    chart.current = n - 1;
    const std::string svg = history_chart(chart).write(Syntax::html);
    const std::regex label("<text x=\"([0-9.]+)\" y=\"[0-9.]+\" text-anchor=\"middle\">2026-11-");
    std::vector<double> centres;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label);
         it != std::sregex_iterator(); ++it) {
      centres.push_back(std::stod((*it)[1]));
    }
    ASSERT_GE(centres.size(), 2u);  // the latest session, under each panel
    const double half = 10 * 0.6 * 12 / 2;
    for (std::size_t i = 0; i < centres.size(); ++i) {
      EXPECT_GE(centres[i] - half, 0);
      EXPECT_LE(centres[i] + half, 640);
      if (i > 0 && centres[i] > centres[i - 1]) {
        EXPECT_GE(centres[i] - centres[i - 1], 2 * half);
      }
    }
  }
}

TEST(Sheet, ListsTheZonesTheTheoryAndEmptyCells) {
  const notebook::Notebook book = three_sessions();
  const std::string html = sheet_html(book, 5, texts(Language::en).pages);
  // Four zones and each set's time and angle, a cell for each of five sets.
  EXPECT_EQ(count(html, "<td class=\"blank\"></td>"), (4 + 2) * 5);
  EXPECT_EQ(count(html, "<th class=\"set\">"), 5);
  EXPECT_NE(html.find(">time</th>"), std::string::npos);
  EXPECT_NE(html.find("angle (°)</th>"), std::string::npos);
  // Theory from zone 1: the program's table for 200 f/6, mean radii.
  const std::vector<double> h = analysis::effective_radii(book.mirror);
  for (std::size_t i = 0; i < h.size(); ++i) {
    const double t = analysis::theoretical_reading(book.mirror, h[i]) -
                     analysis::theoretical_reading(book.mirror, h[0]);
    EXPECT_NE(html.find("<td>" + format_fixed(t, 3) + "</td>"), std::string::npos) << i;
  }
  // A paraboloid's reading is h^2 / 2R: zone 2, (55^2 - 22^2) / 4800.
  EXPECT_NE(html.find("<td>0.529</td>"), std::string::npos);
  EXPECT_EQ(html.find("landscape"), std::string::npos);
  EXPECT_NE(sheet_html(book, 12, texts(Language::en).pages).find("A4 landscape"),
            std::string::npos);
}

}  // namespace
}  // namespace foucault::report
