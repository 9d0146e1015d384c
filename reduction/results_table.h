// The numerical results: twelve columns of the zone table in two blocks.
#pragma once

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

void show_results_table(Console& console, const ProgramState& state);

}  // namespace foucault
