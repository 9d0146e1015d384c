// The pictures of the entry screens: the title disc and the cylinder form.
#pragma once

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

void draw_title_picture(Console& console, ProgramState& state);
void show_title_picture(Console& console, const ProgramState& state);
void draw_entry_form(Console& console, const ProgramState& state);

}  // namespace foucault
