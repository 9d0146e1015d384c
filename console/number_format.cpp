// The free and picture number formats and the parse of a typed number.
#include "console/number_format.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace foucault {
namespace {

// Numbers are converted with <charconv> only: its conversions never follow
// the C locale, so a decimal comma set by anyone in the process cannot
// change what is shown or how a typed line is read.

// The mark that stands for a value that is not a finite number.
std::string non_finite_mark(double value) {
  if (std::isnan(value)) return "%NAN";
  return value < 0 ? "%-INF" : "%INF";
}

// The magnitude of a finite non-zero value with at most 7 significant
// digits, rounded from the exact stored value with halves going up, as every
// rounding for display does (200.03125 gives 200.0313).
std::string free_magnitude(double magnitude) {
  // 120 digits after the first hold the whole exact expansion of any float,
  // so the eighth digit alone tells whether the rest reaches a half.
  char text[160];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 120);
  // text is "d.ddddddd...e[+-]x..."
  std::string digits;
  digits += text[0];
  digits.append(text + 2, 6);
  const char* exponent_mark = std::find(text, written.ptr, 'e');
  int exponent = 0;
  if (exponent_mark + 2 < written.ptr) {
    std::from_chars(exponent_mark + 2, written.ptr, exponent);
    if (exponent_mark[1] == '-') exponent = -exponent;
  }
  if (text[8] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      // 9999999.5 and the like carry into one more digit.
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // Exponent form from 1E+07 up, and below 1E-07 where the fixed form
  // would need more than seven zeros after the point.
  if (exponent >= 7 || exponent <= -8) {
    std::string out = digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    const int exponent_magnitude = std::abs(exponent);
    out += exponent < 0 ? "E-" : "E+";
    if (exponent_magnitude < 10) out += '0';
    char exponent_digits[8];
    const std::to_chars_result end = std::to_chars(
        exponent_digits, exponent_digits + sizeof exponent_digits, exponent_magnitude);
    out.append(exponent_digits, end.ptr);
    return out;
  }
  std::string integer_part;
  std::string fraction;
  if (exponent >= 0) {
    const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
    integer_part = digits.substr(0, std::min(integer_digits, digits.size()));
    integer_part.append(integer_digits - integer_part.size(), '0');
    if (digits.size() > integer_digits) fraction = digits.substr(integer_digits);
  } else {
    fraction.assign(static_cast<std::size_t>(-exponent - 1), '0');
    fraction += digits;
  }
  if (fraction.empty()) return integer_part;
  integer_part += '.';
  integer_part += fraction;
  return integer_part;
}

// The magnitude rounded half away from zero to `decimals` decimals, from
// the exact decimal expansion of the stored value: integer digits without
// leading zeros (empty when the integer part is 0) and the decimals.
struct RoundedMagnitude {
  std::string integer_part;
  std::string fraction;
};

RoundedMagnitude round_magnitude(double magnitude, int decimals) {
  // A float's exact expansion has at most 39 integer and 149 fraction digits.
  char text[256];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, 160);
  std::string s(text, written.ptr);
  const std::size_t point = s.find('.');
  std::string digits = s.substr(0, point) + s.substr(point + 1, static_cast<std::size_t>(decimals));
  const std::size_t next = point + 1 + static_cast<std::size_t>(decimals);
  const bool round_up = next < s.size() && s[next] >= '5';
  if (round_up) {
    std::size_t i = digits.size();
    while (i > 0) {
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
      if (i == 0) digits.insert(digits.begin(), '1');
    }
  }
  const std::size_t integer_digits = digits.size() - static_cast<std::size_t>(decimals);
  RoundedMagnitude r;
  r.integer_part = digits.substr(0, integer_digits);
  r.fraction = digits.substr(integer_digits);
  const std::size_t first = r.integer_part.find_first_not_of('0');
  r.integer_part.erase(0, first == std::string::npos ? r.integer_part.size() : first);
  return r;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The numeric field of a picture: where it starts, its length and its shape.
struct Field {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t integer_positions = 0;  // positions before the point
  int decimals = 0;
  bool has_point = false;
};

std::optional<Field> find_field(std::string_view picture) {
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const bool starts_here =
        picture[i] == '#' || (picture[i] == '.' && i + 1 < picture.size() && picture[i + 1] == '#');
    if (!starts_here) continue;
    Field field;
    field.start = i;
    std::size_t j = i;
    for (; j < picture.size(); ++j) {
      if (picture[j] == '#') {
        if (field.has_point) {
          ++field.decimals;
        } else {
          ++field.integer_positions;
        }
      } else if (picture[j] == '.' && !field.has_point) {
        field.has_point = true;
      } else {
        break;
      }
    }
    field.length = j - i;
    return field;
  }
  return std::nullopt;
}

