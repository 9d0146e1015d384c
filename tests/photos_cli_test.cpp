// foucault-report photos from the outside: the set it writes, the set it
// adds to a notebook, the dense set of thin rings, and the inputs it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "analysis/surface.h"
#include "notebook/notebook.h"
#include "tests/support/program_run.h"
#include "tools/frames/frame_maker.h"

namespace foucault::report {
namespace {

namespace fs = std::filesystem;

// Tests that pass --append work on a copy of this notebook, because that option writes into the
// file it is given.
const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

// The fixture makes synthetic frames of a known mirror and runs the report command on them, so a
// test can compare what is read from the pictures with what was drawn into them. The helpers path
// and read, and the captured out_ and err_, come from the base class.
class PhotosCliTest : public testing::ProgramRunTest {
 protected:
  PhotosCliTest() : ProgramRunTest("foucault-photos") {}

  // Returns the command's exit status; the tests then look at out_ and err_, which belong to the
  // latest run only, so they must be read before the next call.
  int run(const std::string& arguments) { return run_captured(testing::report_command(arguments)); }

  // Frames of the example's mirror, perfect unless `surface` is given.
  std::string frames(const std::string& name, int width, double step,
                     const analysis::Surface* surface = nullptr, bool mask = true) {
    const notebook::Notebook book = notebook::read_notebook(kExample);
    frames::FrameRun r;
    r.mirror = book.mirror;
    r.surface = surface;
    r.width = width;
    r.height = width * 3 / 4;
    // The disc scales with the frame: a width of 640 gives a height of 480, a radius of 216 and
    // the centre (320, 240). Tests that state the disc in pixels rely on these proportions.
    r.radius_px = 0.45 * r.height;
    r.centre_x_px = r.width / 2.0;
    r.centre_y_px = r.height / 2.0;
    r.mask = mask;
    // The limits start far beyond any reading, so the first radius replaces both.
    double low = 1e300;
    double high = -1e300;
    analysis::Surface none;
    for (double rho = 1; rho <= 100; rho += 1) {
      // These values serve only to choose the knife's range. A given surface supplies its own
      // nulls; otherwise the theory is taken from a zero at 15 mm.
      const double x = surface ? analysis::null_reading_mm(book.mirror, *surface, rho)
                               : analysis::theoretical_reading(book.mirror, rho) -
                                     analysis::theoretical_reading(book.mirror, 15);
      low = std::min(low, x);
      high = std::max(high, x);
    }
    // The 0.6 mm added at each end puts frames on both sides of the innermost and outermost nulls.
    // A zone whose null is not bracketed makes the command refuse the whole set.
    r.knife_mm = frames::knife_steps(low - 0.6, high + 0.6, step);
    fs::create_directories(path(name));
    // The path returned is that of the list of frames, which the tests hand to the command and
    // which one of them rewrites.
    return frames::write_frame_run(r, path(name));
  }
};

// The whole path is checked here: frames are drawn from theory, the command finds the disc and the
// nulls, and its readings must give the theory back.
TEST_F(PhotosCliTest, APerfectMirrorReadsItsTheoryAtTheEffectiveRadii) {
  const std::string list = frames("perfect", 640, 0.05);
  ASSERT_EQ(run("photos " + kExample + " " + list + " --json"), 0) << err_;
  const nlohmann::json out = nlohmann::json::parse(out_);
  const notebook::Notebook book = notebook::read_notebook(kExample);
  const std::vector<double> h = analysis::effective_radii(book.mirror);
  ASSERT_EQ(out["zones"].size(), h.size());
  for (std::size_t i = 0; i < h.size(); ++i) {
    // Readings count from the first zone, so the theory is reduced by its value at h[0] and zone 1
    // must itself read 0. The tolerance of 0.002 mm is a twenty-fifth of the 0.05 mm knife step,
    // so the null has to be found between frames, not at the nearest one.
    const double theory = analysis::theoretical_reading(book.mirror, h[i]) -
                          analysis::theoretical_reading(book.mirror, h[0]);
    EXPECT_NEAR(out["zones"][i]["reading_mm"].get<double>(), theory, 0.002) << "zone " << i + 1;
    EXPECT_GE(out["zones"][i]["frames_used"].get<int>(), 3);
    EXPECT_GT(out["zones"][i]["sd_mm"].get<double>(), 0);
  }
  EXPECT_NEAR(out["disc"]["radius_px"].get<double>(), 0.45 * 480, 0.3);
  EXPECT_NEAR(out["disc"]["x_px"].get<double>(), 320, 0.3);
}

TEST_F(PhotosCliTest, AFlatFrameTakesOutTheVignetting) {
  const notebook::Notebook book = notebook::read_notebook(kExample);
  frames::FrameRun r;
  r.mirror = book.mirror;
  r.width = 640;
  r.height = 480;
  r.radius_px = 216;
  r.centre_x_px = 320;
  r.centre_y_px = 240;
  // This stays set when the same run is reused for the flat frame below, so both carry the same
  // fall of light towards the edges.
  r.vignetting = 0.3;
  r.knife_mm = frames::knife_steps(-0.6, 2.5, 0.05);
  fs::create_directories(path("run"));
  const std::string list = frames::write_frame_run(r, path("run"));
  // A slit so wide that every window is half lit whatever the knife: the
  // light of the frame with the knife withdrawn, up to a factor.
  r.slit_mm = 1e6;
  // One knife position gives one picture, frame_000.png, which is passed to --flat.
  r.knife_mm = {0};
  // A folder of its own keeps the flat frame from overwriting the frame_000.png of the run being
  // measured.
  fs::create_directories(path("flat"));
  frames::write_frame_run(r, path("flat"));
  ASSERT_EQ(run("photos " + kExample + " " + list + " --json --flat " + path("flat/frame_000.png")),
            0)
      << err_;
  const nlohmann::json out = nlohmann::json::parse(out_);
  const std::vector<double> h = analysis::effective_radii(book.mirror);
  for (std::size_t i = 0; i < h.size(); ++i) {
    // The tolerance is the same as for the frames without vignetting, so the correction may cost
    // no accuracy.
    const double theory = analysis::theoretical_reading(book.mirror, h[i]) -
                          analysis::theoretical_reading(book.mirror, h[0]);
    EXPECT_NEAR(out["zones"][i]["reading_mm"].get<double>(), theory, 0.002) << "zone " << i + 1;
  }
}

TEST_F(PhotosCliTest, AppendAddsASetThatTheReportAveragesWithTheTypedOnes) {
  const std::string list = frames("run", 320, 0.1);
  const std::string notebook = path("mirror.toml");
  fs::copy_file(kExample, notebook);
  const std::string before = read("mirror.toml");
  ASSERT_EQ(run("photos " + notebook + " " + list + " --append --date 2026-12-12T23:00:00"), 0)
      << err_;
  const std::string after = read("mirror.toml");
  // The old text must survive byte for byte as the start of the new one; only then is the
  // remainder, taken below, exactly what was appended.
  ASSERT_EQ(after.substr(0, before.size()), before);
  const std::string added = after.substr(before.size());
  EXPECT_NE(added.find("[[set]]\ndate = 2026-12-12T23:00:00\n"), std::string::npos) << added;
  EXPECT_NE(added.find("notes = \"from photographs frames.csv\"\nreadings = ["), std::string::npos);
  EXPECT_NE(added.find("readings_sd = ["), std::string::npos);
  // Standard output shows the same set.
  EXPECT_NE(added.find(out_), std::string::npos);

  ASSERT_EQ(run(notebook + " --json --monte-carlo 0"), 0) << err_;
  const nlohmann::json report = nlohmann::json::parse(out_);
  // Six is the five sets the example already holds plus the one appended. The first zone's count
  // is six too, so the photographed reading is averaged there like a typed one.
  EXPECT_EQ(report["session"]["sets"], 6);
  EXPECT_EQ(report["zones"][0]["n"], 6);
}

TEST_F(PhotosCliTest, ThinRingsWithoutAScreenGiveTheMirrorsWavefront) {
  // An under-corrected paraboloid, 80 % of its correction, read in six zones.
  notebook::Notebook book = notebook::read_notebook(kExample);
  analysis::ReadingSet set;
  set.date = "2026-12-20";
  const std::vector<double> h = analysis::effective_radii(book.mirror);
  for (double r : h) {
    // Scaling the differences from the first zone, not the raw theory, leaves zone 1 at 0 and
    // shrinks every other reading to 80 %.
    set.readings_mm.push_back(0.8 * (analysis::theoretical_reading(book.mirror, r) -
                                     analysis::theoretical_reading(book.mirror, h[0])));
  }
  // This analysis plays two parts: its surface is what the frames are drawn from, and its
  // wavefront is the answer the photographs must give back.
  const analysis::Analysis known = analysis::analyse(book.mirror, {set}, analysis::Options{});
  const analysis::Surface surface =
      analysis::make_surface(book.mirror, known, analysis::SurfaceModel::steps);
  // The last argument leaves out the mask, so the rings asked for with --rings are not tied to the
  // screen's windows.
  const std::string list = frames("rings", 640, 0.05, &surface, false);
  ASSERT_EQ(run("photos " + kExample + " " + list + " --rings 30 --json"), 0) << err_;
  const nlohmann::json report = nlohmann::json::parse(out_);
  ASSERT_EQ(report["zones"].size(), 30u);
  const double rms = report["wavefront"]["rms_waves"].get<double>();
  // The tolerance is relative, 5 % of the known value, since six zones and thirty rings sample the
  // same surface differently.
  EXPECT_NEAR(rms, known.wavefront.rms_waves, 0.05 * known.wavefront.rms_waves);
  // The rings' rho^2-weighted radii stand as the effective radii.
  EXPECT_NEAR(report["zones"][29]["effective_radius_mm"].get<double>(),
              3 * (std::pow(100, 4) - std::pow(100 - 10.0 / 3, 4)) /
                  (4 * (std::pow(100, 3) - std::pow(100 - 10.0 / 3, 3))),
              1e-9);
  EXPECT_FALSE(report["confidence"].is_null());
}

TEST_F(PhotosCliTest, BadInputsAreRefusedWithOneMessageAndNothingWritten) {
  const std::string list = frames("run", 160, 0.2);
  const std::string folder = path("run");
  // The intact list and frame are kept in memory so that each case can start from a sound run.
  const std::string good = read("run/frames.csv");
  const std::string frame = read("run/frame_001.png");
  // Each case damages one thing in the run folder and names a part of the message expected for it.
  struct Case {
    std::string name;
    std::function<void()> damage;
    std::string message;
  };
  const auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  };
  const auto list_with = [&](const std::string& text) { put("frames.csv", text); };
  // A PNG header claiming 100 000 x 100 000 pixels, and nothing after it.
  std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\0\0\0\0", 29);
  const std::vector<Case> cases = {
      {"missing", [&] { fs::remove(folder + "/frame_001.png"); }, "frame_001.png: cannot be read"},
      {"truncated", [&] { put("frame_001.png", frame.substr(0, frame.size() / 2)); },
       "frame_001.png: a damaged PNG"},
      {"not an image", [&] { put("frame_001.png", "hello, world\n"); },
       "frame_001.png: not a PNG or JPEG image"},
      {"another size",
       [&] {
         // This is a sound PNG of 40 x 30 = 1200 samples, so only its size can be the reason for
         // refusal.
         put("frame_001.png", frames::encode_png(40, 30, 1, 8, std::vector<std::uint16_t>(1200)));
       },
       "every frame must be the same size"},
      {"huge header", [&] { put("frame_001.png", huge); }, "over the 100 megapixels"},
      {"bad line", [&] { list_with("file,knife_mm\nframe_000.png,0.1\nframe_001.png,abc\n"); },
       "frames.csv:3: the knife reading \"abc\" is not a number"},
      {"bad header", [&] { list_with("name,knife\nframe_000.png,0.1\n"); },
       "frames.csv:1: expected the header"},
      {"two frames", [&] { list_with("file,knife_mm\nframe_000.png,0\nframe_001.png,0.1\n"); },
       "2 frames; at least 3 are needed"},
      {"no disc",
       [&] {
         const std::string black =
             frames::encode_png(160, 120, 1, 8, std::vector<std::uint16_t>(19200));
         // Three black frames of the run's own size meet the minimum count, so the command gets as
         // far as looking for the disc.
         for (const char* name : {"b0.png", "b1.png", "b2.png"}) put(name, black);
         list_with("file,knife_mm\nb0.png,0\nb1.png,0.1\nb2.png,0.2\n");
       },
       "no mirror found on the frames"},
      {"truncated JPEG",
       [&] {
         const std::string jpeg =
             frames::encode_jpeg(160, 120, 1, std::vector<std::uint8_t>(19200, 128), 85);
         // The JPEG bytes go under a .png name, yet the message must speak of a damaged JPEG: the
         // format is told from the content, not the extension.
         put("frame_001.png", jpeg.substr(0, jpeg.size() - 40));
       },
       "frame_001.png: a damaged JPEG"},
  };
  const std::string notebook = path("mirror.toml");
  fs::copy_file(kExample, notebook);
  const std::string before = read("mirror.toml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are restored before the damage is done; otherwise one case's fault would carry
    // over and hide the next one's message.
    put("frames.csv", good);
    put("frame_001.png", frame);
    c.damage();
    // Asking for --append and --html together lets one run show that neither the notebook nor the
    // page is written after a failure.
    EXPECT_EQ(run("photos " + notebook + " " + list + " --append --html " + path("page.html")), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    // Exactly one newline means one message, with no second error following from the first.
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_EQ(out_, "");
    EXPECT_EQ(read("mirror.toml"), before);
    EXPECT_FALSE(fs::exists(path("page.html")));
  }
}

TEST_F(PhotosCliTest, AZoneItsFramesDoNotBracketIsNamedWithTheKnifeItNeeds) {
  const std::string list = frames("run", 320, 0.1);
  // Only the frames before the outer zones' nulls.
  std::ifstream in(list);
  std::string line;
  std::string kept;
  while (std::getline(in, line)) {
    // The header is tested first because std::stod throws on text that is not a number. Data lines
    // are kept when the knife reading after the comma is below 0.9 mm.
    if (line.rfind("file", 0) == 0 || std::stod(line.substr(line.find(',') + 1)) < 0.9) {
      kept += line + "\n";
    }
  }
  // The stream is a temporary, so the shortened list is flushed and closed at the end of this
  // statement, before the command reads it.
  std::ofstream(list) << kept;
  // The disc given: the right windows of the outer zones are dark on every
  // frame, and a disc found on the lit windows would lean to the left.
  EXPECT_EQ(run("photos " + kExample + " " + list + " --disc 160,120,108"), 1);
  EXPECT_NE(err_.find("no set is written"), std::string::npos) << err_;
  EXPECT_NE(err_.find("zone 6: its null is not bracketed"), std::string::npos) << err_;
  EXPECT_NE(err_.find("take frames with the knife from"), std::string::npos) << err_;
  // Zone 1 still has frames on both sides of its null, so the message must leave it out, though
  // the set as a whole is refused.
  EXPECT_EQ(err_.find("zone 1:"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
}

}  // namespace
}  // namespace foucault::report
