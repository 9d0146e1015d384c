// The parse of a typed number against a second, independent reading of its
// grammar: a state machine for the shape and the C library's strtod for the
// value. Both must agree on every line, bit for bit. Every accepted value
// must also come back, through the free format, as itself to seven digits.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_format.h"

namespace {

// The states of a line being read, one character at a time.
enum class State {
  leading_blanks,
  sign,
  integer_digits,
  point_after_digits,
  point_alone,
  fraction_digits,
  exponent_letter,
  exponent_sign,
  exponent_digits,
  trailing_blanks,
  refused,
};

State next_state(State state, char c) {
  const bool digit = c >= '0' && c <= '9';
  const bool blank = c == ' ' || c == '\t';
  const bool sign = c == '+' || c == '-';
  const bool exponent = c == 'E' || c == 'e' || c == 'D' || c == 'd';
  switch (state) {
    case State::leading_blanks:
      if (blank) return State::leading_blanks;
      if (sign) return State::sign;
      if (digit) return State::integer_digits;
      if (c == '.') return State::point_alone;
      return State::refused;
    case State::sign:
      if (digit) return State::integer_digits;
      if (c == '.') return State::point_alone;
      return State::refused;
    case State::integer_digits:
      if (digit) return State::integer_digits;
      if (c == '.') return State::point_after_digits;
      if (exponent) return State::exponent_letter;
      if (blank) return State::trailing_blanks;
      return State::refused;
    case State::point_after_digits:
    case State::fraction_digits:
      if (digit) return State::fraction_digits;
      if (exponent) return State::exponent_letter;
      if (blank) return State::trailing_blanks;
      return State::refused;
    case State::point_alone:
      if (digit) return State::fraction_digits;
      return State::refused;
    case State::exponent_letter:
      if (sign) return State::exponent_sign;
      if (digit) return State::exponent_digits;
      return State::refused;
    case State::exponent_sign:
      if (digit) return State::exponent_digits;
      return State::refused;
    case State::exponent_digits:
      if (digit) return State::exponent_digits;
      if (blank) return State::trailing_blanks;
      return State::refused;
    case State::trailing_blanks:
      if (blank) return State::trailing_blanks;
      return State::refused;
    case State::refused:
      return State::refused;
  }
  return State::refused;
}

std::optional<float> reference_parse(std::string_view line) {
  State state = State::leading_blanks;
  std::string text;
  for (const char c : line) {
    state = next_state(state, c);
    if (state == State::refused) return std::nullopt;
    if (c == ' ' || c == '\t') continue;
    text += (c == 'D' || c == 'd') ? 'E' : c;
  }
  switch (state) {
    case State::leading_blanks:
      return 0.0f;  // an empty line
    case State::integer_digits:
    case State::point_after_digits:
    case State::fraction_digits:
    case State::exponent_digits:
    case State::trailing_blanks:
      break;
    default:
      return std::nullopt;
  }
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  const auto single = static_cast<float>(value);
  if (!std::isfinite(single)) return std::nullopt;
  if (std::fabs(single) < FLT_MIN) return 0.0f;
  return single;
}

std::uint32_t bits(float value) {
  std::uint32_t b = 0;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<float> parsed = foucault::parse_number_line(line);
  const std::optional<float> expected = reference_parse(line);
  if (parsed.has_value() != expected.has_value()) std::abort();
  if (!parsed) return 0;
  if (bits(*parsed) != bits(*expected)) std::abort();

  // Seven significant digits, rounded: the value shown reads back within
  // half a unit of the seventh digit (and the float rounding of that).
  const std::string shown = foucault::format_free(*parsed);
  const std::optional<float> again = foucault::parse_number_line(shown);
  if (!again) std::abort();
  const double error = std::fabs(static_cast<double>(*again) - *parsed);
  if (error > 6e-7 * std::fabs(static_cast<double>(*parsed))) std::abort();
  // A picture field is filled whatever the value.
  if (foucault::format_picture("###.###", *parsed).size() < 7) std::abort();
  return 0;
}
