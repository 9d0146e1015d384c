// The photometry of knife-edge photographs and the nulls of the zones.
#include "optics/photometry.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <iterator>
#include <numbers>

#include "parallel/pool.h"

namespace foucault::optics {

namespace {

// Too few lit pixels to be a mirror.
constexpr long long kMinLitPixels = 64;

// The largest |C| a frame may have to enter the fit of the null.
constexpr double kContrastRange = 0.5;

// A position in pixels from the image's top left corner, y downwards; the centre of column c, row
// r is at (c + 0.5, r + 0.5).
struct Point {
  double x;
  double y;
};

// Kasa's algebraic circle: x^2 + y^2 + D x + E y + F = 0 by least squares,
// solved from its 3 x 3 normal equations (points taken about their mean).
std::optional<Disc> fit_circle(const std::vector<Point>& points) {
  if (points.size() < 8) return std::nullopt;
  double mx = 0;
  double my = 0;
  for (const Point& p : points) {
    mx += p.x;
    my += p.y;
  }
  const double n = static_cast<double>(points.size());
  mx /= n;
  my /= n;
  // About the mean the sums of u and of v vanish, so the constant term separates and the three
  // normal equations fall to two for the centre.
  double suu = 0, suv = 0, svv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
  for (const Point& p : points) {
    const double u = p.x - mx;
    const double v = p.y - my;
    suu += u * u;
    suv += u * v;
    svv += v * v;
    suuu += u * u * u;
    svvv += v * v * v;
    suvv += u * v * v;
    svuu += v * u * u;
  }
  // The centre (uc, vc) about the mean solves
  // [suu suv; suv svv] [uc; vc] = [(suuu + suvv) / 2; (svvv + svuu) / 2].
  const double det = suu * svv - suv * suv;
  // Points on a line make the determinant vanish. The test is written as a negated "greater than"
  // so that a NaN is turned away too.
  if (!(std::abs(det) > 1e-12 * (suu * svv + 1))) return std::nullopt;
  const double bu = (suuu + suvv) / 2;
  const double bv = (svvv + svuu) / 2;
  const double uc = (bu * svv - bv * suv) / det;
  const double vc = (suu * bv - suv * bu) / det;
  // The constant term left over gives the radius: the centre's squared distance from the mean plus
  // the mean of u^2 + v^2. For (1,0), (-1,0), (0,1), (0,-1) that is 0 + (2 + 2) / 4 = 1.
  const double r2 = uc * uc + vc * vc + (suu + svv) / n;
  if (!(r2 > 0)) return std::nullopt;
  return Disc{uc + mx, vc + my, std::sqrt(r2)};
}

// Gauss-Legendre nodes and weights on [-1, 1], by Newton's method on P_n.
struct GaussLegendre {
  static constexpr int n = 24;
  std::array<double, n> node{};
  std::array<double, n> weight{};
  GaussLegendre() {
    for (int i = 0; i < n; ++i) {
      // The usual cosine estimate starts Newton close to the i-th root, so the 24 starts lead to
      // 24 different nodes, from near 1 down to near -1.
      double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
      double derivative = 1;
      for (int iteration = 0; iteration < 100; ++iteration) {
        double p0 = 1;
        double p1 = x;
        // The three-term recurrence ends with p1 = P_n(x) and p0 = P_(n-1)(x), the two values the
        // derivative formula below needs. The roots lie strictly inside (-1, 1), so its divisor
        // x^2 - 1 does not vanish there.
        for (int k = 2; k <= n; ++k) {
          const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        derivative = n * (x * p1 - p0) / (x * x - 1);
        const double step = p1 / derivative;
        x -= step;
        if (std::abs(step) < 1e-16) break;
      }
      node[static_cast<std::size_t>(i)] = x;
      weight[static_cast<std::size_t>(i)] = 2 / ((1 - x * x) * derivative * derivative);
    }
  }
};

const GaussLegendre& gauss_legendre() {
  // A local static is built once, on first use, and C++ makes that initialisation safe when
  // several threads arrive together.
  static const GaussLegendre rule;
  return rule;
}

}  // namespace

// A threshold taken from the bright level splits the image into lit and unlit pixels; the borders
// between them become points, and circles are fitted to the outermost of these. The result is in
// pixel coordinates with centres at halves, as region_map expects. Nothing is returned when too
// little is lit or the first circle cannot be fitted.
std::optional<Disc> find_disc(const Image& brightest, double lit_fraction) {
  const int w = brightest.width;
  const int h = brightest.height;
  if (w <= 0 || h <= 0) return std::nullopt;
  // The bright level: the 99.5th percentile of the non-zero pixels, from a
  // histogram (a frame may hold a hundred million of them).
  double top = 0;
  for (double v : brightest.value) {
    if (std::isfinite(v)) top = std::max(top, v);
  }
  if (!(top > 0)) return std::nullopt;
  constexpr int kBins = 4096;
  std::vector<long long> histogram(kBins, 0);
  long long lit_any = 0;
  for (double v : brightest.value) {
    if (!(v > 0)) continue;
    // The brightest value gives v / top * 4096 = 4096, one past the last bin, so it is held to
    // 4095.
    const int bin = std::min(kBins - 1, static_cast<int>(v / top * kBins));
    ++histogram[static_cast<std::size_t>(bin)];
    ++lit_any;
  }
  if (lit_any < kMinLitPixels) return std::nullopt;
  long long above = 0;
  int bright_bin = kBins - 1;
  // Bins are passed from the top while the pixels passed stay below 0.5 % of the lit ones: with
  // 10000 lit, fewer than 50 may be passed, so a few hot pixels do not set the level. Below 200
  // lit pixels the allowance truncates to 0 and the top bin is kept.
  while (bright_bin > 0 && above + histogram[static_cast<std::size_t>(bright_bin)] <
                               static_cast<long long>(0.005 * static_cast<double>(lit_any))) {
    above += histogram[static_cast<std::size_t>(bright_bin)];
    --bright_bin;
  }
  // The middle of the bin stands for the bright level. With top = 1, bin 2047 and lit_fraction 0.5
  // the threshold is 0.5 * 2047.5 / 4096, about 0.25.
  const double threshold = lit_fraction * (bright_bin + 0.5) / kBins * top;
  // The lit pixels as a mask, with a border of unlit ones around it so that
  // a neighbour is always there to look at.
  const std::size_t stride = static_cast<std::size_t>(w) + 2;
  std::vector<std::uint8_t> lit(stride * (static_cast<std::size_t>(h) + 2), 0);
  for (int r = 0; r < h; ++r) {
    const double* in =
        brightest.value.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
    // Skips the border row and the border column, so indices -1 and w, and one stride up or down,
    // stay inside the mask for every pixel of the image.
    std::uint8_t* out = lit.data() + (static_cast<std::size_t>(r) + 1) * stride + 1;
    for (int c = 0; c < w; ++c) out[c] = in[c] > threshold;
  }

  long long count = 0;
  double sx = 0;
  double sy = 0;
  std::vector<Point> boundary;
  for (int r = 0; r < h; ++r) {
    const std::uint8_t* row = lit.data() + (static_cast<std::size_t>(r) + 1) * stride + 1;
    long long row_count = 0;
    double row_x = 0;
    for (int c = 0; c < w; ++c) {
      if (!row[c]) continue;
      ++row_count;
      row_x += c + 0.5;
      // The edge lies between a lit pixel's centre and its unlit neighbour's.
      if (!row[c + 1]) boundary.push_back({c + 1.0, r + 0.5});
      if (!row[c - 1]) boundary.push_back({c + 0.0, r + 0.5});
      if (!row[static_cast<std::ptrdiff_t>(c) + static_cast<std::ptrdiff_t>(stride)]) {
        boundary.push_back({c + 0.5, r + 1.0});
      }
      if (!row[static_cast<std::ptrdiff_t>(c) - static_cast<std::ptrdiff_t>(stride)]) {
        boundary.push_back({c + 0.5, r + 0.0});
      }
    }
    count += row_count;
    sx += row_x;
    sy += static_cast<double>(row_count) * (r + 0.5);
  }
  if (count < kMinLitPixels) return std::nullopt;
  // The centroid of the lit pixels is a first centre, good enough to tell outer boundary points
  // from inner ones. The radius is provisional until a circle is fitted.
  Disc disc{sx / static_cast<double>(count), sy / static_cast<double>(count), 0};
  double far = 0;
  for (const Point& p : boundary) far = std::max(far, std::hypot(p.x - disc.x_px, p.y - disc.y_px));
  disc.radius_px = far;
  // The rim: first the points within two pixels of the farthest (a
  // screen's straight window edges meet the rim only at their tips), then
  // those within a pixel of each circle fitted.
  double tolerance = 2.0;
  // The first round has a one-sided test against the farthest point, since the centroid may be off
  // centre; later rounds look both sides of the last circle, which drops window edges well inside
  // it. A failed fit in a later round keeps the circle already found.
  for (int round = 0; round < 4; ++round) {
    std::vector<Point> rim;
    for (const Point& p : boundary) {
      const double d = std::hypot(p.x - disc.x_px, p.y - disc.y_px);
      if (round == 0 ? d >= far - tolerance : std::abs(d - disc.radius_px) <= tolerance) {
        rim.push_back(p);
      }
    }
    const std::optional<Disc> fitted = fit_circle(rim);
    if (!fitted) return round == 0 ? std::nullopt : std::optional<Disc>(disc);
    disc = *fitted;
    tolerance = 1.0;
  }
  if (!(disc.radius_px >= 4)) return std::nullopt;
  return disc;
}

namespace {

// Runs work(row_from, row_to, band) over `bands` bands of rows on up to
// `threads` threads (0: the pool's).
template <typename Work>
void by_row_bands(int height, int threads, int bands, const Work& work) {
  parallel::parallel_for(
      static_cast<std::size_t>(bands),
      [&](std::size_t i) {
        const auto band = static_cast<int>(i);
        const int from = static_cast<int>(static_cast<long long>(height) * band / bands);
        const int to = static_cast<int>(static_cast<long long>(height) * (band + 1) / bands);
        work(from, to, band);
      },
      threads > 0 ? static_cast<unsigned>(threads) : 0u);
}

// The number of bands does not follow the number of threads, so sums kept per band and joined in
// band order come out the same, to the last bit, for any thread count.
constexpr int kRowBands = 64;

}  // namespace

RegionMap region_map(int width, int height, const Disc& disc, const RegionLayout& layout,
                     int threads) {
  assert(width > 0 && height > 0 && disc.radius_px > 0);
  assert(!layout.outer_fraction.empty());
  RegionMap map;
  map.width = width;
  map.height = height;
  map.zones = static_cast<int>(layout.outer_fraction.size());
  map.parts = std::max(1, layout.parts);
  assert(map.zones * map.parts <= kMaxRegionZones);
  const int labels = 2 * map.zones * map.parts;
  const double angle = layout.axis_deg * std::numbers::pi / 180;
  const double cos_a = std::cos(angle);
  const double sin_a = std::sin(angle);
  const double slope = std::tan(std::clamp(layout.window_deg, 0.0, 90.0) * std::numbers::pi / 180);
  const bool half_planes = layout.window_deg >= 90;
  const std::vector<double>& outer = layout.outer_fraction;
  const double last_px = outer.back() * disc.radius_px;

  // Each band of rows its own runs and counts, joined in order after.
  std::vector<std::vector<RegionMap::Run>> band_runs(kRowBands);
  std::vector<std::vector<std::size_t>> band_rows(kRowBands);
  std::vector<std::vector<long long>> band_pixels(kRowBands, std::vector<long long>(labels, 0));
  std::vector<std::vector<long long>> band_unlit(kRowBands, std::vector<long long>(labels, 0));
  by_row_bands(height, threads, kRowBands, [&](int from, int to, int band) {
    std::vector<RegionMap::Run>& runs = band_runs[static_cast<std::size_t>(band)];
    std::vector<long long>& pixels = band_pixels[static_cast<std::size_t>(band)];
    std::vector<long long>& dark = band_unlit[static_cast<std::size_t>(band)];
    for (int r = from; r < to; ++r) {
      band_rows[static_cast<std::size_t>(band)].push_back(runs.size());
      const double dy = disc.y_px - (r + 0.5);  // up
      if (std::abs(dy) > last_px) continue;
      // Only the columns whose centres may lie inside the last zone.
      const double half = std::sqrt(std::max(0.0, last_px * last_px - dy * dy));
      const int c0 = std::max(0, static_cast<int>(std::floor(disc.x_px - half - 0.5)));
      const int c1 = std::min(width, static_cast<int>(std::ceil(disc.x_px + half + 0.5)));
      for (int c = c0; c < c1; ++c) {
        const double dx = c + 0.5 - disc.x_px;
        const double rho = std::sqrt(dx * dx + dy * dy) / disc.radius_px;
        if (rho > outer.back() || rho < layout.hole_fraction) continue;
        const bool unlit =
            !layout.unlit.empty() && layout.unlit[static_cast<std::size_t>(r / layout.unlit_scale) *
                                                      static_cast<std::size_t>(layout.unlit_width) +
                                                  static_cast<std::size_t>(c / layout.unlit_scale)];
        const double u = dx * cos_a + dy * sin_a;   // along the axis
        const double v = -dx * sin_a + dy * cos_a;  // across it
        if (u == 0 || (!half_planes && std::abs(v) > slope * std::abs(u))) continue;
        const std::size_t zone = static_cast<std::size_t>(
            std::lower_bound(outer.begin(), outer.end(), rho) - outer.begin());
        const double inner =
            std::min(std::max(zone == 0 ? 0 : outer[zone - 1], layout.hole_fraction), outer[zone]);
        const double within = (rho - inner) / (outer[zone] - inner);
        const int part = std::clamp(static_cast<int>(within * map.parts), 0, map.parts - 1);
        const int label = 2 * (static_cast<int>(zone) * map.parts + part) + (u < 0 ? 0 : 1);
        if (unlit) {
          ++dark[static_cast<std::size_t>(label)];
          continue;
        }
        ++pixels[static_cast<std::size_t>(label)];
        if (runs.size() > band_rows[static_cast<std::size_t>(band)].back() && runs.back().to == c &&
            runs.back().label == label) {
          ++runs.back().to;
        } else {
          runs.push_back({c, c + 1, label});
        }
      }
    }
  });
  map.pixels.assign(static_cast<std::size_t>(labels), 0);
  map.unlit_pixels.assign(static_cast<std::size_t>(labels), 0);
  map.row_start.reserve(static_cast<std::size_t>(height) + 1);
  for (int band = 0; band < kRowBands; ++band) {
    const std::size_t offset = map.runs.size();
    for (std::size_t start : band_rows[static_cast<std::size_t>(band)]) {
      map.row_start.push_back(offset + start);
    }
    const auto& runs = band_runs[static_cast<std::size_t>(band)];
    map.runs.insert(map.runs.end(), runs.begin(), runs.end());
    for (int l = 0; l < labels; ++l) {
      map.pixels[static_cast<std::size_t>(l)] +=
          band_pixels[static_cast<std::size_t>(band)][static_cast<std::size_t>(l)];
      map.unlit_pixels[static_cast<std::size_t>(l)] +=
          band_unlit[static_cast<std::size_t>(band)][static_cast<std::size_t>(l)];
    }
  }
  map.row_start.push_back(map.runs.size());
  return map;
}

// Adds to what sums already holds, so the caller clears it before a frame's first row. It needs
// one place per label, and luminance points at the first pixel of this row. Dividing the totals by
// map.pixels gives means.
void add_row(const RegionMap& map, int row, const float* luminance, double* sums) {
  const std::size_t end = map.row_start[static_cast<std::size_t>(row) + 1];
  for (std::size_t i = map.row_start[static_cast<std::size_t>(row)]; i < end; ++i) {
    const RegionMap::Run& run = map.runs[i];
    double sum = 0;
    for (int c = run.from; c < run.to; ++c) sum += luminance[c];
    sums[run.label] += sum;
  }
}

void add_row(const RegionMap& map, int row, const float* luminance, double* sums, float level,
             double* clipped) {
  const std::size_t end = map.row_start[static_cast<std::size_t>(row) + 1];
  for (std::size_t i = map.row_start[static_cast<std::size_t>(row)]; i < end; ++i) {
    const RegionMap::Run& run = map.runs[i];
    double sum = 0;
    int n = 0;
    for (int c = run.from; c < run.to; ++c) {
      sum += luminance[c];
      n += luminance[c] >= level;
    }
    sums[run.label] += sum;
    clipped[run.label] += n;
  }
}

// Finds the factors that bring the left and right windows to one scale before they are compared. A
// non-empty use restricts the fit to those frame indices, which must be valid for both curves.
Gains window_gains(const WindowCurves& curves, Normalisation normalisation, double flat_left,
                   double flat_right, const std::vector<int>& use) {
  WindowCurves picked;
  if (!use.empty()) {
    for (int f : use) {
      picked.left.push_back(curves.left[static_cast<std::size_t>(f)]);
      picked.right.push_back(curves.right[static_cast<std::size_t>(f)]);
    }
  }
  const WindowCurves& fitted = use.empty() ? curves : picked;
  const std::size_t n = fitted.left.size();
  double log_ratio_variance = 0;
  double complement_rms = 0;
  assert(fitted.right.size() == n);
  double a = 1;
  double b = 1;
  const auto by_largest = [&] {
    double left = 0;
    double right = 0;
    for (std::size_t f = 0; f < n; ++f) {
      left = std::max(left, fitted.left[f]);
      right = std::max(right, fitted.right[f]);
    }
    // A window with no positive brightness keeps a gain of 1, which avoids a division by zero.
    a = left > 0 ? 1 / left : 1;
    b = right > 0 ? 1 / right : 1;
  };
  switch (normalisation) {
    case Normalisation::flat:
      a = flat_left > 0 ? 1 / flat_left : 1;
      b = flat_right > 0 ? 1 / flat_right : 1;
      break;
    case Normalisation::largest:
      by_largest();
      break;
    // Least squares for a * left + b * right = 1 over the frames: what one window loses the other
    // gains. Left {2, 1, 0} and right {0, 2, 4} give det = 5 * 20 - 2 * 2 = 96, a = (3 * 20 - 6 *
    // 2) / 96 = 0.5 and b = (5 * 6 - 2 * 3) / 96 = 0.25.
    case Normalisation::complement: {
      double sll = 0, slr = 0, srr = 0, sl = 0, sr = 0;
      for (std::size_t f = 0; f < n; ++f) {
        const double l = fitted.left[f];
        const double r = fitted.right[f];
        sll += l * l;
        slr += l * r;
        srr += r * r;
        sl += l;
        sr += r;
      }
      const double det = sll * srr - slr * slr;
      // Windows whose brightness keeps one ratio on every frame leave the
      // gains undetermined.
      if (det > 1e-6 * sll * srr) {
        a = (sl * srr - sr * slr) / det;
        b = (sll * sr - slr * sl) / det;
        // Two gains are fitted, so the residual variance divides by n - 2 and needs a third frame;
        // with two frames both error figures stay 0.
        if (n > 2 && a > 0 && b > 0) {
          double squares = 0;
          for (std::size_t f = 0; f < n; ++f) {
            const double e = a * fitted.left[f] + b * fitted.right[f] - 1;
            squares += e * e;
          }
          const double s2 = squares / static_cast<double>(n - 2);
          const double var_a = s2 * srr / det;
          const double var_b = s2 * sll / det;
          const double cov_ab = -s2 * slr / det;
          // First-order variance of ln(a / b). The ratio of the gains is what shifts the contrast,
          // since a common factor cancels in (l - r) / (l + r); the covariance must be included
          // because both gains come from one fit.
          log_ratio_variance = var_a / (a * a) + var_b / (b * b) - 2 * cov_ab / (a * b);
          complement_rms = std::sqrt(s2);
        }
      }
      // An undetermined fit or a gain that is not positive falls back to the largest values, and
      // the error figures stay 0.
      if (!(det > 1e-6 * sll * srr) || !(a > 0) || !(b > 0)) by_largest();
      break;
    }
  }
  return {a, b, std::max(0.0, log_ratio_variance), complement_rms};
}

std::vector<double> contrast(const WindowCurves& curves, Normalisation normalisation,
                             double flat_left, double flat_right) {
  return pooled_contrast({curves}, {window_gains(curves, normalisation, flat_left, flat_right)},
                         {1.0}, {1.0});
}

std::vector<double> pooled_contrast(const std::vector<WindowCurves>& parts,
                                    const std::vector<Gains>& gains,
                                    const std::vector<double>& left_pixels,
                                    const std::vector<double>& right_pixels, bool over_sum) {
  assert(!parts.empty() && gains.size() == parts.size());
  const std::size_t n = parts.front().left.size();
  double left_total = 0;
  double right_total = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    left_total += left_pixels[p];
    right_total += right_pixels[p];
  }
  std::vector<double> c(n);
  std::vector<double> sum(n);
  double full = 0;  // a window fully lit: at one end of the run or the other
  for (std::size_t f = 0; f < n; ++f) {
    double l = 0;
    double r = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      l += gains[p].left * parts[p].left[f] * left_pixels[p];
      r += gains[p].right * parts[p].right[f] * right_pixels[p];
    }
    l /= left_total;
    r /= right_total;
    c[f] = l - r;
    sum[f] = l + r;
    full = std::max({full, l, r});
  }
  if (over_sum) {
    for (std::size_t f = 0; f < n; ++f) c[f] = sum[f] > 0 ? c[f] / sum[f] : 0;
    return c;
  }
  std::vector<std::size_t> nearest(n);
  for (std::size_t f = 0; f < n; ++f) nearest[f] = f;
  const std::size_t take = std::min<std::size_t>(3, n);
  std::partial_sort(nearest.begin(), nearest.begin() + static_cast<std::ptrdiff_t>(take),
                    nearest.end(),
                    [&](std::size_t a, std::size_t b) { return std::abs(c[a]) < std::abs(c[b]); });
  std::vector<double> near_sums;
  for (std::size_t j = 0; j < take; ++j) near_sums.push_back(sum[nearest[j]]);
  std::sort(near_sums.begin(), near_sums.end());
  const double at_null = near_sums.empty() ? 0 : near_sums[near_sums.size() / 2];
  // The pair's difference runs straight while neither window is dark nor
  // full: over 2 min(a, 1 - a), the slit's part a left uncut at the null,
  // in the light of a window fully lit (the flat frame's scale is its own).
  const double straight = at_null < 2 * full ? std::min(at_null, 2 * full - at_null) : at_null;
  for (double& value : c) value = straight > 0 ? value / straight : 0;
  return c;
}

