// The command line of foucault-report: the options of the notebook report,
// parsing, and the exit statuses (0 done, 1 bad input, 2 bad command line).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "report/journal_options.h"
#include "report/report.h"
#include "report/texts.h"

namespace foucault::report {

enum class ExitStatus { done = 0, bad_input = 1, bad_command_line = 2 };

enum class Format { text, json, csv };

// What the report of a notebook was asked for.
struct ReportCommand {
  std::string notebook_path;
  std::string session;  // empty: the latest; "all": every set pooled
  std::string compare;  // --compare: a session's name or "previous"; empty: none
  analysis::Options analysis;
  std::optional<double> wavelength_nm;  // in place of the notebook's
  Format format = Format::text;
  std::optional<Language> language;  // from --lang, else the locale
  std::string html_path;             // --html: the page to write
  bool open = false;                 // --open: show the page in the browser
  JournalCommand journal;            // --journal [FILE] and --export FILE
  // --history: the latest sessions the history reduces; all: every one.
  std::size_t history_sessions = kHistorySessions;
  std::string zernike_csv_path;      // --zernike-csv: the symmetric terms
  std::string wavefront_csv_path;    // --wavefront-csv: the wavefront on a grid
  std::string compare_zernike_path;  // --compare-zernike: an interferometer's terms
  // --surface given: the tester's pictures follow it; else they are drawn
  // on the smooth surface, whose rings have no seams at the boundaries.
  bool surface_asked = false;
};

// Where a run writes: the report, and the messages; and where a notebook
// given as "-" is read from.
struct Streams {
  std::FILE* out;
  std::FILE* err;
  std::FILE* in = stdin;
};

// Adds the notebook report's arguments and options to the application.
void add_report_options(CLI::App& app, ReportCommand& command);

// The language of --lang, or else of the environment's locale.
Language chosen_language(const ReportCommand& command);

// Reads the notebook (or the journal), reduces the session and writes the
// report, or exports the sets read. Nothing is written to `out` unless the
// whole report is ready.
ExitStatus run_report(const ReportCommand& command, Streams streams);

// The whole program: parses the command line and runs what it asks.
int run(int argc, const char* const* argv, Streams streams);

}  // namespace foucault::report
