// The warnings that fit the notebook: the mix-ups of tester its `tester`
// allows, and lengths that fit only in the other unit. The readings are the
// paraboloid's theory by hand, h^2/(2R) on a moving source (twice on a fixed
// one), so each case knows what it must say.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "notebook/notebook.h"
#include "report/report.h"
#include "report/texts.h"

namespace foucault::report {
namespace {

struct Case {
  std::string units = "mm";
  double diameter = 200, radius = 2400;
  std::string tester = "moving";
  double fit = 1;    // the conic the readings show, as a share of the paraboloid's
  double scale = 1;  // the readings as written, times the true ones
};

// A four-zone paraboloid notebook whose readings show `fit` of its
// correction, on mean effective radii, times `scale`.
Report report_of(const Case& c) {
  const std::vector<double> share = {0.22, 0.33, 0.42, 0.5};  // outer radii / D
  std::string zones, readings;
  double inner = 0;
  for (double s : share) {
    const double outer = s * c.diameter;
    const double h = (inner + outer) / 2;
    const double moving = c.fit * h * h / (2 * c.radius);
    const double reading = (c.tester == "fixed" ? 2 : 1) * moving * c.scale;
    zones += (zones.empty() ? "" : ", ") + std::to_string(outer);
    readings += (readings.empty() ? "" : ", ") + std::to_string(reading);
    inner = outer;
  }
  const std::string text = "[mirror]\nunits = \"" + c.units +
                           "\"\ndiameter = " + std::to_string(c.diameter) +
                           "\nradius_of_curvature = " + std::to_string(c.radius) +
                           "\nconic = -1\ntester = \"" + c.tester + "\"\nzones = [" + zones +
                           "]\n[[set]]\ndate = 2026-12-20\nreadings = [" + readings + "]\n";
  analysis::Options options;
  options.monte_carlo_draws = 0;
  return make_report("m.toml", notebook::read_notebook_text("m.toml", text), {}, options);
}

std::vector<std::string> sentences(const Report& report, Language language) {
  std::vector<std::string> out;
  for (const analysis::Warning& w : report.analysis.warnings) {
    out.push_back(warning_sentence(texts(language), w, false, report.notebook.mirror.tester));
  }
  return out;
}

bool any_holds(const std::vector<std::string>& all, const std::string& part) {
  return std::any_of(all.begin(), all.end(),
                     [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

TEST(ReportWarnings, NameOnlyTheTesterMixUpTheNotebookAllows) {
  const struct {
    std::string tester;
    double fit;
    std::string near;
    bool names_tester;
  } cases[] = {
      {"moving", 0.5, "near -0.5", false},
      {"fixed", 0.5, "near -0.5", true},
      {"moving", 2, "near -2", true},
      {"fixed", 2, "near -2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tester + " " + c.near);
    Case mirror;
    mirror.tester = c.tester;
    mirror.fit = c.fit;
    for (Language language : {Language::en, Language::fr}) {
      const std::vector<std::string> said = sentences(report_of(mirror), language);
      const std::string conic = c.fit == 2 ? "-2" : "-0.5";
      ASSERT_TRUE(any_holds(said, conic)) << (said.empty() ? "no warning" : said.front());
      EXPECT_EQ(any_holds(said, language == Language::en ? "-source" : "à source"), c.names_tester)
          << said.front();
    }
  }
}

TEST(ReportWarnings, LengthsThatFitOnlyInTheOtherUnitAreNamed) {
  const auto codes = [](const Report& report) {
    std::vector<analysis::WarningCode> out;
    for (const analysis::Warning& w : report.analysis.warnings) out.push_back(w.code);
    return out;
  };
  const auto has = [](const std::vector<analysis::WarningCode>& all, analysis::WarningCode code) {
    return std::find(all.begin(), all.end(), code) != all.end();
  };
  using analysis::WarningCode;
  // Honest notebooks in either unit: no unit is suspected.
  for (const Case& c : {Case{}, Case{"in", 8, 96}}) {
    const auto said = codes(report_of(c));
    EXPECT_FALSE(has(said, WarningCode::readings_in_inches));
    EXPECT_FALSE(has(said, WarningCode::readings_in_mm));
    EXPECT_FALSE(has(said, WarningCode::diameter_in_inches));
  }
  // Inches in a millimetre notebook, millimetres in an inch one.
  Case inches;
  inches.scale = 1 / 25.4;
  EXPECT_TRUE(has(codes(report_of(inches)), WarningCode::readings_in_inches));
  Case millimetres{"in", 8, 96};
  millimetres.scale = 25.4;
  EXPECT_TRUE(has(codes(report_of(millimetres)), WarningCode::readings_in_mm));
  // An 8 inch mirror written as 8 mm.
  const Report small = report_of(Case{"mm", 8, 96});
  EXPECT_TRUE(has(codes(small), WarningCode::diameter_in_inches));
  EXPECT_TRUE(any_holds(sentences(small, Language::en), "was it 8 inches?"));
  EXPECT_TRUE(any_holds(sentences(small, Language::fr), "était-ce 8 pouces ?"));
}

// Five sets of a good mirror, one reading typed with its point one place
// over: the slip is named with the reading it most likely was; a reading
// merely far off is flagged without one.
TEST(ReportWarnings, AReadingAPowerOfTenOffItsZoneSuggestsTheTypo) {
  const auto notebook_with = [](const std::string& slipped) {
    std::string text =
        "[mirror]\ndiameter = 200\nradius_of_curvature = 2400\nconic = -1\n"
        "zones = [44, 66, 84, 100]\n";
    const char* sets[] = {"0, 0.63, 1.17, 1.76", "0.01, 0.64, 1.18, 1.77", "0, 0.62, 1.17, 1.75",
                          "0.01, 0.63, 1.16, 1.76", nullptr};
    for (const char* set : sets) {
      text += "[[set]]\ndate = 2026-12-20T21:00:00\nreadings = [" +
              std::string(set ? set : "0, " + slipped + ", 1.17, 1.76") + "]\n";
    }
    analysis::Options options;
    options.monte_carlo_draws = 0;
    return make_report("m.toml", notebook::read_notebook_text("m.toml", text), {}, options);
  };
  const Report slipped = notebook_with("6.3");
  const std::vector<std::string> said = sentences(slipped, Language::en);
  EXPECT_TRUE(any_holds(said,
                        "Zone 2, set 5 reads 6.3, a power of ten off the others of its "
                        "zone: a typing slip for 0.63?"))
      << ::testing::PrintToString(said);
  EXPECT_TRUE(any_holds(sentences(slipped, Language::fr), "une faute de frappe pour 0.63 ?"));
  const Report far = notebook_with("0.95");
  ASSERT_FALSE(far.analysis.zones[1].outliers.empty());
  EXPECT_FALSE(any_holds(sentences(far, Language::en), "typing slip"));
}

}  // namespace
}  // namespace foucault::report