std::string picture_field(const Field& field, double value) {
  if (!std::isfinite(value)) {
    const std::string mark = non_finite_mark(value);
    if (mark.size() >= field.length) return mark;
    return std::string(field.length - mark.size(), ' ') + mark;
  }
  // A negative zero is not negative; a negative value that rounds to 0 is.
  const bool negative = value < 0;
  const RoundedMagnitude r = round_magnitude(std::fabs(value), field.decimals);
  std::string integer_text = (negative ? "-" : "") + r.integer_part;
  std::string tail = field.has_point ? "." + r.fraction : "";
  if (integer_text.size() > field.integer_positions) {
    if (r.integer_part.empty()) integer_text += "0";
    return "%" + integer_text + tail;
  }
  if (r.integer_part.empty() && integer_text.size() < field.integer_positions) {
    integer_text += "0";
  }
  return std::string(field.integer_positions - integer_text.size(), ' ') + integer_text + tail;
}

}  // namespace

std::string format_free(float value, SignBlank sign) {
  const double v = value;
  std::string body;
  bool negative = false;
  if (!std::isfinite(v)) {
    body = non_finite_mark(v);  // carries its own sign
  } else if (v == 0) {
    body = "0";  // a negative zero too
  } else {
    negative = v < 0;
    body = free_magnitude(std::fabs(v));
  }
  if (negative) return "-" + body + (sign == SignBlank::keep ? " " : "");
  return sign == SignBlank::keep ? " " + body + " " : body;
}

std::string format_picture(std::string_view picture, float value) {
  const std::optional<Field> field = find_field(picture);
  if (!field) return std::string(picture);
  return std::string(picture.substr(0, field->start)) + picture_field(*field, value) +
         std::string(picture.substr(field->start + field->length));
}

std::optional<float> parse_number_line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return 0.0f;
  const std::size_t last = line.find_last_not_of(" \t");
  const std::string_view text = line.substr(first, last - first + 1);

  // Check the shape: [sign] digits [. [digits]] | [sign] . digits, then an
  // optional exponent letter with an optional sign and at least one digit.
  // `normal` is the same number without a "+" and with E as its exponent
  // letter, as from_chars reads it.
  std::string normal;
  bool negative = false;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::size_t mantissa_digits = 0;
  // The power of ten of the first significant digit, for a value too large
  // or too small for a double.
  long long leading_power = 0;
  bool significant = false;
  while (i < text.size() && is_digit(text[i])) {
    if (text[i] != '0') significant = true;
    if (significant) ++leading_power;
    normal += text[i++];
    ++mantissa_digits;
  }
  if (i < text.size() && text[i] == '.') {
    normal += text[i++];
    while (i < text.size() && is_digit(text[i])) {
      if (!significant) {
        --leading_power;
        significant = text[i] != '0';
      }
      normal += text[i++];
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    normal += 'E';
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      normal += text[i++];
    }
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
      // Saturates: past a billion the value is 0 or too large either way.
      exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
      normal += text[i++];
      ++exponent_digits;
    }
    if (exponent_digits == 0) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;

  double parsed = 0;
  const std::from_chars_result read =
      std::from_chars(normal.data(), normal.data() + normal.size(), parsed);
  if (read.ec == std::errc::result_out_of_range) {
    // Beyond a double's range: too large is not a number the program can
    // take, too small is 0, as below the smallest single-precision value.
    if (significant && leading_power + exponent > 0) return std::nullopt;
    return 0.0f;
  }
  if (read.ec != std::errc{} || read.ptr != normal.data() + normal.size()) return std::nullopt;
  if (negative) parsed = -parsed;
  if (!std::isfinite(parsed)) return std::nullopt;
  const auto rounded = static_cast<float>(parsed);
  if (!std::isfinite(rounded)) return std::nullopt;
  // Magnitudes below the smallest normal single-precision value become 0.
  if (std::fabs(rounded) < FLT_MIN) return 0.0f;
  return rounded;
}

}  // namespace foucault
