// The checks of option values, as CLI11 validators: an empty answer accepts
// the value, any other text is the reason it is refused.
#include "report/option_checks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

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

namespace {

// A finite number as typed, all of the text read; `allowed` says whether
// its value is in range, `expected` what the message says was expected.
template <typename Allowed>
CLI::Validator finite_number_that(Allowed allowed, std::string expected) {
  return CLI::Validator(
      [allowed, expected = std::move(expected)](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value) || !allowed(value)) {
          return "expected " + expected + ", not \"" + text + "\"";
        }
        return "";
      },
      "");
}

}  // namespace

CLI::Validator finite_number() {
  return finite_number_that([](double) { return true; }, "a number");
}

CLI::Validator not_negative_number() {
  return finite_number_that([](double value) { return value >= 0; }, "a number, 0 or more");
}

CLI::Validator positive_number() {
  return finite_number_that([](double value) { return value > 0; }, "a positive number");
}

CLI::Validator number_from_to(double low, double high, std::string_view unit) {
  return finite_number_that([low, high](double value) { return value >= low && value <= high; },
                            "a number from " + format_number(low, 6) + " to " +
                                format_number(high, 6) + " " + std::string(unit));
}

CLI::Validator number_up_to(double most) {
  return finite_number_that([most](double value) { return value > 0 && value <= most; },
                            "a number above 0 and at most " + format_number(most, 6));
}

}  // namespace foucault::report
