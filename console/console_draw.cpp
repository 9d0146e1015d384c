// The drawing side of the console: the world window, lines and boxes,
// ellipses and arcs, flood fills, the palette, blocks and pen strings.
// Every primitive computes its pixels and hands them to plot_pixel, the one
// place that clips and writes the screen.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace foucault {
namespace {

// Pixel coordinates beyond this distance from the screen draw nothing: they
// can only come from absurd world values, and refusing them keeps every
// integer computation below far from overflow.
constexpr double kFarPixels = 1e6;
// An ellipse larger than this (in pixels) draws nothing: its outline could
// not be seen anyway, and its point count stays bounded.
constexpr double kLargestRadiusPixels = 1e5;
// Tiles of more rows are cut to this many.
constexpr std::size_t kMaxTileRows = 64;
// A saved block larger than this is refused.
constexpr long long kMaxBlockPixels = 16LL * 1024 * 1024;

bool usable(double v) { return std::isfinite(v) && std::abs(v) <= kFarPixels; }

// Pixels are reached by rounding to the nearest, halves upward.
long long nearest_pixel(double v) { return static_cast<long long>(std::floor(v + 0.5)); }

bool valid_attribute(int attribute) { return attribute >= 0 && attribute <= 15; }

bool on_screen(long long x, long long y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kGraphicsHeight;
}

long long ceil_div(long long a, long long b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

long long floor_div(long long a, long long b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The steps i of a line (0 at its first end) whose major coordinate
// start + sign * i lies within 0 .. size - 1.
void limit_to_band(long long start, int sign, long long size, long long& lo, long long& hi) {
  if (sign > 0) {
    lo = std::max(lo, -start);
    hi = std::min(hi, size - 1 - start);
  } else {
    lo = std::max(lo, start - (size - 1));
    hi = std::min(hi, start);
  }
}

// The pixels of a straight line between two pixel ends, in order from the
// first, as (x, y, step). Step i lies i pixels along the major axis, and the
// minor coordinate is the exact line rounded to the nearest pixel, the same
// as Bresenham's error term gives. Only the steps that can fall on the screen
// are visited, so a long line that mostly lies outside costs no more than
// its visible part; the step numbers stay those of the whole line so that a
// style pattern keeps its phase.
// With LineClip::exact only on-screen pixels are visited; with
// LineClip::near_screen a pixel just off the screen may be visited too.
enum class LineClip { near_screen, exact };

template <typename Visit>
void for_each_line_pixel(long long x0, long long y0, long long x1, long long y1, bool include_last,
                         LineClip clip, Visit&& visit) {
  const long long dx = x1 - x0;
  const long long dy = y1 - y0;
  const long long n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) {
    if (include_last && (clip == LineClip::near_screen || on_screen(x0, y0))) visit(x0, y0, 0LL);
    return;
  }
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long major0 = x_major ? x0 : y0;
  const long long minor0 = x_major ? y0 : x0;
  const long long d_major = x_major ? dx : dy;
  const long long d_minor = x_major ? dy : dx;
  const long long major_size = x_major ? kScreenWidth : kGraphicsHeight;
  const long long minor_size = x_major ? kGraphicsHeight : kScreenWidth;
  const int major_sign = d_major >= 0 ? 1 : -1;
  const int minor_sign = d_minor >= 0 ? 1 : -1;
  const long long minor_run = std::llabs(d_minor);

  long long lo = 0;
  long long hi = include_last ? n : n - 1;
  limit_to_band(major0, major_sign, major_size, lo, hi);
  // The minor offset k(i) = round(i * minor_run / n) must lie in a..b;
  // the bounds on i are taken one pixel wide on each side, plot_pixel
  // clipping the rest exactly.
  const long long a = minor_sign > 0 ? -minor0 : minor0 - (minor_size - 1);
  const long long b = minor_sign > 0 ? minor_size - 1 - minor0 : minor0;
  if (minor_run == 0) {
    if (a > 0 || b < 0) return;
  } else {
    lo = std::max(lo, floor_div((a - 1) * n, minor_run));
    hi = std::min(hi, ceil_div((b + 1) * n, minor_run));
  }
  auto minor_at = [&](long long i) {
    return minor0 + minor_sign * ((2 * i * minor_run + n) / (2 * n));
  };
  if (clip == LineClip::exact) {
    // Both coordinates move monotonically along the line, so the steps on
    // the screen are one interval: only its ends need trimming.
    auto minor_on_screen = [&](long long i) {
      const long long minor = minor_at(i);
      return minor >= 0 && minor < minor_size;
    };
    while (lo <= hi && !minor_on_screen(lo)) ++lo;
    while (hi >= lo && !minor_on_screen(hi)) --hi;
  }
  for (long long i = lo; i <= hi; ++i) {
    const long long major = major0 + major_sign * i;
    const long long minor = minor_at(i);
    if (x_major) {
      visit(major, minor, i);
    } else {
      visit(minor, major, i);
    }
  }
}

bool style_draws(std::uint16_t style, long long position) {
  const int bit = 15 - static_cast<int>(position & 15);
  return ((style >> bit) & 1u) != 0;
}

// The whole-pixel rectangle between two corners, sorted.
struct PixelRect {
  long long left, top, right, bottom;
};

PixelRect sorted_rect(long long xa, long long ya, long long xb, long long yb) {
  return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// The attribute a tile gives pixel (x, y): bit 7 - (x mod 8) of the four
// plane bytes of row y mod rows, plane k worth 2^k.
std::uint8_t tile_attribute(std::string_view tile, std::size_t row, int column) {
  const int bit = 7 - column;
  int attribute = 0;
  for (std::size_t plane = 0; plane < 4; ++plane) {
    const auto byte = static_cast<unsigned char>(tile[row * 4 + plane]);
    if ((byte >> bit) & 1u) attribute |= 1 << plane;
  }
  return static_cast<std::uint8_t>(attribute);
}

// The last pixel of the run of non-border pixels that starts at `from`, at
// most `last`. Runs are long and memchr goes through them many at a time.
int run_end(const std::uint8_t* pixels, int from, int last, std::uint8_t border) {
  const void* found = std::memchr(pixels + from, border, static_cast<std::size_t>(last - from + 1));
  if (found == nullptr) return last;
  return static_cast<int>(static_cast<const std::uint8_t*>(found) - pixels) - 1;
}

// Sets the bits of pixels left to right of a row's reached mask.
void mark_run(std::uint64_t* bits, int left, int right) {
  const int first_word = left / 64;
  const int last_word = right / 64;
  const std::uint64_t from_left = ~std::uint64_t{0} << (left % 64);
  const std::uint64_t to_right = ~std::uint64_t{0} >> (63 - right % 64);
  if (first_word == last_word) {
    bits[first_word] |= from_left & to_right;
    return;
  }
  bits[first_word] |= from_left;
  for (int word = first_word + 1; word < last_word; ++word) bits[word] = ~std::uint64_t{0};
  bits[last_word] |= to_right;
}

// The attributes a tile gives the pixels of one screen row, for x mod 8.
using TileRow = std::array<std::uint8_t, 8>;

// --- Ellipse outlines ----------------------------------------------------

// A pixel of an ellipse outline, as an offset from the centre pixel with y
// growing upward.
struct OutlinePixel {
  long long x = 0;
  long long y = 0;
  friend bool operator==(const OutlinePixel&, const OutlinePixel&) = default;
};

void append_pixel(std::vector<OutlinePixel>& pixels, OutlinePixel p) {
  if (pixels.empty() || !(pixels.back() == p)) pixels.push_back(p);
}

// The 8-connected outline of the ellipse with radii rx and ry (pixels),
// counter-clockwise from angle 0, each pixel once. In each quadrant the
// coordinate that changes fastest steps by one pixel and the other is the
// exact curve rounded to the nearest; the short gap where the two halves of
// a quadrant meet is joined by a line.
std::vector<OutlinePixel> ellipse_outline(double rx, double ry) {
  const double diagonal = std::hypot(rx, ry);
  if (diagonal == 0) return {OutlinePixel{}};
  auto across = [](double along, double r_along, double r_across) {
    if (r_along == 0) return 0.0;
    const double u = along / r_along;
    return r_across * std::sqrt(std::max(0.0, 1.0 - u * u));
  };
  // The first quadrant, from (rx, 0) to (0, ry): steep near the x axis,
  // flat near the y axis; the slope is 1 at (rx^2, ry^2) / diagonal.
  std::vector<OutlinePixel> corners;
  const auto steep_rows = static_cast<long long>(std::floor(ry * ry / diagonal));
  const auto flat_columns = static_cast<long long>(std::floor(rx * rx / diagonal));
  for (long long y = 0; y <= steep_rows; ++y) {
    append_pixel(corners, {nearest_pixel(across(static_cast<double>(y), ry, rx)), y});
  }
  for (long long x = flat_columns; x >= 0; --x) {
    append_pixel(corners, {x, nearest_pixel(across(static_cast<double>(x), rx, ry))});
  }
  std::vector<OutlinePixel> quadrant;
  for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
    for_each_line_pixel(corners[k].x, corners[k].y, corners[k + 1].x, corners[k + 1].y, false,
                        LineClip::near_screen, [&](long long x, long long y, long long) {
                          append_pixel(quadrant, {x, y});
                        });
  }
  append_pixel(quadrant, corners.back());

  std::vector<OutlinePixel> outline;
  outline.reserve(4 * quadrant.size());
  for (const OutlinePixel& p : quadrant) append_pixel(outline, {p.x, p.y});
  for (auto it = quadrant.rbegin(); it != quadrant.rend(); ++it)
    append_pixel(outline, {-it->x, it->y});
  for (const OutlinePixel& p : quadrant) append_pixel(outline, {-p.x, -p.y});
  for (auto it = quadrant.rbegin(); it != quadrant.rend(); ++it)
    append_pixel(outline, {it->x, -it->y});
  if (outline.size() > 1 && outline.back() == outline.front()) outline.pop_back();
  return outline;
}

std::size_t nearest_outline_pixel(const std::vector<OutlinePixel>& outline, double x, double y) {
  std::size_t best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < outline.size(); ++k) {
    const double dx = static_cast<double>(outline[k].x) - x;
    const double dy = static_cast<double>(outline[k].y) - y;
    const double distance = dx * dx + dy * dy;
    if (distance < best_distance) {
      best_distance = distance;
      best = k;
    }
  }
  return best;
}

// --- Pen strings -------------------------------------------------------

// Reads a pen string: blanks and tabs are skipped everywhere, letters in
// either case, numbers are runs of digits (blanks may stand between them).
class PenReader {
 public:
  explicit PenReader(std::string_view text) : text_(text) {}

