// The line on which every question is typed.
#pragma once

#include <string_view>

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

// Blanks columns 1 to 79 of the input line and puts the cursor at its column 1.
void clear_input_line(Console& console, LayoutFlag flag);

// Asks one number for a zone on a blank input line: the label, the zone
// number in free format, "= mm. " and the "? " of the line entry.
float ask_zone_value(Console& console, LayoutFlag flag, std::string_view label, int zone);

}  // namespace foucault
