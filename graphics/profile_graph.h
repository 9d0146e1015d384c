// The graph of the surface profile, with the error line when it closes.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

std::string trim_blanks(std::string_view text);
// Draws the graph and waits for a key; the caller then asks the Y scale.
void show_profile_graph(Console& console, ProgramState& state);

}  // namespace foucault