// The shift of the root from `root` that a cubic least-squares fit, in
// u = d - root over the frames given, puts it at: -a0 / a1 of the cubic's
// value and slope at u = 0. Nothing when the normal equations are singular.
template <typename D, typename C>
std::optional<double> cubic_root_shift(const std::vector<std::size_t>& frames, double root,
                                       const D& d, const C& c) {
  double m[4][5] = {};
  double scale = 0;
  for (std::size_t j : frames) scale = std::max(scale, std::abs(d(j) - root));
  if (!(scale > 0)) return std::nullopt;
  for (std::size_t j : frames) {
    const double u = (d(j) - root) / scale;
    const double p[4] = {1, u, u * u, u * u * u};
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) m[r][k] += p[r] * p[k];
      m[r][4] += p[r] * c(j);
    }
  }
  // Gauss-Jordan with partial pivoting on the 4 x 4 system.
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
    }
    if (!(std::abs(m[pivot][col]) > 1e-12)) return std::nullopt;
    for (int k = 0; k < 5; ++k) std::swap(m[col][k], m[pivot][k]);
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = m[r][col] / m[col][col];
      for (int k = col; k < 5; ++k) m[r][k] -= f * m[col][k];
    }
  }
  const double a0 = m[0][4] / m[0][0];
  const double a1 = m[1][4] / m[1][1];
  if (!(std::abs(a1) > 0)) return std::nullopt;
  const double shift = -a0 / a1 * scale;
  return std::isfinite(shift) ? std::optional<double>(shift) : std::nullopt;
}

