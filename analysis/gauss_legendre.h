// The Gauss-Legendre rule of N points on [-1, 1], exact for polynomials of
// degree up to 2N - 1.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace foucault::analysis {

template <std::size_t N>
struct GaussLegendre {
  std::array<double, N> node{};
  std::array<double, N> weight{};
};

// The nodes are the roots of the Legendre polynomial P_N, found by Newton's
// method from Tricomi's approximation; the weights 2 / ((1 - x^2) P'(x)^2).
template <std::size_t N>
GaussLegendre<N> gauss_legendre_rule() {
  constexpr int n_points = static_cast<int>(N);
  GaussLegendre<N> rule;
  for (int k = 0; k < n_points; ++k) {
    double x = std::cos(std::numbers::pi * (k + 0.75) / (n_points + 0.5));
    double derivative = 0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1;
      double p1 = x;
      for (int n = 2; n <= n_points; ++n) {
        const double p2 = ((2 * n - 1) * x * p1 - (n - 1) * p0) / n;
        p0 = p1;
        p1 = p2;
      }
      derivative = n_points * (x * p1 - p0) / (x * x - 1);
      const double step = p1 / derivative;
      x -= step;
      if (std::abs(step) < 1e-16) break;
    }
    rule.node[static_cast<std::size_t>(k)] = x;
    rule.weight[static_cast<std::size_t>(k)] = 2 / ((1 - x * x) * derivative * derivative);
  }
  return rule;
}

}  // namespace foucault::analysis
