// The run of the program: the introduction, then the loop of stages.
#pragma once

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

void show_introduction(Console& console);
// Runs until the menu's choice 5, which throws ProgramExit{0}.
void run_program(Console& console, ProgramState& state);

}  // namespace foucault
