// Hints for two slips a TOML parser reports in its own words: a number typed
// with a decimal comma ("0,62" for 0.62), which a
// French or German keyboard habit gives and which a TOML list or a CSV line
// reads as two numbers; a time without its seconds.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

namespace foucault::notebook {

inline constexpr const char* kDecimalCommaHint =
    "use a point as the decimal separator (0.62, not 0,62)";

// True when the text holds a digit, a comma and a digit with nothing between
// them: "200,5", "-0,42".
inline bool has_decimal_comma(std::string_view text) {
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == ',' && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
        std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      return true;
    }
  }
  return false;
}

// A TOML time needs its seconds: "21:30" must be "21:30:00".
inline constexpr const char* kSecondsHint =
    "a TOML time needs its seconds (2026-12-20T21:30:00, not 2026-12-20T21:30)";

// True when the text holds a date and a time of hours and minutes with no
// seconds after them: "2026-12-20T21:30", "2026-12-20 21:30".
inline bool has_time_without_seconds(std::string_view text) {
  const auto digits = [&](std::size_t at, std::size_t count) {
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i + 16 <= text.size(); ++i) {
    if (digits(i, 4) && text[i + 4] == '-' && digits(i + 5, 2) && text[i + 7] == '-' &&
        digits(i + 8, 2) && (text[i + 10] == 'T' || text[i + 10] == 't' || text[i + 10] == ' ') &&
        digits(i + 11, 2) && text[i + 13] == ':' && digits(i + 14, 2) &&
        (i + 16 == text.size() || text[i + 16] != ':')) {
      return true;
    }
  }
  return false;
}

// The 1-based line `line` of the text, without its end; empty beyond it.
inline std::string_view line_of(std::string_view text, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t n = 1; n < line; ++n) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace foucault::notebook
