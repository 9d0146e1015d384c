// The monotone piecewise cubic of Fritsch and Carlson (1980): a Hermite cubic
// between given points whose tangents are limited so that it never overshoots
// them, and its integral in closed form.
#pragma once

#include <cstddef>

namespace foucault::analysis {

// The tangents at the n points (u increasing strictly, n >= 2): the mean of
// the neighbouring secants (the secant itself at the ends), 0 where the data
// turn or stay level, and each pair scaled into the circle of radius 3 that
// keeps every piece monotone. Straight data keep their slope, so a line is
// reproduced exactly.
void fritsch_carlson_tangents(const double* u, const double* v, std::size_t n, double* m);

// The Hermite cubic of the piece of width w with values v0, v1 and tangents
// m0, m1 at its ends, at the fraction s (0 ... 1) of the piece.
inline double hermite_value(double s, double w, double v0, double v1, double m0, double m1) {
  const double s2 = s * s;
  const double s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * v0 + (s3 - 2 * s2 + s) * w * m0 + (-2 * s3 + 3 * s2) * v1 +
         (s3 - s2) * w * m1;
}

// Its integral from the start of the piece to the fraction s, in the piece's
// own units (exact: the integrals of the four Hermite bases).
inline double hermite_integral(double s, double w, double v0, double v1, double m0, double m1) {
  const double s2 = s * s;
  const double s3 = s2 * s;
  const double s4 = s3 * s;
  return w * ((s4 / 2 - s3 + s) * v0 + (s4 / 4 - 2 * s3 / 3 + s2 / 2) * w * m0 +
              (-s4 / 2 + s3) * v1 + (s4 / 4 - s3 / 3) * w * m1);
}

}  // namespace foucault::analysis