// How far out the contrast's shape is followed by the cubic that checks the
// straight line's root.
constexpr double kShapeContrastRange = 0.8;

NullFit fit_null(const std::vector<double>& knife_mm, const std::vector<double>& contrast) {
  assert(knife_mm.size() == contrast.size());
  const std::size_t n = knife_mm.size();
  std::vector<int> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return knife_mm[static_cast<std::size_t>(a)] < knife_mm[static_cast<std::size_t>(b)];
  });
  const auto d = [&](std::size_t j) { return knife_mm[static_cast<std::size_t>(order[j])]; };
  const auto c = [&](std::size_t j) { return contrast[static_cast<std::size_t>(order[j])]; };
  const auto in_range = [&](std::size_t j) {
    return std::isfinite(c(j)) && std::abs(c(j)) <= kContrastRange;
  };

  NullFit fit;
  // Of the sign changes between neighbouring frames, the one with the
  // longest unbroken run of frames in range around it (noise may flip the
  // sign far from the null, where few frames are in range).
  std::size_t best_lo = 0;
  std::size_t best_hi = 0;  // the run [lo, hi)
  bool any = false;
  for (std::size_t j = 0; j + 1 < n; ++j) {
    if (!(c(j) * c(j + 1) <= 0) || !in_range(j) || !in_range(j + 1) || d(j) == d(j + 1)) continue;
    std::size_t lo = j;
    std::size_t hi = j + 2;
    while (lo > 0 && in_range(lo - 1)) --lo;
    while (hi < n && in_range(hi)) ++hi;
    if (!any || hi - lo > best_hi - best_lo) {
      best_lo = lo;
      best_hi = hi;
      any = true;
    }
  }
  // A line through the frames [lo, hi) of the order; false when they do
  // not make one.
  const auto line_through = [&](const std::vector<std::size_t>& frames) {
    const double m = static_cast<double>(frames.size());
    double sd = 0, sc = 0;
    for (std::size_t j : frames) {
      sd += d(j);
      sc += c(j);
    }
    const double md = sd / m;
    const double mc = sc / m;
    double sxx = 0, sxy = 0;
    for (std::size_t j : frames) {
      sxx += (d(j) - md) * (d(j) - md);
      sxy += (d(j) - md) * (c(j) - mc);
    }
    const double slope = sxy / sxx;
    if (!std::isfinite(slope) || slope == 0) return false;
    const double intercept = mc - slope * md;
    double ssr = 0;
    for (std::size_t j : frames) {
      const double e = c(j) - (intercept + slope * d(j));
      ssr += e * e;
    }
    const double root = -intercept / slope;
    const double s = m > 2 ? std::sqrt(ssr / (m - 2)) : 0;
    fit.found = true;
    fit.knife_mm = root;
    fit.sd_mm = s / std::abs(slope) * std::sqrt(1 / m + (root - md) * (root - md) / sxx);
    fit.frames_used = static_cast<int>(m);
    fit.intercept = intercept;
    fit.slope = slope;
    fit.used.clear();
    for (std::size_t j : frames) fit.used.push_back(order[j]);
    std::sort(fit.used.begin(), fit.used.end());
    return true;
  };
  if (any && best_hi - best_lo >= 3) {
    std::vector<std::size_t> run;
    for (std::size_t j = best_lo; j < best_hi; ++j) run.push_back(j);
    if (line_through(run)) {
      // Again on the frames as far from the null on one side as on the
      // other, where a run reaches further on one: the curve of C then
      // bends the line alike both ways and its root stays put.
      const double root = fit.knife_mm;
      const double reach = std::min(root - d(best_lo), d(best_hi - 1) - root);
      std::vector<std::size_t> even;
      int below = 0;
      for (std::size_t j : run) {
        if (std::abs(d(j) - root) <= reach * (1 + 1e-9)) {
          even.push_back(j);
          below += d(j) < root ? 1 : 0;
        }
      }
      if (even.size() >= 3 && even.size() < run.size() && below > 0 &&
          below < static_cast<int>(even.size())) {
        const NullFit whole = fit;
        if (!line_through(even)) fit = whole;
      }
      // What the straight line leaves out of the curve: the root of a
      // cubic through the same frames (the contrast's shape about its null,
      // odd to first order, with an even part where the window's two
      // sides differ) differs from the line's by the line's bias, to
      // first order; that difference is part of the root's error.
      // The cubic sees the curve further out, to |C| <= 0.8.
      std::size_t lo = best_lo;
      std::size_t hi = best_hi;
      const auto in_wide = [&](std::size_t j) {
        return std::isfinite(c(j)) && std::abs(c(j)) <= kShapeContrastRange;
      };
      while (lo > 0 && in_wide(lo - 1)) --lo;
      while (hi < n && in_wide(hi)) ++hi;
      std::vector<std::size_t> used;
      for (std::size_t j = lo; j < hi; ++j) used.push_back(j);
      if (used.size() >= 6) {
        if (const std::optional<double> shift = cubic_root_shift(used, fit.knife_mm, d, c)) {
          fit.shape_mm = *shift;
          fit.sd_mm = std::hypot(fit.sd_mm, *shift);
        }
      }
      return fit;
    }
  }

  // Not bracketed: a line through every frame with a finite contrast
  // guesses where the null lies, and the frames needed reach a range of
  // |C| <= 0.5 either side of it.
  double sd = 0, sc = 0, m = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (!std::isfinite(c(j))) continue;
    sd += d(j);
    sc += c(j);
    ++m;
  }
  if (m < 2) return fit;
  const double md = sd / m;
  const double mc = sc / m;
  double sxx = 0, sxy = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (!std::isfinite(c(j))) continue;
    sxx += (d(j) - md) * (d(j) - md);
    sxy += (d(j) - md) * (c(j) - mc);
  }
  if (!(sxx > 0) || sxy == 0) return fit;
  const double slope = sxy / sxx;
  const double root = md - mc / slope;
  const double half_width = kContrastRange / std::abs(slope);
  if (!std::isfinite(root) || !std::isfinite(half_width)) return fit;
  fit.needed_from_mm = std::min(d(0), root - half_width);
  fit.needed_to_mm = std::max(d(n - 1), root + half_width);
  return fit;
}

