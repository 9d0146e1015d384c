// The figuring guide from the command line: the glass to remove, --compare
// and the astigmatism of a rotated mirror, on a notebook worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "tests/support/program_run.h"

namespace foucault {
namespace {

// A sphere tested as a sphere (every theoretical reading 0), R = 1000 mm,
// zones 0-50 and 50-100 mm read at 25 and 75 mm, 500 nm, the edge reference.
// The latest session averages to x = (-0.35, 0.45): e = (0.35, -0.45), the
// edge correction 0.25 mm, corrected errors (0.6, -0.2), heights 0, 750 and
// 0 nm at the nodes. Its two sets were read on one zero a quarter turn
// apart, 0.1 mm further for the second: Delta R = 0.1 mm, wavefront PV
// D^2 dR / (4 R^2) = 1e-3 mm = 2 waves. The session before averages to
// (-0.8, 0.8): corrected errors (1.2, -0.4), heights 0, 1500 and 0 nm.
constexpr const char* kNotebook = R"(
[mirror]
name = "hand-worked sphere"
diameter = 200
radius_of_curvature = 1000
conic = 0
zones = [50, 100]
wavelength_nm = 500

[[set]]
date = 2026-12-19
session = "before"
readings = [-0.8, 0.8]

[[set]]
date = 2026-12-20
session = "after"
angle = 0
readings = [-0.4, 0.4]

[[set]]
date = 2026-12-20
session = "after"
angle = 90
rezeroed = false
readings = [-0.3, 0.5]
)";

constexpr double kGlass[] = {0, 750, 0};
constexpr double kChange[] = {0, -750, 0};

class ReportFiguringTest : public testing::ProgramRunTest {
 protected:
  ReportFiguringTest() : ProgramRunTest("foucault-figuring") {}

  int run(const std::string& arguments) {
    return run_captured(testing::report_command(write("mirror.toml", kNotebook) +
                                                " --reference edge " + arguments));
  }
};

TEST_F(ReportFiguringTest, JsonGivesTheHandWorkedGlassComparisonAndAstigmatism) {
  ASSERT_EQ(run("--json --monte-carlo 0 --compare previous"), 0) << err_;
  const nlohmann::json report = nlohmann::json::parse(out_);

  // G = 15 rho on the first zone, 1500 - 15 rho on the second (nm): the
  // integral of G rho is 625000 + 1250000 nm mm^2, times 2 pi, in mm^3.
  const nlohmann::json& glass = report["glass_to_remove"];
  EXPECT_NEAR(glass["max_nm"].get<double>(), 750, 1e-6);
  EXPECT_NEAR(glass["at_radius_mm"].get<double>(), 50, 1e-9);
  EXPECT_NEAR(glass["volume_mm3"].get<double>(), 3.75 * std::numbers::pi, 1e-9);
  ASSERT_EQ(glass["profile_nm"].size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(glass["profile_nm"][j].get<double>(), kGlass[j], 1e-6) << j;
  }

  // The profile halved: the wavefront RMS falls from sqrt 3 to sqrt 3 / 2
  // waves (the surface's 125 sqrt 3 nm about its mean of 375 nm, doubled);
  // the best-fit conic -2 R s, s the slope of x against h^2, from -0.64 to
  // -0.32.
  const nlohmann::json& compare = report["compare"];
  EXPECT_EQ(compare["session"], "before");
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(compare["delta_height_nm"][j].get<double>(), kChange[j], 1e-6) << j;
  }
  EXPECT_NEAR(report["wavefront"]["rms_waves"].get<double>(), std::sqrt(3.0) / 2, 1e-9);
  EXPECT_NEAR(compare["delta_wavefront_rms_waves"].get<double>(), -std::sqrt(3.0) / 2, 1e-9);
  EXPECT_NEAR(compare["delta_best_fit_conic"].get<double>(), 0.32, 1e-9);
  const auto strehl = [](double rms) { return std::exp(-std::pow(2 * std::numbers::pi * rms, 2)); };
  EXPECT_NEAR(compare["delta_strehl"].get<double>(),
              strehl(std::sqrt(3.0) / 2) - strehl(std::sqrt(3.0)), 1e-12);

