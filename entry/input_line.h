// The line on which every question is typed.
#pragma once

#include "console/console.h"
#include "shell/program_state.h"

namespace foucault {

// Blanks columns 1 to 79 of the input line and puts the cursor at its column 1.
void clear_input_line(Console& console, LayoutFlag flag);

}  // namespace foucault