  // The next letter in upper case, or 0 at the end of the text.
  char next_letter() {
    skip_blanks();
    if (at_ >= text_.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[at_++])));
  }

  // A number if digits follow, else nothing (and nothing is consumed but
  // blanks). Very long numbers saturate: no stroke of them can be seen.
  std::optional<long long> number() {
    skip_blanks();
    if (at_ >= text_.size() || !is_digit(text_[at_])) return std::nullopt;
    long long value = 0;
    while (at_ < text_.size() && (is_digit(text_[at_]) || is_blank(text_[at_]))) {
      if (is_digit(text_[at_])) value = std::min(value * 10 + (text_[at_] - '0'), kSaturation);
      ++at_;
    }
    return value;
  }

  bool comma() {
    skip_blanks();
    if (at_ >= text_.size() || text_[at_] != ',') return false;
    ++at_;
    return true;
  }

 private:
  static constexpr long long kSaturation = 1'000'000'000;
  static bool is_blank(char c) { return c == ' ' || c == '\t'; }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  void skip_blanks() {
    while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Pen positions are kept within this range, far beyond any visible stroke.
constexpr long long kPenLimit = 1'000'000'000'000LL;

long long pen_clamp(long long v) { return std::clamp(v, -kPenLimit, kPenLimit); }

// The pen starts on the pixel of the last point.
long long pen_start(double last) {
  if (!std::isfinite(last)) return 0;
  const double limit = static_cast<double>(kPenLimit);
  return nearest_pixel(std::clamp(last, -limit, limit));
}

}  // namespace