  const nlohmann::json& astigmatism = report["astigmatism"];
  ASSERT_TRUE(astigmatism.is_object()) << astigmatism;
  ASSERT_EQ(astigmatism["pairs"].size(), 1u);
  EXPECT_NEAR(astigmatism["delta_radius_mm"]["mean"].get<double>(), 0.1, 1e-9);
  EXPECT_NEAR(astigmatism["wavefront_pv_waves"]["mean"].get<double>(), 2, 1e-9);
  EXPECT_NEAR(astigmatism["wavefront_rms_waves"]["mean"].get<double>(), 1 / std::sqrt(6.0), 1e-9);
  EXPECT_TRUE(astigmatism["wavefront_rms_waves"]["sd"].is_null());
  EXPECT_NEAR(astigmatism["combined_wavefront_rms_waves"].get<double>(), std::sqrt(0.75 + 1.0 / 6),
              1e-9);
  EXPECT_NEAR(astigmatism["combined_strehl"].get<double>(), strehl(std::sqrt(0.75 + 1.0 / 6)),
              1e-12);
}

TEST_F(ReportFiguringTest, WithoutComparisonOrPairTheKeysAreNull) {
  ASSERT_EQ(run("--json --monte-carlo 0 --session before"), 0) << err_;
  const nlohmann::json report = nlohmann::json::parse(out_);
  EXPECT_TRUE(report["compare"].is_null());
  EXPECT_TRUE(report["astigmatism"].is_null());
  EXPECT_NEAR(report["glass_to_remove"]["max_nm"].get<double>(), 1500, 1e-6);
}

TEST_F(ReportFiguringTest, AComparisonWithNoSuchSessionIsABadCommandLine) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  for (const Case& c : {Case{"--compare previous --session before", "--compare: no session in"},
                        Case{"--compare nowhere", "--compare: no session \"nowhere\""},
                        Case{"--compare previous --session all", "--compare: no session in"}}) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), 2);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
  }
}

TEST_F(ReportFiguringTest, TheTextReportNamesTheGlassTheChangeAndTheAstigmatism) {
  ASSERT_EQ(run("--compare before --monte-carlo 0"), 0) << err_;
  for (const char* part :
       {"Glass to remove: at most 750 nm of surface, at r = 50.0 mm; 11.7810 mm³",
        "What the polishing did, since session \u201cbefore\u201d",
        "Heights are taken from each session's own edge reference",
        "Sets 1 and 2, 90° apart: ΔR = 0.100 mm",
        "With the astigmatism, the wavefront RMS is 0.957 waves"}) {
    EXPECT_NE(out_.find(part), std::string::npos) << part << "\n" << out_;
  }
}

TEST_F(ReportFiguringTest, ThePageShowsTheGlassTheBothProfilesAndTheAstigmatism) {
  ASSERT_EQ(run("--compare previous --monte-carlo 0 --html " + path("r.html")), 0) << err_;
  const std::string page = read("r.html");
  for (const char* part :
       {"id=\"figuring\"", "Glass to remove: at most 750 nm of surface, at r = 50.0 mm",
        "id=\"chart-comparison\"", "id=\"chart-glass\"", "class=\"then\"", "class=\"now\"",
        "class=\"change\"", "Sets 1 and 2, 90° apart",
        "With the astigmatism, the wavefront RMS is 0.957 waves"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // The comparison's heading, its session quoted, and its note stand after
  // the glass's chart and before the comparison's own.
  const std::size_t glass = page.find("id=\"chart-glass\"");
  const std::size_t heading =
      page.find("<h3>What the polishing did, since session \u201cbefore\u201d");
  const std::size_t note = page.find("own edge reference: a change of focus");
  const std::size_t chart = page.find("id=\"chart-comparison\"");
  ASSERT_NE(heading, std::string::npos);
  EXPECT_LT(glass, heading);
  EXPECT_LT(heading, note);
  EXPECT_LT(note, chart);
  // Without a comparison, no chart of one.
  ASSERT_EQ(run("--session before --monte-carlo 0 --html " + path("b.html")), 0) << err_;
  EXPECT_EQ(read("b.html").find("chart-comparison"), std::string::npos);
}

}  // namespace
}  // namespace foucault
