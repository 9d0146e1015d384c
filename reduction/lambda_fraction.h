// The peak-to-valley as a fraction N of the wavelength, rounded for showing:
// two decimals below 10, one from 10 to 15, none above, halves going up; a
// non-zero N that two decimals would make 0 keeps two significant digits.
#pragma once

namespace foucault {

struct LambdaFraction {
  float value = 0;          // N rounded to a multiple of 1 / rounding_step
  float rounding_step = 1;  // 100, 10 or 1; 1000 and up for two significant digits
};

LambdaFraction round_lambda_fraction(float n);

}  // namespace foucault