// --- World window --------------------------------------------------------

void Console::set_window(double x1, double y1, double x2, double y2, Orientation orientation) {
  if (screen_.mode() != ScreenMode::graphics) return;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  // A window without width or height would map everything to infinity.
  if (x1 == x2 || y1 == y2) return;
  window_ =
      Window{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), orientation};
}

void Console::clear_window() { window_.reset(); }

double Console::to_pixel_x(double x) const {
  if (!window_) return x;
  return (x - window_->x1) * 639.0 / (window_->x2 - window_->x1);
}

double Console::to_pixel_y(double y) const {
  if (!window_) return y;
  if (window_->orientation == Orientation::upward) {
    return (window_->y2 - y) * 479.0 / (window_->y2 - window_->y1);
  }
  return (y - window_->y1) * 479.0 / (window_->y2 - window_->y1);
}

double Console::x_factor() const {
  if (!window_) return 1.0;
  return 639.0 / (window_->x2 - window_->x1);
}

// --- Pixels and lines ------------------------------------------------------

void Console::plot_pixel(long x, long y, int attribute) {
  if (screen_.mode() != ScreenMode::graphics || !valid_attribute(attribute)) return;
  if (!on_screen(x, y)) return;
  plot_on_screen(x, y, static_cast<std::uint8_t>(attribute));
}

