// The Foucault reduction for a tester whose source moves with the knife.
//
// Every value is kept in single precision. Each formula is evaluated in
// double from the stored floats, its products taken left to right as the
// formula reads, and rounded once when stored; the running sums are stored
// after each addition. Nothing here can fail: a divisor that vanishes or a
// product that overflows single precision gives an infinity or a NaN, which
// the table and the graph show as such.
#include "reduction/reduction.h"

#include <cmath>

#include "reduction/lambda_fraction.h"
#include "reduction/single_precision.h"

namespace foucault {

LambdaFraction round_lambda_fraction(float n) {
  LambdaFraction rounded;
  if (n < 10) {
    rounded.rounding_step = 100;
  } else if (n <= 15) {
    rounded.rounding_step = 10;
  }
  // floor(step * N + 0.5) rather than floor(step * (0.5 / step + N)): the two
  // agree except on an exact half, where the latter loses the half in its
  // inner sum (1.125 would give 1.12).
  const double step = rounded.rounding_step;
  rounded.value = to_single(std::floor(step * static_cast<double>(n) + 0.5) / step);
  // An error of hundreds of wavelengths is not a perfect mirror: an N that
  // the step would make 0 keeps two significant digits, halves going up.
  if (rounded.value == 0 && n != 0 && std::isfinite(n)) {
    const double magnitude = std::fabs(static_cast<double>(n));
    int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    if (magnitude >= std::pow(10.0, exponent + 1)) ++exponent;
    if (magnitude < std::pow(10.0, exponent)) --exponent;
    const double fine_step = std::pow(10.0, 1 - exponent);
    rounded.rounding_step = to_single(fine_step);
    rounded.value = to_single(std::floor(fine_step * static_cast<double>(n) + 0.5) / fine_step);
  }
  return rounded;
}

void compute_reduction(ProgramState& state) {
  MirrorSetup& mirror = state.mirror;
  ZoneTable& table = state.zones;
  ReductionResult& result = state.result;
  const int z = zone_count(mirror);
  auto cell = [&table](int zone, ZoneColumn column) -> float& { return table.at(zone, column); };
  auto value = [&table](int zone, ZoneColumn column) -> double { return table.at(zone, column); };

  const double y_scale = state.y_scale;
  const double inverse_wavelength = state.inverse_wavelength;

  result.weighted_error_sum = 0;
  result.weight_sum = 0;
  mirror.radius_mm = to_single(2.0 * static_cast<double>(mirror.focal_length_mm));
  const double r = mirror.radius_mm;
  result.x_scale = to_single(256.0 / value(z, kRadExt));

  // Zone 1 starts at the centre. The radii are used as typed, in any order.
  cell(1, kLargZone) = cell(1, kRadExt);
  cell(1, kRadMed) = to_single(value(1, kRadExt) / 2.0);
  for (int i = 2; i <= z; ++i) {
    cell(i, kLargZone) = to_single(value(i, kRadExt) - value(i - 1, kRadExt));
    cell(i, kRadMed) = to_single((value(i, kRadExt) + value(i - 1, kRadExt)) / 2.0);
  }

  result.ordinate_max = 80;
  result.ordinate_min = 80;
  result.height_sum = 0;

  const double b = mirror.conic;
  for (int i = 1; i <= z; ++i) {
    const double mean_radius = value(i, kRadMed);
    cell(i, kDrt0) = to_single(-b * mean_radius * mean_radius / (2.0 * r));
    cell(i, kDrt1) = to_single(value(i, kDrt0) - value(1, kDrt0));
    cell(i, kErrObs) = to_single(value(i, kDrt1) - value(i, kDro1));
    cell(i, kKn) = to_single(mean_radius / (r * r) * inverse_wavelength * y_scale);
    result.weighted_error_sum = to_single(static_cast<double>(result.weighted_error_sum) +
                                          value(i, kErrObs) * value(i, kKn) * value(i, kLargZone));
    result.weight_sum =
        to_single(static_cast<double>(result.weight_sum) + value(i, kKn) * value(i, kLargZone));
  }

  // The one correction that brings the edge of the mirror back to the height
  // of its centre.
  result.corr = to_single(-static_cast<double>(result.weighted_error_sum) /
                          static_cast<double>(result.weight_sum));

  const double corr = result.corr;
  for (int i = 1; i <= z; ++i) {
    cell(i, kErrCorr) = to_single(value(i, kErrObs) + corr);
    cell(i, kPente) = to_single(value(i, kErrCorr) * value(i, kKn));
    cell(i, kDh) = to_single(value(i, kPente) * value(i, kLargZone));
    result.height_sum = to_single(static_cast<double>(result.height_sum) + value(i, kDh));
    cell(i, kCumulativeDh) = result.height_sum;
    cell(i, kGraphOrdinate) = to_single(value(i, kCumulativeDh) + 80.0);
    // Strict tests from 80: the centre of the mirror always counts.
    const float ordinate = cell(i, kGraphOrdinate);
    if (ordinate > result.ordinate_max) result.ordinate_max = ordinate;
    if (ordinate < result.ordinate_min) result.ordinate_min = ordinate;
  }

  const float pv = to_single(static_cast<double>(result.ordinate_max) -
                             static_cast<double>(result.ordinate_min));
  float n = pv;
  // A flat profile leaves N at 0 rather than dividing by it.
  if (pv != 0) n = to_single(y_scale / static_cast<double>(pv));
  const LambdaFraction rounded = round_lambda_fraction(n);
  result.lambda_fraction = rounded.value;
  result.rounding_step = rounded.rounding_step;
}

}  // namespace foucault
