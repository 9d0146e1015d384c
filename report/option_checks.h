// Checks of option values shared by the commands of foucault-report: each
// turns a slip on the command line (an empty file name, a seed out of range,
// a wavelength that is not light) into a usage error naming the option.
#pragma once

#include <CLI/CLI.hpp>
#include <string_view>

namespace foucault::report {

// Refuses an empty value: `--html ""` names no file, `--session ""` no
// session. `what` says what was expected: "a file name".
CLI::Validator non_empty(std::string_view what);

// A whole number from 0 to 2^64 - 1, written in decimal digits alone.
CLI::Validator seed_number();

// A finite number from `low` to `high`, `unit` written after the bounds.
CLI::Validator number_from_to(double low, double high, std::string_view unit);

}  // namespace foucault::report
