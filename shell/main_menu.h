// The main menu and its panel of general data.
#pragma once

#include <string_view>

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

// Writes the text centred on the 80-column grid; the cursor stays after it.
void print_centred(Console& console, double row, std::string_view text);
// Draws the menu and returns the choice, 1 to 5.
int show_main_menu(Console& console, const ProgramState& state);

}  // namespace foucault
