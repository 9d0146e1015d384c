// The Foucault and Ronchi images of a mirror, pixel by pixel from the ring
// nulls of its surface.
#include "optics/tester_image.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "parallel/pool.h"

namespace foucault::optics {

namespace {

// The part of the lines up to v (in periods, a clear band on [n, n + 1/2)
// for every integer n) that is clear, in periods.
double clear_up_to(double v) {
  const double whole = std::floor(v);
  return whole / 2 + std::min(v - whole, 0.5);
}

// What the pupil point sends through the knife's plane at t (mm from the
// knife's edge or the grating's clear band's middle). The divisions are
// worked out once: a pixel costs multiplications only.
struct Screen {
  Screen(const TesterSetup& setup)
      : pattern(setup.pattern),
        slit_mm(setup.slit_mm),
        cut_mm(setup.cut_mm),
        side(setup.side == KnifeSide::right ? 1 : -1),
        per_period(setup.lines_per_mm > 0 ? setup.lines_per_mm : 1),
        slit_periods(setup.slit_mm * per_period) {
    if (slit_mm > 0) knife_gain = -side / slit_mm;
    if (slit_periods > 0) per_slit = 1 / slit_periods;
  }

  double brightness(double t_mm) const {
    const double u = t_mm - cut_mm;
    if (pattern == TesterPattern::foucault) {
      if (slit_mm > 0) return std::clamp(0.5 + knife_gain * u, 0.0, 1.0);
      return side * u < 0 ? 1 : side * u > 0 ? 0 : 0.5;
    }
    const double v = u * per_period + 0.25;
    if (slit_periods > 0) {
      const double half = slit_periods / 2;
      return (clear_up_to(v + half) - clear_up_to(v - half)) * per_slit;
    }
    return v - std::floor(v) < 0.5 ? 1 : 0;
  }

  TesterPattern pattern;
  double slit_mm;
  double cut_mm;
  double side;          // +1 knife covering the right, -1 the left
  double per_period;    // the grating's lines per mm
  double slit_periods;  // the slit's image in periods
  double knife_gain = 0;
  double per_slit = 0;
};

// The model along the radius, sampled on a fine table and interpolated
// linearly: T(rho), and 2 R sigma0(rho) from the surface. The interpolation
// errs by delta^2 f'' / 8 on a bin of delta mm: for T, delta^2 / (8 R), and
// for the slope error a like fraction of its curvature, some 1e-8 mm of t
// with 8 bins a pixel of radius, where a grey level is slit / 255 (2e-4 mm
// for 0.05 mm). A bin that holds a zone's boundary or effective radius, where
// the steps model's slope error jumps, takes the model's own value instead.
class RadialTable {
 public:
  RadialTable(const analysis::Mirror& mirror, const analysis::Surface* surface, double semi_mm,
              double radius_px)
      : surface_(surface), twice_r_(2 * mirror.radius_of_curvature_mm) {
    const int bins = std::max(64, static_cast<int>(std::ceil(8 * radius_px)));
    bin_mm_ = semi_mm / bins;
    per_mm_ = 1 / bin_mm_;
    const std::vector<double> effective = analysis::effective_radii(mirror);
    const double offset =
        effective.empty() ? 0 : analysis::theoretical_reading(mirror, effective.front());
    theory_.resize(static_cast<std::size_t>(bins) + 2);
    slope_.assign(theory_.size(), 0.0);
    exact_.assign(theory_.size(), 0);
    for (std::size_t j = 0; j < theory_.size(); ++j) {
      const double rho = static_cast<double>(j) * bin_mm_;
      theory_[j] = analysis::theoretical_reading(mirror, rho) - offset;
      if (surface_ != nullptr) slope_[j] = twice_r_ * analysis::slope_error(*surface_, rho, 0);
    }
    if (surface_ != nullptr) {
      for (const auto* radii : {&surface_->outer_radius_mm, &surface_->effective_radius_mm}) {
        for (double r : *radii) {
          const auto j = static_cast<std::size_t>(std::max(0.0, std::floor(r * per_mm_)));
          for (std::size_t near = j > 0 ? j - 1 : 0; near <= j + 1 && near < exact_.size();
               ++near) {
            exact_[near] = 1;
          }
        }
      }
    }
  }

