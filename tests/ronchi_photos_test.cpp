// foucault-report ronchi-photos on Ronchigrams made by exact ray tracing
// (tests/support/ronchigram.h), apart from the reader's first-order model,
// with a camera's faults: 2 % noise, JPEG at 85 of gamma-2.2 values, 20 %
// vignetting across the frame, the disc off centre, the grating a little
// turned. The conic, the readings-equivalent set and their standard errors,
// a turned-down edge, two grating directions, the set appended, and the
// photographs it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "analysis/analysis.h"
#include "notebook/notebook.h"
#include "tests/support/program_run.h"
#include "tests/support/ronchigram.h"
#include "tools/frames/frame_maker.h"

namespace foucault::report {
namespace {

namespace fs = std::filesystem;
using testing::RonchiMirror;
using testing::RonchiShot;

const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

// The example's zones: 30, 50, 65, 78, 90, 100 mm, their effective radii
// the means of their windows; the diagonal's shadow (40 mm) is the
// telescope's, not the tester's, so zone 1 is read whole.
const std::vector<double> kEffective{15, 40, 57.5, 71.5, 84, 95};

constexpr double kWaveMm = 560e-6;

// A turned-down edge: the surface falls as the square of the distance
// beyond 90 mm, `depth_mm` at the rim.
RonchiMirror turned_down_edge(double depth_mm) {
  RonchiMirror mirror;
  mirror.error_height = [depth_mm](double x, double y) {
    const double rho = std::hypot(x, y);
    return rho > 90 ? -depth_mm * std::pow((rho - 90) / 10, 2) : 0.0;
  };
  mirror.error_gradient = [depth_mm](double x, double y) {
    const double rho = std::hypot(x, y);
    if (rho <= 90) return std::pair<double, double>{0, 0};
    const double slope = -depth_mm * 2 * (rho - 90) / 100;
    return std::pair<double, double>{slope * x / rho, slope * y / rho};
  };
  return mirror;
}

class RonchiPhotosTest : public testing::ProgramRunTest {
 protected:
  RonchiPhotosTest() : ProgramRunTest("foucault-ronchi") {}

  int run(const std::string& arguments) { return run_captured(testing::report_command(arguments)); }

  // Writes the shots and their list, `typed` the offsets written in it.
  std::string shots(const std::string& name, const RonchiMirror& mirror,
                    const std::vector<RonchiShot>& list, const std::vector<double>& typed,
                    bool with_axis = false) {
    fs::create_directories(path(name));
    std::string csv = with_axis ? "file,offset_mm,axis_deg\n" : "file,offset_mm\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string file = "shot" + std::to_string(i) + ".jpg";
      write(name + "/" + file, testing::ronchigram(mirror, list[i], kEffective[0]));
      csv += file + "," + std::to_string(typed[i]);
      if (with_axis) csv += "," + std::to_string(list[i].axis_deg);
      csv += "\n";
    }
    return write(name + "/frames.csv", csv);
  }

  // Two shots at 100 lines per inch, 6 mm inside the first zone's centre of
  // curvature and 7 mm outside it.
  static std::vector<RonchiShot> pair(std::uint64_t seed) {
    RonchiShot inside;
    inside.offset_mm = -6;
    inside.phase_mm = 0.03;
    inside.axis_deg = 1.2;
    inside.centre_x_px = 430;  // the frame's centre is (400, 300)
    inside.centre_y_px = 285;
    inside.seed = seed;
    RonchiShot outside = inside;
    outside.offset_mm = 7;
    outside.phase_mm = -0.05;
    outside.axis_deg = -0.8;
    outside.seed = seed + 1000;
    return {inside, outside};
  }

  // The readings a Foucault test on the horizontal diameter gives at the
  // effective radii.
  static std::vector<double> truth(const RonchiMirror& mirror) {
    std::vector<double> out;
    for (double h : kEffective) out.push_back(testing::ring_null_mm(mirror, h));
    return out;
  }

