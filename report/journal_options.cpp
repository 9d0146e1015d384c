// Reading the program's journal in place of a notebook, listing its mirrors,
// and exporting it.
#include "report/journal_options.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

#include "notebook/input_file.h"
#include "notebook/journal.h"
#include "notebook/journal_location.h"
#include "notebook/notebook_writer.h"
#include "notebook/number_text.h"
#include "notebook/visible_text.h"
#include "report/command_output.h"
#include "report/command_texts.h"
#include "report/example_location.h"
#include "report/option_checks.h"
#include "report/page_commands.h"
#include "report/reader_texts.h"

namespace foucault::report {

namespace {

constexpr const char* kStandardInputName = "<stdin>";

// What a user with no journal yet can do, from the program's first run on,
// with the example notebook where this copy of the program finds it.
std::string first_run_advice(Language language) {
  const CommandTexts& t = command_texts(language);
  const std::optional<std::string> example = example_notebook_path();
  return std::string(t.first_run) +
         (example ? "\n" + fmt::format(fmt::runtime(t.first_run_example), *example)
                  : std::string("."));
}

std::string read_standard_input(std::FILE* in) {
  std::string text;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    text.append(buffer, n);
    if (text.size() > notebook::kMaxNotebookBytes) {
      throw notebook::InputError(kStandardInputName, 0, 0, "",
                                 "larger than 64 MB, the most a notebook may be");
    }
  }
  if (std::ferror(in)) throw notebook::InputError(kStandardInputName, 0, 0, "", "cannot be read");
  return text;
}

std::string journal_path_of(const JournalCommand& command) {
  if (!command.journal_path.empty()) return command.journal_path;
  std::optional<std::string> place = notebook::default_journal_path();
  if (!place) throw std::invalid_argument("--journal: no home folder, give the journal's FILE");
  return *place;
}

notebook::JournalReading read_journal_of(const JournalCommand& command, std::FILE* err,
                                         notebook::JournalSets sets = notebook::JournalSets::kept) {
  const std::string path = journal_path_of(command);
  // The program's own journal, not there yet: the first run of the companion.
  std::error_code error;
  if (command.journal_path.empty() && !std::filesystem::exists(path, error) && !error) {
    throw notebook::InputError(path, 0, 0, "", first_run_advice(language_of(command.language)));
  }
  notebook::JournalReading reading;
  try {
    reading = notebook::read_journal(path, command.mirror, sets);
  } catch (const notebook::NoSuchMirror& no_such) {
    throw std::invalid_argument(std::string("--mirror: ") + no_such.what() + " (see --list)");
  }
  for (const notebook::JournalWarning& warning : reading.warnings) {
    std::fprintf(err, "%s\n",
                 reader_message(warning.message, language_of(command.language)).c_str());
  }
  return reading;
}

}  // namespace

void add_journal_options(CLI::App& app, JournalCommand& command) {
  app.add_option_function<std::string>(
         "--journal",
         [&command](const std::string& path) {
           command.journal = true;
           command.journal_path = path;
         },
#ifdef _WIN32
         "Read the program's journal (default: %APPDATA%\\foucault\\journal.jsonl), the mirror "
         "of its latest line; also without a notebook")
#else
         "Read the program's journal (default: $XDG_DATA_HOME/foucault/journal.jsonl, "
         "~/.local/share when unset), the mirror of its latest line; also without a notebook")
#endif
      ->expected(0, 1)
      ->type_name("[FILE]");
  app.add_option("--export", command.export_path,
                 "Write the mirror and every set read as a TOML notebook, ready for notes, instead "
                 "of a report (a file already there is written anew)")
      ->check(non_empty("a file name"))
      ->type_name("FILE");
  app.add_flag("--list", command.list,
               "List the journal's mirrors (D, F, b, zones, sets, the latest set) with their "
               "numbers, instead of a report");
  app.add_option("--mirror", command.mirror,
                 "Report the journal's mirror of this number (see --list) instead of the one of "
                 "its latest line")
      ->check(CLI::PositiveNumber.description(""))
      ->type_name("N");
}

