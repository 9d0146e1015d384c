// The Ronchi photographs' bands: edges found along scan lines, their
// half-period numbers, and the least-squares fit of the grating's model.
#include "optics/ronchi_fit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <limits>
#include <map>
#include <numbers>
#include <stdexcept>
#include <tuple>

#include "analysis/surface.h"

namespace foucault::optics {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Bilinear interpolation at (x, y) in the photograph's continuous
// coordinates (pixel (c, r) centred on c + 1/2, r + 1/2); NaN off the frame.
double sample(const LuminanceView& image, double x, double y) {
  const double fx = x - 0.5;
  const double fy = y - 0.5;
  const int c = static_cast<int>(std::floor(fx));
  const int r = static_cast<int>(std::floor(fy));
  if (c < 0 || r < 0 || c + 1 >= image.width || r + 1 >= image.height) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double ax = fx - c;
  const double ay = fy - r;
  const auto at = [&](int cc, int rr) {
    return static_cast<double>(
        image.value[static_cast<std::size_t>(rr) * static_cast<std::size_t>(image.width) +
                    static_cast<std::size_t>(cc)]);
  };
  return (1 - ay) * ((1 - ax) * at(c, r) + ax * at(c + 1, r)) +
         ay * ((1 - ax) * at(c, r + 1) + ax * at(c + 1, r + 1));
}

// The running extreme of `v` over [i - half, i + half] (a monotone queue).
std::vector<double> running_extreme(const std::vector<double>& v, int half, bool largest) {
  const int n = static_cast<int>(v.size());
  std::vector<double> out(v.size());
  std::deque<int> queue;
  const auto better = [&](double a, double b) { return largest ? a >= b : a <= b; };
  int next = 0;
  for (int i = 0; i < n; ++i) {
    for (; next < n && next <= i + half; ++next) {
      while (!queue.empty() &&
             better(v[static_cast<std::size_t>(next)], v[static_cast<std::size_t>(queue.back())])) {
        queue.pop_back();
      }
      queue.push_back(next);
    }
    while (queue.front() < i - half) queue.pop_front();
    out[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(queue.front())];
  }
  return out;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  return *middle;
}

// The least contrast of a band edge, between its two bands' levels, as a
// part of the brighter.
constexpr double kLeastContrast = 0.3;

// The edges of one profile, sampled a pixel apart: positions in samples
// from its start, with their standard errors and whether they rise.
struct ProfileEdge {
  double at = 0;
  double sd = 0;
  bool rising = false;
};

std::vector<ProfileEdge> profile_edges(const std::vector<double>& raw) {
  std::vector<ProfileEdge> edges;
  const int n = static_cast<int>(raw.size());
  if (n < 16) return edges;
  // The noise of one sample, from the second differences (robust to the
  // bands, whose edges are few among the samples).
  std::vector<double> second;
  for (int i = 1; i + 1 < n; ++i) {
    second.push_back(std::abs(raw[static_cast<std::size_t>(i + 1)] -
                              2 * raw[static_cast<std::size_t>(i)] +
                              raw[static_cast<std::size_t>(i - 1)]));
  }
  const double noise = 1.4826 * median(second) / std::sqrt(6.0);
  std::vector<double> smooth(raw.size());
  for (int i = 0; i < n; ++i) {
    const double a = raw[static_cast<std::size_t>(std::max(0, i - 1))];
    const double b = raw[static_cast<std::size_t>(i)];
    const double c = raw[static_cast<std::size_t>(std::min(n - 1, i + 1))];
    smooth[static_cast<std::size_t>(i)] = (a + 2 * b + c) / 4;
  }
  // The bands' width, from the crossings of the profile's median.
  const double level = median(smooth);
  int crossings = 0;
  for (int i = 1; i < n; ++i) {
    if ((smooth[static_cast<std::size_t>(i - 1)] - level) *
            (smooth[static_cast<std::size_t>(i)] - level) <
        0) {
      ++crossings;
    }
  }
  if (crossings < 1) return edges;
  const double half_band = static_cast<double>(n) / (crossings + 1);
  const int half_window = std::clamp(static_cast<int>(std::lround(1.5 * half_band)), 4, n);
  const std::vector<double> high = running_extreme(smooth, half_window, true);
  const std::vector<double> low = running_extreme(smooth, half_window, false);
  const int fit_half = std::clamp(static_cast<int>(half_band / 5), 2, 8);

  // Hysteresis: a transition is counted once the profile has gone from
  // below the middle by a fifth of the contrast to above it by as much.
  struct Coarse {
    int cross = 0;  // the last sample before the middle is crossed
    bool rising = false;
  };
  std::vector<Coarse> coarse;
  int state = 0;      // -1 dark, +1 bright
  int last_same = 0;  // the last sample on the side of the state
  for (int i = 0; i < n; ++i) {
    const auto s = static_cast<std::size_t>(i);
    const double amp = high[s] - low[s];
    if (amp < 12 * noise || amp <= 0) {
      state = 0;
      continue;
    }
    const double u = smooth[s] - (high[s] + low[s]) / 2;
    const int now = u > 0.2 * amp ? 1 : u < -0.2 * amp ? -1 : 0;
    if (now == 0) continue;
    if (state != 0 && now != state) {
      int cross = last_same;
      for (int j = last_same; j < i; ++j) {
        const auto js = static_cast<std::size_t>(j);
        const double mj = (high[js] + low[js]) / 2;
        const double mj1 = (high[js + 1] + low[js + 1]) / 2;
        if ((smooth[js] - mj) * state >= 0 && (smooth[js + 1] - mj1) * state < 0) cross = j;
      }
      coarse.push_back({cross, now > 0});
    }
    state = now;
    last_same = i;
  }
  if (coarse.empty()) return edges;

  // The level of each band between two edges (and of the two ends): the
  // median of its middle half, robust to noise (and to noise clipped at
  // black, whose median stays at the dark level), at the band's middle.
  struct Band {
    double at = 0;
    double level = 0;
    double length = 0;
  };
  std::vector<Band> bands;
  for (std::size_t k = 0; k <= coarse.size(); ++k) {
    const int from = k == 0 ? 0 : coarse[k - 1].cross + 1;
    const int to = k == coarse.size() ? n - 1 : coarse[k].cross;
    const int quarter = (to - from) / 4;
    std::vector<double> middle;
    for (int j = from + quarter; j <= to - quarter; ++j) {
      middle.push_back(raw[static_cast<std::size_t>(j)]);
    }
    if (middle.empty()) middle.push_back(raw[static_cast<std::size_t>(std::clamp(from, 0, n - 1))]);
    bands.push_back({(from + to) / 2.0, median(middle), static_cast<double>(to - from + 1)});
  }
  // The level of the same kind as band k at position x: the line through
  // the two bands of its kind nearest x (none with fewer). The two ends
  // are bands cut short by the scan's ends, whose middle may never reach
  // their level: they count only when as long as most bands.
  const std::size_t last = bands.size() - 1;
  std::vector<double> lengths;
  for (std::size_t k = 1; k < last; ++k) lengths.push_back(bands[k].length);
  const double typical = lengths.empty() ? 0 : median(lengths);
  const auto usable = [&](std::size_t k) {
    return (k != 0 && k != last) || (typical > 0 && bands[k].length >= 0.75 * typical);
  };
  const auto level_at = [&](std::size_t k, double x) {
    std::size_t nearest = bands.size(), next = bands.size();
    for (std::size_t j = k % 2; j < bands.size(); j += 2) {
      if (!usable(j)) continue;
      const double distance = std::abs(bands[j].at - x);
      if (nearest == bands.size() || distance < std::abs(bands[nearest].at - x)) {
        next = nearest;
        nearest = j;
      } else if (next == bands.size() || distance < std::abs(bands[next].at - x)) {
        next = j;
      }
    }
    if (nearest == bands.size()) return std::numeric_limits<double>::quiet_NaN();
    // One band alone does not tell how the light runs across the frame.
    if (next == bands.size()) return std::numeric_limits<double>::quiet_NaN();
    const double f = (x - bands[nearest].at) / (bands[next].at - bands[nearest].at);
    return bands[nearest].level + f * (bands[next].level - bands[nearest].level);
  };

  for (std::size_t k = 0; k < coarse.size(); ++k) {
    const int cross = coarse[k].cross;
    // Bands k (before the edge) and k + 1 (after it).
    const double mid = (level_at(k, cross + 0.5) + level_at(k + 1, cross + 0.5)) / 2;
    const double amp = std::abs(bands[k + 1].level - bands[k].level);
    const int from = cross - fit_half + 1;
    const int to = cross + fit_half;  // inclusive
    // A band's edge has contrast: light falling off across the frame, or
    // a camera's blocks, make none worth a third of the light.
    const double bright = std::max(bands[k].level, bands[k + 1].level);
    if (from < 2 || to >= n - 2 || !(amp > kLeastContrast * bright) || !std::isfinite(mid)) {
      continue;
    }
    // A line through the raw samples less the middle.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const int count = to - from + 1;
    for (int j = from; j <= to; ++j) {
      const double y = raw[static_cast<std::size_t>(j)] - mid;
      sx += j;
      sy += y;
      sxx += static_cast<double>(j) * j;
      sxy += j * y;
    }
    const double mean_x = sx / count;
    const double var_x = sxx - sx * mean_x;
    const double slope = (sxy - sx * sy / count) / var_x;
    const double intercept = sy / count - slope * mean_x;
    double residual = 0;
    for (int j = from; j <= to; ++j) {
      const double e = raw[static_cast<std::size_t>(j)] - mid - intercept - slope * j;
      residual += e * e;
    }
    const double sigma = std::max(noise, count > 2 ? std::sqrt(residual / (count - 2)) : noise);
    const double root = -intercept / slope;
    const bool rising = coarse[k].rising;
    if ((slope > 0) == rising && root >= from - 0.5 && root <= to + 0.5) {
      const double spread = 1.0 / count + (root - mean_x) * (root - mean_x) / var_x;
      edges.push_back({root, sigma / std::abs(slope) * std::sqrt(spread), rising});
    }
  }
  return edges;
}

// The surface the unknowns give, and the crossing of the grating.
struct Model {
  const analysis::Mirror* mirror = nullptr;
  RonchiUnknowns unknowns = RonchiUnknowns::conic;
  analysis::SurfaceModel surface_model = analysis::SurfaceModel::smooth;
  double half_period_mm = 0;
  int frames = 0;

