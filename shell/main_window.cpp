// foucault: the program in a window, with keyboard and sound.
#include <iostream>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/program_exit.h"
#include "console/sdl/sdl_backend.h"
#include "reduction/program_state.h"
#include "shell/program_flow.h"

namespace {

constexpr const char* kHelp =
    "Usage: foucault\n"
    "Reduces the readings of a Foucault knife-edge test of a concave mirror and\n"
    "shows the zonal results as a table and a profile graph, in a window.\n"
    "The program takes no arguments; everything is typed in the window.\n"
    "Alt+Enter switches between the window and full screen.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Without a display, foucault-headless runs the same program on scripted keys.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && arg == "--help") {
      std::cout << kHelp;
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::cout << "foucault " << FOUCAULT_VERSION << "\n";
      return 0;
    }
    std::cerr << "foucault: unexpected argument " << arg
              << "\nUsage: foucault [--help | --version]\n";
    return 2;
  }

  std::string error;
  std::unique_ptr<foucault::sdl::SdlBackend> backend = foucault::sdl::SdlBackend::open(error);
  if (!backend) {
    std::cerr << "foucault: " << error
              << "; foucault-headless runs the program without a display\n";
    return 1;
  }

  foucault::Console console(*backend);
  foucault::ProgramState state;
  try {
    foucault::run_program(console, state);
  } catch (const foucault::ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}