void Console::plot_run(long long y, long long left, long long right, std::uint8_t attribute) {
  if (y < 0 || y >= kGraphicsHeight) return;
  left = std::max(left, 0LL);
  right = std::min(right, static_cast<long long>(kScreenWidth - 1));
  if (left > right) return;
  std::uint8_t* pixels = screen_.pixel_row(static_cast<int>(y));
  std::fill(pixels + left, pixels + right + 1, attribute);
}

void Console::draw_pixel_line(double x0, double y0, double x1, double y1, int attribute,
                              std::uint16_t style, int& style_phase) {
  if (!usable(x0) || !usable(y0) || !usable(x1) || !usable(y1)) return;
  const long long ix0 = nearest_pixel(x0);
  const long long iy0 = nearest_pixel(y0);
  const long long ix1 = nearest_pixel(x1);
  const long long iy1 = nearest_pixel(y1);
  const int phase = style_phase;
  if (valid_attribute(attribute)) {
    const auto value = static_cast<std::uint8_t>(attribute);
    if (iy0 == iy1 && style == 0xFFFF) {
      plot_run(iy0, std::min(ix0, ix1), std::max(ix0, ix1), value);
    } else {
      for_each_line_pixel(ix0, iy0, ix1, iy1, true, LineClip::exact,
                          [&](long long x, long long y, long long step) {
                            if (style_draws(style, phase + step)) plot_on_screen(x, y, value);
                          });
    }
  }
  const long long length = std::max(std::llabs(ix1 - ix0), std::llabs(iy1 - iy0)) + 1;
  style_phase = static_cast<int>((phase + length) & 15);
}

// Maps the first point and hands over to draw_line_from_last, which draws
// from the last point in pixels.
void Console::draw_line(Point first, Point second, const LineOptions& options) {
  if (screen_.mode() != ScreenMode::graphics) return;
  if (options.second == SecondPoint::relative) {
    second = Point{first.x + second.x, first.y + second.y};
  }
  LineOptions absolute = options;
  absolute.second = SecondPoint::absolute;
  const double fx = to_pixel_x(first.x);
  const double fy = to_pixel_y(first.y);
  if (!std::isfinite(fx) || !std::isfinite(fy)) {
    // Nothing is drawn; the last point still moves on when it can.
    const double sx = to_pixel_x(second.x);
    const double sy = to_pixel_y(second.y);
    if (std::isfinite(sx) && std::isfinite(sy)) {
      last_x_ = sx;
      last_y_ = sy;
    }
    return;
  }
  last_x_ = fx;
  last_y_ = fy;
  draw_line_from_last(second, absolute);
}

