// What the commands of foucault-report say: text on a stream, a complaint
// named after the program, and the language asked for or the locale's.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "report/texts.h"

namespace foucault::report {

// The end of a command's help: what its exit status means.
inline constexpr const char* kExitStatusFooter =
    "Exit status: 0 done, 1 bad input (the message names the file, line and field),\n"
    "2 bad command line (the message names the option).";

// Writes the text as it is, no newline added.
void print(std::FILE* stream, const std::string& text);

// Writes "foucault-report: MESSAGE" and a newline.
void complain(std::FILE* err, const std::string& message);

// The language asked for with --lang, or else the one of LC_ALL,
// LC_MESSAGES or LANG.
Language language_of(const std::optional<Language>& asked);

}  // namespace foucault::report
