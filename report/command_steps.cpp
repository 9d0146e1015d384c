/*
 * Turns the failures of shared command steps into a message on the error stream plus a result the
 * caller can return: an exit status or an empty optional. The message is already out when the
 * result comes back, so callers need not print it again.
 */
#include "report/command_steps.h"

#include <stdexcept>

#include "report/command_output.h"
#include "report/page_commands.h"
#include "report/reader_texts.h"

namespace foucault::report {

SessionChoice session_choice(const std::string& session) {
  SessionChoice choice;
  // The keyword is tested first, so a set that is itself named "all" cannot be picked by name.
  if (session == "all") {
    choice.kind = SessionChoice::Kind::all;
  } else if (!session.empty()) {
    choice = {SessionChoice::Kind::named, session};
  }
  return choice;
}

ExitStatus load_command_source(const std::string& notebook_path, const JournalCommand& journal,
                               Streams streams, Source& source) {
  try {
    // If load_source throws, the assignment never happens and `source` stays as the caller had it.
    source = load_source(notebook_path, journal, streams.in, streams.err);
  } catch (const notebook::InputError& error) {
    print(streams.err, input_error_text(error, language_of(journal.language)) + "\n");
    return ExitStatus::bad_input;
  } catch (const std::invalid_argument& error) {
    complain(streams.err, reader_message(error.what(), language_of(journal.language)));
    return ExitStatus::bad_command_line;
  }
  return ExitStatus::done;
}

std::optional<notebook::Notebook> read_command_notebook(const std::string& path, std::FILE* err,
                                                        Language language) {
  try {
    return notebook::read_notebook(path);
  } catch (const notebook::InputError& error) {
    print(err, input_error_text(error, language) + "\n");
    return std::nullopt;
  }
}

ExitStatus write_command_file(const std::string& path, const std::string& content, std::FILE* err) {
  // An empty string means success; other text is the reason.
  if (const std::string error = write_whole_file(path, content); !error.empty()) {
    complain(err, path + ": cannot be written: " + error);
    return ExitStatus::bad_input;
  }
  return ExitStatus::done;
}

ExitStatus print_command_text(Streams streams, const std::string& text,
                              const std::string& failure) {
  print(streams.out, text);
  // Buffered text may fail only when flushed, and ferror also catches an earlier write whose
  // result print ignored.
  if (std::fflush(streams.out) != 0 || std::ferror(streams.out)) {
    complain(streams.err, failure);
    return ExitStatus::bad_input;
  }
  return ExitStatus::done;
}

}  // namespace foucault::report
