// The diffraction integrals of the star test, on the pupil's radius alone.
#include "optics/star_test.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

#include "optics/bessel.h"
#include "parallel/pool.h"

namespace foucault::optics {

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The Gauss-Legendre rules of 1 to 32 points on [-1, 1], the nodes by
// Newton's method on the Legendre polynomial to machine precision.
struct Rule {
  std::vector<double> node;
  std::vector<double> weight;
};

constexpr int kLargestRule = 32;

const Rule& gauss_legendre(int n) {
  static const std::array<Rule, kLargestRule + 1> rules = [] {
    std::array<Rule, kLargestRule + 1> all;
    for (int points = 1; points <= kLargestRule; ++points) {
      Rule& rule = all[static_cast<std::size_t>(points)];
      for (int i = 1; i <= points; ++i) {
        double x = std::cos(kPi * (i - 0.25) / (points + 0.5));
        double derivative = 1;
        for (int iteration = 0; iteration < 100; ++iteration) {
          double p0 = 1;
          double p1 = x;
          for (int k = 2; k <= points; ++k) {
            const double p2 = ((2.0 * k - 1) * x * p1 - (k - 1.0) * p0) / k;
            p0 = p1;
            p1 = p2;
          }
          derivative = points * (x * p1 - p0) / (x * x - 1);
          const double step = p1 / derivative;
          x -= step;
          if (std::abs(step) < 1e-16) break;
        }
        rule.node.push_back(x);
        rule.weight.push_back(2 / ((1 - x * x) * derivative * derivative));
      }
    }
    return all;
  }();
  assert(n >= 1 && n <= kLargestRule);
  return rules[static_cast<std::size_t>(n)];
}

double wavefront(const Pupil& pupil, double u) {
  return pupil.wavefront_waves ? pupil.wavefront_waves(u) : 0.0;
}

// The radii where the pupil's integrand is cut: its edges and kinks.
std::vector<double> pupil_breaks(const Pupil& pupil) {
  std::vector<double> breaks{pupil.obstruction};
  for (double k : pupil.kinks) {
    if (k > pupil.obstruction + 1e-12 && k < 1 - 1e-12) breaks.push_back(k);
  }
  breaks.push_back(1);
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

constexpr int kMostPieces = 1024;  // over the whole pupil

// One node of the pupil's quadrature: its radius, its weight with the u of
// u du, and the field exp(2 pi i W(u)) there.
struct Node {
  double u;
  double weight;
  Complex field;
};

// The nodes for radii up to `largest_radius` and `defocus_waves` of u^2, with
// room in the pieces for a further `spare_defocus` waves of u^2. A piece
// holds at most one cycle of the phase and of J0 together, counted from the
// wavefront's variation over nine points of each segment.
std::vector<Node> pupil_nodes(const Pupil& pupil, double defocus_waves, double largest_radius,
                              double spare_defocus = 0) {
  const std::vector<double> breaks = pupil_breaks(pupil);
  const Rule& rule = gauss_legendre(12);
  std::vector<Node> nodes;
  for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
    const double u0 = breaks[b];
    const double u1 = breaks[b + 1];
    double variation = 0;
    double previous = wavefront(pupil, u0);
    for (int j = 1; j <= 8; ++j) {
      const double w = wavefront(pupil, u0 + (u1 - u0) * j / 8);
      variation += std::abs(w - previous);
      previous = w;
    }
    variation += (std::abs(defocus_waves) + std::abs(spare_defocus)) * (u1 * u1 - u0 * u0);
    const double bessel_cycles = (u1 - u0) * largest_radius / 2;
    // A wavefront of thousands of waves (readings typed in the wrong unit)
    // is held to a bounded count of pieces: its figures lose accuracy, and
    // mean nothing then, but the computation ends.
    const int pieces = static_cast<int>(std::clamp(
        std::ceil(variation + bessel_cycles), 1.0,
        std::max(1.0, static_cast<double>(kMostPieces) / static_cast<double>(breaks.size() - 1))));
    for (int p = 0; p < pieces; ++p) {
      const double a = u0 + (u1 - u0) * p / pieces;
      const double c = u0 + (u1 - u0) * (p + 1) / pieces;
      const double half = (c - a) / 2;
      for (std::size_t i = 0; i < rule.node.size(); ++i) {
        const double u = a + half * (1 + rule.node[i]);
        const double phase = kTwoPi * (wavefront(pupil, u) + defocus_waves * u * u);
        nodes.push_back({u, rule.weight[i] * half * u, std::polar(1.0, phase)});
      }
    }
  }
  return nodes;
}

// The perfect mirror's amplitude at the centre, int_e^1 u du.
double perfect_amplitude(const Pupil& pupil) {
  return (1 - pupil.obstruction * pupil.obstruction) / 2;
}

Complex amplitude(const std::vector<Node>& nodes, double radius) {
  Complex sum = 0;
  const double scale = kPi * radius;
  for (const Node& n : nodes) sum += n.weight * bessel_j0_fast(scale * n.u) * n.field;
  return sum;
}

// The PSF on radii 0, h, 2h ... n h.
std::vector<double> psf_on_steps(const Pupil& pupil, double step, int steps,
                                 double defocus_waves = 0) {
  const std::vector<Node> nodes = pupil_nodes(pupil, defocus_waves, step * steps);
  const double norm = perfect_amplitude(pupil);
  std::vector<double> psf(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    psf[static_cast<std::size_t>(i)] = std::norm(amplitude(nodes, step * i)) / (norm * norm);
  }
  return psf;
}

// The encircled energy at each even step of a PSF sampled at steps of h
// (Simpson's rule on each pair of steps), divided by the whole light.
std::vector<double> encircled_on_steps(const Pupil& pupil, const std::vector<double>& psf,
                                       double step) {
  const double e = pupil.obstruction;
  const double whole = 4 / (kPi * (1 - e * e));
  std::vector<double> fraction{0};
  double sum = 0;
  for (std::size_t i = 0; i + 2 < psf.size(); i += 2) {
    const auto f = [&](std::size_t j) { return psf[j] * kTwoPi * step * static_cast<double>(j); };
    sum += step / 3 * (f(i) + 4 * f(i + 1) + f(i + 2));
    fraction.push_back(sum / whole);
  }
  return fraction;
}

// The pupil's field in a table over u = e ... 1, linearly interpolated
// (error (1/4096)^2 / 8 |d2P/du2|, below 1e-6 for slopes of a few waves),
// and the largest slope of the wavefront, in waves per unit of u.
class FieldTable {
 public:
  explicit FieldTable(const Pupil& pupil) : start_(pupil.obstruction) {
    step_ = (1 - start_) / kSteps;
    field_.resize(kSteps + 2);
    double previous = wavefront(pupil, start_);
    for (int i = 0; i <= kSteps; ++i) {
      const double w = wavefront(pupil, start_ + step_ * i);
      field_[static_cast<std::size_t>(i)] = std::polar(1.0, kTwoPi * w);
      if (i > 0) slope_ = std::max(slope_, std::abs(w - previous) / step_);
      previous = w;
    }
    field_[kSteps + 1] = field_[kSteps];
  }
  Complex at(double u) const {
    const double position = std::clamp((u - start_) / step_, 0.0, static_cast<double>(kSteps));
    const auto i = static_cast<std::size_t>(position);
    const double t = position - static_cast<double>(i);
    return field_[i] + t * (field_[i + 1] - field_[i]);
  }
  double slope() const { return slope_; }

