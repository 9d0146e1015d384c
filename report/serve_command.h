// foucault-report serve: the workbench, a live page of the report on the
// loopback that follows the notebook or the journal as sets are typed. The
// server is a program of its own beside this one; the command line is read
// here, for the help and the messages, and again by the server.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "report/cli.h"
#include "report/journal_options.h"
#include "report/texts.h"

namespace foucault::report {

// The server's program, beside foucault-report or in the libexec folder.
inline constexpr char kServeProgram[] = "foucault-report-serve";

struct ServeCommand {
  std::string notebook_path;
  JournalCommand journal;  // --journal [FILE] only
  int port = 0;            // 0: a free port
  bool no_open = false;
  std::optional<Language> language;
};

// Adds the subcommand `serve` and its options to the application.
CLI::App* add_serve_options(CLI::App& app, ServeCommand& command);

// Replaces this process by the server's program with the same arguments;
// returns only when it cannot be started, once that is said on `err`.
ExitStatus start_serve(int argc, const char* const* argv, Streams streams);

}  // namespace foucault::report
