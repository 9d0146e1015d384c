// The journal's side of foucault-report: --journal [FILE] reads the sets the
// program kept in place of a notebook, --export FILE writes them out as one.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>

#include "notebook/notebook.h"

namespace foucault::report {

struct JournalCommand {
  bool journal = false;      // --journal given
  std::string journal_path;  // its FILE; empty for the program's own journal
  std::string export_path;   // --export FILE
};

// Adds --journal [FILE] and --export FILE to the application.
void add_journal_options(CLI::App& app, JournalCommand& command);

// Where the sets come from: a notebook file, or a journal.
struct Source {
  std::string path;
  notebook::Notebook notebook;
};

// The notebook given, or else the journal (the program's own without a
// FILE). The journal's lines left out are told on `err`, one a line.
// Throws notebook::InputError, and std::invalid_argument for a notebook given
// together with --journal, or a journal that has no place (no home folder).
Source load_source(const std::string& notebook_path, const JournalCommand& command, std::FILE* err);

// Writes the source's mirror and sets as a new notebook; returns an empty
// text, or what went wrong, naming the file.
std::string export_notebook(const Source& source, const std::string& path, std::FILE* out);

}  // namespace foucault::report
