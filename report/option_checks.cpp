// The checks of option values, as CLI11 validators: an empty answer accepts
// the value, any other text is the reason it is refused.
#include "report/option_checks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "report/html/markup.h"

namespace foucault::report {

CLI::Validator non_empty(std::string_view what) {
  return CLI::Validator(
      [expected = std::string(what)](std::string& text) -> std::string {
        if (text.empty()) return "expected " + expected + ", not an empty text";
        return "";
      },
      "");
}

CLI::Validator seed_number() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || text.front() == '-' || error != std::errc{} || stop != end) {
          return "expected a whole number from 0 to 18446744073709551615, not \"" + text + "\"";
        }
        return "";
      },
      "");
}

CLI::Validator number_from_to(double low, double high, std::string_view unit) {
  return CLI::Validator(
      [low, high, unit = std::string(unit)](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value) || value < low || value > high) {
          return "expected a number from " + format_number(low, 6) + " to " +
                 format_number(high, 6) + " " + unit + ", not \"" + text + "\"";
        }
        return "";
      },
      "");
}

}  // namespace foucault::report
