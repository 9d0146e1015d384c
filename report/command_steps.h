// The steps the commands of foucault-report share: the session a --session
// value names, the notebook or journal read, a file written, the text
// printed; each fault said on the error stream, with the exit status it
// gives.
#pragma once

#include <optional>
#include <string>

#include "notebook/notebook.h"
#include "report/cli.h"
#include "report/journal_options.h"
#include "report/report.h"

namespace foucault::report {

// The sessions a --session value names: the latest when it is empty, every
// set with "all", else the session of that name.
SessionChoice session_choice(const std::string& session);

// Reads the notebook, or the journal without one, into `source`: done, or
// once the fault is said, bad_input (a file's fault) or bad_command_line
// (options that do not go together).
ExitStatus load_command_source(const std::string& notebook_path, const JournalCommand& journal,
                               Streams streams, Source& source);

// The notebook at `path`, or nothing once its fault is said on `err` in the
// language.
std::optional<notebook::Notebook> read_command_notebook(const std::string& path, std::FILE* err,
                                                        Language language = Language::en);

// Writes the file whole or not at all (write_whole_file): done, or
// bad_input once "PATH: cannot be written: WHY" is said on `err`.
ExitStatus write_command_file(const std::string& path, const std::string& content, std::FILE* err);

// Prints the command's text: done, or bad_input once `failure` is said
// when the output could not take it all.
ExitStatus print_command_text(Streams streams, const std::string& text, const std::string& failure);

}  // namespace foucault::report
