// foucault-headless: the whole program on scripted keys, without a window.
// It writes what the screen shows as PNG and text, and the tones played.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless/headless_backend.h"
#include "console/headless/screen_files.h"
#include "console/program_exit.h"
#include "foucault/version.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "reduction/program_state.h"
#include "shell/journal.h"
#include "shell/program_flow.h"

namespace {

// Turns the options into a key script and output paths, runs the program on that script through a
// headless backend, then writes the requested files from the final screen and the recorded tones.
// Usage errors surface before the run begins and give 2. The run ends by an exception: ProgramExit
// carries its status on to the output stage, while OutputError, thrown by the snapshot writer,
// ends with 1 before the final files are written.
constexpr const char* kUsage =
    "Usage: foucault-headless [options]\n"
    "Runs the program on scripted keys and writes what the screen shows.\n"
    "\n"
    "  --keys TEXT        keys to type (repeatable); a newline is Enter;\n"
    "                     {Enter} {Esc} {Backspace} {Tab} {F1}..{F12} {Up} {Down}\n"
    "                     {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del};\n"
    "                     {{ is a literal {; {Ahead} makes the next key already\n"
    "                     waiting; {Snap:NAME} writes NAME.png and NAME.txt when\n"
    "                     the program next reads a key (NAME: a plain file name);\n"
    "                     {Paste:TEXT} pastes TEXT's first line (no }) into the\n"
    "                     line entry waiting, as Ctrl+V does in the window\n"
    "                     (outside a line entry, nothing)\n"
    "  --keys-file FILE   keys read from a file, a regular one of at most 64 MB\n"
    "                     (repeatable)\n"
    "  --snapshots DIR    folder for the snapshots (default: the current folder)\n"
    "  --screen-png FILE  the screen at the stop, as an indexed-colour PNG\n"
    "  --screen-text FILE the text grid at the stop, in UTF-8\n"
    "  --tones FILE       every tone of the run: frequency in Hz and duration in ticks\n"
    "  --journal FILE     append every set of readings typed to FILE, one JSON line\n"
    "                     a set (without it, no journal is written)\n"
    "  -h, --help         this text\n"
    "  --version          the version\n"
    "\n"
    "Exit status: 0 when the program ended by itself, 3 when it waited for a key\n"
    "and none was left, 2 for a usage error, 1 when a file could not be written.\n"
    "A journal that cannot be written costs one line on standard error, nothing more.\n";

// Carries a failed snapshot write out of the callback, through run_program, to main. It does not
// derive from std::exception, so a handler for that type lets it pass.
struct OutputError {
  std::string message;
};

// The most a key file may hold: millions of keys, far beyond any session
// typed, and a bound on what /dev/zero or an endless file could cost.
constexpr std::size_t kMaxKeyFileBytes = std::size_t{64} << 20;

// Reads the whole file into `text`; false with the reason when any part of
// it cannot be read (missing, not a regular file, beyond the cap, a read
// error). Opened without waiting, so that a FIFO with no writer is refused
// rather than waited for.
bool read_whole_file(const std::string& path, std::string& text, std::string& reason) {
  const int fd = foucault::platform::open_for_reading(path);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    reason = std::strerror(EISDIR);
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
    ok = false;
  } else {
    foucault::platform::finish_opening(fd);
  }
  const std::string too_large = "larger than 64 MB, the most a key file may be";
  if (ok && static_cast<unsigned long long>(info.st_size) > kMaxKeyFileBytes) {
    reason = too_large;
    ok = false;
  }
  char buffer[65536];
  while (ok) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
      // A file that grows while it is read is held to the same cap.
      if (text.size() > kMaxKeyFileBytes) {
        reason = too_large;
        ok = false;
      }
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      reason = std::strerror(errno);
      ok = false;
    }
  }
  ::close(fd);
  return ok;
}

int usage_error(const std::string& message) {
  std::cerr << "foucault-headless: " << message << " (try --help)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  foucault::platform::binary_stdio();
  foucault::KeyScript script;
  std::string snapshots_dir = ".";
  std::string screen_png;
  std::string screen_text;
  std::string tones_file;
  std::string journal_file;

  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "foucault-headless " << foucault::kVersion << "\n";
      return 0;
    }
    bool takes_value = arg == "--keys" || arg == "--keys-file" || arg == "--snapshots" ||
                       arg == "--screen-png" || arg == "--screen-text" || arg == "--tones" ||
                       arg == "--journal";
    if (!takes_value) return usage_error("unknown option " + arg);
    if (i + 1 >= args.size()) return usage_error(arg + " needs a value");
    const std::string& value = args[++i];
    try {
      if (arg == "--keys") {
        script.append(foucault::KeyScript::parse(value));
      } else if (arg == "--keys-file") {
        std::string text;
        std::string reason;
        if (!read_whole_file(value, text, reason)) {
          return usage_error("cannot read key file " + value + ": " + reason);
        }
        script.append(foucault::KeyScript::parse(text));
      } else if (arg == "--snapshots") {
        snapshots_dir = value;
      } else if (arg == "--screen-png") {
        screen_png = value;
      } else if (arg == "--screen-text") {
        screen_text = value;
      } else if (arg == "--journal") {
        if (value.empty()) return usage_error("--journal needs a file name");
        journal_file = value;
      } else {
        tones_file = value;
      }
    } catch (const foucault::ScriptError& error) {
      return usage_error(error.what());
    }
  }

  foucault::HeadlessBackend backend(std::move(script));
  // Tones are kept only to be written: otherwise a long run keeps none.
  backend.set_tone_recording(!tones_file.empty());
  backend.set_snapshot_writer(
      [&snapshots_dir](const std::string& name, const foucault::Screen& screen) {
        std::string base = snapshots_dir + "/" + name;
        std::string error = foucault::write_screen_png(screen, base + ".png");
        if (error.empty()) error = foucault::write_screen_text(screen, base + ".txt");
        if (!error.empty()) throw OutputError{error};
      });
  foucault::Console console(backend);
  foucault::ProgramState state;
  std::unique_ptr<foucault::JournalFile> journal;
  if (!journal_file.empty()) {
    journal = std::make_unique<foucault::JournalFile>(journal_file, foucault::MissingFolder::fail,
                                                      "foucault-headless", std::cerr);
  }

  // The dumps and tones of the run's last screen, then the status; the
  // dumps' failure is the run's.
  const auto finish = [&](int status) {
    std::string error;
    if (error.empty() && !screen_png.empty())
      error = foucault::write_screen_png(console.screen(), screen_png);
    if (error.empty() && !screen_text.empty())
      error = foucault::write_screen_text(console.screen(), screen_text);
    if (error.empty() && !tones_file.empty())
      error = foucault::write_tones(backend.tones(), tones_file);
    if (!error.empty()) {
      std::cerr << "foucault-headless: " << error << "\n";
      return 1;
    }
    return status;
  };
  // A script that runs out, the usual end of a run, ends the process where
  // the program waits: nothing is left to write (the journal appends each
  // set as it is kept), and unwinding the program's stack would cost more
  // than the whole run.
  backend.set_script_end([&finish] { std::exit(finish(3)); });

  int status = 0;
  try {
    foucault::run_program(console, state, journal.get());
  } catch (const foucault::ProgramExit& exit) {
    status = exit.status;
  } catch (const OutputError& error) {
    std::cerr << "foucault-headless: " << error.message << "\n";
    return 1;
  }
  return finish(status);
}
