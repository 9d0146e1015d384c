// Fritsch and Carlson's tangents for a monotone cubic.
#include "analysis/monotone_cubic.h"

#include <cassert>
#include <cmath>

namespace foucault::analysis {

// Fills m in two passes: first guesses from the secants, then a limit on each piece from left to
// right. The limit only shrinks tangents, so a later piece cannot undo an earlier one.
void fritsch_carlson_tangents(const double* u, const double* v, std::size_t n, double* m) {
  assert(n >= 2);
  const auto secant = [&](std::size_t j) { return (v[j + 1] - v[j]) / (u[j + 1] - u[j]); };
  m[0] = secant(0);
  m[n - 1] = secant(n - 2);
  for (std::size_t j = 1; j + 1 < n; ++j) {
    const double before = secant(j - 1);
    const double after = secant(j);
    m[j] = before * after > 0 ? (before + after) / 2 : 0;
  }
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const double d = secant(j);
    // Also keeps the divisions by d below from dividing by zero.
    if (d == 0) {
      m[j] = m[j + 1] = 0;
      continue;
    }
    const double alpha = m[j] / d;
    const double beta = m[j + 1] / d;
    const double radius2 = alpha * alpha + beta * beta;
    // Secants 1 and 11 give tangents 1 and 6 on the first piece: 37 > 9, so they shrink to about
    // 0.49 and 2.96.
    if (radius2 > 9) {
      const double tau = 3 / std::sqrt(radius2);
      m[j] = tau * alpha * d;
      m[j + 1] = tau * beta * d;
    }
  }
}

}  // namespace foucault::analysis
