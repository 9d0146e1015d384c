// The rim by rays and the windows by moments: both on a plain image, with
// no knowledge of the zones, so that they check the reading rather than
// repeat it.
#include "optics/frame_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace foucault::optics {

namespace {

// The value at a point of the continuous frame (pixel centres at c + 1/2),
// bilinear between the four nearest centres; 0 outside.
double sample(const Image& image, double x, double y) {
  // After the shift whole numbers fall on pixel centres: x = 10.5 gives c = 10 and ax = 0, all the
  // weight on column 10.
  const double fx = x - 0.5;
  const double fy = y - 0.5;
  // floor, not a bare cast: at fx = -0.3 a cast would give column 0 and a negative weight instead
  // of column -1.
  const int c = static_cast<int>(std::floor(fx));
  const int r = static_cast<int>(std::floor(fy));
  const double ax = fx - c;
  const double ay = fy - r;
  const auto at = [&](int cc, int rr) {
    if (cc < 0 || rr < 0 || cc >= image.width || rr >= image.height) return 0.0;
    return image.value[static_cast<std::size_t>(rr) * static_cast<std::size_t>(image.width) +
                       static_cast<std::size_t>(cc)];
  };
  return (1 - ay) * ((1 - ax) * at(c, r) + ax * at(c + 1, r)) +
         ay * ((1 - ax) * at(c, r + 1) + ax * at(c + 1, r + 1));
}

// The bright level inside the disc: the 99th percentile of its pixels.
double bright_level(const Image& image, const Disc& disc) {
  // A sample of some 50 000 pixels is plenty for a percentile.
  std::vector<double> inside;
  const double area = std::numbers::pi * disc.radius_px * disc.radius_px;
  // The step applies to rows and columns alike: a radius of 1000 px gives 7, so about 64 000
  // pixels are taken.
  const int step = std::max(1, static_cast<int>(std::sqrt(area / 50'000)));
  const double r2 = disc.radius_px * disc.radius_px;
  const int r0 = std::max(0, static_cast<int>(disc.y_px - disc.radius_px));
  const int r1 = std::min(image.height, static_cast<int>(disc.y_px + disc.radius_px) + 1);
  const int c0 = std::max(0, static_cast<int>(disc.x_px - disc.radius_px));
  const int c1 = std::min(image.width, static_cast<int>(disc.x_px + disc.radius_px) + 1);
  for (int r = r0; r < r1; r += step) {
    for (int c = c0; c < c1; c += step) {
      const double dx = c + 0.5 - disc.x_px;
      const double dy = r + 0.5 - disc.y_px;
      if (dx * dx + dy * dy < r2) inside.push_back(image.at(c, r));
    }
  }
  // No pixel of the disc lies on the frame; the callers take a level of 0 as nothing to measure.
  if (inside.empty()) return 0;
  const auto at = inside.begin() + static_cast<std::ptrdiff_t>(0.99 * (inside.size() - 1));
  std::nth_element(inside.begin(), at, inside.end());
  return *at;
}

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values, 3 for {1, 2, 3, 4}.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

}  // namespace

// Each ray is judged against its own level inside the rim, so uneven light round the disc does not
// move the half-level radius. Without a usable ray the result keeps its zeros.
RimSeen rim_seen(const Image& brightest, const Disc& disc) {
  RimSeen seen;
  const double bright = bright_level(brightest, disc);
  // Written as negations so that a NaN ends here too.
  if (!(bright > 0) || !(disc.radius_px > 0)) return seen;
  constexpr int kRays = 1440;
  constexpr int kSectors = 36;
  std::vector<std::vector<double>> sectors(kSectors);
  std::vector<double> radii;
  std::vector<double> widths;
  const double r = disc.radius_px;
  for (int k = 0; k < kRays; ++k) {
    const double theta = 2 * std::numbers::pi * k / kRays;
    const double dx = std::cos(theta);
    const double dy = -std::sin(theta);  // anticlockwise on the frame, y down
    std::vector<double> s;
    std::vector<double> v;
    for (double t = 0.55 * r; t <= 1.15 * r; t += 0.5) {
      s.push_back(t);
      v.push_back(sample(brightest, disc.x_px + t * dx, disc.y_px + t * dy));
    }
    double level = 0;
    std::vector<double> inner;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] >= 0.6 * r && s[i] <= 0.8 * r) inner.push_back(v[i]);
    }
    // A median, so a dark bar over less than half of this stretch does not lower the level.
    level = median(inner);
    if (level < 0.5 * bright) continue;
    // The first fall through each level outside 0.8 r.
    const auto crossing = [&](double fraction) -> std::optional<double> {
      for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] < 0.8 * r) continue;
        if (v[i] < fraction * level && v[i - 1] >= fraction * level) {
          // Linear between the two samples: for a threshold of 0.5, values of 0.8 at 100 and 0.3
          // at 100.5 cross at 100.3. The divisor is positive, the first value being at or above
          // the threshold and the second below it.
          return s[i - 1] + (s[i] - s[i - 1]) * (v[i - 1] - fraction * level) / (v[i - 1] - v[i]);
        }
      }
      return std::nullopt;
    };
    const auto half = crossing(0.5);
    const auto high = crossing(0.9);
    const auto low = crossing(0.1);
    if (!half || !high || !low) continue;
    ++seen.rays;
    radii.push_back(*half);
    widths.push_back(*low - *high);
    // Integer division puts 40 rays in each sector of 10 degrees; the last ray, 1439, falls in
    // sector 35.
    sectors[static_cast<std::size_t>(k * kSectors / kRays)].push_back(*half);
  }
  if (seen.rays == 0) return seen;
  seen.radius_px = median(radii);
  seen.width_px = median(widths);
  // If no sector has five rays, highest stays below lowest and the spread comes out as 0.
  double lowest = 1e300;
  double highest = -1e300;
  for (int j = 0; j < kSectors; ++j) {
    if (sectors[static_cast<std::size_t>(j)].size() < 5) continue;
    const double m = median(sectors[static_cast<std::size_t>(j)]);
    if (m < lowest) {
      lowest = m;
      seen.low_sector_deg = (j + 0.5) * 360.0 / kSectors;
    }
    highest = std::max(highest, m);
  }
  seen.spread_px = highest >= lowest ? highest - lowest : 0;
  return seen;
}