 private:
  static constexpr int kSteps = 4096;
  double start_;
  double step_;
  double slope_ = 0;
  std::vector<Complex> field_;
};

// The number of Gauss-Legendre points and pieces for a stretch holding
// `cycles` of the integrand: `fewest` points for a nearly constant one, up
// to 16 in a piece, and pieces of at most one cycle.
struct Split {
  int pieces;
  int points;
};

Split split_for(double cycles, int fewest) {
  // At most 8 pieces, so that a wild wavefront cannot make the double
  // integral endless (see kMostPieces).
  const int pieces = static_cast<int>(std::clamp(std::ceil(cycles), 1.0, 8.0));
  const int points = std::min(16, fewest + static_cast<int>(std::ceil(8 * cycles / pieces)));
  return {pieces, points};
}

// The inner integral of the autocorrelation: int P*(t) dphi over phi in
// [0, pi] where t = |rho - s| ... rho + s lies in the pupil, times two.
Complex around_circle(const FieldTable& table, const Pupil& pupil, const std::vector<double>& kinks,
                      double rho, double s) {
  const double e = pupil.obstruction;
  const double two_rho_s = 2 * rho * s;
  const double sum_sq = rho * rho + s * s;
  const auto angle_of = [&](double t) {
    return std::acos(std::clamp((sum_sq - t * t) / two_rho_s, -1.0, 1.0));
  };
  const double phi_lo = e > 0 ? angle_of(e) : 0.0;
  const double phi_hi = angle_of(1);
  if (phi_hi <= phi_lo) return 0;
  std::vector<double> cuts{phi_lo};
  const double t_lo = std::sqrt(std::max(0.0, sum_sq - two_rho_s * std::cos(phi_lo)));
  const double t_hi = std::sqrt(std::max(0.0, sum_sq - two_rho_s * std::cos(phi_hi)));
  for (double k : kinks) {
    if (k > t_lo && k < t_hi) cuts.push_back(angle_of(k));
  }
  cuts.push_back(phi_hi);
  Complex sum = 0;
  double t_start = t_lo;
  for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
    const double a = cuts[c];
    const double b = cuts[c + 1];
    if (b <= a) continue;
    const double t_b = std::sqrt(std::max(0.0, sum_sq - two_rho_s * std::cos(b)));
    const Split split = split_for(table.slope() * std::abs(t_b - t_start), 3);
    t_start = t_b;
    const Rule& rule = gauss_legendre(split.points);
    for (int p = 0; p < split.pieces; ++p) {
      const double pa = a + (b - a) * p / split.pieces;
      const double half = (b - a) / split.pieces / 2;
      for (std::size_t i = 0; i < rule.node.size(); ++i) {
        const double phi = pa + half * (1 + rule.node[i]);
        const double t = std::sqrt(std::max(0.0, sum_sq - two_rho_s * std::cos(phi)));
        sum += rule.weight[i] * half * std::conj(table.at(t));
      }
    }
  }
  return 2.0 * sum;
}

