// Readings from photographs made by the tester's images: the null of each
// window against the knife position at which its two windows' mean
// brightness are equal under the same model, worked out here by quadrature
// over the windows rather than over pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/surface.h"
#include "notebook/notebook.h"
#include "report/photo_reading.h"
#include "tests/support/scratch_directory.h"
#include "tools/frames/frame_maker.h"

namespace foucault::report {
namespace {

using analysis::Mirror;

// The ring's null X(rho): the measured surface's, or the theory's.
double ring_null(const Mirror& mirror, const analysis::Surface* surface, double rho) {
  if (surface != nullptr) return analysis::null_reading_mm(mirror, *surface, rho);
  const double h1 = analysis::effective_radii(mirror).front();
  return analysis::theoretical_reading(mirror, rho) - analysis::theoretical_reading(mirror, h1);
}

// The mean brightness of the window on `side` (+1 right, -1 left) of the
// annulus a ... b within +-w of the horizontal, knife covering the right at
// d: B = clamp(1/2 - t / s), t = 2k (X - d) x / R, by the midpoint rule on a
// fine polar grid (area element rho drho dtheta).
double window_mean(const Mirror& mirror, const analysis::Surface* surface, double a, double b,
                   double window_deg, double slit_mm, double d, double side) {
  const int radial = 400;
  const int angular = 90;
  const double w = window_deg * std::numbers::pi / 180;
  const double k = mirror.tester == analysis::Tester::fixed ? 0.5 : 1;
  double sum = 0;
  double area = 0;
  for (int i = 0; i < radial; ++i) {
    const double rho = a + (b - a) * (i + 0.5) / radial;
    const double x_null = ring_null(mirror, surface, rho);
    for (int j = 0; j < angular; ++j) {
      const double theta = -w + 2 * w * (j + 0.5) / angular;
      const double x = side * rho * std::cos(theta);
      const double t = 2 * k * (x_null - d) * x / mirror.radius_of_curvature_mm;
      sum += std::clamp(0.5 - t / slit_mm, 0.0, 1.0) * rho;
      area += rho;
    }
  }
  return sum / area;
}

// The knife position at which the two windows of zone i are equally bright.
double true_null(const Mirror& mirror, const analysis::Surface* surface, std::size_t i,
                 double window_deg, double slit_mm) {
  const double a = i == 0 ? 0 : mirror.zones_mm[i - 1];
  const double b = mirror.zones_mm[i];
  double lo = -20;
  double hi = 20;
  const auto excess = [&](double d) {
    return window_mean(mirror, surface, a, b, window_deg, slit_mm, d, -1) -
           window_mean(mirror, surface, a, b, window_deg, slit_mm, d, +1);
  };
  const double at_lo = excess(lo);
  for (int step = 0; step < 60; ++step) {
    const double mid = (lo + hi) / 2;
    if ((excess(mid) > 0) == (at_lo > 0)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2;
}

notebook::Notebook example() {
  return notebook::read_notebook(std::string(FOUCAULT_SOURCE_DIR) +
                                 "/examples/200f6_paraboloid.toml");
}

// The frames through every ring's null, a step apart, with a margin.
std::vector<double> knife_run(const Mirror& mirror, const analysis::Surface* surface, double step) {
  double low = 1e300;
  double high = -1e300;
  for (double rho = 1; rho <= mirror.zones_mm.back(); rho += 1) {
    low = std::min(low, ring_null(mirror, surface, rho));
    high = std::max(high, ring_null(mirror, surface, rho));
  }
  return frames::knife_steps(low - 0.6, high + 0.6, step);
}

class PhotoReadingTest : public testing::ScratchDirectoryTest {
 protected:
  PhotoReadingTest() : ScratchDirectoryTest("photo-reading") {}
};

struct Mirrors {
  std::string name;
  Mirror mirror;
  std::vector<double> readings;  // empty: the perfect mirror
};

TEST_F(PhotoReadingTest, NoisyVignettedJpegFramesOffCentreReadEveryWindowsNull) {
  const Mirror example_mirror = example().mirror;
  Mirror turned = example_mirror;
  std::vector<Mirrors> cases = {
      {"perfect paraboloid", example_mirror, {}},
      {"the example's measured mirror", example_mirror, {}},
      {"turned edge", turned, {}},
  };
  {
    const notebook::Notebook book = example();
    cases[1].readings.clear();
    const analysis::Analysis a =
        analysis::analyse(book.mirror, book.sessions.back().sets, analysis::Options{});
    for (const auto& z : a.zones) cases[1].readings.push_back(z.reading_mm);
    // A paraboloid whose edge turns down: the last zone's normal falls long.
    for (std::size_t i = 0; i < a.zones.size(); ++i) {
      cases[2].readings.push_back(a.zones[i].theoretical_mm + (i + 1 == a.zones.size() ? 0.3 : 0));
    }
  }
  std::vector<double> errors;
  int covered = 0;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(cases[c].name);
    const Mirror& mirror = cases[c].mirror;
    analysis::Surface surface;
    const analysis::Surface* measured = nullptr;
    if (!cases[c].readings.empty()) {
      analysis::ReadingSet set;
      set.date = "2026-12-20";
      set.readings_mm = cases[c].readings;
      const analysis::Analysis a = analysis::analyse(mirror, {set}, analysis::Options{});
      surface = analysis::make_surface(mirror, a, analysis::SurfaceModel::steps);
      measured = &surface;
    }
    frames::FrameRun run;
    run.mirror = mirror;
    run.surface = measured;
    run.width = 640;
    run.height = 480;
    run.radius_px = 0.45 * run.height;
    run.centre_x_px = 0.55 * run.width;  // 5 % off centre
    run.centre_y_px = 0.5 * run.height;
    run.knife_mm = knife_run(mirror, measured, 0.05);
    run.noise = 0.02;
    run.vignetting = 0.2;
    run.gamma = 2.2;
    run.format = frames::FrameFormat::jpeg;
    run.jpeg_quality = 85;
    run.seed = 7 + c;
    const std::string folder = path("run" + std::to_string(c));
    std::filesystem::create_directories(folder);
    const std::string list = frames::write_frame_run(run, folder);

    PhotoOptions options;
    options.gamma = run.gamma;
    const PhotoReading reading = read_photographs(mirror, list, options);
    EXPECT_NEAR(reading.disc.x_px, run.centre_x_px, 0.3);
    EXPECT_NEAR(reading.disc.y_px, run.centre_y_px, 0.3);
    EXPECT_NEAR(reading.disc.radius_px, run.radius_px, 0.3);
    for (std::size_t i = 0; i < mirror.zones_mm.size(); ++i) {
      const ZoneNull& zone = reading.zones[i];
      ASSERT_TRUE(zone.fit.found) << "zone " << i + 1;
      const double truth = true_null(mirror, measured, i, 15, 0.05);
      const double error = zone.null_mm - truth;
      errors.push_back(error);
      if (std::abs(error) <= 2 * zone.fit.sd_mm) ++covered;
      EXPECT_GE(zone.fit.frames_used, 3);
    }
  }
  double squares = 0;
  for (double e : errors) squares += e * e;
  EXPECT_LE(std::sqrt(squares / static_cast<double>(errors.size())), 0.003);
  EXPECT_GE(covered, static_cast<int>(std::ceil(0.9 * static_cast<double>(errors.size()))));
}

}  // namespace
}  // namespace foucault::report