// Finds the axis from the lit pixels' second moments, then fits the windows' width along it on
// each side to find where the edges meet. The axis and elongation are filled in even when a later
// test leaves found false.
WindowsSeen windows_seen(const Image& brightest, const Disc& disc, double window_deg) {
  WindowsSeen seen;
  const double bright = bright_level(brightest, disc);
  if (!(bright > 0)) return seen;
  const double r = disc.radius_px;
  struct Lit {
    double x;
    double y;
  };
  std::vector<Lit> lit;
  double sxx = 0;
  double syy = 0;
  double sxy = 0;
  const int row0 = std::max(0, static_cast<int>(disc.y_px - 0.85 * r));
  const int row1 = std::min(brightest.height, static_cast<int>(disc.y_px + 0.85 * r) + 1);
  const int col0 = std::max(0, static_cast<int>(disc.x_px - 0.85 * r));
  const int col1 = std::min(brightest.width, static_cast<int>(disc.x_px + 0.85 * r) + 1);
  for (int row = row0; row < row1; ++row) {
    for (int c = col0; c < col1; ++c) {
      if (brightest.at(c, row) < 0.5 * bright) continue;
      const double x = c + 0.5 - disc.x_px;
      const double y = disc.y_px - (row + 0.5);  // up
      const double rho2 = x * x + y * y;
      // The squares of 0.25 and 0.85, compared without a square root; the outer cut keeps the
      // rim's own fall out of the moments.
      if (rho2 < 0.0625 * r * r || rho2 > 0.7225 * r * r) continue;
      lit.push_back({x, y});
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
    }
  }
  if (lit.size() < 50) return seen;
  // Moments are about the disc's centre. With sxy = 0 this gives 0 when sxx is the larger and 90
  // degrees when syy is, so it is the long axis.
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  const double trace = sxx + syy;
  const double root = std::hypot(sxx - syy, 2 * sxy);
  const double major = (trace + root) / 2;
  // The floor keeps the ratio finite when the lit pixels lie on one line or rounding takes the
  // difference below zero.
  const double minor = std::max((trace - root) / 2, 1e-9);
  seen.axis_deg = angle * 180 / std::numbers::pi;
  seen.elongation = std::sqrt(major / minor);
  if (window_deg >= 45 || seen.elongation < 1.5) return seen;

  // Along the axis, each column of the windows' width: twice tan w times
  // the distance from where their edges meet.
  const double ca = std::cos(angle);
  const double sa = std::sin(angle);
  const int bins = static_cast<int>(std::ceil(r)) + 1;
  std::vector<double> count(2 * static_cast<std::size_t>(bins), 0);
  std::vector<double> across(2 * static_cast<std::size_t>(bins), 0);
  for (const Lit& p : lit) {
    const double u = p.x * ca + p.y * sa;
    const double v = -p.x * sa + p.y * ca;
    // Adding bins makes room for negative u: the column from u = 0 to 1 is number bins, and its
    // middle is recovered below as b - bins + 0.5.
    const int bin = std::clamp(static_cast<int>(std::floor(u)) + bins, 0, 2 * bins - 1);
    // In columns one pixel wide, the number of lit pixels is the windows' width there in pixels.
    count[static_cast<std::size_t>(bin)] += 1;
    across[static_cast<std::size_t>(bin)] += v;
  }
  // The width grows by 2 tan w a pixel along the axis; a side whose slope
  // is far from it does not show the windows' straight edges.
  const double expected = 2 * std::tan(window_deg * std::numbers::pi / 180);
  std::vector<double> apexes;
  double across_sum = 0;
  double across_n = 0;
  for (const int side : {-1, 1}) {
    double n = 0, su = 0, sw = 0, suu = 0, suw = 0;
    for (int b = 0; b < 2 * bins; ++b) {
      const double u = b - bins + 0.5;
      // Between these limits the inner cut at 0.25 r is not met, and the outer one leaves a column
      // whole up to 0.48 r from the axis, so the widths follow the straight edges.
      if (u * side < 0.3 * r || u * side > 0.7 * r) continue;
      const double w = count[static_cast<std::size_t>(b)];
      if (w == 0) continue;
      n += 1;
      su += u;
      sw += w;
      suu += u * u;
      suw += u * w;
      across_sum += across[static_cast<std::size_t>(b)];
      across_n += w;
    }
    const double det = n * suu - su * su;
    if (n < 5 || det <= 0) continue;
    const double slope = (n * suw - su * sw) / det;
    const double intercept = (sw - slope * su) / n;
    // For a window_deg of 20 the expected slope is 0.728, and sizes from 0.546 to 0.910 pass. The
    // sign test requires the width to grow away from the centre.
    if (std::abs(std::abs(slope) / expected - 1) > 0.25 || slope * side <= 0) return seen;
    // Where the fitted width falls to zero, the edges meet.
    apexes.push_back(-intercept / slope);
  }
  if (apexes.size() != 2 || across_n == 0) return seen;
  // Both sides must point at the same place, within a pixel or two.
  if (std::abs(apexes[0] - apexes[1]) > std::max(3.0, 0.01 * r)) return seen;
  seen.found = true;
  // Widths read too large by the same amount on both sides shift the two apexes opposite ways, so
  // their mean stays put.
  seen.centre_along_px = (apexes[0] + apexes[1]) / 2;
  seen.centre_across_px = across_sum / across_n;
  return seen;
}

