// The layout of the text report: its width, texts formatted, padded and
// wrapped, numbers to a fixed count of decimals, and the parts' titles.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace foucault::report::text_layout {

inline constexpr std::size_t kWidth = 79;

template <typename... Args>
inline std::string say(std::string_view text, Args&&... args) {
  return fmt::format(fmt::runtime(text), std::forward<Args>(args)...);
}

// Display width: the report's texts are UTF-8, and each code point takes one
// column in a terminal (none of them is wide).
inline std::size_t columns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Pads or cuts a text to a number of columns.
inline std::string fit(std::string_view text, std::size_t width) {
  std::string result;
  std::size_t used = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    if (used + 1 == width && i + length < text.size()) {
      result += "…";
      ++used;
      break;
    }
    result.append(text.substr(i, length));
    ++used;
    i += length;
  }
  result.append(width > used ? width - used : 0, ' ');
  return result;
}

// Breaks a sentence into lines of the report's width after an indent.
inline void wrap(std::string& out, std::string_view text, std::string_view first,
                 std::string_view rest) {
  std::string line(first);
  std::size_t used = columns(first);
  bool empty = true;
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (word.empty()) continue;
    if (!empty && used + 1 + columns(word) > kWidth) {
      out += line + "\n";
      line = rest;
      used = columns(rest);
      empty = true;
    }
    if (!empty) {
      line += ' ';
      ++used;
    }
    line += word;
    used += columns(word);
    empty = false;
  }
  out += line + "\n";
}

enum class Sign { shown, negative_only };

// The largest magnitude written out in full in a table's column.
constexpr double kWidest = 1e9;

// A number with a fixed count of decimals, or a dash where it does not exist
// (a best-fit conic of one zone, the tolerance of a zone read on the axis) or
// is not finite (readings so large that the figures overflow): a dash keeps
// the table's columns where a "nan" or a 309-digit number would not. A value
// that rounds to zero shows as 0.00, with no sign.
inline std::string fixed(double value, int decimals, Sign sign = Sign::negative_only) {
  if (!std::isfinite(value)) return "—";
  // Beyond a column's width, three figures and an exponent: "1e+308".
  if (std::abs(value) >= kWidest) {
    return sign == Sign::shown ? fmt::format("{:+.3g}", value) : fmt::format("{:.3g}", value);
  }
  std::string text = sign == Sign::shown ? fmt::format("{:+.{}f}", value, decimals)
                                         : fmt::format("{:.{}f}", value, decimals);
  if (text.find_first_not_of("+-0.") == std::string::npos)
    text.erase(0, text[0] == '-' || text[0] == '+');
  return text;
}

// A part's title, after a blank line.
inline void heading(std::string& out, std::string_view title) {
  out += '\n';
  out.append(title);
  out += '\n';
}

}  // namespace foucault::report::text_layout
