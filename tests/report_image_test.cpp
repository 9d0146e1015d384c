// foucault-report image: the PNG it writes, the notebook's units, and what
// it refuses.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/cli.h"
#include "tests/support/scratch_directory.h"

namespace foucault::report {
namespace {

// The tests call the program's run() inside the test process, with an argument vector and two
// temporary streams, and judge it by its status, its output and the files it leaves. The fixture
// keeps the last error text in err_ for assertions to search and print, and turns a written PNG
// back into grey levels so that pixels can be compared. Notebooks come from the example in the
// source tree or are written into the fixture's scratch directory, which also receives the
// pictures.
const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

// A number with every digit a double has, so that inches lose nothing.
std::string digits(double value) {
  // The longest "%.17g" result is 24 characters, such as a negative number with a three-digit
  // exponent, so 32 leaves room for the final null.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// One mirror written in millimetres or in inches, with one set read on a
// micrometer in the same units.
std::string notebook_in(bool inches) {
  // The number of millimetres in one unit of the notebook: with inches, n(150) writes 150 / 25.4,
  // about 5.9055.
  const double u = inches ? 25.4 : 1;
  const auto n = [u](double mm) { return digits(mm / u); };
  // The conic constant is a pure number, so it alone among the mirror's values does not go through
  // n. The radius of curvature is twice the focal length: 2400 mm over 150 mm gives the f/8 of the
  // name.
  return std::string("[mirror]\nname = \"150 f/8\"\nunits = \"") + (inches ? "in" : "mm") +
         "\"\ndiameter = " + n(150) + "\nradius_of_curvature = " + n(2400) +
         "\nconic = -1\nzones = [" + n(30) + ", " + n(55) + ", " + n(75) + "]\n\n[[set]]\n" +
         "date = 2026-12-20\nreadings = [" + n(0.1) + ", " + n(0.4) + ", " + n(0.85) + "]\n";
}

class ReportImageTest : public testing::ScratchDirectoryTest {
 protected:
  ReportImageTest() : ScratchDirectoryTest("foucault-report-image") {}

  // Takes the arguments without the program's name, which it puts first as argv[0]. The vector is
  // a copy and is not changed once argv points into its strings, so those pointers hold throughout
  // run().
  int run_report(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "foucault-report");
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = run(static_cast<int>(argv.size()), argv.data(), {out, err});
    // Read before fclose, since a tmpfile is deleted when it is closed.
    err_ = contents(err);
    std::fclose(out);
    std::fclose(err);
    return status;
  }

  // Rewinds first because writing left the position at the end, and C asks for a repositioning
  // between writing to and reading from one stream. The int keeps EOF distinct from a byte of
  // 0xFF.
  static std::string contents(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  // The grey levels of a PNG written, and its size.
  struct Grey {
    unsigned width = 0;
    unsigned height = 0;
    // One byte a pixel, row after row from the top: a pixel is at row * width + column.
    std::vector<unsigned char> levels;
  };

  // Data that libpng cannot begin to read gives an empty Grey with both sizes 0.
  Grey decode(const std::string& name) const {
    const std::string png = read(name);
    png_image image{};
    // libpng refuses the structure unless its version is set before the first call.
    image.version = PNG_IMAGE_VERSION;
    Grey grey;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return grey;
    // Set after the header is read and before PNG_IMAGE_SIZE, which works out the buffer from the
    // format and the dimensions.
    image.format = PNG_FORMAT_GRAY;
    grey.width = image.width;
    grey.height = image.height;
    grey.levels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, as the tests' indexing expects.
    png_image_finish_read(&image, nullptr, grey.levels.data(), 0, nullptr);
    return grey;
  }

  // The error stream of the latest run_report; each call replaces it.
  std::string err_;
};

TEST_F(ReportImageTest, WritesTheFoucaultAndRonchiImagesOfTheExample) {
  ASSERT_EQ(run_report({"image", "foucault", kExample, "--at", "1.1", "--png", path("f.png")}), 0)
      << err_;
  ASSERT_EQ(run_report({"image", "ronchi", kExample, "--lines-per-inch", "100", "--at", "-3",
                        "--png", path("r.png"), "--size", "200", "--mask"}),
            0)
      << err_;
  // That command gave no --size, so 512 is the default.
  const Grey foucault = decode("f.png");
  EXPECT_EQ(foucault.width, 512u);
  EXPECT_EQ(foucault.height, 512u);
  const Grey ronchi = decode("r.png");
  ASSERT_EQ(ronchi.width, 200u);
  ASSERT_EQ(ronchi.height, 200u);
  // The corners lie outside the disc, and through the mask so does the
  // vertical diameter; the horizontal one shows bands, light and dark.
  EXPECT_EQ(foucault.levels.front(), 0);
  // Row 10 and column 100 of a picture 200 wide, index 2100.
  EXPECT_EQ(ronchi.levels[10 * 200 + 100], 0);
  int light = 0;
  int dark = 0;
  // Walks 160 pixels along row 100, leaving 20 out at each end to keep clear of the disc's edge.
  for (int column = 20; column < 180; ++column) {
    const int level = ronchi.levels[100 * 200 + column];
    light += level > 200;
    // Darkness in columns 95 to 105 is not counted, so the very centre cannot pass for a dark
    // band.
    dark += level < 50 && (column < 95 || column > 105);
  }
  // Both counts are needed: an evenly light or evenly dark row fails one of them, and an even
  // middle grey fails both.
  EXPECT_GT(light, 20);
  EXPECT_GT(dark, 20);
}

TEST_F(ReportImageTest, LengthsAreInTheNotebooksUnits) {
  // The same mirror and readings, in millimetres and in inches, with the
  // knife, slit and cut typed in each notebook's own units.
  write("mm.toml", notebook_in(false));
  write("in.toml", notebook_in(true));
  for (const char* pattern : {"foucault", "ronchi"}) {
    SCOPED_TRACE(pattern);
    ASSERT_EQ(run_report({"image", pattern, path("mm.toml"), "--at", "0.4", "--slit", "0.08",
                          "--cut", "0.01", "--png", path("mm.png"), "--size", "128"}),
              0)
        << err_;
    // 0.4 mm becomes about 0.015748 in, passed with 17 digits so that the conversion adds no
    // visible error.
    ASSERT_EQ(run_report({"image", pattern, path("in.toml"), "--at", digits(0.4 / 25.4), "--slit",
                          digits(0.08 / 25.4), "--cut", digits(0.01 / 25.4), "--png",
                          path("in.png"), "--size", "128"}),
              0)
        << err_;
    const Grey mm = decode("mm.png");
    const Grey in = decode("in.png");
    ASSERT_EQ(mm.levels.size(), in.levels.size());
    int differ = 0;
    for (std::size_t i = 0; i < mm.levels.size(); ++i) differ += mm.levels[i] != in.levels[i];
    // Two pixels out of 128 * 128 = 16384, whatever the size of the difference in each.
    EXPECT_LE(differ, 2);  // the last digit's rounding, at a level's boundary
  }
}

TEST_F(ReportImageTest, TheReportsSurfaceModelIsTheOtherRunsOtherModel) {
  // --surface smooth reports as its own the figures that the default run
  // gives as the other model's, and names its model.
  const auto json_of = [&](std::vector<std::string> arguments) {
    // Runs the program itself instead of using run_report, which discards the standard output
    // where the JSON is written.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    arguments.insert(arguments.begin(),
                     {"foucault-report", kExample, "--json", "--monte-carlo", "0"});
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    // EXPECT, not ASSERT: the latter returns without a value, which a lambda returning JSON does
    // not allow.
    EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), {out, err}), 0) << contents(err);
    const nlohmann::json report = nlohmann::json::parse(contents(out));
    std::fclose(out);
    std::fclose(err);
    return report;
  };
  const nlohmann::json steps = json_of({});
  const nlohmann::json smooth = json_of({"--surface", "smooth"});
  EXPECT_EQ(steps["surface_model"], "steps");
  EXPECT_EQ(smooth["surface_model"], "smooth");
  // Compared without a tolerance: both runs must arrive at the same double.
  EXPECT_EQ(smooth["wavefront"]["rms_waves"], steps["other_model"]["wavefront_rms_waves"]);
  EXPECT_EQ(smooth["wavefront"]["pv_waves"], steps["other_model"]["wavefront_pv_waves"]);
  EXPECT_EQ(smooth["other_model"]["strehl"], steps["wavefront"]["strehl"]);
  // Shows that the two models really differ here; otherwise the equalities above would hold even
  // if --surface had no effect.
  EXPECT_NE(smooth["wavefront"]["pv_waves"], steps["wavefront"]["pv_waves"]);
  // The zone table's readings and theory do not depend on the model.
  EXPECT_EQ(smooth["zones"][3]["reading_mm"], steps["zones"][3]["reading_mm"]);
}