void Console::draw_line_from_last(Point second, const LineOptions& options) {
  if (screen_.mode() != ScreenMode::graphics) return;
  const double fx = last_x_;
  const double fy = last_y_;
  // A relative offset is a world distance: it is mapped as a difference.
  double sx = to_pixel_x(second.x);
  double sy = to_pixel_y(second.y);
  if (options.second == SecondPoint::relative) {
    sx = fx + (to_pixel_x(second.x) - to_pixel_x(0));
    sy = fy + (to_pixel_y(second.y) - to_pixel_y(0));
  }
  if (!std::isfinite(sx) || !std::isfinite(sy)) return;
  last_x_ = sx;
  last_y_ = sy;
  if (!usable(fx) || !usable(fy) || !usable(sx) || !usable(sy)) return;

  const int attribute = options.color.value_or(color_);
  int phase = 0;
  switch (options.kind) {
    case LineKind::line:
      draw_pixel_line(fx, fy, sx, sy, attribute, options.style, phase);
      break;
    case LineKind::box: {
      const long long ax = nearest_pixel(fx);
      const long long ay = nearest_pixel(fy);
      const long long bx = nearest_pixel(sx);
      const long long by = nearest_pixel(sy);
      if (ax == bx || ay == by) {
        draw_pixel_line(fx, fy, sx, sy, attribute, options.style, phase);
        break;
      }
      // Round the outline from the first corner, each side without its last
      // pixel, so every pixel is drawn once and the style runs on unbroken.
      if (!valid_attribute(attribute)) break;
      const auto value = static_cast<std::uint8_t>(attribute);
      const long long corners[5][2] = {{ax, ay}, {bx, ay}, {bx, by}, {ax, by}, {ax, ay}};
      long long position = 0;
      for (int side = 0; side < 4; ++side) {
        const auto& from = corners[side];
        const auto& to = corners[side + 1];
        for_each_line_pixel(from[0], from[1], to[0], to[1], false, LineClip::exact,
                            [&](long long x, long long y, long long step) {
                              if (style_draws(options.style, position + step)) {
                                plot_on_screen(x, y, value);
                              }
                            });
        position += std::max(std::llabs(to[0] - from[0]), std::llabs(to[1] - from[1]));
      }
      break;
    }
    case LineKind::filled_box: {
      if (!valid_attribute(attribute)) break;
      const PixelRect r =
          sorted_rect(nearest_pixel(fx), nearest_pixel(fy), nearest_pixel(sx), nearest_pixel(sy));
      const long long top = std::max(r.top, 0LL);
      const long long bottom = std::min(r.bottom, static_cast<long long>(kGraphicsHeight - 1));
      for (long long y = top; y <= bottom; ++y) {
        plot_run(y, r.left, r.right, static_cast<std::uint8_t>(attribute));
      }
      break;
    }
  }
}

void Console::plot_point(Point point) {
  if (screen_.mode() != ScreenMode::graphics) return;
  const double x = to_pixel_x(point.x);
  const double y = to_pixel_y(point.y);
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  last_x_ = x;
  last_y_ = y;
  if (!usable(x) || !usable(y)) return;
  plot_pixel(static_cast<long>(nearest_pixel(x)), static_cast<long>(nearest_pixel(y)), color_);
}

// --- Ellipses and arcs -----------------------------------------------------

// An arc is a run of the same outline as the whole ellipse, between the
// outline pixels nearest to its exact end points, so that arcs meet lines
// drawn to the points of the curve. Angles grow counter-clockwise as seen on
// the screen, whatever the orientation of the window.
void Console::draw_ellipse(Point centre, double radius, const EllipseOptions& options) {
  if (screen_.mode() != ScreenMode::graphics) return;
  const double cx = to_pixel_x(centre.x);
  const double cy = to_pixel_y(centre.y);
  if (!std::isfinite(cx) || !std::isfinite(cy)) return;
  last_x_ = cx;
  last_y_ = cy;

  const double rx = radius * x_factor();
  const double ry = rx * options.aspect.value_or(1.0);
  if (!usable(cx) || !usable(cy)) return;
  if (!(rx >= 0) || !(ry >= 0) || rx > kLargestRadiusPixels || ry > kLargestRadiusPixels) return;

  constexpr double kFullTurn = 2.0 * std::numbers::pi;
  const double start = options.start.value_or(0.0);
  double end = options.end.value_or(kFullTurn);
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  // An arc whose start lies beyond its end runs on through the full turn.
  if (start > end) end += kFullTurn;

  const std::vector<OutlinePixel> outline = ellipse_outline(rx, ry);
  const std::size_t count = outline.size();
  std::size_t first = 0;
  std::size_t length = count;
  if (end - start < kFullTurn) {
    first = nearest_outline_pixel(outline, rx * std::cos(start), ry * std::sin(start));
    const std::size_t last = nearest_outline_pixel(outline, rx * std::cos(end), ry * std::sin(end));
    length = (last + count - first) % count + 1;
    // Ends that fall on one pixel: a dot for a short arc, else nearly a turn.
    if (length == 1 && end - start > std::numbers::pi) length = count;
  }

  const int attribute = options.color.value_or(color_);
  const long long icx = nearest_pixel(cx);
  const long long icy = nearest_pixel(cy);
  for (std::size_t k = 0; k < length; ++k) {
    const OutlinePixel& p = outline[(first + k) % count];
    plot_pixel(static_cast<long>(icx + p.x), static_cast<long>(icy - p.y), attribute);
  }
}

