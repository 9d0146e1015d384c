// The serve subcommand's options, and the start of the server's program.
#include "report/serve_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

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
          "Follow the program's journal (default: $XDG_DATA_HOME/foucault/journal.jsonl, "
          "~/.local/share when unset), the mirror of its latest line")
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

// The server's program: beside this one (a build folder, or an installed
// pair), else in the libexec folder.
std::string serve_program() {
  std::error_code error;
#ifdef _WIN32
  wchar_t name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  const std::filesystem::path self = length > 0 && length < MAX_PATH
                                         ? std::filesystem::path(std::wstring(name, length))
                                         : std::filesystem::path();
  const std::string program = std::string(kServeProgram) + ".exe";
#else
  const std::string program = kServeProgram;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
  if (!error && !self.empty()) {
    const std::filesystem::path beside = self.parent_path() / program;
    if (std::filesystem::exists(beside, error)) return beside.string();
    // An installed tree moved as a whole: bin/ beside libexec/foucault/.
    const std::filesystem::path moved =
        self.parent_path().parent_path() / "libexec" / "foucault" / program;
    if (std::filesystem::exists(moved, error)) return moved.string();
  }
#ifdef FOUCAULT_LIBEXEC_DIR
  return std::string(FOUCAULT_LIBEXEC_DIR) + "/" + program;
#else
  return program;
#endif
}

}  // namespace

ExitStatus start_serve(int argc, const char* const* argv, Streams streams) {
  std::string program = serve_program();
  std::vector<std::string> words(argv, argv + argc);
  words[0] = program;
  std::vector<char*> vector;
  for (std::string& word : words) vector.push_back(word.data());
  vector.push_back(nullptr);
  std::fflush(streams.out);
#ifdef _WIN32
  _execv(program.c_str(), vector.data());
#else
  execv(program.c_str(), vector.data());
#endif
  complain(streams.err,
           program + ": the workbench's server cannot be started: " + std::strerror(errno));
  return ExitStatus::bad_input;
}

}  // namespace foucault::report