// The range of the local defocus -dW/d(u^2) over the pupil from a fifth of
// the radius out (where nearly all the light is), and 0: the best focus lies
// in it.
struct Range {
  double lowest = 0;
  double highest = 0;
};

Range local_defocus(const Pupil& pupil) {
  const double start = std::max(pupil.obstruction, 0.2);
  constexpr int kSamples = 256;
  Range range;
  double previous = wavefront(pupil, start);
  for (int i = 1; i <= kSamples; ++i) {
    const double u0 = start + (1 - start) * (i - 1) / kSamples;
    const double u1 = start + (1 - start) * i / kSamples;
    const double w = wavefront(pupil, u1);
    const double local = -(w - previous) / (u1 * u1 - u0 * u0);
    range.lowest = std::min(range.lowest, local);
    range.highest = std::max(range.highest, local);
    previous = w;
  }
  return range;
}

}  // namespace

Pupil perfect_pupil(double obstruction) { return Pupil{obstruction, {}, {}}; }

Pupil measured_pupil(const analysis::Mirror& mirror, const analysis::Surface& surface,
                     double correction_mm) {
  const double a = mirror.zones_mm.empty() ? mirror.diameter_mm / 2 : mirror.zones_mm.back();
  Pupil pupil;
  pupil.obstruction = std::clamp(mirror.obstruction_mm / 2 / a, 0.0, 0.999);
  // The steps model's slope jumps at the zones' edges; the smooth one's
  // curvature at its knots, the effective radii.
  const std::vector<double>& kinks = surface.model == analysis::SurfaceModel::steps
                                         ? surface.outer_radius_mm
                                         : surface.effective_radius_mm;
  for (double r : kinks) pupil.kinks.push_back(r / a);
  pupil.wavefront_waves = [surface, a, correction_mm](double u) {
    return 2 * analysis::height_waves(surface, u * a, correction_mm);
  };
  return pupil;
}

std::vector<double> point_spread(const Pupil& pupil, const std::vector<double>& radii,
                                 double defocus_waves) {
  double largest = 0;
  for (double r : radii) largest = std::max(largest, std::abs(r));
  const std::vector<Node> nodes = pupil_nodes(pupil, defocus_waves, largest);
  const double norm = perfect_amplitude(pupil);
  std::vector<double> psf;
  psf.reserve(radii.size());
  for (double r : radii) psf.push_back(std::norm(amplitude(nodes, r)) / (norm * norm));
  return psf;
}

double encircled_energy(const Pupil& pupil, double radius) {
  if (radius <= 0) return 0;
  const int steps = 2 * std::max(1, static_cast<int>(std::ceil(radius * 40)));
  const double step = radius / steps;
  return encircled_on_steps(pupil, psf_on_steps(pupil, step, steps), step).back();
}

