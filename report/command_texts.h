// The words of foucault-report's command line in each language, in one
// table: the messages of a first run, of an unknown option, the journal's
// list of mirrors and what --export writes and says.
#pragma once

#include <string>
#include <string_view>

#include "report/report.h"
#include "report/texts.h"

namespace foucault::report {

// A "{}" stands for a value filled in, in order.
struct CommandTexts {
  std::string_view first_run;          // no journal yet, and what to do
  std::string_view first_run_example;  // "(an example: {})."
  std::string_view unknown_option;     // "unknown option {}"
  std::string_view did_you_mean;       // " (did you mean {}?)"
  std::string_view unexpected_argument;
  std::string_view run_help;                           // the line after a bad command line
  std::string_view mask_needs_file, sheet_needs_file;  // no file named to write
  // A session the notebook does not hold: "no session {} in {} (it has {},
  // or all)"; for --compare previous, "no session in {} comes before {}".
  std::string_view no_session, or_all, or_previous, none_before;
  std::string_view list_title;  // "Mirrors of the journal {} (--mirror N reports one):"
  std::string_view list_d, list_f, list_zones, list_sets, list_latest, list_default;
  std::string_view export_comment;  // the notebook's opening comment, "# " lines
  // "{}: the mirror {} and its {} in {}, from {}", with the counts below.
  std::string_view export_done, set_one, sets_many, session_one, sessions_many;
};

const CommandTexts& command_texts(Language language);

// The message of a session the notebook does not hold, in this language,
// after the option's name: --session, or --compare (`comparison`).
std::string unknown_session_message(const UnknownSession& error, bool comparison,
                                    Language language);

}  // namespace foucault::report