// The mean radius of a zone when each radius weighs rho^2, that is the integral of rho^3 over that
// of rho^2. From 0 to 100 mm it gives 75, and from 50 to 100 about 80.4. An empty zone returns its
// outer edge, which avoids 0 / 0.
double window_radius_mm(double inner_mm, double outer_mm) {
  const double a = inner_mm;
  const double b = outer_mm;
  if (b <= a) return b;
  return 3 * (b * b * b * b - a * a * a * a) / (4 * (b * b * b - a * a * a));
}

// Averages the theoretical reading over the pixels actually in each zone, weighted by their
// distance from the dividing line through the centre. The disc and axis must be those the map was
// made with. Both sides and all parts of a zone go into one mean; a zone without pixels gets 0.
std::vector<double> pixel_theory_means_mm(const analysis::Mirror& mirror, const RegionMap& map,
                                          const Disc& disc, double axis_deg, int threads) {
  const double angle = axis_deg * std::numbers::pi / 180;
  const double cos_a = std::cos(angle);
  const double sin_a = std::sin(angle);
  // Ties the fitted radius in pixels to half the mirror's diameter, so the rim of the disc is
  // taken as the rim of the mirror.
  const double mm_per_px = mirror.diameter_mm / 2 / disc.radius_px;
  const std::size_t zones = static_cast<std::size_t>(map.zones);
  std::vector<std::vector<double>> weighted(kRowBands, std::vector<double>(zones, 0));
  std::vector<std::vector<double>> weights(kRowBands, std::vector<double>(zones, 0));
  by_row_bands(map.height, threads, kRowBands, [&](int from, int to, int band) {
    std::vector<double>& sum = weighted[static_cast<std::size_t>(band)];
    std::vector<double>& weight = weights[static_cast<std::size_t>(band)];
    for (int r = from; r < to; ++r) {
      const double dy = disc.y_px - (r + 0.5);
      const std::size_t end = map.row_start[static_cast<std::size_t>(r) + 1];
      for (std::size_t i = map.row_start[static_cast<std::size_t>(r)]; i < end; ++i) {
        const RegionMap::Run& run = map.runs[i];
        const std::size_t zone = static_cast<std::size_t>(run.label / (2 * map.parts));
        for (int c = run.from; c < run.to; ++c) {
          const double dx = c + 0.5 - disc.x_px;
          const double lever = std::abs(dx * cos_a + dy * sin_a);
          const double rho_mm = std::sqrt(dx * dx + dy * dy) * mm_per_px;
          sum[zone] += lever * analysis::theoretical_reading(mirror, rho_mm);
          weight[zone] += lever;
        }
      }
    }
  });
  std::vector<double> means(zones, 0);
  for (std::size_t z = 0; z < zones; ++z) {
    double s = 0;
    double w = 0;
    for (int band = 0; band < kRowBands; ++band) {
      s += weighted[static_cast<std::size_t>(band)][z];
      w += weights[static_cast<std::size_t>(band)][z];
    }
    means[z] = w > 0 ? s / w : 0;
  }
  return means;
}

