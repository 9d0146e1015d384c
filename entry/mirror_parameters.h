// The questions for the mirror: diameter, focal length, zones, conic, radii.
#pragma once

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

void enter_mirror_parameters(Console& console, ProgramState& state);

}  // namespace foucault
