// foucault: the program in a window, with keyboard and sound.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_exit.h"
#include "console/sdl/sdl_backend.h"
#include "foucault/version.h"
#include "notebook/journal_location.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "reduction/program_state.h"
#include "shell/journal.h"
#include "shell/journal_report.h"
#include "shell/program_flow.h"

namespace {

// Turns the command line into a choice of journal, opens that journal and then the window, and
// hands both to run_program, which does the rest. Help and version are answered before either is
// opened. The exit status tells the outcomes apart: 2 for a bad command line, 1 when the window
// cannot be opened, otherwise the status carried by the ProgramExit that ends the dialogue. A
// default journal that cannot be placed costs only a message, and the run goes on without one.
constexpr const char* kHelp =
    "Usage: foucault [--journal FILE | --no-journal]\n"
    "Reduces the readings of a Foucault knife-edge test of a concave mirror and\n"
    "shows the zonal results as a table and a profile graph, in a window.\n"
    "Everything is typed in the window.\n"
    "Alt+Enter switches between the window and full screen.\n"
    "\n"
    "Every set of readings typed is kept in a journal, one line a set, which\n"
#ifdef _WIN32
    "foucault-report reads: by default %APPDATA%\\foucault\\journal.jsonl.\n"
#else
    "foucault-report reads: by default $XDG_DATA_HOME/foucault/journal.jsonl\n"
    "(~/.local/share/foucault/journal.jsonl when XDG_DATA_HOME is not set).\n"
#endif
    "After each reduction the window's title gives the session's wavefront RMS\n"
    "and Strehl ratio; Ctrl+R shows the journal's report in the browser.\n"
    "\n"
    "  --journal FILE  keep the journal in FILE instead\n"
    "  --no-journal    keep no journal\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "\n"
    "Without a display, foucault-headless runs the same program on scripted keys.\n";

constexpr const char* kUsage =
    "Usage: foucault [--journal FILE | --no-journal | -h | --help | --version]\n";

// Returns the status as well as printing, so that main can leave with a single return statement.
int usage_error(const std::string& message) {
  std::cerr << "foucault: " << message << "\n" << kUsage;
  return 2;
}

// Only file goes with a path in journal_path; none leaves the optional journal empty, which later
// also leaves the report key without a handler.
enum class JournalChoice { default_place, file, none };

}  // namespace

int main(int argc, char** argv) {
  // A window program on Windows: its --help and errors go to the console it
  // was started from, if any.
  foucault::platform::attach_parent_console();
  JournalChoice journal_choice = JournalChoice::default_place;
  std::string journal_path;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Accepted only as the sole argument: "--help --no-journal" falls through to the last branch
    // and is refused as an unexpected argument.
    if ((arg == "--help" || arg == "-h") && args.size() == 1) {
      std::cout << kHelp;
      return 0;
    }
    if (arg == "--version" && args.size() == 1) {
      std::cout << "foucault " << foucault::kVersion << "\n";
      return 0;
    }
    if (arg == "--journal") {
      // The bound is tested first, so args[i + 1] is never read past the end. Whatever word
      // follows is taken as the name, even one that starts with a dash.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        return usage_error("--journal needs a file name");
      }
      if (journal_choice == JournalChoice::none) {
        return usage_error("--journal and --no-journal together");
      }
      journal_choice = JournalChoice::file;
      // The increment consumes the name, so the loop does not meet it again as an argument. When
      // --journal is repeated, the last name wins.
      journal_path = args[++i];
    } else if (arg == "--no-journal") {
      // Tested here as well as under --journal, so the pair is refused in either order.
      if (journal_choice == JournalChoice::file) {
        return usage_error("--journal and --no-journal together");
      }
      journal_choice = JournalChoice::none;
    } else {
      return usage_error("unexpected argument " + arg);
    }
  }

  // The journal's own folder is made when the first set is written; a folder
  // given by the user must already exist.
  std::optional<foucault::JournalFile> journal;
  if (journal_choice == JournalChoice::file) {
    journal.emplace(journal_path, foucault::MissingFolder::fail, "foucault", std::cerr);
  } else if (journal_choice == JournalChoice::default_place) {
    if (std::optional<std::string> path = foucault::notebook::default_journal_path()) {
      journal.emplace(*path, foucault::MissingFolder::create, "foucault", std::cerr);
    } else {
      std::cerr << "foucault: no home folder for the journal; sets are not kept\n";
    }
  }

  std::string error;
  std::unique_ptr<foucault::sdl::SdlBackend> backend = foucault::sdl::SdlBackend::open(error);
  if (!backend) {
    std::cerr << "foucault: " << error
              << "; foucault-headless runs the program without a display\n";
    return 1;
  }

  // Ctrl+R: the journal's report in the browser, the dialogue going on.
  if (journal) {
    const std::string page = foucault::journal_report_page();
    const std::string running = foucault::platform::own_program_path();
    const std::vector<std::string> arguments = foucault::journal_report_arguments(
        foucault::report_program_beside(running), journal->path(), page);
    // The handler is called after this block has ended, so it holds its own copies of the
    // arguments and the page; references to these locals would dangle.
    backend->on_open_report([arguments, page] {
      if (page.empty()) {
        std::cerr << "foucault: no home folder for the report's page\n";
        return;
      }
      // The returned text is empty on success; a failure is only printed, and the dialogue goes
      // on.
      if (const std::string failure = foucault::start_journal_report(arguments, page);
          !failure.empty()) {
        std::cerr << "foucault: " << failure << "\n";
      }
    });
  }

  foucault::Console console(*backend);
  foucault::ProgramState state;
  try {
    // The pointer is to the optional's own content, which lives in main until the run is over;
    // null means that no set is recorded.
    foucault::run_program(console, state, journal ? &*journal : nullptr,
                          foucault::SessionFigures::in_title);
  } catch (const foucault::ProgramExit& exit) {
    // The loop in run_program has no return, so the menu's quit arrives here as an exception.
    // Returning from main lets the console, the backend and the journal be destroyed in that
    // order.
    return exit.status;
  }
  return 0;
}