  int parameter_count() const {
    return 3 * frames +
           (unknowns == RonchiUnknowns::conic ? 1 : static_cast<int>(mirror->zones_mm.size()) - 1);
  }
};

// The ring's null in the form the crossing wants: T(rho) - d and the
// error's part 2 R sigma0(rho) / rho.
class Profile {
 public:
  Profile(const Model& model, const std::vector<double>& p) : model_(model) {
    const analysis::Mirror& base = *model.mirror;
    mirror_ = base;
    const int global = 3 * model.frames;
    k_ = base.tester == analysis::Tester::fixed ? 0.5 : 1.0;
    const std::vector<double> h = analysis::effective_radii(base);
    if (model.unknowns == RonchiUnknowns::conic) {
      mirror_.conic = p[static_cast<std::size_t>(global)];
      offset_ = analysis::theoretical_reading(mirror_, h.front());
    } else {
      offset_ = analysis::theoretical_reading(mirror_, h.front());
      analysis::Analysis reduced;
      for (std::size_t i = 0; i < h.size(); ++i) {
        analysis::ZoneResult zone;
        zone.outer_radius_mm = base.zones_mm[i];
        zone.effective_radius_mm = h[i];
        const double theory = analysis::theoretical_reading(base, h[i]) - offset_;
        const double reading = i == 0 ? 0 : p[static_cast<std::size_t>(global) + i - 1];
        zone.error_mm = theory - reading;
        reduced.zones.push_back(zone);
      }
      surface_ = analysis::make_surface(base, reduced, model.surface_model);
      has_surface_ = true;
    }
  }