  // The readings of the zone screen's windows: the null of a window is the
  // rho^2-weighted mean of its rings' nulls, each less the paraboloid's
  // theory, rho^2 / 2R, and the theory at the effective radius put back.
  static std::vector<double> window_truth(const RonchiMirror& mirror) {
    const double zones[] = {30, 50, 65, 78, 90, 100};
    std::vector<double> out;
    double inner = 0;
    for (std::size_t z = 0; z < 6; ++z) {
      double sum = 0, weight = 0;
      for (int k = 0; k < 400; ++k) {
        const double rho = inner + (zones[z] - inner) * (k + 0.5) / 400;
        sum += (testing::ring_null_mm(mirror, rho) - rho * rho / 4800) * rho * rho;
        weight += rho * rho;
      }
      out.push_back(sum / weight + kEffective[z] * kEffective[z] / 4800);
      inner = zones[z];
    }
    return out;
  }

  // The readings and their standard errors, both less their means: a
  // set's zero is the micrometer's.
  static std::vector<double> errors(const nlohmann::json& zones, const std::vector<double>& truth) {
    std::vector<double> miss;
    double mean = 0;
    for (std::size_t z = 0; z < zones.size(); ++z) {
      miss.push_back(zones[z]["reading_mm"].get<double>() - truth[z]);
      mean += miss.back() / static_cast<double>(zones.size());
    }
    for (double& m : miss) m -= mean;
    return miss;
  }
};

TEST_F(RonchiPhotosTest, APerfectParaboloidGivesItsConicAndItsReadingsWithTheirUncertainty) {
  const RonchiMirror paraboloid;
  const std::vector<double> expected = truth(paraboloid);
  int within = 0;
  int count = 0;
  double worst = 0;
  double worst_conic = 0;
  double z_square = 0;  // the errors in standard deviations, squared
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    // The offsets typed some tenths of a millimetre from the truth.
    const std::string list =
        shots("perfect" + std::to_string(seed), paraboloid, pair(seed), {-5.7, 7.4});
    ASSERT_EQ(run("ronchi-photos " + kExample + " " + list + " --gamma 2.2 --json"), 0) << err_;
    const nlohmann::json out = nlohmann::json::parse(out_);
    worst_conic = std::max(worst_conic, std::abs(out["conic"]["value"].get<double>() + 1));
    EXPECT_GT(out["conic"]["sd"].get<double>(), 0);
    const nlohmann::json& zones = out["zones"];
    ASSERT_EQ(zones.size(), 6u);
    const std::vector<double> miss = errors(zones, expected);
    for (std::size_t z = 0; z < zones.size(); ++z) {
      worst = std::max(worst, std::abs(miss[z]));
      within += std::abs(miss[z]) <= 2 * zones[z]["sd_mm"].get<double>();
      z_square += std::pow(miss[z] / zones[z]["sd_mm"].get<double>(), 2);
      ++count;
    }
  }
  RecordProperty("worst_conic_error", std::to_string(worst_conic));
  RecordProperty("worst_reading_error_mm", std::to_string(worst));
  RecordProperty("within_2_sd", std::to_string(within) + " of " + std::to_string(count));
  RecordProperty("rms_error_in_sd", std::to_string(std::sqrt(z_square / count)));
  EXPECT_LE(worst_conic, 0.02);
  EXPECT_LE(worst, 0.01);
  // About 95 %: at least 30 of 36.
  EXPECT_GE(within, count * 5 / 6) << within << " of " << count << " within 2 sd";
}

TEST_F(RonchiPhotosTest, ATurnedDownEdgeShowsInTheOuterZonesReading) {
  // 0.05 waves of wavefront at the rim: 14 nm of glass.
  const RonchiMirror mirror = turned_down_edge(0.025 * kWaveMm);
  const std::vector<double> expected = truth(mirror);
  const std::vector<double> perfect = truth(RonchiMirror{});
  const std::string list = shots("edge", mirror, pair(7), {-5.8, 7.2});
  ASSERT_EQ(run("ronchi-photos " + kExample + " " + list + " --gamma 2.2 --json"), 0) << err_;
  const nlohmann::json out = nlohmann::json::parse(out_);
  const nlohmann::json& zones = out["zones"];
  const std::vector<double> miss = errors(zones, expected);
  const std::vector<double> from_perfect = errors(zones, perfect);
  const double sd = zones[5]["sd_mm"].get<double>();
  RecordProperty("outer_zone_shift_mm", std::to_string(from_perfect[5]) + " (true " +
                                            std::to_string(expected[5] - perfect[5]) + "), sd " +
                                            std::to_string(sd));
  // The edge moves the outer zone's reading by some 0.08 mm, many times
  // its uncertainty, and the reading is the true one.
  EXPECT_GT(expected[5] - perfect[5], 0.05);
  EXPECT_GT(from_perfect[5], 5 * sd) << from_perfect[5] << " sd " << sd;
  EXPECT_NEAR(miss[5], 0, std::max(0.01, 2 * sd));
}

