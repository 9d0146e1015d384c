// Test helpers: a console driven by a key script, on a fresh program state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/headless/headless_backend.h"
#include "console/program_exit.h"
#include "reduction/program_state.h"

namespace foucault::testing {

// The scripted backend of the headless runner: keys from a script (see
// parse_key_script), tones recorded, ProgramExit{3} when the keys run out.
using ScriptBackend = HeadlessBackend;

// A console and a program state for one test, fed with a key script.
struct ScriptedRun {
  explicit ScriptedRun(std::string_view keys = {}) : backend(keys), console(backend) {}
  ScriptBackend backend;
  Console console;
  ProgramState state;

  // The text grid row (from 1), trailing blanks removed.
  std::string row(int r) const {
    return console.screen().text_lines().at(static_cast<std::size_t>(r - 1));
  }
};

// A console as the table and the graph find it: graphics mode with the world
// window x 0..255, y -24..175 upward, which the readings stage sets.
struct ResultsWindowRun : ScriptedRun {
  explicit ResultsWindowRun(std::string_view keys = "x") : ScriptedRun(keys) {
    console.set_mode(ScreenMode::graphics);
    console.set_window(0, -24, 255, 175, Orientation::upward);
  }
};

// Runs `stage` until it returns or the keys run out; true when it returned.
template <typename Stage>
bool run_until_keys_run_out(Stage&& stage) {
  try {
    stage();
    return true;
  } catch (const ProgramExit&) {
    return false;
  }
}

}  // namespace foucault::testing