// --- Fills -----------------------------------------------------------------

// Every on-screen pixel 4-connected to the start whose attribute is not the
// border's, found from the screen as it is before any of them is painted,
// and handed to paint_run one row run at a time.
//
// Each run found is a whole row run of the region: it reaches from border to
// border (or the edge). So a pixel is reached exactly when its whole run is,
// and the mask of what was reached, not the colours painted, decides where
// the search goes: painting cannot make it loop or stop short. (Painting
// only ever changes pixels of reached runs, so a run still to be found is
// read in its first colours.) From each run the rows above and below are
// scanned for runs not reached yet, and one seed per such run goes on the
// stack.
template <typename PaintRun>
void Console::fill_region(long long x, long long y, int border, PaintRun&& paint_run) {
  if (!on_screen(x, y)) return;
  const auto border_attribute = static_cast<std::uint8_t>(border);
  if (screen_.pixel_row(static_cast<int>(y))[x] == border_attribute) return;

  constexpr int kWordsPerRow = kScreenWidth / 64;
  static_assert(kScreenWidth % 64 == 0);
  std::vector<std::uint64_t>& reached = fill_scratch_.reached;
  if (reached.empty()) reached.assign(static_cast<std::size_t>(kWordsPerRow) * kGraphicsHeight, 0);
  auto reached_row = [&](int row) {
    return reached.data() + static_cast<std::size_t>(row) * kWordsPerRow;
  };
  auto is_reached = [](const std::uint64_t* bits, int px) {
    return ((bits[px / 64] >> (px % 64)) & 1u) != 0;
  };

  std::vector<FillSeed>& seeds = fill_scratch_.seeds;
  seeds.clear();
  seeds.push_back({static_cast<int>(x), static_cast<int>(y)});
  int top = static_cast<int>(y);
  int bottom = top;
  while (!seeds.empty()) {
    const FillSeed seed = seeds.back();
    seeds.pop_back();
    std::uint8_t* pixels = screen_.pixel_row(seed.y);
    std::uint64_t* bits = reached_row(seed.y);
    if (is_reached(bits, seed.x)) continue;
    int left = seed.x;
    int right = seed.x;
    while (left > 0 && pixels[left - 1] != border_attribute) --left;
    right = run_end(pixels, right, kScreenWidth - 1, border_attribute);
    mark_run(bits, left, right);
    top = std::min(top, seed.y);
    bottom = std::max(bottom, seed.y);
    paint_run(pixels, seed.y, left, right);

    for (const int next : {seed.y - 1, seed.y + 1}) {
      if (next < 0 || next >= kGraphicsHeight) continue;
      const std::uint8_t* next_pixels = screen_.pixel_row(next);
      const std::uint64_t* next_bits = reached_row(next);
      int px = left;
      while (px <= right) {
        // Over the border pixels, then one seed for the run that starts
        // here, then over that run.
        while (px <= right && next_pixels[px] == border_attribute) ++px;
        if (px > right) break;
        if (!is_reached(next_bits, px)) seeds.push_back({px, next});
        px = run_end(next_pixels, px, right, border_attribute) + 1;
      }
    }
  }
  std::fill(reached_row(top), reached_row(bottom + 1), std::uint64_t{0});
}

void Console::flood_fill(Point start, int fill_attribute, int border_attribute) {
  if (screen_.mode() != ScreenMode::graphics) return;
  if (!valid_attribute(fill_attribute) || !valid_attribute(border_attribute)) return;
  const double x = to_pixel_x(start.x);
  const double y = to_pixel_y(start.y);
  if (!usable(x) || !usable(y)) return;
  const auto fill = static_cast<std::uint8_t>(fill_attribute);
  fill_region(nearest_pixel(x), nearest_pixel(y), border_attribute,
              [fill](std::uint8_t* pixels, int, int left, int right) {
                std::fill(pixels + left, pixels + right + 1, fill);
              });
}