namespace {

double transfer_at(const FieldTable& table, const Pupil& pupil, const std::vector<double>& kinks,
                   double frequency) {
  const double s = 2 * frequency;  // the shift of the pupil, in units of a
  if (s <= 0) return 1;
  if (s >= 2) return 0;
  const double e = pupil.obstruction;
  // The radii where the circle about the first copy meets the other copy's
  // edges and kinks tangentially, or crosses a kink of its own.
  const double lowest = std::max(e, s - 1);
  std::vector<double> cuts{lowest, 1};
  std::vector<double> circles = kinks;
  circles.push_back(1);
  if (e > 0) circles.push_back(e);
  for (double b : circles) {
    for (double c : {std::abs(s - b), s + b}) {
      if (c > lowest && c < 1) cuts.push_back(c);
    }
  }
  for (double k : kinks) {
    if (k > lowest) cuts.push_back(k);
  }
  std::sort(cuts.begin(), cuts.end());
  Complex sum = 0;
  for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
    const double a = cuts[c];
    const double b = cuts[c + 1];
    if (b - a < 1e-14) continue;
    // The arc's length varies as square roots at the cuts, smooth in theta
    // but not constant: eight points at least.
    const Split split = split_for(2 * table.slope() * (b - a), 8);
    const Rule& rule = gauss_legendre(split.points);
    const double mid = (a + b) / 2;
    const double half = (b - a) / 2;
    for (int p = 0; p < split.pieces; ++p) {
      const double theta_half = kPi / split.pieces / 2;
      const double theta_a = kPi * p / split.pieces;
      for (std::size_t i = 0; i < rule.node.size(); ++i) {
        const double theta = theta_a + theta_half * (1 + rule.node[i]);
        const double rho = mid - half * std::cos(theta);
        const double weight = rule.weight[i] * theta_half * half * std::sin(theta) * rho;
        sum += weight * table.at(rho) * around_circle(table, pupil, kinks, rho, s);
      }
    }
  }
  return sum.real() / (kPi * (1 - e * e));
}

}  // namespace

std::vector<double> transfer(const Pupil& pupil, const std::vector<double>& frequencies) {
  const FieldTable table(pupil);
  std::vector<double> kinks;
  for (double k : pupil_breaks(pupil)) {
    if (k > pupil.obstruction && k < 1) kinks.push_back(k);
  }
  std::vector<double> otf;
  otf.reserve(frequencies.size());
  for (double nu : frequencies) otf.push_back(transfer_at(table, pupil, kinks, nu));
  return otf;
}

double best_focus_waves(const Pupil& pupil) {
  const Range range = local_defocus(pupil);
  const double lowest = std::max(range.lowest - 2, -50.0);
  const double highest = std::min(range.highest + 2, 50.0);
  const double spare = std::max(std::abs(lowest), std::abs(highest));
  const std::vector<Node> nodes = pupil_nodes(pupil, 0, 0, spare);
  const auto peak = [&](double defocus) {
    Complex sum = 0;
    for (const Node& n : nodes)
      sum += n.weight * n.field * std::polar(1.0, kTwoPi * defocus * n.u * n.u);
    return std::norm(sum);
  };
  // The scan turns each node's factor by a fixed rotation per step.
  constexpr double kStep = 0.05;
  const int steps = static_cast<int>(std::ceil((highest - lowest) / kStep));
  std::vector<Complex> term(nodes.size());
  std::vector<Complex> turn(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const double v = nodes[i].u * nodes[i].u;
    term[i] = nodes[i].weight * nodes[i].field * std::polar(1.0, kTwoPi * lowest * v);
    turn[i] = std::polar(1.0, kTwoPi * kStep * v);
  }
  double best = lowest;
  double best_value = -1;
  for (int j = 0; j <= steps; ++j) {
    Complex sum = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      sum += term[i];
      term[i] *= turn[i];
    }
    if (std::norm(sum) > best_value) {
      best_value = std::norm(sum);
      best = lowest + kStep * j;
    }
  }
  // Golden-section search within a step either side.
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double a = best - kStep;
  double b = best + kStep;
  double x1 = b - ratio * (b - a);
  double x2 = a + ratio * (b - a);
  double f1 = peak(x1);
  double f2 = peak(x2);
  while (b - a > 1e-7) {
    if (f1 < f2) {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + ratio * (b - a);
      f2 = peak(x2);
    } else {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - ratio * (b - a);
      f1 = peak(x1);
    }
  }
  return (a + b) / 2;
}