Source load_source(const std::string& notebook_path, const JournalCommand& command, std::FILE* in,
                   std::FILE* err) {
  if (!notebook_path.empty()) {
    if (command.journal) throw std::invalid_argument("give a notebook or --journal, not both");
    if (command.mirror > 0)
      throw std::invalid_argument("--mirror: chooses a journal's mirror, not a notebook's");
    if (notebook_path == "-") {
      return {kStandardInputName,
              notebook::read_notebook_text(kStandardInputName, read_standard_input(in))};
    }
    return {notebook_path, notebook::read_notebook(notebook_path)};
  }
  notebook::JournalReading reading = read_journal_of(command, err);
  return {journal_path_of(command), std::move(reading.notebook)};
}

std::string export_notebook(const Source& source, const std::string& path, std::FILE* out,
                            Language language) {
  const CommandTexts& t = command_texts(language);
  std::error_code error;
  if (std::filesystem::equivalent(source.path, path, error)) {
    return path + ": the sets were read from it; export them to another file";
  }
  if (const std::string failure =
          write_whole_file(path, notebook::notebook_toml(source.notebook, t.export_comment));
      !failure.empty()) {
    return path + ": cannot be written: " + failure;
  }
  std::size_t sets = 0;
  for (const analysis::Session& session : source.notebook.sessions) sets += session.sets.size();
  const std::size_t sessions = source.notebook.sessions.size();
  // The whole name, shown safe for a terminal (a NUL in it would cut it short).
  const auto counted = [](std::string_view one, std::string_view many, std::size_t n) {
    return fmt::format(fmt::runtime(n == 1 ? one : many), n);
  };
  const std::string line = fmt::format(fmt::runtime(t.export_done), notebook::visible_text(path),
                                       notebook::visible_text(source.notebook.mirror.name),
                                       counted(t.set_one, t.sets_many, sets),
                                       counted(t.session_one, t.sessions_many, sessions),
                                       notebook::visible_text(source.path)) +
                           "\n";
  std::fwrite(line.data(), 1, line.size(), out);
  return "";
}

std::string journal_mirror_list(const std::string& path,
                                const std::vector<notebook::JournalMirror>& mirrors,
                                std::size_t latest, Language language) {
  const CommandTexts& t = command_texts(language);
  std::string text = fmt::format(fmt::runtime(t.list_title), path) + "\n";
  // fmt pads by the characters shown, so an accent keeps the columns.
  text += fmt::format("{:>4} {:>8} {:>8} {:>7} {:>5} {:>6}  {}\n", "N", t.list_d, t.list_f, "b",
                      t.list_zones, t.list_sets, t.list_latest);
  for (std::size_t i = 0; i < mirrors.size(); ++i) {
    const notebook::JournalMirror& m = mirrors[i];
    std::string when = m.last_time.substr(0, 16);
    if (when.size() > 10) when[10] = ' ';
    text += fmt::format("{:>4} {:>8} {:>8} {:>7} {:>5} {:>6}  {}{}\n", i + 1,
                        notebook::shortest_text(m.diameter_mm),
                        notebook::shortest_text(m.focal_length_mm),
                        notebook::shortest_text(m.conic), m.zones_mm.size(), m.sets, when,
                        i + 1 == latest ? "  " + std::string(t.list_default) : "");
  }
  return text;
}

std::string list_journal(const JournalCommand& command, std::FILE* err) {
  JournalCommand latest = command;
  latest.mirror = 0;
  const notebook::JournalReading reading =
      read_journal_of(latest, err, notebook::JournalSets::counted);
  return journal_mirror_list(journal_path_of(command), reading.mirrors, reading.mirror,
                             language_of(command.language));
}

}  // namespace foucault::report