void Console::flood_fill_tiled(Point start, std::string_view tile, int border_attribute) {
  if (screen_.mode() != ScreenMode::graphics) return;
  if (!valid_attribute(border_attribute)) return;
  // Bytes beyond the last whole row of four are ignored.
  const std::size_t rows = std::min(tile.size() / 4, kMaxTileRows);
  if (rows == 0) return;
  const double x = to_pixel_x(start.x);
  const double y = to_pixel_y(start.y);
  if (!usable(x) || !usable(y)) return;
  std::array<TileRow, kMaxTileRows> tile_rows;
  for (std::size_t row = 0; row < rows; ++row) {
    for (int column = 0; column < 8; ++column) {
      tile_rows[row][static_cast<std::size_t>(column)] = tile_attribute(tile, row, column);
    }
  }
  fill_region(nearest_pixel(x), nearest_pixel(y), border_attribute,
              [&](std::uint8_t* pixels, int row, int left, int right) {
                const TileRow& attributes = tile_rows[static_cast<std::size_t>(row) % rows];
                for (int px = left; px <= right; ++px) pixels[px] = attributes[px & 7];
              });
}

// --- Palette -----------------------------------------------------------------

void Console::set_palette(int attribute, long colour) {
  if (!valid_attribute(attribute) || colour < 0) return;
  const long red = colour & 0xFF;
  const long green = (colour >> 8) & 0xFF;
  const long blue = colour >> 16;
  // Components are six bits: a colour with a larger one is refused whole.
  if (red > 63 || green > 63 || blue > 63) return;
  screen_.palette()[static_cast<std::size_t>(attribute)] =
      Rgb6{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
           static_cast<std::uint8_t>(blue)};
}

// --- Blocks ------------------------------------------------------------------

void Console::save_block(Point first, Point second, Block& buffer) {
  if (screen_.mode() != ScreenMode::graphics) return;
  const double x0 = to_pixel_x(first.x);
  const double y0 = to_pixel_y(first.y);
  const double x1 = to_pixel_x(second.x);
  const double y1 = to_pixel_y(second.y);
  if (!usable(x0) || !usable(y0) || !usable(x1) || !usable(y1)) return;
  const PixelRect r =
      sorted_rect(nearest_pixel(x0), nearest_pixel(y0), nearest_pixel(x1), nearest_pixel(y1));
  const long long width = r.right - r.left + 1;
  const long long height = r.bottom - r.top + 1;
  if (width * height > kMaxBlockPixels) return;
  buffer.width = static_cast<int>(width);
  buffer.height = static_cast<int>(height);
  buffer.pixels.assign(static_cast<std::size_t>(width * height), 0);
  // Only the part of the rectangle on the screen is read; the rest stays 0.
  const long long x_from = std::max(r.left, 0LL);
  const long long x_to = std::min(r.right, static_cast<long long>(kScreenWidth - 1));
  const long long y_from = std::max(r.top, 0LL);
  const long long y_to = std::min(r.bottom, static_cast<long long>(kGraphicsHeight - 1));
  if (x_from > x_to) return;
  for (long long sy = y_from; sy <= y_to; ++sy) {
    const std::uint8_t* pixels = screen_.pixel_row(static_cast<int>(sy));
    std::copy(pixels + x_from, pixels + x_to + 1,
              buffer.pixels.begin() +
                  static_cast<std::ptrdiff_t>((sy - r.top) * width + (x_from - r.left)));
  }
}

namespace {

// Combines a row of saved attributes with the shown ones.
template <typename Combine>
void put_row(const std::uint8_t* saved, std::uint8_t* shown, long long count, Combine combine) {
  for (long long i = 0; i < count; ++i) {
    shown[i] = static_cast<std::uint8_t>(combine(shown[i], saved[i] & 15) & 15);
  }
}

}  // namespace