std::vector<double> window_theory_means_mm(const analysis::Mirror& mirror) {
  const std::vector<double> effective = analysis::effective_radii(mirror);
  const std::vector<double> offsets = window_offsets_mm(mirror);
  std::vector<double> means;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // window_offsets_mm gives the reading at the effective radius less the window's mean, so
    // subtracting it leaves the mean itself.
    means.push_back(analysis::theoretical_reading(mirror, effective[i]) - offsets[i]);
  }
  return means;
}

std::vector<double> window_offsets_mm(const analysis::Mirror& mirror) {
  const std::vector<double> effective = analysis::effective_radii(mirror);
  const GaussLegendre& rule = gauss_legendre();
  std::vector<double> offsets;
  double inner = 0;
  for (std::size_t i = 0; i < mirror.zones_mm.size(); ++i) {
    const double outer = mirror.zones_mm[i];
    // Over the part of the annulus outside the mirror's hole, which alone
    // is lit at the tester.
    const double from = std::min(std::max(inner, mirror.hole_mm / 2), outer);
    const double half = (outer - from) / 2;
    const double middle = (outer + from) / 2;
    double weighted = 0;
    double weights = 0;
    for (int q = 0; q < GaussLegendre::n; ++q) {
      const double rho = middle + half * rule.node[static_cast<std::size_t>(q)];
      const double w = rule.weight[static_cast<std::size_t>(q)] * rho * rho;
      weighted += w * analysis::theoretical_reading(mirror, rho);
      weights += w;
    }
    const double mean = weights > 0 ? weighted / weights : 0;
    offsets.push_back(analysis::theoretical_reading(mirror, effective[i]) - mean);
    inner = outer;
  }
  return offsets;
}

