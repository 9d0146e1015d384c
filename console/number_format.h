// The number formats that reach the user: the free format of print_number,
// the picture format of print_formatted, and the parse of a typed line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foucault {

enum class SignBlank { keep, bare };

// Free format: "-" or a blank, at most 7 significant digits without trailing
// zeros (no "0" before the point below 1), exponent form from 1E+07 up and
// below 1E-07 ("1.5E-08"), then one trailing blank. With SignBlank::bare
// both blanks are left out.
// Values that are not finite show as "%INF", "%-INF" or "%NAN" in place of
// the digits; the mark carries its own sign, so the sign position stays a
// blank (" %INF ", " %-INF ", " %NAN "; bare: "%INF", "%-INF", "%NAN").
// The picture format writes the same marks right-aligned in the field, or
// whole when the field is narrower.
std::string format_free(float value, SignBlank sign = SignBlank::keep);

// Picture format: the picture with its numeric field (a run of '#' with at
// most one '.') replaced by the value; "%" and the whole value when it does
// not fit. A picture without a field is returned as it is.
std::string format_picture(std::string_view picture, float value);

// The typed line as one number, or nothing when the line is not exactly one
// number (or is too large for single precision). An empty line gives 0.
std::optional<float> parse_number_line(std::string_view line);

}  // namespace foucault