void Console::put_block(Point top_left, const Block& buffer, PutAction action) {
  if (screen_.mode() != ScreenMode::graphics) return;
  if (buffer.width <= 0 || buffer.height <= 0 ||
      buffer.pixels.size() !=
          static_cast<std::size_t>(buffer.width) * static_cast<std::size_t>(buffer.height)) {
    return;
  }
  const double x = to_pixel_x(top_left.x);
  const double y = to_pixel_y(top_left.y);
  if (!usable(x) || !usable(y)) return;
  const long long left = nearest_pixel(x);
  const long long top = nearest_pixel(y);
  // Only the part of the block that lands on the screen is visited.
  const long long bx_from = std::max(0LL, -left);
  const long long bx_to = std::min<long long>(buffer.width, kScreenWidth - left);
  const long long by_from = std::max(0LL, -top);
  const long long by_to = std::min<long long>(buffer.height, kGraphicsHeight - top);
  const long long count = bx_to - bx_from;
  if (count <= 0) return;
  for (long long by = by_from; by < by_to; ++by) {
    const std::uint8_t* saved =
        buffer.pixels.data() + static_cast<std::size_t>(by * buffer.width + bx_from);
    std::uint8_t* shown = screen_.pixel_row(static_cast<int>(top + by)) + left + bx_from;
    switch (action) {
      case PutAction::or_:
        put_row(saved, shown, count, [](int s, int b) { return s | b; });
        break;
      case PutAction::and_:
        put_row(saved, shown, count, [](int s, int b) { return s & b; });
        break;
      case PutAction::inverted_copy:
        put_row(saved, shown, count, [](int, int b) { return ~b; });
        break;
      case PutAction::copy:
        put_row(saved, shown, count, [](int, int b) { return b; });
        break;
      case PutAction::xor_:
        put_row(saved, shown, count, [](int s, int b) { return s ^ b; });
        break;
    }
  }
}

// --- Pen strings ---------------------------------------------------------------

// The pen works in pixels whatever the window. A malformed command (an
// unknown letter, C without a number or outside 0..15, M without its comma
// or a number) ends the interpretation there; what was drawn stays.
void Console::draw_pen_string(std::string_view pen_string) {
  if (screen_.mode() != ScreenMode::graphics) return;
  long long pen_x = pen_start(last_x_);
  long long pen_y = pen_start(last_y_);
  int stroke_attribute = color_;
  bool blind = false;
  bool no_update = false;
  PenReader reader(pen_string);

  auto move_to = [&](long long x, long long y) {
    x = pen_clamp(x);
    y = pen_clamp(y);
    if (!blind) {
      int phase = 0;
      draw_pixel_line(static_cast<double>(pen_x), static_cast<double>(pen_y),
                      static_cast<double>(x), static_cast<double>(y), stroke_attribute, 0xFFFF,
                      phase);
    }
    if (!no_update) {
      pen_x = x;
      pen_y = y;
    }
    blind = false;
    no_update = false;
  };

  for (;;) {
    const char command = reader.next_letter();
    if (command == 0) break;
    bool malformed = false;
    switch (command) {
      case 'B':
        blind = true;
        break;
      case 'N':
        no_update = true;
        break;
      case 'C': {
        const std::optional<long long> n = reader.number();
        if (!n || *n > 15) {
          malformed = true;
        } else {
          stroke_attribute = static_cast<int>(*n);
        }
        break;
      }
      case 'M': {
        const std::optional<long long> x = reader.number();
        if (!x || !reader.comma()) {
          malformed = true;
          break;
        }
        const std::optional<long long> y = reader.number();
        if (!y) {
          malformed = true;
          break;
        }
        move_to(*x, *y);
        break;
      }
      case 'U':
      case 'D':
      case 'L':
      case 'R':
      case 'E':
      case 'F':
      case 'G':
      case 'H': {
        const long long n = reader.number().value_or(1);
        const long long dx = (command == 'L' || command == 'G' || command == 'H')   ? -n
                             : (command == 'R' || command == 'E' || command == 'F') ? n
                                                                                    : 0;
        const long long dy = (command == 'U' || command == 'E' || command == 'H')   ? -n
                             : (command == 'D' || command == 'F' || command == 'G') ? n
                                                                                    : 0;
        move_to(pen_x + dx, pen_y + dy);
        break;
      }
      default:
        malformed = true;
        break;
    }
    if (malformed) break;
  }
  last_x_ = static_cast<double>(pen_x);
  last_y_ = static_cast<double>(pen_y);
}

}  // namespace foucault