StarTest star_test(const Pupil& pupil) {
  // The PSF at steps of 1/80 for Simpson's rule, every fourth one reported.
  constexpr int kFine = 4;
  constexpr double kStep = 0.05 / kFine;
  constexpr int kSteps = (kStarRadii - 1) * kFine;
  StarTest test;
  const Pupil perfect = perfect_pupil(pupil.obstruction);
  for (int i = 0; i < kStarFrequencies; ++i) test.frequency.push_back(0.02 * i);
  // The curves of the two mirrors and the best focus are independent: all
  // three at once on the pool, the same numbers as one after the other.
  struct Curves {
    std::vector<double> fine;
    std::vector<double> encircled;
    std::vector<double> transfer;
  };
  const auto curves = [&test](const Pupil& p) {
    Curves c;
    c.fine = psf_on_steps(p, kStep, kSteps);
    c.encircled = encircled_on_steps(p, c.fine, kStep);
    c.transfer = transfer(p, test.frequency);
    return c;
  };
  Curves measured;
  Curves ideal;
  double best_focus = 0;
  parallel::run_together([&] { measured = curves(pupil); }, [&] { ideal = curves(perfect); },
                         [&] { best_focus = best_focus_waves(pupil); });
  for (int i = 0; i < kStarRadii; ++i) {
    const auto j = static_cast<std::size_t>(i * kFine);
    test.radius.push_back(0.05 * i);
    test.psf.push_back(measured.fine[j]);
    test.psf_perfect.push_back(ideal.fine[j]);
    test.encircled_energy.push_back(measured.encircled[j / 2]);
    test.encircled_energy_perfect.push_back(ideal.encircled[j / 2]);
  }
  for (double otf : measured.transfer) test.mtf.push_back(std::abs(otf));
  for (double otf : ideal.transfer) test.mtf_perfect.push_back(std::abs(otf));
  test.strehl_diffraction = test.psf.front();
  test.best_focus_waves = best_focus;
  test.strehl_best_focus = point_spread(pupil, {0.0}, test.best_focus_waves).front();
  return test;
}

double side_defocus(FocusSide side, double waves) {
  return side == FocusSide::inside ? -waves : waves;
}

double star_field(const Pupil& pupil, double defocus_waves) {
  constexpr int kSamples = 512;
  const double e = pupil.obstruction;
  double slope = 0;
  double previous = wavefront(pupil, e);
  for (int i = 1; i <= kSamples; ++i) {
    const double u0 = e + (1 - e) * (i - 1) / kSamples;
    const double u1 = e + (1 - e) * i / kSamples;
    const double w = wavefront(pupil, u1);
    const double defocus = std::abs(defocus_waves) * (u1 * u1 - u0 * u0);
    slope = std::max(slope, (std::abs(w - previous) + defocus) / (u1 - u0));
    previous = w;
  }
  // A ray from u lands at 2 |dW/du| (lambda f / D) from the centre.
  return 1.15 * 2 * slope + 3;
}

Image star_image(const Pupil& pupil, double defocus_waves, int size, double half_width) {
  assert(size > 0 && half_width > 0);
  const double pixel = 2 * half_width / size;
  const double step = pixel / 2;
  const double corner = half_width * std::sqrt(2.0) + 2 * pixel;
  const int steps = static_cast<int>(std::ceil(corner / step)) + 2;
  const std::vector<double> profile = psf_on_steps(pupil, step, steps, defocus_waves);
  // The profile at a radius, by Catmull-Rom through i - 1 ... i + 2, even about 0.
  const auto at = [&](double radius) {
    const double position = radius / step;
    const auto i = static_cast<std::size_t>(position);
    const double t = position - static_cast<double>(i);
    const double p0 = profile[i == 0 ? 1 : i - 1];
    const double p1 = profile[i];
    const double p2 = profile[i + 1];
    const double p3 = profile[i + 2];
    return p1 + 0.5 * t *
                    (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
  };
  Image image{size, size, std::vector<double>(static_cast<std::size_t>(size) * size)};
  const auto set = [&](int row, int column, double v) {
    image.value[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                static_cast<std::size_t>(column)] = v;
  };
  // The pixels' centres lie symmetrically about the image's centre: one
  // octant is computed and given to the eight pixels it stands for.
  const int half = (size + 1) / 2;
  for (int row = 0; row < half; ++row) {
    for (int column = row; column < half; ++column) {
      // The mean over the pixel's area, from 3 x 3 points in it, as a
      // camera's pixel or the eye's resolution sees it.
      double sum = 0;
      for (int sy = 0; sy < 3; ++sy) {
        const double y = (row + (sy + 0.5) / 3) * pixel - half_width;
        for (int sx = 0; sx < 3; ++sx) {
          const double x = (column + (sx + 0.5) / 3) * pixel - half_width;
          sum += at(std::hypot(x, y));
        }
      }
      const double v = std::max(0.0, sum / 9);
      const int far_row = size - 1 - row;
      const int far_column = size - 1 - column;
      for (const auto& [r, c] :
           {std::pair{row, column}, {row, far_column}, {far_row, column}, {far_row, far_column}}) {
        set(r, c, v);
        set(c, r, v);
      }
    }
  }
  return scaled_to_brightest(std::move(image));
}

}  // namespace foucault::optics
