// The readings of a session that stand far beyond its own scatter: a slip
// of the hand or of the eye, told apart from the noise of every reading.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "analysis/detail.h"

namespace foucault::analysis::detail {
namespace {

// The risk, for a whole session of pure noise, that some reading is
// flagged.
constexpr double kSessionRisk = 0.01;

// The step of a reading in one unit: 10^-d for the fewest decimals d that
// write it (to within the rounding of a decimal text read as a double), and
// 1 for a whole number. Six decimals at most: no micrometer reads finer.
double decimal_step(double value) {
  double step = 1;
  for (int decimals = 0; decimals <= 6; ++decimals) {
    const double scaled = value / step;
    if (std::abs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::abs(scaled))) {
      return step;
    }
    step /= 10;
  }
  return step * 10;
}

// The regularised incomplete beta function I_x(a, b), by its continued
// fraction evaluated with the modified Lentz method, to a relative 1e-14.
double incomplete_beta(double x, double a, double b) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x));
  // The fraction converges fast for x < (a + 1) / (a + b + 2); beyond, the
  // symmetry I_x(a, b) = 1 - I_(1-x)(b, a).
  if (x > (a + 1) / (a + b + 2)) return 1 - incomplete_beta(1 - x, b, a);
  constexpr double kTiny = 1e-300;
  double c = 1;
  double d = 1 - (a + b) * x / (a + 1);
  if (std::abs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double f = d;
  for (int m = 1; m <= 1000; ++m) {
    const double mm = m;
    const double even = mm * (b - mm) * x / ((a + 2 * mm - 1) * (a + 2 * mm));
    d = 1 + even * d;
    c = 1 + even / c;
    if (std::abs(d) < kTiny) d = kTiny;
    if (std::abs(c) < kTiny) c = kTiny;
    d = 1 / d;
    f *= d * c;
    const double odd = -(a + mm) * (a + b + mm) * x / ((a + 2 * mm) * (a + 2 * mm + 1));
    d = 1 + odd * d;
    c = 1 + odd / c;
    if (std::abs(d) < kTiny) d = kTiny;
    if (std::abs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double delta = d * c;
    f *= delta;
    if (std::abs(delta - 1) < 1e-14) break;
  }
  return front * f / a;
}

// The additive fit mu(i) + zero(s) to the readings by least squares, the
// flagged readings left out: they are filled with the fit's own values and
// the fit repeated until they no longer move (the fit of a complete table is
// its row and column means). `filled` holds the readings, the flagged ones
// replaced; `zero` each set's zero, `column` each zone's mu.
void fit(const std::vector<std::vector<double>>& x, const std::vector<std::vector<char>>& flagged,
         std::vector<std::vector<double>>& filled, std::vector<double>& zero,
         std::vector<double>& column, bool any_flagged) {
  const std::size_t n = x.size();
  const std::size_t z = x.front().size();
  // The readings that are kept set the scale of the convergence: a slip of
  // 1e300 must not stop it early.
  double scale = 0;
  for (std::size_t s = 0; s < n; ++s) {
    for (std::size_t i = 0; i < z; ++i) {
      if (!flagged[s][i]) scale = std::max(scale, std::abs(x[s][i]));
    }
  }
  for (int pass = 0; pass < 10000; ++pass) {
    for (std::size_t s = 0; s < n; ++s) {
      zero[s] = 0;
      for (std::size_t i = 0; i < z; ++i) zero[s] += filled[s][i];
      zero[s] /= static_cast<double>(z);
    }
    for (std::size_t i = 0; i < z; ++i) {
      column[i] = 0;
      for (std::size_t s = 0; s < n; ++s) column[i] += filled[s][i] - zero[s];
      column[i] /= static_cast<double>(n);
    }
    if (!any_flagged) return;
    double moved = 0;
    for (std::size_t s = 0; s < n; ++s) {
      for (std::size_t i = 0; i < z; ++i) {
        if (!flagged[s][i]) continue;
        const double value = column[i] + zero[s];
        moved = std::max(moved, std::abs(value - filled[s][i]));
        filled[s][i] = value;
      }
    }
    if (moved <= 1e-14 * (1 + scale)) return;
  }
}

}  // namespace

double student_tail(double t, double nu) {
  if (!(nu > 0)) return 1;
  if (std::isinf(t)) return 0;
  return incomplete_beta(nu / (nu + t * t), nu / 2, 0.5);
}

double reading_resolution(const std::vector<std::vector<double>>& readings_mm) {
  // A reading typed in inches is a clean decimal in inches, not in mm: the
  // coarser of its two steps is the one it was typed with.
  constexpr double kMmPerInch = 25.4;
  double finest = std::numeric_limits<double>::infinity();
  for (const auto& row : readings_mm) {
    for (double v : row) {
      const double step = std::max(decimal_step(v), kMmPerInch * decimal_step(v / kMmPerInch));
      finest = std::min(finest, step);
    }
  }
  return finest;
}

Outliers find_outliers(const std::vector<std::vector<double>>& x) {
  assert(!x.empty());
  const std::size_t n = x.size();
  const std::size_t z = x.front().size();
  Outliers result;
  result.flagged.assign(n, std::vector<char>(z, 0));
  result.zero_mm.assign(n, 0.0);
  std::vector<std::vector<double>> filled = x;
  std::vector<double> column(z, 0.0);
  fit(x, result.flagged, filled, result.zero_mm, column, false);
  if (n < 3 || z < 3) return result;

  const double resolution = reading_resolution(x);
  // Every residual of a complete table has the variance sigma^2 (n - 1)
  // (Z - 1) / (n Z); the few readings left out change that little, and the
  // test keeps it.
  const double nz = static_cast<double>(n * z);
  const double spread = static_cast<double>((n - 1) * (z - 1)) / nz;
  std::size_t flagged = 0;
  while (true) {
    const double freedom = static_cast<double>((n - 1) * (z - 1)) - static_cast<double>(flagged);
    const double nu = freedom - 1;
    if (nu < 1) break;
    double squares = 0;
    double largest = -1;
    std::size_t at_s = 0;
    std::size_t at_i = 0;
    for (std::size_t s = 0; s < n; ++s) {
      for (std::size_t i = 0; i < z; ++i) {
        if (result.flagged[s][i]) continue;
        const double e = x[s][i] - column[i] - result.zero_mm[s];
        squares += e * e;
        if (std::abs(e) > largest) {
          largest = std::abs(e);
          at_s = s;
          at_i = i;
        }
      }
    }
    // Its distance from what the other readings predict, and the scatter of
    // the others.
    const double distance = largest / spread;
    if (distance < 2 * resolution) break;
    const double others = (squares - largest * largest / spread) / nu;
    const double t =
        others > 0 ? largest / std::sqrt(others * spread) : std::numeric_limits<double>::infinity();
    const double cells = nz - static_cast<double>(flagged);
    if (!(student_tail(t, nu) < kSessionRisk / cells)) break;
    // A zone, or a set, keeps two readings at least: a slip is told apart
    // only from readings that remain.
    std::size_t left_in_zone = 0;
    for (std::size_t s = 0; s < n; ++s) left_in_zone += result.flagged[s][at_i] == 0;
    std::size_t left_in_set = 0;
    for (std::size_t i = 0; i < z; ++i) left_in_set += result.flagged[at_s][i] == 0;
    if (left_in_zone <= 2 || left_in_set <= 2) break;
    result.flagged[at_s][at_i] = 1;
    ++flagged;
    fit(x, result.flagged, filled, result.zero_mm, column, true);
  }
  return result;
}

}  // namespace foucault::analysis::detail