TEST_F(RonchiPhotosTest, TwoGratingDirectionsGiveTheAstigmatism) {
  // Surface astigmatism A (rho / a)^2 cos 2 theta: the meridians' radii
  // differ by 4 A R^2 / a^2, a wavefront PV of 4 A.
  const double a_mm = 0.0625 * kWaveMm;  // 0.25 waves PV of wavefront
  RonchiMirror mirror;
  mirror.error_height = [a_mm](double x, double y) { return a_mm * (x * x - y * y) / 1e4; };
  mirror.error_gradient = [a_mm](double x, double y) {
    return std::pair<double, double>{2 * a_mm * x / 1e4, -2 * a_mm * y / 1e4};
  };
  std::vector<RonchiShot> list = pair(11);
  for (RonchiShot shot : pair(21)) {
    shot.axis_deg += 90;
    list.push_back(shot);
  }
  // One micrometer's zero for all four, each typed to a hundredth.
  const std::string path_list = shots("astigmatic", mirror, list, {-6, 7, -6, 7}, true);
  ASSERT_EQ(run("ronchi-photos " + kExample + " " + path_list + " --gamma 2.2 --json"), 0) << err_;
  const nlohmann::json out = nlohmann::json::parse(out_);
  ASSERT_TRUE(out["astigmatism"].is_object()) << out.dump(2);
  RecordProperty("astigmatism_pv_waves", out["astigmatism"]["pv_waves"].dump() + " sd " +
                                             out["astigmatism"]["pv_sd_waves"].dump());
  EXPECT_NEAR(out["astigmatism"]["pv_waves"].get<double>(), 0.25,
              std::max(0.01, 3 * out["astigmatism"]["pv_sd_waves"].get<double>()));
  ASSERT_EQ(out["meridians"].size(), 2u);
}

TEST_F(RonchiPhotosTest, TheAppendedSetReportsWhatTheFoucaultReadingsOfTheMirrorDo) {
  // An under-corrected paraboloid, the commonest mirror on the way.
  RonchiMirror mirror;
  mirror.conic = -0.8;
  const std::vector<double> expected = window_truth(mirror);
  // The notebook: the example's mirror and one Foucault set, read through
  // the zone screen by an exact tester.
  const notebook::Notebook book = notebook::read_notebook(kExample);
  std::string text =
      "[mirror]\nname = \"200 f/6\"\ndiameter = 200\nradius_of_curvature = 2400\nconic = -1\n"
      "obstruction = 40\nzones = [30, 50, 65, 78, 90, 100]\n\n[[set]]\n"
      "date = 2026-12-20\nsession = \"foucault\"\nreadings = [";
  for (std::size_t z = 0; z < expected.size(); ++z) {
    text += (z ? ", " : "") + std::to_string(expected[z]);
  }
  text += "]\n";
  const std::string notebook = write("mirror.toml", text);
  const std::string list = shots("append", mirror, pair(31), {-5.9, 7.1});
  ASSERT_EQ(run("ronchi-photos " + notebook + " " + list +
                " --gamma 2.2 --append --session ronchi --date 2026-12-21"),
            0)
      << err_;
  EXPECT_EQ(read("mirror.toml").substr(0, text.size()), text);
  ASSERT_EQ(run(notebook + " --session foucault --json"), 0) << err_;
  const nlohmann::json foucault = nlohmann::json::parse(out_);
  ASSERT_EQ(run(notebook + " --session ronchi --json"), 0) << err_;
  const nlohmann::json ronchi = nlohmann::json::parse(out_);
  ASSERT_TRUE(ronchi["confidence"].is_object());
  for (const char* figure : {"wavefront_rms_waves", "best_fit_conic"}) {
    const double sd = ronchi["confidence"][figure]["sd"].get<double>();
    const double foucault_value = figure == std::string("best_fit_conic")
                                      ? foucault["best_fit_conic"].get<double>()
                                      : foucault["wavefront"]["rms_waves"].get<double>();
    const double ronchi_value = figure == std::string("best_fit_conic")
                                    ? ronchi["best_fit_conic"].get<double>()
                                    : ronchi["wavefront"]["rms_waves"].get<double>();
    EXPECT_NEAR(ronchi_value, foucault_value, 3 * sd) << figure;
  }
  for (std::size_t z = 0; z < expected.size(); ++z) {
    const nlohmann::json& zone = ronchi["zones"][z];
    EXPECT_NEAR(zone["corrected_error_mm"].get<double>(),
                foucault["zones"][z]["corrected_error_mm"].get<double>(), 0.01)
        << "zone " << z + 1;
  }
}

