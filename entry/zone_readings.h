// The knife readings of the zones and the vertical magnification of the graph.
#pragma once

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

void enter_zone_readings(Console& console, ProgramState& state);
void ask_y_scale(Console& console, ProgramState& state);

}  // namespace foucault
