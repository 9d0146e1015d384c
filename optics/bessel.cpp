// J0 by series, asymptotic expansion and table.
#include "optics/bessel.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace foucault::optics {

namespace {

constexpr double kSeriesLimit = 12;
constexpr double kTableStep = 1.0 / 16;
constexpr double kTableEnd = 256;

// The power series sum (-x^2/4)^k / (k!)^2; at |x| = 12 its largest term is
// about 4e3, so cancellation costs under 1e-12.
double series(double x) {
  const double y = -x * x / 4;
  double term = 1;
  double sum = 1;
  for (int k = 1; k < 80; ++k) {
    term *= y / (static_cast<double>(k) * k);
    sum += term;
    if (std::abs(term) < 1e-17 * std::abs(sum) + 1e-300) break;
  }
  return sum;
}

// sqrt(2/(pi x)) (P cos w - Q sin w), w = x - pi/4, with
// a_k = (-1)^k (1 * 9 * ... * (2k-1)^2) / (k! 8^k), P = sum (-1)^j a_2j / x^2j,
// Q = sum (-1)^j a_2j+1 / x^2j+1, stopped at the smallest term (about e^-2x).
double asymptotic(double x) {
  double p = 0;
  double q = 0;
  double a = 1;  // a_k / x^k
  double previous = 2;
  for (int k = 0; k < 60; ++k) {
    if (k > 0) {
      const double odd = 2.0 * k - 1;
      a *= -odd * odd / (8.0 * k * x);
    }
    const double size = std::abs(a);
    if (size > previous) break;
    previous = size;
    // The sign (-1)^j of the j-th term of P (k = 2j) or Q (k = 2j + 1).
    const double sign = (k / 2) % 2 == 0 ? 1.0 : -1.0;
    if (k % 2 == 0) {
      p += sign * a;
    } else {
      q += sign * a;
    }
    if (size < 1e-17) break;
  }
  const double w = x - std::numbers::pi / 4;
  return std::sqrt(2 / (std::numbers::pi * x)) * (p * std::cos(w) - q * std::sin(w));
}

const std::vector<double>& table() {
  static const std::vector<double> values = [] {
    // One step either side of the range, for the interpolation's four points.
    const auto count = static_cast<std::size_t>(kTableEnd / kTableStep) + 3;
    std::vector<double> v(count);
    for (std::size_t i = 0; i < count; ++i) {
      v[i] = bessel_j0((static_cast<double>(i) - 1) * kTableStep);
    }
    return v;
  }();
  return values;
}

}  // namespace

double bessel_j0(double x) {
  x = std::abs(x);
  return x <= kSeriesLimit ? series(x) : asymptotic(x);
}

double bessel_j0_fast(double x) {
  x = std::abs(x);
  if (x >= kTableEnd - 1) return bessel_j0(x);
  const std::vector<double>& v = table();
  // Points i - 1 ... i + 2 around x, stored one place on (index 0 is x = -h).
  const double position = x / kTableStep;
  const auto i = static_cast<std::size_t>(position);
  const double t = position - static_cast<double>(i);
  const double* f = &v[i];
  // The Lagrange weights of the points at -1, 0, 1, 2 for the fraction t:
  // error h^4 |J0''''| (t + 1) t (1 - t) (2 - t) / 24 < 0.0234 h^4.
  const double wm = -t * (t - 1) * (t - 2) / 6;
  const double w0 = (t + 1) * (t - 1) * (t - 2) / 2;
  const double w1 = -(t + 1) * t * (t - 2) / 2;
  const double w2 = (t + 1) * t * (t - 1) / 6;
  return wm * f[0] + w0 * f[1] + w1 * f[2] + w2 * f[3];
}

}  // namespace foucault::optics
