// Photographs as real cameras and testers make them, from a model written
// here apart from the reader: each pixel's brightness under the knife, on a
// mirror behind a zone screen, then the camera's faults. Each condition
// must read within 0.003 mm RMS with standard errors that cover the truth,
// or be refused with a message naming its cause: never a wrong set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>

#include "notebook/notebook.h"
#include "report/photo_reading.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/scratch_directory.h"
#include "tools/frames/frame_maker.h"

namespace foucault::report {
namespace {

namespace fs = std::filesystem;
using analysis::Mirror;

// What is photographed and how.
struct Scene {
  Mirror mirror;
  // The ring null X(rho) less the theory: the mirror's figure error (mm).
  std::function<double(double)> figure = [](double) { return 0.0; };
  double slit_mm = 0.05;
  double window_deg = 15;
  double screen_shift_mm = 0;  // the screen's centre along the axis from the mirror's
  double lit_to_mm = 1e9;      // the reflecting surface ends here (a bevel)
  double bar_mm = 0;           // the screen's card bars across each inner zone boundary
  // The part of the slit's image the knife cuts off at a ring's null, and
  // how fast the image drifts across the knife as it moves (a fixed source
  // off the axis): mm across per mm along.
  double cut = 0.5;
  double drift_per_mm = 0;
  int width = 400;
  int height = 300;
  double centre_x = 210;
  double centre_y = 150;
  double radius_px = 135;
  double noise = 0.01;
  double vignetting = 0.1;
  double exposure = 0.85;     // the brightest light in full scale
  double exposure_swing = 0;  // each frame's exposure drawn within 1 -+ this
  double blur_px = 0;         // a Gaussian blur's sigma
  int orientation = 1;        // stored turned for an EXIF orientation 1 or 6
  bool exif = true;           // the exposures written in the frames\' EXIF
  std::uint64_t seed = 1;
};

// Whether the ring at rho returns light through the screen's bars, the
// mirror's hole and its bevel (the screen centred).
bool lit_ring(const Scene& s, double rho) {
  if (rho > s.lit_to_mm || rho < s.mirror.hole_mm / 2) return false;
  for (std::size_t z = 0; z + 1 < s.mirror.zones_mm.size(); ++z) {
    if (std::abs(rho - s.mirror.zones_mm[z]) < s.bar_mm / 2) return false;
  }
  return true;
}

// X(rho): where the knife, moving along the axis, nulls the ring at rho.
double ring_null(const Scene& s, double rho) {
  const std::vector<double> h = analysis::effective_radii(s.mirror);
  return analysis::theoretical_reading(s.mirror, rho) -
         analysis::theoretical_reading(s.mirror, h.front()) + s.figure(rho);
}

// The brightness of a point of the mirror (x along the axis, y across, mm)
// with the knife at d: a uniform slit of width s, cut at the knife; the ray
// from the point meets the knife's plane 2 k (X - d) x / R from the slit's
// image, so B = clamp(1 - cut + offset(d) / s - t / s), and nothing where
// the screen or the mirror gives no light. With the knife withdrawn, B = 1.
double brightness(const Scene& s, double x, double y, double d, bool withdrawn = false) {
  const double rho = std::hypot(x, y);
  const double semi = s.mirror.diameter_mm / 2;
  if (rho > semi || rho > s.lit_to_mm || rho < s.mirror.hole_mm / 2) return 0;
  const double sx = x - s.screen_shift_mm;
  const double screen_rho = std::hypot(sx, y);
  const double w = s.window_deg * std::numbers::pi / 180;
  if (std::abs(y) > std::tan(w) * std::abs(sx) || screen_rho > s.mirror.zones_mm.back()) return 0;
  for (std::size_t z = 0; z + 1 < s.mirror.zones_mm.size(); ++z) {
    if (std::abs(screen_rho - s.mirror.zones_mm[z]) < s.bar_mm / 2) return 0;
  }
  if (withdrawn) return 1;
  const double k = s.mirror.tester == analysis::Tester::fixed ? 0.5 : 1;
  const double t = 2 * k * (ring_null(s, rho) - d) * x / s.mirror.radius_of_curvature_mm;
  const double offset = s.drift_per_mm * d;
  return std::clamp(1 - s.cut + (offset - t) / s.slit_mm, 0.0, 1.0);
}

// The knife at which zone i's two windows are equally bright, without
// noise: each window's mean by the midpoint rule on a fine polar grid about
// the mirror's centre, bisected.
double true_null(const Scene& s, std::size_t i) {
  const double a = i == 0 ? 0 : s.mirror.zones_mm[i - 1];
  const double b = s.mirror.zones_mm[i];
  const auto mean = [&](double side, double d) {
    const int radial = 300;
    const int angular = 60;
    const double w = s.window_deg * std::numbers::pi / 180;
    double sum = 0;
    double area = 0;
    for (int p = 0; p < radial; ++p) {
      const double rho = a + (b - a) * (p + 0.5) / radial;
      if (rho < s.mirror.hole_mm / 2) continue;
      for (int q = 0; q < angular; ++q) {
        const double theta = -w + 2 * w * (q + 0.5) / angular;
        const double x = side * rho * std::cos(theta);
        const double y = rho * std::sin(theta);
        sum += brightness(s, x, y, d) * rho;
        area += rho;
      }
    }
    return sum / area;
  };
  double lo = -20;
  double hi = 20;
  const double at_lo = mean(-1, lo) - mean(1, lo);
  for (int step = 0; step < 50; ++step) {
    const double mid = (lo + hi) / 2;
    if ((mean(-1, mid) - mean(1, mid) > 0) == (at_lo > 0)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2;
}

// The reading a window of zone i stands for: its null, less the theory's
// mean over its lit part (rho^2-weighted: its area and the knife's lever),
// plus the theory at the zone's effective radius.
double true_reading(const Scene& s, std::size_t i) {
  const double a = std::max(i == 0 ? 0 : s.mirror.zones_mm[i - 1], s.mirror.hole_mm / 2);
  const double b = std::min(s.mirror.zones_mm[i], s.lit_to_mm);
  double weighted = 0;
  double weights = 0;
  for (int p = 0; p < 2000; ++p) {
    const double rho = a + (b - a) * (p + 0.5) / 2000;
    if (!lit_ring(s, rho)) continue;
    weighted += analysis::theoretical_reading(s.mirror, rho) * rho * rho;
    weights += rho * rho;
  }
  const double h = analysis::effective_radii(s.mirror)[i];
  return true_null(s, i) - weighted / weights + analysis::theoretical_reading(s.mirror, h);
}

std::vector<double> knife_run(const Scene& s) {
  double low = 1e300;
  double high = -1e300;
  for (double rho = 1; rho <= s.mirror.zones_mm.back(); rho += 1) {
    low = std::min(low, ring_null(s, rho) - s.figure(rho));
    high = std::max(high, ring_null(s, rho) - s.figure(rho));
  }
  return frames::knife_steps(low - 0.6, high + 0.6, 0.05);
}

void blur(std::vector<double>& image, int width, int height, double sigma) {
  const int reach = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel;
  double total = 0;
  for (int k = -reach; k <= reach; ++k) {
    kernel.push_back(std::exp(-0.5 * k * k / (sigma * sigma)));
    total += kernel.back();
  }
  for (double& k : kernel) k /= total;
  std::vector<double> out(image.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        double v = 0;
        for (int k = -reach; k <= reach; ++k) {
          const int cc = pass == 0 ? std::clamp(c + k, 0, width - 1) : c;
          const int rr = pass == 1 ? std::clamp(r + k, 0, height - 1) : r;
          v += kernel[static_cast<std::size_t>(k + reach)] *
               image[static_cast<std::size_t>(rr * width + cc)];
        }
        out[static_cast<std::size_t>(r * width + c)] = v;
      }
    }
    image.swap(out);
  }
}

// Writes the frames and their list into `folder`; returns the list.
std::string write_frames(const Scene& s, const std::vector<double>& knife,
                         const std::string& folder) {
  std::mt19937_64 random(s.seed);
  std::normal_distribution<double> normal(0, 1);
  std::uniform_real_distribution<double> swing(1 - s.exposure_swing, 1 + s.exposure_swing);
  const double mm_per_px = s.mirror.diameter_mm / 2 / s.radius_px;
  std::string list = "file,knife_mm\n";
  // The frames, then one with the knife withdrawn (flat.png).
  for (std::size_t f = 0; f <= knife.size(); ++f) {
    const bool withdrawn = f == knife.size();
    const double gain = s.exposure_swing > 0 ? swing(random) : 1;
    std::vector<double> image(static_cast<std::size_t>(s.width * s.height));
    for (int r = 0; r < s.height; ++r) {
      for (int c = 0; c < s.width; ++c) {
        const double x = (c + 0.5 - s.centre_x) * mm_per_px;
        const double y = (s.centre_y - (r + 0.5)) * mm_per_px;
        image[static_cast<std::size_t>(r * s.width + c)] =
            brightness(s, x, y, withdrawn ? 0 : knife[f], withdrawn);
      }
    }
    if (s.blur_px > 0) blur(image, s.width, s.height, s.blur_px);
    std::vector<std::uint16_t> samples(image.size());
    for (int r = 0; r < s.height; ++r) {
      for (int c = 0; c < s.width; ++c) {
        double v = image[static_cast<std::size_t>(r * s.width + c)];
        v *= s.exposure * gain * (1 + s.vignetting * (2 * (c + 0.5) / s.width - 1)) /
             (1 + s.vignetting);
        v = std::clamp(v + s.noise * normal(random), 0.0, 1.0);
        // Orientation 6: the stored rows are the shown frame's columns from
        // the right, the stored columns its rows from the top (a viewer
        // turns the stored frame a quarter turn clockwise).
        const std::size_t at = s.orientation == 6 ? static_cast<std::size_t>(s.width - 1 - c) *
                                                            static_cast<std::size_t>(s.height) +
                                                        static_cast<std::size_t>(r)
                                                  : static_cast<std::size_t>(r * s.width + c);
        samples[at] = static_cast<std::uint16_t>(std::lround(v * 65535));
      }
    }
    const bool turned = s.orientation == 6;
    std::string png = frames::encode_png(turned ? s.height : s.width, turned ? s.width : s.height,
                                         1, 16, samples);
    if (s.orientation != 1 || (s.exposure_swing > 0 && s.exif)) {
      png = testing::with_png_chunk(
          png, testing::png_chunk("eXIf", testing::exif_block(
                                              s.orientation, s.exposure_swing > 0 && s.exif
                                                                 ? std::optional<double>(gain / 100)
                                                                 : std::nullopt)));
    }
    char name[32];
    std::snprintf(name, sizeof name, "f%03zu.png", f);
    if (withdrawn) {
      std::ofstream(folder + "/flat.png", std::ios::binary) << png;
      break;
    }
    std::ofstream(folder + "/" + name, std::ios::binary) << png;
    char line[64];
    std::snprintf(line, sizeof line, "%s,%.4f\n", name, knife[f]);
    list += line;
  }
  std::ofstream(folder + "/frames.csv") << list;
  return folder + "/frames.csv";
}

struct Condition {
  std::string name;
  std::function<void(Scene&)> change;
  const char* refusal = nullptr;  // the message's cause, when the frames cannot be read
  bool may_read = true;           // or they must be refused
  bool give_disc = false;         // read with --disc, the mirror's true disc
  bool flat = false;              // read with --flat, the frame with the knife withdrawn
};

class PhotoConditions : public testing::ScratchDirectoryTest {
 protected:
  PhotoConditions() : ScratchDirectoryTest("photo-conditions") {}
};

TEST_F(PhotoConditions, EachReadsWithinTheGoalOrIsRefusedByItsCause) {
  const notebook::Notebook book =
      notebook::read_notebook(std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml");
  const auto bevel_with_bars = [](Scene& s) {
    s.lit_to_mm = 98;
    s.bar_mm = 2;
  };
  const auto cutting_most = [](Scene& s) { s.cut = 0.8; };
  // The source's image drifts 0.01 mm across the knife over the run.
  const auto source_off_axis = [](Scene& s) {
    s.mirror.tester = analysis::Tester::fixed;
    s.mirror.source_offset_mm = 4;
    s.drift_per_mm = 0.003;
  };
  const std::vector<Condition> conditions = {
      {"an ordinary camera", [](Scene&) {}},
      {"a turned-down edge",
       [](Scene& s) {
         s.figure = [](double rho) { return rho > 90 ? 40 * std::pow((rho - 90) / 10, 2) : 0.0; };
       },
       "part of it stays dark on every frame", false},
      {"a fixed-source tester", [](Scene& s) { s.mirror.tester = analysis::Tester::fixed; }},
      // Nothing on frames through a screen tells a surface that ends short
      // of its rim from a smaller mirror: the disc is given.
      {"windows ending 2 mm inside the rim, --disc", [](Scene& s) { s.lit_to_mm = 98; }, nullptr,
       true, true},
      // Through a screen with bars, the bars sit at the zones' boundaries
      // whatever the bevel: they show the disc found from the lit windows
      // too small.
      {"windows 2 mm inside the rim, bars", bevel_with_bars, "mm inside the rim", false},
      {"windows 2 mm inside the rim, bars, --disc", bevel_with_bars, nullptr, true, true},
      {"bars of 2 mm", [](Scene& s) { s.bar_mm = 2; }},
      {"a screen shifted 1.5 mm", [](Scene& s) { s.screen_shift_mm = 1.5; },
       "the screen's windows meet", false},
      {"camera blur of 3 px", [](Scene& s) { s.blur_px = 3; }, "the mirror's rim is blurred",
       false},
      {"an exposure 1.3 times too long", [](Scene& s) { s.exposure = 1.3; },
       "clipped at the top of the camera's range"},
      {"automatic exposure, with EXIF", [](Scene& s) { s.exposure_swing = 0.3; }},
      {"automatic exposure, without EXIF",
       [](Scene& s) {
         s.exposure_swing = 0.3;
         s.exif = false;
       },
       "the light changes from frame to frame", false},
      {"EXIF orientation 6", [](Scene& s) { s.orientation = 6; }},
      // --disc is given in the frame as shown.
      {"EXIF orientation 6, --disc", [](Scene& s) { s.orientation = 6; }, nullptr, true, true},
      {"a central hole of 50 mm", [](Scene& s) { s.mirror.hole_mm = 50; }},
      {"a knife cutting 80 % of the slit", cutting_most, "with --flat", false},
      {"a knife cutting 80 % of the slit, --flat", cutting_most, nullptr, true, false, true},
      {"a fixed source 4 mm off the axis", source_off_axis, "with --flat", false},
      {"a fixed source 4 mm off the axis, --flat", source_off_axis, nullptr, true, false, true},
  };
  double all_squares = 0;
  int all_read = 0;
  int all_covered = 0;
  for (std::size_t c = 0; c < conditions.size(); ++c) {
    const Condition& condition = conditions[c];
    SCOPED_TRACE(condition.name);
    double squares = 0;
    int read = 0;
    int covered = 0;
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
      Scene scene;
      scene.mirror = book.mirror;
      scene.seed = seed + 10 * c;
      condition.change(scene);
      const std::string folder = path("c" + std::to_string(c) + "s" + std::to_string(seed));
      fs::create_directories(folder);
      const std::string list = write_frames(scene, knife_run(scene), folder);
      PhotoOptions options;
      if (condition.give_disc) {
        options.disc = optics::Disc{scene.centre_x, scene.centre_y, scene.radius_px};
      }
      if (condition.flat) options.flat_path = folder + "/flat.png";
      PhotoReading reading;
      try {
        reading = read_photographs(scene.mirror, list, options);
      } catch (const photos::PhotoError& error) {
        EXPECT_NE(condition.refusal, nullptr) << "refused: " << error.what();
        if (condition.refusal != nullptr) {
          EXPECT_NE(std::string(error.what()).find(condition.refusal), std::string::npos)
              << error.what();
        }
        continue;
      }
      // A zone not found refuses the whole set, with its cause.
      const std::vector<std::string> missing = unbracketed_zones(reading, 1, "mm");
      if (!missing.empty()) {
        EXPECT_NE(condition.refusal, nullptr) << "refused: " << missing.front();
        if (condition.refusal != nullptr) {
          EXPECT_NE(missing.front().find(condition.refusal), std::string::npos) << missing.front();
        }
        continue;
      }
      if (!condition.may_read) ADD_FAILURE() << "read, but should have been refused";
      for (std::size_t i = 0; i < reading.zones.size(); ++i) {
        const ZoneNull& zone = reading.zones[i];
        const double error = zone.reading_mm - true_reading(scene, i);
        squares += error * error;
        ++read;
        if (std::abs(error) <= 2 * zone.fit.sd_mm) ++covered;
      }
    }
    if (read > 0) {
      const double rms = std::sqrt(squares / read);
      std::printf("%-34s RMS %.4f mm, %d of %d within 2 sd\n", condition.name.c_str(), rms, covered,
                  read);
      EXPECT_LE(rms, 0.003);
      all_squares += squares;
      all_read += read;
      all_covered += covered;
    } else {
      std::printf("%-34s refused\n", condition.name.c_str());
    }
  }
  ASSERT_GT(all_read, 0);
  std::printf("all read: RMS %.4f mm, %d of %d (%.0f %%) within 2 sd\n",
              std::sqrt(all_squares / all_read), all_covered, all_read,
              100.0 * all_covered / all_read);
  EXPECT_GE(all_covered, static_cast<int>(std::ceil(0.9 * all_read)));
}

}  // namespace
}  // namespace foucault::report