// Averages the brightness in rings within a wedge about the axis, then walks outward pairing each
// fall through half the windows' level with the next rise.
std::vector<double> window_gaps_seen(const Image& brightest, const Disc& disc, double axis_deg,
                                     double window_deg) {
  std::vector<double> gaps;
  const double bright = bright_level(brightest, disc);
  const double r = disc.radius_px;
  if (!(bright > 0) || !(r > 0)) return gaps;
  const double axis = axis_deg * std::numbers::pi / 180;
  const double ca = std::cos(axis);
  const double sa = std::sin(axis);
  // Two thirds of the angle keeps the windows' own edges out of the rings: 30 degrees gives a
  // wedge of 20 either side of the axis. The cap keeps the tangent finite for wide angles.
  const double tan_within = std::tan(std::min(window_deg, 89.0) * 2 / 3 * std::numbers::pi / 180);
  const int bins = static_cast<int>(std::ceil(2 * r)) + 1;
  std::vector<double> sum(static_cast<std::size_t>(bins), 0);
  std::vector<double> count(static_cast<std::size_t>(bins), 0);
  const int row0 = std::max(0, static_cast<int>(disc.y_px - r));
  const int row1 = std::min(brightest.height, static_cast<int>(disc.y_px + r) + 1);
  const int col0 = std::max(0, static_cast<int>(disc.x_px - r));
  const int col1 = std::min(brightest.width, static_cast<int>(disc.x_px + r) + 1);
  for (int row = row0; row < row1; ++row) {
    for (int c = col0; c < col1; ++c) {
      const double x = c + 0.5 - disc.x_px;
      const double y = disc.y_px - (row + 0.5);
      const double u = x * ca + y * sa;
      const double v = -x * sa + y * ca;
      if (std::abs(v) > tan_within * std::abs(u)) continue;
      const double rho = std::hypot(x, y);
      // The outer limit keeps the rim's fall from being read as the start of a gap, and also keeps
      // the ring number below bins.
      if (rho < 0.1 * r || rho > 0.97 * r) continue;
      const auto bin = static_cast<std::size_t>(2 * rho);
      sum[bin] += brightest.at(c, row);
      count[bin] += 1;
    }
  }
  // -1 marks a ring without pixels, as distinct from a dark ring whose mean is 0.
  std::vector<double> level(static_cast<std::size_t>(bins), -1);
  std::vector<double> lit;
  for (std::size_t b = 0; b < level.size(); ++b) {
    if (count[b] > 0) {
      level[b] = sum[b] / count[b];
      lit.push_back(level[b]);
    }
  }
  if (lit.empty()) return gaps;
  // The windows' level: the median ring, most of them being lit.
  const double half = 0.5 * median(lit);
  const auto radius_at = [](std::size_t b) { return (b + 0.5) / 2; };
  std::optional<double> fall;  // where the rings last fell through the half level
  for (std::size_t b = 1; b < level.size(); ++b) {
    // A ring without pixels breaks the chain, so a gap is not paired across a stretch that was not
    // measured.
    if (level[b] < 0 || level[b - 1] < 0) {
      fall.reset();
      continue;
    }
    const double a = level[b - 1];
    const double z = level[b];
    // Equal levels make this a division by zero, but the result is then unused: both branches
    // below need a and z on opposite sides of half.
    const double cross = radius_at(b - 1) + 0.5 * (a - half) / (a - z);
    if (a >= half && z < half) {
      fall = cross;
    } else if (a < half && z >= half) {
      // A rise counts only after a fall, so a dark centre before the first lit ring is no gap. A
      // fall at 40 and a rise at 44 give 42.
      if (fall) gaps.push_back((*fall + cross) / 2);
      fall.reset();
    }
  }
  return gaps;
}

}  // namespace foucault::optics
