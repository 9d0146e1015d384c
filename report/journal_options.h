// The journal's side of foucault-report: --journal [FILE] reads the sets the
// program kept in place of a notebook, --export FILE writes them out as one.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "notebook/journal.h"
#include "notebook/notebook.h"
#include "report/texts.h"

namespace foucault::report {

struct JournalCommand {
  bool journal = false;      // --journal given
  std::string journal_path;  // its FILE; empty for the program's own journal
  std::string export_path;   // --export FILE
  bool list = false;         // --list: the journal's mirrors instead of a report
  std::size_t mirror = 0;    // --mirror N, from 1; 0 for the latest line's
  // The command's --lang, for the journal's own messages and its list; the
  // locale's when it has none.
  std::optional<Language> language;
};

// Adds --journal [FILE], --export FILE, --list and --mirror N to the
// application.
void add_journal_options(CLI::App& app, JournalCommand& command);

// Where the sets come from: a notebook file, or a journal.
struct Source {
  std::string path;
  notebook::Notebook notebook;
};

// The notebook given ("-": read from standard input, `in`), or else the
// journal (the program's own without a FILE). The journal's lines left out
// are told on `err`, one a line. Throws notebook::InputError (a program's
// journal not there yet says how to begin one), and std::invalid_argument
// for a notebook given together with --journal or --mirror, a
// journal that has no place (no home folder), or a --mirror it does not have.
// (--list with a notebook is refused by the command.)
Source load_source(const std::string& notebook_path, const JournalCommand& command, std::FILE* in,
                   std::FILE* err);

// Writes the source's mirror and sets as a notebook, anew, whole or not at
// all (through a temporary file renamed over it); refuses to write over the
// file the sets were read from. Returns an empty text, or what went wrong,
// naming the file.
std::string export_notebook(const Source& source, const std::string& path, std::FILE* out,
                            Language language);

// The journal's mirrors as --list shows them: a header, one row each with
// its number, D, F, b, zones, sets and the time of its latest set, the
// reported one marked.
std::string journal_mirror_list(const std::string& path,
                                const std::vector<notebook::JournalMirror>& mirrors,
                                std::size_t latest, Language language);

// Reads the journal of the command (as load_source does) and lists its
// mirrors.
std::string list_journal(const JournalCommand& command, std::FILE* err);

}  // namespace foucault::report
