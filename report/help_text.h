// The help of foucault-report laid out for a terminal of 80 columns, as the
// other programs' help is.
#pragma once

#include <cstddef>
#include <string>

namespace foucault::report {

inline constexpr std::size_t kHelpColumns = 80;

// The help text with every line longer than `columns` wrapped at its blanks.
// The lines that follow an option's line start under its description (the
// column where the description begins after the option's name); other lines
// keep their own indent. A word longer than a line stays whole.
std::string wrap_help(const std::string& text, std::size_t columns);

}  // namespace foucault::report