  // T(rho), in the scale of the model's first zone at 0, and E(rho).
  double theory(double rho) const { return analysis::theoretical_reading(mirror_, rho) - offset_; }
  double reading_error(double rho) const {
    return has_surface_ && rho > 0 ? analysis::reading_error_mm(surface_, rho) : 0;
  }

  // (t - c) / (p / 2) - 1/2 at (x, y) for frame j.
  double phase(const std::vector<double>& p, int j, double x, double y) const {
    const auto base = static_cast<std::size_t>(3 * j);
    const double d = p[base];
    const double c = p[base + 1];
    const double a = p[base + 2];
    const double across = x * std::cos(a) + y * std::sin(a);
    const double rho = std::hypot(x, y);
    const double r = mirror_.radius_of_curvature_mm;
    const double theory = analysis::theoretical_reading(mirror_, rho) - offset_;
    double t = 2 * k_ / r * (theory - d) * across;
    if (has_surface_ && rho > 0) {
      t -= 2 * r * analysis::slope_error(surface_, rho, 0) * across / rho;
    }
    return (t - c) / model_.half_period_mm - 0.5;
  }

 private:
  const Model& model_;
  analysis::Mirror mirror_;
  analysis::Surface surface_;
  bool has_surface_ = false;
  double k_ = 1;
  double offset_ = 0;
};

// The parity an edge's half-period number must have: odd where the light
// enters a clear line as the phase grows.
int parity(bool rising, double phase_per_mm) { return rising == (phase_per_mm > 0) ? 1 : 0; }

// The nearest whole number to `phase` of the given parity.
int nearest_of_parity(double phase, int odd) {
  return 2 * static_cast<int>(std::lround((phase - odd) / 2)) + odd;
}

// Solves A x = b in place for a symmetric positive matrix (Gaussian
// elimination with partial pivoting); false when singular.
bool solve(std::vector<double> a, std::vector<double>& b, int n) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r) {
      if (std::abs(a[static_cast<std::size_t>(r * n + col)]) >
          std::abs(a[static_cast<std::size_t>(pivot * n + col)])) {
        pivot = r;
      }
    }
    const double head = a[static_cast<std::size_t>(pivot * n + col)];
    if (!(std::abs(head) > 0) || !std::isfinite(head)) return false;
    if (pivot != col) {
      for (int c = 0; c < n; ++c) {
        std::swap(a[static_cast<std::size_t>(pivot * n + c)],
                  a[static_cast<std::size_t>(col * n + c)]);
      }
      std::swap(b[static_cast<std::size_t>(pivot)], b[static_cast<std::size_t>(col)]);
    }
    for (int r = 0; r < n; ++r) {
      if (r == col) continue;
      const double f = a[static_cast<std::size_t>(r * n + col)] / head;
      if (f == 0) continue;
      for (int c = col; c < n; ++c) {
        a[static_cast<std::size_t>(r * n + c)] -= f * a[static_cast<std::size_t>(col * n + c)];
      }
      b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(col)];
    }
  }
  for (int r = 0; r < n; ++r) {
    b[static_cast<std::size_t>(r)] /= a[static_cast<std::size_t>(r * n + r)];
  }
  return true;
}

