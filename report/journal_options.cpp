// Reading the program's journal in place of a notebook, and exporting it.
#include "report/journal_options.h"

#include <stdexcept>

#include "notebook/journal.h"
#include "notebook/journal_location.h"
#include "notebook/notebook_writer.h"
#include "notebook/visible_text.h"
#include "report/option_checks.h"

namespace foucault::report {

void add_journal_options(CLI::App& app, JournalCommand& command) {
  app.add_option_function<std::string>(
         "--journal",
         [&command](const std::string& path) {
           command.journal = true;
           command.journal_path = path;
         },
         "Read the program's journal (default: $XDG_DATA_HOME/foucault/journal.jsonl, "
         "~/.local/share when unset), the mirror of its latest line; also without a notebook")
      ->expected(0, 1)
      ->type_name("[FILE]");
  app.add_option("--export", command.export_path,
                 "Write the mirror and every set read as a new TOML notebook, ready for notes, "
                 "instead of a report")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
}

Source load_source(const std::string& notebook_path, const JournalCommand& command,
                   std::FILE* err) {
  if (!notebook_path.empty()) {
    if (command.journal) throw std::invalid_argument("give a notebook or --journal, not both");
    return {notebook_path, notebook::read_notebook(notebook_path)};
  }
  std::string path = command.journal_path;
  if (path.empty()) {
    std::optional<std::string> place = notebook::default_journal_path();
    if (!place) throw std::invalid_argument("--journal: no home folder, give the journal's FILE");
    path = *place;
  }
  notebook::JournalReading reading = notebook::read_journal(path);
  for (const notebook::JournalWarning& warning : reading.warnings) {
    std::fprintf(err, "%s\n", warning.message.c_str());
  }
  return {path, std::move(reading.notebook)};
}

std::string export_notebook(const Source& source, const std::string& path, std::FILE* out) {
  std::string failure = notebook::write_notebook(source.notebook, path);
  if (!failure.empty()) return failure;
  std::size_t sets = 0;
  for (const analysis::Session& session : source.notebook.sessions) sets += session.sets.size();
  const std::size_t sessions = source.notebook.sessions.size();
  // The whole name, shown safe for a terminal (a NUL in it would cut it short).
  const std::string line = notebook::visible_text(path) + ": the mirror " +
                           notebook::visible_text(source.notebook.mirror.name) + " and its " +
                           std::to_string(sets) + " set" + (sets == 1 ? "" : "s") + " in " +
                           std::to_string(sessions) + " session" + (sessions == 1 ? "" : "s") +
                           ", from " + notebook::visible_text(source.path) + "\n";
  std::fwrite(line.data(), 1, line.size(), out);
  return "";
}

}  // namespace foucault::report
