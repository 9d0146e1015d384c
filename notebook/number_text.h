// The shortest decimal text of a number that reads back to the same double,
// as TOML and JSON take it ("0.53", "2400", "1e-05").
#pragma once

#include <charconv>
#include <string>

namespace foucault::notebook {

inline std::string shortest_text(double value) {
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace foucault::notebook