// The inverse, column by column (NaN where singular).
std::vector<double> inverse(const std::vector<double>& a, int n) {
  std::vector<double> out(static_cast<std::size_t>(n * n),
                          std::numeric_limits<double>::quiet_NaN());
  for (int c = 0; c < n; ++c) {
    std::vector<double> e(static_cast<std::size_t>(n), 0.0);
    e[static_cast<std::size_t>(c)] = 1;
    if (!solve(a, e, n)) continue;
    for (int r = 0; r < n; ++r)
      out[static_cast<std::size_t>(r * n + c)] = e[static_cast<std::size_t>(r)];
  }
  return out;
}

struct Point {
  int frame = 0;
  std::size_t edge = 0;
  double x = 0;
  double y = 0;
  double sd = 0;  // mm along the scan
  bool rising = false;
  double scan_x = 1;  // the scan direction, in the pupil
  double scan_y = 0;
  int line = 0;
};

// The rings the readings' surface is fitted on: each zone cut into rings
// of equal width, each ring's reading at its middle, so that the surface
// can follow the glass within a zone (a turned edge) and each zone's
// reading is then taken over its whole annulus, as the eye or the camera
// takes it through the zone screen. The first zone, where the bands' lever
// is short, stays whole; the others are halved.
int rings_in_zone(std::size_t zone) { return zone == 0 ? 2 : 2; }

analysis::Mirror fine_rings(const analysis::Mirror& mirror, bool split) {
  if (!split) return mirror;
  analysis::Mirror fine = mirror;
  fine.zones_mm.clear();
  fine.effective_radii_mm.clear();
  double inner = 0;
  for (std::size_t z = 0; z < mirror.zones_mm.size(); ++z) {
    const double outer = mirror.zones_mm[z];
    const int parts = rings_in_zone(z);
    for (int j = 1; j <= parts; ++j) {
      const double from = inner + (outer - inner) * (j - 1) / parts;
      const double to = inner + (outer - inner) * j / parts;
      fine.zones_mm.push_back(to);
      fine.effective_radii_mm.push_back((from + to) / 2);
    }
    inner = outer;
  }
  fine.effective_radius = analysis::EffectiveRadius::listed;
  fine.obstruction_mm = 0;
  return fine;
}

}  // namespace

