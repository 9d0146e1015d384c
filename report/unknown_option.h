// What a command line with arguments no command takes is told: the first one
// as typed, and the option it most likely meant.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "report/texts.h"

namespace foucault::report {

// The known option nearest to `typed` ("--refrence" -> "--reference") by
// edit distance, within a third of its length; empty when none is that near.
std::string nearest_option(const std::string& typed, const std::vector<std::string>& known);

// The message for the arguments `app` (or the subcommand that was parsed)
// did not take, in the order they were typed in argv: "unknown option
// --refrence (did you mean --reference?)", or "unexpected argument X".
std::string unexpected_arguments(const CLI::App& app, int argc, const char* const* argv,
                                 Language language);

// The language of a command line not yet parsed: its --lang fr|en, else the
// locale's.
Language language_of_arguments(int argc, const char* const* argv);

}  // namespace foucault::report