namespace {

// The frames in `use` (all when empty) that are in `good` (all when empty);
// `good` alone when too few are in both.
std::vector<int> frames_of(const std::vector<int>& use, const std::vector<int>& good) {
  if (good.empty()) return use;
  if (use.empty()) return good;
  std::vector<int> both;
  std::set_intersection(use.begin(), use.end(), good.begin(), good.end(), std::back_inserter(both));
  return both.size() >= 3 ? both : good;
}

// The null fitted to the frames not left out, its frames counted in the
// whole list.
NullFit fit_kept(const std::vector<double>& knife, const std::vector<double>& contrast,
                 const std::vector<char>& left_out) {
  if (std::find(left_out.begin(), left_out.end(), 1) == left_out.end()) {
    return fit_null(knife, contrast);
  }
  std::vector<double> k;
  std::vector<double> c;
  std::vector<int> index;
  for (std::size_t i = 0; i < knife.size(); ++i) {
    if (left_out[i]) continue;
    k.push_back(knife[i]);
    c.push_back(contrast[i]);
    index.push_back(static_cast<int>(i));
  }
  NullFit fit = fit_null(k, c);
  for (int& i : fit.used) i = index[static_cast<std::size_t>(i)];
  return fit;
}

}  // namespace

ZoneNullFit zone_null(const std::vector<double>& knife_mm, const ZoneParts& zone) {
  const std::size_t n = knife_mm.size();
  const std::size_t parts = zone.curves.size();
  const bool flat = !zone.flat_left.empty();
  double left_total = 0;
  double right_total = 0;
  for (std::size_t p = 0; p < parts; ++p) {
    left_total += zone.left_pixels[p];
    right_total += zone.right_pixels[p];
  }
  std::vector<char> left_out = zone.clipped;
  left_out.resize(n, 0);
  ZoneNullFit out;
  double gain_variance_c = 0;
  double model_c = 0;  // the parts' misses of the complement rule, taken as one
  const auto measure = [&](const std::vector<int>& use) {
    std::vector<Gains> gains;
    gain_variance_c = 0;
    model_c = 0;
    out.complement_rms = 0;
    for (std::size_t p = 0; p < parts; ++p) {
      gains.push_back(
          flat ? window_gains(zone.curves[p], Normalisation::flat, zone.flat_left[p],
                              zone.flat_right[p])
               : window_gains(
                     zone.curves[p], Normalisation::complement, 1, 1,
                     frames_of(use, p < zone.usable.size() ? zone.usable[p] : std::vector<int>{})));
      const double share =
          (zone.left_pixels[p] / left_total + zone.right_pixels[p] / right_total) / 2;
      gain_variance_c += share * share / 4 * gains.back().log_ratio_variance;
      model_c += share * gains.back().complement_rms / 2;
      out.complement_rms = std::max(out.complement_rms, gains.back().complement_rms);
    }
    out.contrast = pooled_contrast(zone.curves, gains, zone.left_pixels, zone.right_pixels, !flat);
    out.fit = fit_kept(knife_mm, out.contrast, left_out);
    // With a flat frame the light the knife does not control is not divided
    // out frame by frame, and the range fitted is the pair's straight one:
    // how far the root moves when it is divided out, and when the range is
    // doubled, counts as the contrast's own uncertainty.
    if (flat && out.fit.found) {
      const NullFit over_sum = fit_kept(
          knife_mm, pooled_contrast(zone.curves, gains, zone.left_pixels, zone.right_pixels),
          left_out);
      if (over_sum.found) {
        model_c += std::abs(over_sum.knife_mm - out.fit.knife_mm) * std::abs(out.fit.slope);
      }
      // And how far it moves when the frames fitted reach twice as far.
      std::vector<double> halved = out.contrast;
      for (double& value : halved) value /= 2;
      const NullFit wider = fit_kept(knife_mm, halved, left_out);
      if (wider.found) {
        model_c += std::abs(wider.knife_mm - out.fit.knife_mm) * std::abs(out.fit.slope);
      }
    }
  };
  measure({});
  if (out.fit.found && !flat) {
    const auto [low, high] = std::minmax_element(knife_mm.begin(), knife_mm.end());
    const double reach = std::min(out.fit.knife_mm - *low, *high - out.fit.knife_mm);
    std::vector<int> even;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::abs(knife_mm[i] - out.fit.knife_mm) <= reach) even.push_back(static_cast<int>(i));
    }
    if (even.size() >= 4 && even.size() < n) {
      measure(even);
      if (!out.fit.found) measure({});
    }
  }
  if (out.fit.found) {
    out.line_sd_mm = out.fit.sd_mm;
    out.gain_sd_mm = std::sqrt(gain_variance_c) / std::abs(out.fit.slope);
    out.model_sd_mm = model_c / std::abs(out.fit.slope);
    out.fit.sd_mm = std::sqrt(out.line_sd_mm * out.line_sd_mm + out.gain_sd_mm * out.gain_sd_mm +
                              out.model_sd_mm * out.model_sd_mm);
  }
  return out;
}

}  // namespace foucault::optics