TEST_F(RonchiPhotosTest, PhotographsThatCannotBeReadAreRefusedWithTheReason) {
  // A sphere with the grating at its centre of curvature: one even grey,
  // no band to read.
  RonchiMirror sphere;
  sphere.conic = 0;
  std::vector<RonchiShot> near = pair(41);
  near[0].offset_mm = 0.02;
  near.resize(1);
  const std::string few = shots("few", sphere, near, {0});
  EXPECT_EQ(run("ronchi-photos " + kExample + " " + few + " --gamma 2.2"), 1);
  EXPECT_NE(err_.find("band edges"), std::string::npos) << err_;
  EXPECT_NE(err_.find("shot0.jpg"), std::string::npos) << err_;
  EXPECT_TRUE(out_.empty());

  // Rings round the centre, which no grating before a mirror draws.
  fs::create_directories(path("rings"));
  std::vector<std::uint8_t> grey(800 * 600, 0);
  for (int r = 0; r < 600; ++r) {
    for (int c = 0; c < 800; ++c) {
      const double rho = std::hypot(c + 0.5 - 400, r + 0.5 - 300);
      if (rho < 260)
        grey[static_cast<std::size_t>(r * 800 + c)] = std::fmod(rho, 40) < 20 ? 220 : 20;
    }
  }
  write("rings/rings.png",
        frames::encode_png(800, 600, 1, 8, std::vector<std::uint16_t>(grey.begin(), grey.end())));
  const std::string rings = write("rings/frames.csv", "file,offset_mm\nrings.png,-6\n");
  EXPECT_EQ(run("ronchi-photos " + kExample + " " + rings), 1);
  EXPECT_NE(err_.find("fit no surface"), std::string::npos) << err_;

  // The list's own faults, named by line.
  const struct {
    const char* text;
    const char* message;
  } lists[] = {
      {"file,knife_mm\na.jpg,1\n", "expected the header \"file,offset_mm\""},
      {"file,offset_mm\na.jpg,one\n", ":2: the offset \"one\" is not a number"},
      {"file,offset_in,axis_deg\na.jpg,0.1\n", ":2: expected 3 fields, found 2"},
      {"file,offset_mm,axis_deg\na.jpg,0.1,east\n", ":2: axis_deg \"east\""},
  };
  for (const auto& c : lists) {
    const std::string bad = write("bad.csv", c.text);
    EXPECT_EQ(run("ronchi-photos " + kExample + " " + bad), 1) << c.text;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
}

TEST_F(RonchiPhotosTest, TheTextThePageAndTheOptions) {
  const std::string list = shots("page", RonchiMirror{}, pair(51), {-6, 7});
  ASSERT_EQ(run("ronchi-photos " + kExample + " " + list +
                " --gamma 2.2 --date 2026-12-21 --html " + path("page.html")),
            0)
      << err_;
  const std::size_t conic = out_.find("Best-fit conic: ");
  ASSERT_NE(conic, std::string::npos) << out_;
  EXPECT_NEAR(std::stod(out_.substr(conic + 16)), -1, 0.02) << out_;
  EXPECT_NE(out_.find("[[set]]\ndate = 2026-12-21\nnotes = \"from Ronchi photographs "
                      "frames.csv\"\nreadings = ["),
            std::string::npos)
      << out_;
  const std::string page = read("page.html");
  EXPECT_NE(page.find("data:image/png;base64,"), std::string::npos);
  EXPECT_NE(page.find("<path d=\"M"), std::string::npos);  // the fitted bands

  EXPECT_EQ(
      run("ronchi-photos " + kExample + " " + list + " --lines-per-mm 4 --lines-per-inch 100"), 2);
  EXPECT_EQ(run("ronchi-photos " + kExample + " " + list + " --disc 1,2"), 2);
  EXPECT_EQ(run("ronchi-photos " + kExample + " " + list + " --rings 8 --append"), 2);
}

}  // namespace
}  // namespace foucault::report