std::vector<BandEdge> find_band_edges(const LuminanceView& image, const Disc& disc, double semi_mm,
                                      const EdgeSearch& search) {
  std::vector<BandEdge> edges;
  if (disc.radius_px <= 0 || image.width <= 0 || image.height <= 0) return edges;
  const double a = search.axis_deg * kDegree;
  // Directions in the photograph (y down): across the lines, and along them.
  const double ux = std::cos(a);
  const double uy = -std::sin(a);
  const double vx = -std::sin(a);
  const double vy = -std::cos(a);
  const double reach = search.rim_fraction * disc.radius_px;
  const int lines = std::max(2, std::min(search.lines, static_cast<int>(2 * reach / 8)));
  const double mm_per_px = semi_mm / disc.radius_px;
  for (int line = 0; line < lines; ++line) {
    const double v = reach * (-1 + (2.0 * line + 1) / lines);
    const double chord = std::sqrt(std::max(0.0, reach * reach - v * v));
    const int count = static_cast<int>(std::floor(2 * chord));
    if (count < 16) continue;
    std::vector<double> profile;
    profile.reserve(static_cast<std::size_t>(count));
    bool inside = true;
    for (int i = 0; i < count && inside; ++i) {
      const double u = -chord + i + 0.5;
      double sum = 0;
      for (int s = -2; s <= 2; ++s) {
        const double px = disc.x_px + u * ux + (v + s) * vx;
        const double py = disc.y_px + u * uy + (v + s) * vy;
        const double value = sample(image, px, py);
        if (std::isnan(value)) inside = false;
        sum += value;
      }
      profile.push_back(sum / 5);
    }
    if (!inside) continue;  // a disc that runs off the frame: this line is not read
    for (const ProfileEdge& found : profile_edges(profile)) {
      const double u = -chord + found.at + 0.5;
      BandEdge edge;
      edge.image_x_px = disc.x_px + u * ux + v * vx;
      edge.image_y_px = disc.y_px + u * uy + v * vy;
      edge.x_mm = (edge.image_x_px - disc.x_px) * mm_per_px;
      edge.y_mm = (disc.y_px - edge.image_y_px) * mm_per_px;
      edge.sd_mm = found.sd * mm_per_px;
      edge.rising = found.rising;
      edge.line = line;
      edges.push_back(edge);
    }
  }
  return edges;
}

