// The serve subcommand's options, and the start of the server's program.
#include "report/serve_command.h"

#include <filesystem>
#include <vector>

#include "platform/process.h"
#include "report/command_output.h"
#include "report/option_checks.h"
#include "report/option_words.h"

namespace foucault::report {

CLI::App* add_serve_options(CLI::App& app, ServeCommand& command) {
  CLI::App* serve = app.add_subcommand(
      "serve",
      "Serves the workbench on this computer alone: the report as a page that follows every set "
      "typed, a virtual tester over the measured mirror, and a form for new sets.");
  serve->footer(kExitStatusFooter);
  serve
      ->add_option("notebook", command.notebook_path,
                   "The mirror notebook (TOML); without it, the program's journal is read")
      ->type_name("NOTEBOOK.toml");
  serve
      ->add_option_function<std::string>(
          "--journal",
          [&command](const std::string& path) {
            command.journal.journal = true;
            command.journal.journal_path = path;
          },
#ifdef _WIN32
          "Follow the program's journal (default: %APPDATA%\\foucault\\journal.jsonl), the "
          "mirror of its latest line")
#else
          "Follow the program's journal (default: $XDG_DATA_HOME/foucault/journal.jsonl, "
          "~/.local/share when unset), the mirror of its latest line")
#endif
      ->expected(0, 1)
      ->type_name("[FILE]");
  serve->add_option("--port", command.port, "The port on 127.0.0.1 (default: a free one)")
      ->check(CLI::Range(1, 65535).description(""))
      ->type_name("N");
  serve->add_flag("--no-open", command.no_open,
                  "Print the page's address without showing it in the default browser");
  add_word_option<Language>(*serve, "--lang",
                            "The language of the page (default: from LC_ALL, LC_MESSAGES or LANG)",
                            language_words(), command.language);
  return serve;
}

namespace {

std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The server's program: beside this one (a build folder, or an installed
// pair), else in the libexec folder.
std::string serve_program() {
  std::error_code error;
  const std::string program = platform::program_file_name(kServeProgram);
  const std::string own = platform::own_program_path();
  if (!own.empty()) {
    const std::filesystem::path self = std::filesystem::u8path(own);
    const std::filesystem::path beside = self.parent_path() / program;
    if (std::filesystem::exists(beside, error)) return utf8(beside);
    // An installed tree moved as a whole: bin/ beside libexec/foucault/.
    const std::filesystem::path moved =
        self.parent_path().parent_path() / "libexec" / "foucault" / program;
    if (std::filesystem::exists(moved, error)) return utf8(moved);
  }
#ifdef FOUCAULT_LIBEXEC_DIR
  return std::string(FOUCAULT_LIBEXEC_DIR) + "/" + program;
#else
  return program;
#endif
}

}  // namespace

ExitStatus start_serve(int argc, const char* const* argv, Streams streams) {
  std::vector<std::string> words(argv, argv + argc);
  words[0] = serve_program();
  std::fflush(streams.out);
  int status = 0;
  const std::string why = platform::run_in_place(words, status);
  if (why.empty()) return static_cast<ExitStatus>(status);
  complain(streams.err, words[0] + ": the workbench's server cannot be started: " + why);
  return ExitStatus::bad_input;
}

}  // namespace foucault::report
