// foucault-report's margins, Zernike terms and comparison with an
// interferometer from the outside: in the text, the page and the JSON, the
// CSV files, and every bad list of terms refused at its line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace foucault::report {
namespace {

// Runs the report program as a separate command on notebooks and compares what it prints and
// writes with what the figures demand. Each test builds or picks a notebook, runs it through the
// fixture, and then examines the captured output, the captured errors or the files left in the
// test's directory. The JSON serves as the reference: CSV rows are matched against it, and an
// interferometer's list is written from its terms and fed back in. A later run replaces the
// captured text, so whatever a test still needs is parsed or copied first.
const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";
const std::string kEightInch =
    std::string(FOUCAULT_SOURCE_DIR) + "/tests/data/eight_inch_beside.toml";

// Every run goes through this fixture, whose captured streams and scratch directory the tests read
// as out_, err_ and dir_.
class ReportExactTest : public testing::ProgramRunTest {
 protected:
  ReportExactTest() : ProgramRunTest("foucault-exact") {}

  int run(const std::string& arguments) { return run_captured(testing::report_command(arguments)); }

  // Reads the bytes unchanged up to the end-of-stream iterator that the empty braces make. A file
  // that cannot be opened gives an empty string, so a search for expected text then fails.
  std::string read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// Three zones read six times to a micrometre: the two models part by more
// than the readings' band, and every output says so.
const std::string kFewPreciseZones = [] {
  std::string text =
      "[mirror]\nname = \"three zones\"\ndiameter = 250\nradius_of_curvature = 2000\n"
      "conic = -1\nzones = [60, 100, 125]\n";
  // The middles of the zones 0-60, 60-100 and 100-125 mm, where the readings are taken.
  const double h[] = {30, 80, 112.5};
  for (int s = 0; s < 6; ++s) {
    // The minute is a single digit after the 0, which keeps the date valid for up to ten sets.
    text += "[[set]]\ndate = 2026-12-20T21:0" + std::to_string(s) + ":00\nreadings = [";
    for (int i = 0; i < 3; ++i) {
      // A conic of -0.6 read with a scatter of a micrometre.
      const double x = 0.6 * h[i] * h[i] / 4000 + 0.001 * std::sin(1.7 * s + 2.3 * i);
      // to_string keeps six decimals, so the scatter of 0.001 survives the rounding.
      text += (i > 0 ? ", " : "") + std::to_string(x);
    }
    text += "]\n";
  }
  return text;
}();

TEST_F(ReportExactTest, TheModelDominatingIsSaidEverywhere) {
  const std::string notebook = write("few.toml", kFewPreciseZones);
  const std::string sentence = "the figures depend on the model more than on the readings";
  // An ASSERT, because the searches below mean nothing if the run failed.
  ASSERT_EQ(run(notebook), 0) << err_;
  EXPECT_NE(out_.find("Margins: the change of each figure"), std::string::npos) << out_;
  EXPECT_NE(out_.find("Structural spread"), std::string::npos);
  EXPECT_NE(out_.find(sentence), std::string::npos) << out_;
  EXPECT_NE(out_.find("The length that matters most: the "), std::string::npos);
  ASSERT_EQ(run(notebook + " --json"), 0) << err_;
  const nlohmann::json j = nlohmann::json::parse(out_);
  EXPECT_TRUE(j["margins"]["model_dominates"].get<bool>());
  // The flag has to follow from the two numbers printed beside it.
  EXPECT_GT(j["margins"]["structural_spread_wavefront_rms_waves"].get<double>(),
            j["margins"]["monte_carlo_band_wavefront_rms_waves"].get<double>());
  bool warned = false;
  // The warning may stand anywhere in the list, so one match among the codes is enough.
  for (const nlohmann::json& w : j["warnings"]) warned |= w["code"] == "model_dominates";
  EXPECT_TRUE(warned) << j["warnings"];
  ASSERT_EQ(run(notebook + " --html " + (dir_ / "few.html").string()), 0) << err_;
  const std::string page = read((dir_ / "few.html").string());
  EXPECT_NE(page.find("id=\"margins\""), std::string::npos);
  EXPECT_NE(page.find("id=\"zernike\""), std::string::npos);
  EXPECT_NE(page.find(sentence), std::string::npos);

  // The example's readings, many zones and a wider scatter: no warning.
  ASSERT_EQ(run(kExample + " --json"), 0) << err_;
  EXPECT_FALSE(nlohmann::json::parse(out_)["margins"]["model_dominates"].get<bool>());
}

// The theory is named where it is not the closed form, and the JSON says
// where the source stands.
TEST_F(ReportExactTest, TheTheoryUsedIsShown) {
  ASSERT_EQ(run(kEightInch), 0) << err_;
  std::string text = out_;  // the sentence unwrapped
  // Turns each line break with its two-space indent into one space, so a sentence can be found
  // wherever it was wrapped. Every pass removes a newline, which ends the loop.
  for (std::size_t at; (at = text.find("\n  ")) != std::string::npos;) text.replace(at, 3, " ");
  EXPECT_NE(text.find("theory by exact rays: the source fixed 95.0000 in from the vertex, "
                      "0.7500 in beside the knife along the diameter read."),
            std::string::npos)
      << text;
  ASSERT_EQ(run(kEightInch + " --json"), 0) << err_;
  const nlohmann::json m = nlohmann::json::parse(out_)["mirror"];
  EXPECT_EQ(m["theory"], "rays");
  // The notebook's lengths are in inches and the JSON's in millimetres: 0.75 in is 19.05 mm and 95
  // in is 2413 mm.
  EXPECT_NEAR(m["source_offset_mm"].get<double>(), 0.75 * 25.4, 1e-12);
  EXPECT_NEAR(m["source_distance_mm"].get<double>(), 95 * 25.4, 1e-9);
  EXPECT_TRUE(m["source_beside"].get<bool>());
  ASSERT_EQ(run(kExample), 0) << err_;
  EXPECT_EQ(out_.find("theory by exact rays"), std::string::npos);
}

TEST_F(ReportExactTest, WritesTheTermsAndTheWavefrontAsCsv) {
  const std::string terms = (dir_ / "terms.csv").string();
  const std::string map = (dir_ / "map.csv").string();
  ASSERT_EQ(run(kExample + " --json --zernike-csv " + terms + " --wavefront-csv " + map), 0)
      << err_;
  const nlohmann::json z = nlohmann::json::parse(out_)["zernike"];
  std::istringstream lines(read(terms));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "order,fringe_from_0,fringe_from_1,noll,peak_waves,peak_nm,rms_waves,rms_nm");
  // Row and term advance together, so the CSV must list the terms in the JSON's order.
  for (const nlohmann::json& t : z["terms"]) {
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream cells(line);
    std::string cell;
    std::vector<double> v;
    while (std::getline(cells, cell, ',')) v.push_back(std::stod(cell));
    ASSERT_EQ(v.size(), 8u) << line;
    EXPECT_EQ(v[0], t["order"].get<int>());
    EXPECT_EQ(v[3], t["noll"].get<int>());
    // Equal to within four units in the last place, so the CSV must carry nearly full double
    // precision.
    EXPECT_DOUBLE_EQ(v[4], t["peak_waves"].get<double>());
  }
  // 101 x 101 points over the mirror, NaN in the obstruction and beyond the edge.
  std::istringstream grid(read(map));
  std::getline(grid, line);
  EXPECT_EQ(line, "x_mm,y_mm,wavefront_waves");
  int points = 0;
  while (std::getline(grid, line)) {
    ++points;
    double x = 0;
    double y = 0;
    char comma = 0;
    // Stops after y and leaves the third column unread, since it may be NaN, which stream
    // extraction does not take as a number.
    std::istringstream(line) >> x >> comma >> y;
    const double rho = std::hypot(x, y);
    // Both limits belong to the mirror: (12, 16) lies at exactly 20 mm and (80, 60) at exactly 100
    // mm, and each must carry a number, while (0, 0) must be NaN.
    EXPECT_EQ(line.ends_with(",NaN"), rho < 20 || rho > 100) << line;
  }
  EXPECT_EQ(points, 101 * 101);
}

// The example against terms written from its own fit, in another wavelength
// and with the null kept: they agree; against Z8 doubled they do not.
TEST_F(ReportExactTest, ComparesWithAnInterferometer) {
  ASSERT_EQ(run(kExample + " --json"), 0) << err_;
  const nlohmann::json own = nlohmann::json::parse(out_)["zernike"];
  // Writes the list afresh to the same file on each call and returns its path. Only the
  // fourth-order term is scaled by the factor.
  auto list = [&](double z8_factor) {
    std::string text =
        "# the example as a Bath interferometer would see it\n"
        "convention = fringe1\nwavelength_nm = 632.8\naperture = 200\n"
        "uncertainty = 0.002\n2, 0.5   # tilt: set aside\n";
    for (const nlohmann::json& t : own["terms"]) {
      const double factor = t["order"] == 4 ? z8_factor : 1.0;
      // Nanometres divided by 632.8 give waves of the interferometer: 63.28 nm becomes 0.1. The
      // index counts from 1, to suit the fringe1 convention declared above.
      text += std::to_string(t["fringe_from_1"].get<int>()) + ", " +
              std::to_string(factor * t["peak_nm"].get<double>() / 632.8) + "\n";
    }
    return write("bath.txt", text);
  };
  ASSERT_EQ(run(kExample + " --json --compare-zernike " + list(1)), 0) << err_;
  nlohmann::json c = nlohmann::json::parse(out_)["zernike_comparison"];
  // The six decimals of the list round each coefficient by at most 5e-7 waves, well inside this
  // limit.
  EXPECT_LT(c["rms_difference_waves"].get<double>(), 1e-5);
  // The one term is the tilt of 0.5 waves. Left in, it would swamp the limit above.
  EXPECT_EQ(c["terms_set_aside"], 1);
  EXPECT_TRUE(c["agree"].get<bool>());
  ASSERT_EQ(run(kExample + " --compare-zernike " + list(1)), 0) << err_;
  EXPECT_NE(out_.find("they agree"), std::string::npos) << out_;
  ASSERT_EQ(run(kExample + " --json --compare-zernike " + list(2)), 0) << err_;
  c = nlohmann::json::parse(out_)["zernike_comparison"];
  // Z8 alone differs: its RMS over the annulus with focus and piston out.
  EXPECT_GT(c["rms_difference_waves"].get<double>(), 0.01);
  EXPECT_FALSE(c["agree"].get<bool>());
}

TEST_F(ReportExactTest, RefusesABadListAtItsLine) {
  const std::string head = "convention = fringe\nwavelength_nm = 632.8\naperture = 200\n";
  struct Case {
    std::string text;
    std::string message;
  };
  // A fault in a line is reported with its line and column, while a field or term that is absent
  // has no line to point to and gets the file name alone. A bad value is named even when other
  // fields are missing too, as with the zero wavelength.
  const Case cases[] = {
      {head + "8, x\n", "bath.txt:4:1: term: the coefficient \"x\" is not a number"},
      {head + "8\n", "bath.txt:4:1: term: expected an index and a coefficient"},
      {head + "8, 0.1, 3\n", "bath.txt:4:1: term: expected an index and a coefficient"},
      {head + "-1 0.1\n", "bath.txt:4:1: term: the index \"-1\" is not a whole number"},
      {head + "8 0.1\n8 0.2\n", "bath.txt:5:1: term: index 8 given twice"},
      {"convention = zemax\n", "bath.txt:1:1: convention: unknown word \"zemax\""},
      {"wavelength_nm = 632.8\naperture = 200\n8 0.1\n", "bath.txt: convention: missing"},
      {"convention = noll\naperture = 200\n8 0.1\n", "bath.txt: wavelength_nm: missing"},
      {head + "null = maybe\n", "bath.txt:4:1: null: unknown word \"maybe\""},
      {head + "colour = red\n", "bath.txt:4:1: colour: unknown field"},
      {head, "bath.txt: term: no term"},
      {"convention = fringe\nwavelength_nm = 0\n",
       "bath.txt:2:1: wavelength_nm: expected a positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = write("bath.txt", c.text);
    EXPECT_EQ(run(kExample + " --compare-zernike " + path), 1);
    // A refused list must stop the run before any of the report is printed.
    EXPECT_EQ(out_, "");
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
  // This path is never written, so the error must name the file that could not be read.
  EXPECT_EQ(run(kExample + " --compare-zernike " + (dir_ / "none.txt").string()), 1);
  EXPECT_NE(err_.find("none.txt"), std::string::npos) << err_;
}

}  // namespace
}  // namespace foucault::report