RonchiFit fit_ronchi(const analysis::Mirror& mirror, const std::vector<RonchiFrame>& frames,
                     const RonchiSetup& setup, RonchiUnknowns unknowns) {
  if (frames.empty()) throw std::invalid_argument("no photograph to read");
  const analysis::Mirror fine = fine_rings(mirror, setup.split_zones);
  Model model;
  model.mirror = unknowns == RonchiUnknowns::readings ? &fine : &mirror;
  model.unknowns = unknowns;
  model.surface_model = setup.surface;
  model.half_period_mm = 0.5 / setup.lines_per_mm;
  model.frames = static_cast<int>(frames.size());
  const int n_par = model.parameter_count();

  std::vector<double> p(static_cast<std::size_t>(n_par), 0.0);
  if (unknowns == RonchiUnknowns::conic) {
    p[static_cast<std::size_t>(3 * model.frames)] = mirror.conic;
  } else {
    const std::vector<double> h = analysis::effective_radii(fine);
    const double zero = analysis::theoretical_reading(fine, h.front());
    for (std::size_t i = 1; i < h.size(); ++i) {
      p[static_cast<std::size_t>(3 * model.frames) + i - 1] =
          analysis::theoretical_reading(fine, h[i]) - zero;
    }
  }

  std::vector<Point> points;
  for (int j = 0; j < model.frames; ++j) {
    const RonchiFrame& frame = frames[static_cast<std::size_t>(j)];
    const double a = frame.axis_deg * kDegree;
    for (std::size_t e = 0; e < frame.edges.size(); ++e) {
      const BandEdge& edge = frame.edges[e];
      points.push_back({j, e, edge.x_mm, edge.y_mm, std::max(edge.sd_mm, 1e-6), edge.rising,
                        std::cos(a), std::sin(a), edge.line});
    }
  }

  // The phase's derivative along the scan, and the point's number m.
  const auto slope_along = [&](const Profile& profile, const std::vector<double>& q,
                               const Point& pt) {
    const double step = 1e-3;
    return (profile.phase(q, pt.frame, pt.x + step * pt.scan_x, pt.y + step * pt.scan_y) -
            profile.phase(q, pt.frame, pt.x - step * pt.scan_x, pt.y - step * pt.scan_y)) /
           (2 * step);
  };

  // The coarse search: for each frame, the offset over +-search_mm whose
  // phases, each less the nearest number of its parity, agree best (the
  // length of their mean on the circle), and the lateral phase that centres
  // them.
  {
    const Profile profile(model, p);
    for (int j = 0; j < model.frames; ++j) {
      const RonchiFrame& frame = frames[static_cast<std::size_t>(j)];
      const auto base = static_cast<std::size_t>(3 * j);
      p[base + 2] = frame.axis_deg * kDegree;
      std::vector<const Point*> mine;
      for (const Point& pt : points) {
        if (pt.frame == j) mine.push_back(&pt);
      }
      if (mine.size() < 12) {
        throw std::invalid_argument(
            frame.name + ": " + std::to_string(mine.size()) +
            " band edges found on the disc, and at least 12 are needed: the grating stands "
            "too near the centre of curvature to show bands, or the photograph is too dark, "
            "blurred or of too little contrast");
      }
      // A step that moves the outermost edges by a tenth of a half-period.
      const double lever = 2 * mirror.diameter_mm / 2 / mirror.radius_of_curvature_mm;
      const double step = std::max(1e-4, 0.1 * model.half_period_mm / lever);
      double best = -1;
      double best_d = frame.offset_mm;
      double best_c = 0;
      for (double d = frame.offset_mm - setup.search_mm; d <= frame.offset_mm + setup.search_mm;
           d += step) {
        std::vector<double> q = p;
        q[base] = d;
        q[base + 1] = 0;
        std::complex<double> sum = 0;
        for (const Point* pt : mine) {
          const double phase = profile.phase(q, j, pt->x, pt->y);
          const int odd = parity(pt->rising, slope_along(profile, q, *pt));
          sum += std::polar(1.0, std::numbers::pi * (phase - odd));
        }
        const double coherence = std::abs(sum) / static_cast<double>(mine.size());
        if (coherence > best) {
          best = coherence;
          best_d = d;
          best_c = std::arg(sum) / std::numbers::pi * model.half_period_mm;
        }
      }
      p[base] = best_d;
      p[base + 1] = best_c;
    }
  }

  RonchiFit fit;
  fit.frames.resize(frames.size());
  std::vector<int> order(points.size(), 0);
  std::vector<char> use(points.size(), 1);
  std::vector<double> weight(points.size(), 1.0);
  double scale2 = 1;
  std::vector<double> normal;

  const auto residuals = [&](const std::vector<double>& q, std::vector<double>& out) {
    const Profile profile(model, q);
    out.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      out[i] = use[i] ? (profile.phase(q, points[i].frame, points[i].x, points[i].y) - order[i]) *
                            weight[i]
                      : 0;
    }
  };

  for (int round = 0; round < 4; ++round) {
    // Numbers and weights from the model as it stands.
    {
      const Profile profile(model, p);
      for (std::size_t i = 0; i < points.size(); ++i) {
        const double phase = profile.phase(p, points[i].frame, points[i].x, points[i].y);
        const double along = slope_along(profile, p, points[i]);
        order[i] = nearest_of_parity(phase, parity(points[i].rising, along));
        weight[i] = 1 / (std::max(std::abs(along), 1e-9) * points[i].sd);
        if (round > 0) use[i] = std::abs(phase - order[i]) < 0.25;
      }
    }
    // Levenberg-Marquardt.
    std::vector<double> r;
    residuals(p, r);
    double cost = 0;
    for (double v : r) cost += v * v;
    double damping = 1e-3;
    for (int iteration = 0; iteration < 100; ++iteration) {
      std::vector<std::vector<double>> jac(static_cast<std::size_t>(n_par));
      for (int c = 0; c < n_par; ++c) {
        std::vector<double> q = p;
        const double h = c % 3 == 2 && c < 3 * model.frames ? 1e-6 : 1e-6 + 1e-6 * std::abs(q[c]);
        q[static_cast<std::size_t>(c)] += h;
        std::vector<double> rq;
        residuals(q, rq);
        jac[static_cast<std::size_t>(c)].resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
          jac[static_cast<std::size_t>(c)][i] = (rq[i] - r[i]) / h;
        }
      }
      normal.assign(static_cast<std::size_t>(n_par * n_par), 0.0);
      std::vector<double> gradient(static_cast<std::size_t>(n_par), 0.0);
      for (int a = 0; a < n_par; ++a) {
        const auto& ja = jac[static_cast<std::size_t>(a)];
        for (std::size_t i = 0; i < points.size(); ++i) {
          gradient[static_cast<std::size_t>(a)] -= ja[i] * r[i];
        }
        for (int b = a; b < n_par; ++b) {
          const auto& jb = jac[static_cast<std::size_t>(b)];
          double s = 0;
          for (std::size_t i = 0; i < points.size(); ++i) s += ja[i] * jb[i];
          normal[static_cast<std::size_t>(a * n_par + b)] = s;
          normal[static_cast<std::size_t>(b * n_par + a)] = s;
        }
      }
      bool improved = false;
      for (int attempt = 0; attempt < 12 && !improved; ++attempt) {
        std::vector<double> damped = normal;
        for (int a = 0; a < n_par; ++a) {
          damped[static_cast<std::size_t>(a * n_par + a)] *= 1 + damping;
        }
        std::vector<double> delta = gradient;
        if (!solve(damped, delta, n_par)) {
          damping *= 10;
          continue;
        }
        std::vector<double> q = p;
        for (int a = 0; a < n_par; ++a)
          q[static_cast<std::size_t>(a)] += delta[static_cast<std::size_t>(a)];
        std::vector<double> rq;
        residuals(q, rq);
        double next = 0;
        for (double v : rq) next += v * v;
        if (std::isfinite(next) && next <= cost) {
          const double gain = cost - next;
          p = q;
          r = rq;
          cost = next;
          damping = std::max(damping / 10, 1e-9);
          improved = true;
          if (gain <= 1e-10 * (cost + 1e-30)) iteration = 1000;
        } else {
          damping *= 10;
        }
      }
      if (!improved) break;
    }
    int used = 0;
    for (char u : use) used += u;
    const int dof = std::max(1, used - n_par);
    scale2 = cost / dof;
  }

  // The residuals of one band on neighbouring scan lines are not
  // independent where the model misses the glass (or the camera bends the
  // edges) alike along the band: their correlation rho from one line to
  // the next widens the covariance by (1 + rho) / (1 - rho), the variance
  // of a mean of a first-order autoregressive series.
  {
    std::vector<double> r;
    residuals(p, r);
    std::map<std::tuple<int, int, int>, double> on_line;  // (frame, m, line)
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (use[i]) on_line[{points[i].frame, order[i], points[i].line}] = r[i];
    }
    double product = 0, square = 0;
    for (const auto& [key, value] : on_line) {
      const auto next = on_line.find({std::get<0>(key), std::get<1>(key), std::get<2>(key) + 1});
      if (next == on_line.end()) continue;
      product += value * next->second;
      square += (value * value + next->second * next->second) / 2;
    }
    const double rho = square > 0 ? std::clamp(product / square, 0.0, 0.95) : 0.0;
    scale2 *= (1 + rho) / (1 - rho);
  }

  // The covariance: the inverse of the normal equations times the
  // residuals' variance.
  const std::vector<double> covariance = inverse(normal, n_par);
  const auto cov = [&](int a, int b) {
    return covariance[static_cast<std::size_t>(a * n_par + b)] * scale2;
  };
  const auto sd_of = [&](int c) { return std::sqrt(std::max(0.0, cov(c, c))); };

  const Profile profile(model, p);
  double phase_sum = 0;
  int used_total = 0;
  for (int j = 0; j < model.frames; ++j) {
    FrameFit& out = fit.frames[static_cast<std::size_t>(j)];
    const auto base = static_cast<std::size_t>(3 * j);
    out.offset_mm = p[base];
    out.offset_sd_mm = sd_of(3 * j);
    out.phase_mm = p[base + 1];
    out.axis_deg = p[base + 2] / kDegree;
    out.axis_sd_deg = sd_of(3 * j + 2) / kDegree;
    const std::size_t n_edges = frames[static_cast<std::size_t>(j)].edges.size();
    out.order.assign(n_edges, 0);
    out.residual_mm.assign(n_edges, std::numeric_limits<double>::quiet_NaN());
    out.used.assign(n_edges, 0);
  }
  std::vector<std::vector<int>> bands(frames.size());
  std::vector<double> square_mm(frames.size(), 0.0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& pt = points[i];
    FrameFit& out = fit.frames[static_cast<std::size_t>(pt.frame)];
    out.order[pt.edge] = order[i];
    if (!use[i]) continue;
    const double phase = profile.phase(p, pt.frame, pt.x, pt.y);
    const double along = slope_along(profile, p, pt);
    // Along the scan, in mm of the pupil.
    const double miss_mm = (phase - order[i]) / along;
    out.residual_mm[pt.edge] = miss_mm;
    out.used[pt.edge] = 1;
    ++out.edges_used;
    square_mm[static_cast<std::size_t>(pt.frame)] += miss_mm * miss_mm;
    out.phase_rms += (phase - order[i]) * (phase - order[i]);
    bands[static_cast<std::size_t>(pt.frame)].push_back(order[i]);
    phase_sum += (phase - order[i]) * (phase - order[i]);
    ++used_total;
  }
  for (std::size_t j = 0; j < frames.size(); ++j) {
    std::vector<int>& b = bands[j];
    std::sort(b.begin(), b.end());
    fit.frames[j].bands = static_cast<int>(std::unique(b.begin(), b.end()) - b.begin());
    if (fit.frames[j].edges_used > 0) {
      fit.frames[j].phase_rms = std::sqrt(fit.frames[j].phase_rms / fit.frames[j].edges_used);
    }
    fit.frames[j].residual_rms_mm =
        fit.frames[j].edges_used > 0 ? std::sqrt(square_mm[j] / fit.frames[j].edges_used) : 0;
  }
  fit.points = used_total;
  fit.parameters = n_par;
  fit.scale = std::sqrt(scale2);
  fit.phase_rms = used_total > 0 ? std::sqrt(phase_sum / used_total) : 0;
  const auto global = static_cast<std::size_t>(3 * model.frames);
  if (unknowns == RonchiUnknowns::conic) {
    fit.conic = p[global];
    fit.conic_sd = sd_of(3 * model.frames);
  } else {
    // The zones' readings from the fitted rings: what a Foucault test
    // through the zone screen reads, T(h(i)) less the rho^2-weighted mean
    // of the ring's reading error over the zone's annulus. Their covariance
    // is the rings' taken through that map (its Jacobian worked out by
    // differences), then through x - mean(x): the zero of a set is the
    // user's, and every zone keeps its own uncertainty.
    const std::vector<double> h = analysis::effective_radii(mirror);
    const int zones = static_cast<int>(h.size());
    const auto zone_readings = [&](const std::vector<double>& q) {
      const Profile fitted(model, q);
      std::vector<double> out;
      double inner = 0;
      for (int z = 0; z < zones; ++z) {
        const double outer = mirror.zones_mm[static_cast<std::size_t>(z)];
        double weighted = 0, weights = 0;
        constexpr int kSamples = 64;
        for (int k = 0; k < kSamples; ++k) {
          const double rho = inner + (outer - inner) * (k + 0.5) / kSamples;
          weighted += fitted.reading_error(rho) * rho * rho;
          weights += rho * rho;
        }
        out.push_back(fitted.theory(h[static_cast<std::size_t>(z)]) - weighted / weights);
        inner = outer;
      }
      return out;
    };
    fit.readings_mm = zone_readings(p);
    const int rings = static_cast<int>(fine.zones_mm.size()) - 1;
    const int first = 3 * model.frames;
    std::vector<double> jac(static_cast<std::size_t>(zones * rings), 0.0);
    for (int c = 0; c < rings; ++c) {
      std::vector<double> q = p;
      const double step = 1e-4;
      q[static_cast<std::size_t>(first + c)] += step;
      const std::vector<double> moved = zone_readings(q);
      for (int z = 0; z < zones; ++z) {
        jac[static_cast<std::size_t>(z * rings + c)] =
            (moved[static_cast<std::size_t>(z)] - fit.readings_mm[static_cast<std::size_t>(z)]) /
            step;
      }
    }
    std::vector<double> c_zz(static_cast<std::size_t>(zones * zones), 0.0);
    for (int a = 0; a < zones; ++a) {
      for (int b = 0; b < zones; ++b) {
        double sum = 0;
        for (int i = 0; i < rings; ++i) {
          for (int j = 0; j < rings; ++j) {
            sum += jac[static_cast<std::size_t>(a * rings + i)] * cov(first + i, first + j) *
                   jac[static_cast<std::size_t>(b * rings + j)];
          }
        }
        c_zz[static_cast<std::size_t>(a * zones + b)] = sum;
      }
    }
    double total = 0;
    std::vector<double> row_sum(static_cast<std::size_t>(zones), 0.0);
    for (int a = 0; a < zones; ++a) {
      for (int b = 0; b < zones; ++b)
        row_sum[static_cast<std::size_t>(a)] += c_zz[static_cast<std::size_t>(a * zones + b)];
      total += row_sum[static_cast<std::size_t>(a)];
    }
    const double count = zones;
    for (int a = 0; a < zones; ++a) {
      const double v = c_zz[static_cast<std::size_t>(a * zones + a)] -
                       2 * row_sum[static_cast<std::size_t>(a)] / count + total / (count * count);
      fit.readings_sd_mm.push_back(std::sqrt(std::max(0.0, v)));
    }
  }
  if (unknowns == RonchiUnknowns::readings) fit.conic = mirror.conic;
  fit.estimate = p;
  for (int a = 0; a < model.frames; ++a) {
    for (int b = 0; b < model.frames; ++b) fit.offset_covariance.push_back(cov(3 * a, 3 * b));
  }
  return fit;
}

std::vector<double> ronchi_phases(const analysis::Mirror& mirror, const RonchiFit& fit, int frame,
                                  const RonchiSetup& setup, RonchiUnknowns unknowns,
                                  const std::vector<PupilPoint>& points) {
  const analysis::Mirror fine = fine_rings(mirror, setup.split_zones);
  Model model;
  model.mirror = unknowns == RonchiUnknowns::readings ? &fine : &mirror;
  model.unknowns = unknowns;
  model.surface_model = setup.surface;
  model.half_period_mm = 0.5 / setup.lines_per_mm;
  model.frames = static_cast<int>(fit.frames.size());
  const Profile profile(model, fit.estimate);
  std::vector<double> out;
  out.reserve(points.size());
  for (const PupilPoint& pt : points) {
    out.push_back(profile.phase(fit.estimate, frame, pt.x_mm, pt.y_mm));
  }
  return out;
}

}  // namespace foucault::optics