// The measured mirror is drawn on the smooth surface unless the steps are
// asked for: their slope jumps at every zone boundary, a ring on the picture
// that a mirror maker would take for a zone. The same holds for the HTML
// report's pictures, whatever model its figures use.
TEST_F(ReportImageTest, TheMeasuredMirrorIsSmoothUnlessTheStepsAreAsked) {
  const auto draw = [&](const std::string& name, std::vector<std::string> more) {
    std::vector<std::string> arguments = {"image", "foucault", kExample,  "--at",
                                          "1.104", "--png",    path(name)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    EXPECT_EQ(run_report(arguments), 0) << err_;
    return read(name);
  };
  const std::string plain = draw("plain.png", {});
  EXPECT_EQ(plain, draw("smooth.png", {"--surface", "smooth"}));
  EXPECT_NE(plain, draw("steps.png", {"--surface", "steps"}));
  // Along the horizontal diameter, over the inner zones, the largest jump
  // from one pixel to the next: a seam under the steps (the dot at the
  // centre, the ring at 30 mm), none on the smooth surface.
  const auto largest_jump = [&](const std::string& name) {
    const Grey grey = decode(name);
    int jump = 0;
    const unsigned row = grey.height / 2;
    for (unsigned column = grey.width / 2 - 100; column < grey.width / 2 + 100; ++column) {
      const int a = grey.levels[row * grey.width + column];
      const int b = grey.levels[row * grey.width + column + 1];
      jump = std::max(jump, std::abs(a - b));
    }
    return jump;
  };
  EXPECT_GE(largest_jump("steps.png"), 3 * std::max(1, largest_jump("plain.png")));

  const auto tester_section = [&](const std::string& name, std::vector<std::string> more) {
    std::vector<std::string> arguments = {kExample, "--monte-carlo", "0", "--html", path(name)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    EXPECT_EQ(run_report(arguments), 0) << err_;
    const std::string html = read(name);
    const std::size_t begin = html.find("<section id=\"tester\"");
    return html.substr(begin, html.find("</section>", begin) - begin);
  };
  const std::string page = tester_section("plain.html", {});
  EXPECT_EQ(page, tester_section("smooth.html", {"--surface", "smooth"}));
  EXPECT_NE(page, tester_section("steps.html", {"--surface", "steps"}));
}

// Through --mask the windows are those the mask subcommand cuts: a bridge of
// card on every zone boundary, the window open between.
TEST_F(ReportImageTest, TheMaskShowsTheWindowsAsTheCardHasThem) {
  // The target at zone 3's null (h 57.5 mm): its window is an even grey.
  ASSERT_EQ(run_report({"image", "foucault", kExample, "--target", "--at", "0.559", "--mask",
                        "--png", path("mask.png")}),
            0)
      << err_;
  const Grey grey = decode("mask.png");
  const double px_per_mm = 512 / 2 * 0.92 / 100;
  const auto level_at = [&](double x_mm) {
    const auto column = static_cast<unsigned>(256 + x_mm * px_per_mm);
    return static_cast<int>(grey.levels[256 * grey.width + column]);
  };
  for (double side : {-1.0, 1.0}) {
    SCOPED_TRACE(side);
    EXPECT_GT(level_at(side * 57.5), 60);  // zone 3's window
    EXPECT_EQ(level_at(side * 50), 0);     // the bridges on its boundaries
    EXPECT_EQ(level_at(side * 65), 0);
    EXPECT_EQ(level_at(side * 0.5), 0);  // and at the centre
  }
}

TEST_F(ReportImageTest, RefusesWhatItCannotDrawAndWritesNothing) {
  write("bad.toml", "[mirror]\ndiameter = 100\n");
  const struct {
    std::vector<std::string> arguments;
    // 2 for arguments that are refused, 1 for a notebook that cannot be used or a picture that
    // cannot be written.
    int status;
    const char* message;
  } cases[] = {
      {{"image", "foucault", kExample, "--png", "x.png"}, 2, "--at"},
      {{"image", "shadow", kExample, "--at", "1", "--png", "x.png"}, 2, "pattern"},
      {{"image", "foucault", kExample, "--at", "nan", "--png", "x.png"}, 2, "--at"},
      {{"image", "foucault", kExample, "--at", "1", "--png", "x.png", "--size", "63"}, 2, "--size"},
      {{"image", "foucault", kExample, "--at", "1", "--png", "x.png", "--size", "4097"},
       2,
       "--size"},
      {{"image", "foucault", kExample, "--at", "1", "--png", "x.png", "--slit", "-0.1"},
       2,
       "--slit"},
      {{"image", "foucault", kExample, "--at", "1", "--png", "x.png", "--lines-per-mm", "4"},
       2,
       "--lines-per-mm"},
      {{"image", "ronchi", kExample, "--at", "1", "--png", "x.png", "--lines-per-mm", "4",
        "--lines-per-inch", "100"},
       2,
       "--lines-per"},
      {{"image", "ronchi", kExample, "--at", "1", "--png", "x.png", "--lines-per-mm", "0"},
       2,
       "--lines-per-mm"},
      {{"image", "foucault", kExample, "--at", "1", "--png", "x.png", "--session", "none"},
       2,
       "--session"},
      {{"image", "foucault", kExample, "--at", "1", "--png", "x.png", "--knife-side", "up"},
       2,
       "--knife-side"},
      {{"image", "foucault", "bad.toml", "--at", "1", "--png", "x.png"}, 1, "bad.toml"},
      {{"image", "foucault", kExample, "--at", "1", "--png", "no/such/folder/x.png"},
       1,
       "cannot be written"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    for (std::string& a : arguments) {
      // Only these names are moved into the scratch directory. The "no/" one then points to a
      // folder that does not exist there.
      if (a == "bad.toml" || a == "x.png" || a.rfind("no/", 0) == 0) a = path(a);
    }
    SCOPED_TRACE(arguments[1] + " " + arguments.back());
    EXPECT_EQ(run_report(arguments), c.status) << err_;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    // Checked after each case, so a picture left by one refusal is not blamed on a later one.
    EXPECT_EQ(read("x.png"), "");
  }
}

}  // namespace
}  // namespace foucault::report
