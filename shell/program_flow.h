// The run of the program: the introduction, then the loop of stages.
#pragma once

#include "console/console.h"
#include "reduction/program_state.h"
#include "shell/journal.h"

namespace foucault {

void show_introduction(Console& console);

// Whether the window's title shows the journal session's figures after each
// reduction: the window does; the headless runner, which may walk the menu
// thousands of times over a growing journal, does not read it back.
enum class SessionFigures { none, in_title };

// Runs until the menu's choice 5, which throws ProgramExit{0}. Each set of
// readings goes to the journal, when there is one, as soon as its last zone
// reading has been entered.
void run_program(Console& console, ProgramState& state, SetJournal* journal = nullptr,
                 SessionFigures figures = SessionFigures::none);

}  // namespace foucault
