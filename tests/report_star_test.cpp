// foucault-report star from the outside: its JSON, its images, its text in
// both languages and its exit statuses; and the star test's part of the page.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "report/html/star_section.h"
#include "tests/support/program_run.h"

namespace foucault::report {
namespace {

// The path is built from the source folder, so the tests find the example from whatever folder
// they are run in.
const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

// Runs the star command as a separate program. After run(), out_ and err_ hold what that program
// printed, and path() names files for the test to read or write.
class StarCliTest : public testing::ProgramRunTest {
 protected:
  StarCliTest() : ProgramRunTest("foucault-report-star") {}

  // Returns the exit status. Each call replaces the captured output, so a test must check out_ and
  // err_ before it runs the command again.
  int run(const std::string& arguments) {
    return run_captured(testing::report_command("star " + arguments));
  }
};

// Comparing whole sets makes an unexpected key fail as surely as a missing one, and leaves the
// order of keys free.
std::set<std::string> keys(const nlohmann::json& object) {
  std::set<std::string> names;
  for (auto it = object.begin(); it != object.end(); ++it) names.insert(it.key());
  return names;
}

TEST_F(StarCliTest, JsonHoldsTheStarTestOnItsGrids) {
  ASSERT_EQ(run(kExample + " --json"), 0) << err_;
  const nlohmann::json star = nlohmann::json::parse(out_);
  using Keys = std::set<std::string>;
  EXPECT_EQ(keys(star), (Keys{"strehl_diffraction", "strehl_best_focus", "best_focus_waves", "psf",
                              "encircled_energy", "mtf", "aperture_mm", "images"}));
  EXPECT_EQ(keys(star["psf"]), (Keys{"radius", "intensity"}));
  EXPECT_EQ(keys(star["encircled_energy"]), (Keys{"radius", "fraction"}));
  EXPECT_EQ(keys(star["mtf"]), (Keys{"frequency", "mtf", "perfect"}));
  ASSERT_EQ(star["psf"]["radius"].size(), 101u);
  ASSERT_EQ(star["psf"]["intensity"].size(), 101u);
  ASSERT_EQ(star["encircled_energy"]["fraction"].size(), 101u);
  ASSERT_EQ(star["mtf"]["frequency"].size(), 51u);
  ASSERT_EQ(star["mtf"]["perfect"].size(), 51u);
  for (int i = 0; i < 101; ++i)
    EXPECT_NEAR(star["psf"]["radius"][i].get<double>(), 0.05 * i, 1e-12);
  for (int i = 0; i < 51; ++i) {
    EXPECT_NEAR(star["mtf"]["frequency"][i].get<double>(), 0.02 * i, 1e-12);
  }
  EXPECT_EQ(star["psf"]["intensity"][0], star["strehl_diffraction"]);
  EXPECT_EQ(star["encircled_energy"]["radius"], star["psf"]["radius"]);
  // The example is a good mirror, a wavefront RMS of 0.019 wave: the
  // small-aberration Strehl of the report is right there.
  ASSERT_EQ(testing::exit_status_of(std::string(FOUCAULT_REPORT_BIN) + " " + kExample +
                                    " --json --monte-carlo 0 >" + path("report.json")),
            0);
  const nlohmann::json report = nlohmann::json::parse(read("report.json"));
  EXPECT_NEAR(star["strehl_diffraction"].get<double>(), report["wavefront"]["strehl"].get<double>(),
              0.002);
  EXPECT_GE(star["strehl_best_focus"].get<double>(), star["strehl_diffraction"].get<double>());
}

// The width and height of a PNG, from its header, after the signature.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& bytes) {
  // PNG stores its integers with the high byte first. The cast to unsigned char matters: a
  // negative char would set all the higher bits of the value.
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  // Eight bytes of signature, four of chunk length and four of chunk name put the width at 16 and
  // the height at 20. The text must therefore hold at least 24 bytes.
  return {word(16), word(20)};
}

TEST_F(StarCliTest, WritesTheThreeImagesAsGreyPngs) {
  ASSERT_EQ(run(kExample + " --png-inside " + path("inside.png") + " --png-outside " +
                path("outside.png") + " --png-focus " + path("focus.png") + " --defocus 6"),
            0)
      << err_;
  for (const char* name : {"inside.png", "outside.png", "focus.png"}) {
    SCOPED_TRACE(name);
    const std::string png = read(name);
    // A fatal check, because the reads below index into the header.
    ASSERT_GT(png.size(), 100u);
    // The first byte of the signature is not a letter; the name follows it.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png_size(png), (std::pair<std::uint32_t, std::uint32_t>{256, 256}));
  }
  // Writing images does not replace the text report, which still goes to standard output.
  EXPECT_NE(out_.find("Strehl ratio by diffraction"), std::string::npos);
}

TEST_F(StarCliTest, TextFitsATerminalInBothLanguages) {
  for (const char* lang : {"en", "fr"}) {
    SCOPED_TRACE(lang);
    ASSERT_EQ(run(kExample + " --lang " + lang), 0) << err_;
    EXPECT_NE(out_.find("200 f/6 Pyrex"), std::string::npos);
    std::istringstream lines(out_);
    for (std::string line; std::getline(lines, line);) {
      std::size_t columns = 0;
      // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
      // skipped. An "é" is two bytes but adds one column, so accented French lines are not judged
      // too long.
      for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << line;
    }
  }
}

// Status 2 stands for an option value that is refused, and 1 for a file that cannot be read or
// written. In both cases the message must name the culprit.
TEST_F(StarCliTest, RefusesBadValuesNamingTheOptionAndWritesNothing) {
  struct Case {
    std::string arguments;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {kExample + " --defocus 0", 2, "--defocus"},
      {kExample + " --defocus 51", 2, "--defocus"},
      {kExample + " --defocus x", 2, "--defocus"},
      {kExample + " --surface wavy", 2, "--surface"},
      {kExample + " --wavelength 20000", 2, "--wavelength"},
      {kExample + " --session nosuch", 2, "--session"},
      {kExample + " --json --png-inside " + path("no/such/folder/x.png"), 1, "x.png"},
      {path("missing.toml"), 1, "missing.toml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), c.status);
    EXPECT_NE(err_.find(c.said), std::string::npos) << err_;
    // This holds for the unwritable image too, although that row also asks for JSON: nothing may
    // have been printed by the time the image fails.
    EXPECT_EQ(out_, "");
  }
}

// Zones that stop short of the edge: the star test is taken over the same
// aperture as PV, RMS and Strehl, the obstruction's edge to the last zone, and
// says so; its diffraction Strehl is then the report's, and near exp(-(2 pi
// sigma)^2) for a small aberration (a tenth of a wave of RMS at most).
TEST_F(StarCliTest, TheStarTestTakesTheReportsAperture) {
  write("short.toml",
        "[mirror]\ndiameter = 200\nradius_of_curvature = 2400\nconic = 0\n"
        "zones = [30, 60, 90]\n[[set]]\ndate = 2026-12-20\nreadings = [0, 0.08, 0.25]\n");
  ASSERT_EQ(run(path("short.toml") + " --json"), 0) << err_;
  const nlohmann::json star = nlohmann::json::parse(out_);
  EXPECT_EQ(star["aperture_mm"]["inner"], 0.0);
  EXPECT_EQ(star["aperture_mm"]["outer"], 90.0);
  ASSERT_EQ(testing::exit_status_of(std::string(FOUCAULT_REPORT_BIN) + " " + path("short.toml") +
                                    " --json --monte-carlo 0 >" + path("report.json")),
            0);
  const nlohmann::json report = nlohmann::json::parse(read("report.json"));
  const double rms = report["wavefront"]["rms_waves"].get<double>();
  ASSERT_LT(rms, 0.1);
  ASSERT_GT(rms, 0.02);
  EXPECT_NEAR(star["strehl_diffraction"].get<double>(),
              report["wavefront"]["strehl_diffraction"].get<double>(), 1e-6);
  EXPECT_NEAR(star["strehl_diffraction"].get<double>(), report["wavefront"]["strehl"].get<double>(),
              0.03);
  ASSERT_EQ(run(path("short.toml")), 0) << err_;
  EXPECT_NE(out_.find("Over the aperture 0.0 to 90.0 mm, as the report's figures (D = 180.0 mm)."),
            std::string::npos)
      << out_;
  // The threshold of the formulas from the RMS is the report's, 0.15 wave.
  EXPECT_EQ(out_.find("no longer hold"), std::string::npos);
}

// --scale fixes the images' scale, so that two mirrors' stars compare by eye;
// each PNG carries a bar of the length the JSON and the text state.
TEST_F(StarCliTest, TheImagesStateAndTakeTheirScale) {
  ASSERT_EQ(run(kExample + " --json --scale 0.25 --png-inside " + path("inside.png")), 0) << err_;
  const nlohmann::json star = nlohmann::json::parse(out_);
  EXPECT_EQ(star["images"]["defocused_per_px"], 0.25);
  EXPECT_EQ(star["images"]["focus_per_px"], 0.25);
  EXPECT_EQ(star["images"]["defocused_scale_bar"], 10.0);  // at most a quarter of 64 lambda f/D
  ASSERT_EQ(run(kExample + " --png-inside " + path("default.png")), 0) << err_;
  EXPECT_NE(out_.find("The images at 0.3192 λf/D per pixel; the bar is 20 λf/D."),
            std::string::npos)
      << out_;
  EXPECT_NE(read("inside.png"), read("default.png"));
}

TEST_F(StarCliTest, AWavefrontOfThousandsOfWavesStillEndsWithFiniteFigures) {
  // Readings typed in the wrong unit: the integrals are held to a bounded
  // number of nodes, and the star is simply gone.
  write("wild.toml",
        "[mirror]\ndiameter = 300\nradius_of_curvature = 1500\nconic = -1\n"
        "zones = [30, 60, 90, 120, 150]\n\n[[set]]\ndate = 2026-12-01\n"
        "readings = [0, 40, -40, 40, 1000]\n");
  ASSERT_EQ(run(path("wild.toml") + " --json"), 0) << err_;
  const nlohmann::json star = nlohmann::json::parse(out_);
  EXPECT_LT(star["strehl_diffraction"].get<double>(), 1e-3);
  // The JSON library writes a NaN or an infinity as null, which is_number() rejects, so this
  // catches any figure that is not finite.
  for (const auto& value : star["mtf"]["mtf"]) EXPECT_TRUE(value.is_number()) << value;
}

TEST(StarSection, ChartsHoldTheCurvesAndThePageTheTwoImages) {
  analysis::Mirror mirror;
  mirror.diameter_mm = 150;
  mirror.radius_of_curvature_mm = 1800;
  mirror.obstruction_mm = 30;
  mirror.zones_mm = {30, 50, 65, 75};
  analysis::Options options;
  options.monte_carlo_draws = 0;
  const analysis::Analysis analysis =
      analysis::analyse(mirror, {{"2026-12-20", {}, "", {0.1, 0.3, 0.5, 0.62}}}, options);
  // The default defocus is what the captions below print as "8 waves".
  const StarReport star =
      make_star_report(mirror, analysis, analysis::SurfaceModel::steps, kDefaultDefocusWaves);
  const StarTexts& words = star_texts(Language::en);
  const CurvesChart psf = psf_chart_data(star, words);
  // The order is fixed: the mirror's own curve first, the perfect one second.
  ASSERT_EQ(psf.curves.size(), 2u);
  EXPECT_EQ(psf.curves[0].y, star.test.psf);
  EXPECT_EQ(psf.curves[1].y, star.test.psf_perfect);
  EXPECT_EQ(mtf_chart_data(star, words).x, star.test.frequency);
  const std::string html = star_section(star, words).write(Syntax::html);
  for (const char* part : {"id=\"chart-psf\"", "id=\"chart-encircled-energy\"", "id=\"chart-mtf\"",
                           "inside focus, 8 waves", "outside focus, 8 waves"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // Counts the embedded images by searching on from one character past each match. The page
  // carries the pair inside and outside focus, and no image at focus.
  std::size_t images = 0;
  for (std::size_t at = html.find("src=\"data:image/png;base64,"); at != std::string::npos;
       at = html.find("src=\"data:image/png;base64,", at + 1)) {
    ++images;
  }
  EXPECT_EQ(images, 2u);
}

}  // namespace
}  // namespace foucault::report
