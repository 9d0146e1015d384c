// --history: how much of the history the report reduces, the latest N
// sessions or all of them.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>

namespace foucault::report {

// Adds --history N|all to the report's options, into `sessions` (all: the
// largest count).
void add_history_option(CLI::App& app, std::size_t& sessions);

}  // namespace foucault::report