  // T(rho) and 2 R sigma0(rho).
  void at(double rho_mm, double& theory, double& slope) const {
    const double position = rho_mm * per_mm_;
    const auto j = std::min(static_cast<std::size_t>(position), theory_.size() - 2);
    const double f = position - static_cast<double>(j);
    theory = theory_[j] + f * (theory_[j + 1] - theory_[j]);
    if (exact_[j]) {
      slope = twice_r_ * analysis::slope_error(*surface_, rho_mm, 0);
    } else {
      slope = slope_[j] + f * (slope_[j + 1] - slope_[j]);
    }
  }

 private:
  const analysis::Surface* surface_;
  double twice_r_;
  double bin_mm_ = 1;
  double per_mm_ = 1;
  std::vector<double> theory_;
  std::vector<double> slope_;
  std::vector<unsigned char> exact_;
};

// Rows drawn by a worker at a time, and the fewest pixels worth a worker of
// their own: handing a worker its rows costs some microseconds, a fair part
// of these pixels' time (a pixel is worked out once for the four that mirror
// each other across the centre), so the report's small pictures take one.
constexpr int kRowsPerBlock = 8;
constexpr std::size_t kPixelsPerWorker = std::size_t{1} << 17;
constexpr unsigned kMostWorkers = 8;

unsigned worker_count(std::size_t pixels) {
  return static_cast<unsigned>(std::clamp<std::size_t>(pixels / kPixelsPerWorker, 1, kMostWorkers));
}

}  // namespace

Framing square_framing(int size_px) {
  const double half = static_cast<double>(size_px) / 2;
  return {size_px, size_px, half, half, half * 0.92};
}

namespace {

// Draws the image into `pixels` (frame.width x frame.height, black where
// the mirror sends no light), each brightness B stored as shade(B): the
// brightness itself, or the grey level of a picture that is only shown;
// finished(row) once a row holds its last pixel.
template <typename Pixel, typename Shade, typename Finished>
void draw(const analysis::Mirror& mirror, const analysis::Surface* surface,
          const TesterSetup& setup, Pixel* pixels, Shade shade, Finished finished) {
  const Framing& frame = setup.framing;

  const double semi_mm = mirror.diameter_mm / 2;
  const double r = mirror.radius_of_curvature_mm;
  const double k = mirror.tester == analysis::Tester::fixed ? 0.5 : 1.0;
  const double last_zone_mm = mirror.zones_mm.empty() ? semi_mm : mirror.zones_mm.back();
  const double window_slope = std::tan(setup.window_deg * std::numbers::pi / 180);
  const bool whole_half_plane = setup.window_deg >= 90;
  const auto in_window = [&setup](double rho) {
    if (setup.windows_mm.empty()) return true;
    for (const auto& [inner, outer] : setup.windows_mm) {
      if (rho >= inner && rho <= outer) return true;
    }
    return false;
  };
  const RadialTable table(mirror, surface, semi_mm, frame.radius_px);

  const Screen screen(setup);

  const double mm_per_px = semi_mm / frame.radius_px;
  const double lever = 2 * k / r;  // t per mm of x and mm of X - d
  // A pixel depends on y only through rho: when the centre lies on a pixel
  // row's centre or between two rows, the row as far below it is the same,
  // and is copied from the one it mirrors as soon as that one is drawn.
  const double twice_centre = 2 * frame.centre_y_px;
  const bool mirrored = twice_centre == std::floor(twice_centre);
  const auto width = static_cast<std::size_t>(frame.width);
  const int mirror_offset = mirrored ? static_cast<int>(twice_centre) - 1 : 0;
  // Likewise across the vertical diameter, when the centre lies on a column's
  // centre or between two columns: the column as far to the left has the
  // same rho and the opposite x, and is drawn with the one it mirrors.
  const double twice_centre_x = 2 * frame.centre_x_px;
  const bool mirrored_x =
      twice_centre_x == std::floor(twice_centre_x) && std::abs(twice_centre_x) < 1e9;
  const int columns_offset = mirrored_x ? static_cast<int>(twice_centre_x) - 1 : 0;
  const auto is_copy = [&](int row) {
    const int above = mirror_offset - row;
    return mirrored && above >= 0 && above < row;
  };
  const auto draw_row = [&](int row) {
    Pixel* out = pixels + static_cast<std::size_t>(row) * width;
    const double y = (frame.centre_y_px - (row + 0.5)) * mm_per_px;
    const double y2 = y * y;
    const bool on_disc = y2 <= semi_mm * semi_mm;
    for (int column = 0; on_disc && column < frame.width; ++column) {
      const int partner = mirrored_x ? columns_offset - column : -1;
      if (partner >= 0 && partner < column) continue;  // drawn with its partner
      const double x = (column + 0.5 - frame.centre_x_px) * mm_per_px;
      const double rho2 = x * x + y2;
      if (rho2 > semi_mm * semi_mm) continue;
      const double rho = std::sqrt(rho2);
      if (setup.mask &&
          (rho > last_zone_mm || (!whole_half_plane && std::abs(y) > window_slope * std::abs(x)) ||
           !in_window(rho))) {
        continue;
      }
      double theory = 0;
      double slope = 0;
      table.at(rho, theory, slope);
      // 2k (X - d) x / R with X = T - E and E = sigma0 R^2 / (k rho): the
      // error's part is 2 R sigma0 x / rho, finite at the centre.
      const double t = lever * (theory - setup.knife_mm) * x - (rho > 0 ? slope * x / rho : 0);
      out[column] = shade(screen.brightness(t));
      // The partner's x is exactly -x, so its t is exactly -t: rounding to
      // nearest treats both signs alike.
      if (partner > column && partner < frame.width) out[partner] = shade(screen.brightness(-t));
    }
    const int below = mirror_offset - row;
    if (mirrored && below > row && below < frame.height) {
      // Off the disc, both rows are black as they are.
      if (on_disc) std::copy(out, out + width, pixels + static_cast<std::size_t>(below) * width);
      finished(below);
    }
    finished(row);
  };
  // Rows depend on nothing but the inputs, so blocks of them are drawn on the
  // machine's cores at once, each taken by the next free worker, and every
  // row, with its mirror image, is written by the one worker that drew it:
  // the pixels are the same whatever the number of workers.
  const auto blocks = static_cast<std::size_t>((frame.height + kRowsPerBlock - 1) / kRowsPerBlock);
  parallel::parallel_for(
      blocks,
      [&](std::size_t block) {
        const int first = static_cast<int>(block) * kRowsPerBlock;
        for (int row = first; row < std::min(first + kRowsPerBlock, frame.height); ++row) {
          if (!is_copy(row)) draw_row(row);
        }
      },
      worker_count(width * static_cast<std::size_t>(frame.height)));
}

std::size_t pixel_count(const Framing& frame) {
  assert(frame.width > 0 && frame.height > 0 && frame.radius_px > 0);
  return static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
}

}  // namespace

Image tester_image(const analysis::Mirror& mirror, const analysis::Surface* surface,
                   const TesterSetup& setup) {
  Image image{setup.framing.width, setup.framing.height,
              std::vector<double>(pixel_count(setup.framing), 0.0)};
  draw(
      mirror, surface, setup, image.value.data(), [](double b) { return b; }, [](int) {});
  return image;
}

GreyImage tester_grey_image(const analysis::Mirror& mirror, const analysis::Surface* surface,
                            const TesterSetup& setup) {
  GreyImage image{setup.framing.width, setup.framing.height,
                  std::vector<std::uint8_t>(pixel_count(setup.framing), 0)};
  draw(
      mirror, surface, setup, image.level.data(), [](double b) { return grey_level(b); },
      [](int) {});
  return image;
}

void RowsDrawn::wait(int row) const {
  const std::atomic<bool>& drawn = drawn_[static_cast<std::size_t>(row)];
  if (drawn.load(std::memory_order_acquire)) return;
  std::unique_lock lock(guard_);
  marked_.wait(lock, [&drawn] { return drawn.load(std::memory_order_acquire); });
}

void RowsDrawn::mark(int row) {
  drawn_[static_cast<std::size_t>(row)].store(true, std::memory_order_release);
  // Taken between the store and the wake-up, so that a reader that has just
  // seen the row undrawn is already waiting when it comes.
  { const std::lock_guard lock(guard_); }
  marked_.notify_all();
}

void draw_tester_grey_image(const analysis::Mirror& mirror, const analysis::Surface* surface,
                            const TesterSetup& setup, GreyImage& image,
                            const std::function<void(const RowsDrawn&)>& take) {
  image = GreyImage{setup.framing.width, setup.framing.height,
                    std::vector<std::uint8_t>(pixel_count(setup.framing), 0)};
  RowsDrawn drawn(image.height);
  parallel::run_together(
      [&] {
        try {
          draw(
              mirror, surface, setup, image.level.data(), [](double b) { return grey_level(b); },
              [&drawn](int row) { drawn.mark(row); });
        } catch (...) {
          // Nothing left waiting on a row that will never be drawn.
          for (int row = 0; row < image.height; ++row) drawn.mark(row);
          throw;
        }
      },
      [&] { take(drawn); });
}

}  // namespace foucault::optics
