// What the tester shows: the knife-edge shading (Foucault) and the bands of a
// grating (Ronchi) of the measured mirror, or of the perfect one, as an image.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/surface.h"
#include "optics/image.h"

namespace foucault::optics {

enum class TesterPattern { foucault, ronchi };

// The side of the slit's image that the knife covers, as the tester sees it.
enum class KnifeSide { right, left };

// Where the mirror's disc lies on the image, in pixels (x to the right, y down).
struct Framing {
  int width = 512;
  int height = 512;
  double centre_x_px = 256;
  double centre_y_px = 256;
  double radius_px = 256 * 0.92;
};

// The disc fills a square with a margin of 4 % on each side.
Framing square_framing(int size_px);

struct TesterSetup {
  TesterPattern pattern = TesterPattern::foucault;
  double knife_mm = 0;  // d, in the readings' scale (target: the theory's scale, zone 1 at 0)
  double slit_mm = 0.05;
  double cut_mm = 0;  // where the knife's edge (or a clear band's middle) stands
  KnifeSide side = KnifeSide::right;
  double lines_per_mm = 100 / 25.4;
  bool mask = false;  // only the zone windows within +-window_deg of the horizontal diameter
  double window_deg = 15;
  // With `mask`, the annuli cut from the card, inner and outer radius in mm,
  // as the printed mask has them (its bridges of card between them); empty
  // for the whole zones from the centre.
  std::vector<std::pair<double, double>> windows_mm;
  Framing framing;
};

// The tester's image of the mirror: `surface` the measured mirror, or nullptr
// for the target (X = T).
//
// The model, geometrical optics to first order: the pupil point (x, y) mm,
// rho = |(x, y)| <= D/2, x to the right as the tester sees the mirror, sends
// its ray across the knife's plane at t = 2k (X(rho) - d) x / R, where X is
// the ring's null (analysis/surface.h), d the knife. The source's image is a
// uniform slit of width s: a knife at c covering the right gives
// B = clamp(1/2 - (t - c) / s, 0, 1), covering the left clamp(1/2 + (t - c) / s);
// a grating of clear and opaque lines of equal width, one clear band centred
// on c, gives the clear fraction of [t - s/2, t + s/2], worked out exactly.
// Each pixel takes B at its centre; outside the disc, and with `mask` outside
// the windows, it is 0. The image does not depend on the reference.
Image tester_image(const analysis::Mirror& mirror, const analysis::Surface* surface,
                   const TesterSetup& setup);

// The same image as its grey levels (grey_level of each pixel), drawn
// straight to a byte a pixel: a picture for a file or a page, at an eighth
// of the memory.
GreyImage tester_grey_image(const analysis::Mirror& mirror, const analysis::Surface* surface,
                            const TesterSetup& setup);

// Which rows of a picture being drawn are done, for a reader that takes them
// in order as they come (an encoder, which then need not wait for the whole
// picture).
class RowsDrawn {
 public:
  explicit RowsDrawn(int rows) : drawn_(static_cast<std::size_t>(rows)) {}
  // Returns once the row holds its last pixel.
  void wait(int row) const;
  void mark(int row);

 private:
  std::vector<std::atomic<bool>> drawn_;
  // The wait for a row not yet drawn. Not std::atomic::wait: where the
  // system has no futex (mingw-w64's GCC 12), it can miss a wake-up and
  // wait for ever (GCC bug 106183).
  mutable std::mutex guard_;
  mutable std::condition_variable marked_;
};

// tester_grey_image into `image`, drawn on the pool while take(rows) runs
// beside it on a thread of its own; returns once both have ended.
void draw_tester_grey_image(const analysis::Mirror& mirror, const analysis::Surface* surface,
                            const TesterSetup& setup, GreyImage& image,
                            const std::function<void(const RowsDrawn&)>& take);

}  // namespace foucault::optics
