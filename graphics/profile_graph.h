// The graph of the surface profile, with the error line when it closes.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "reduction/program_state.h"

namespace foucault {

std::string trim_blanks(std::string_view text);
// W of the result line in the free format, blanks included: half the N shown,
// its hundredths cut, worked out on the decimal digits N shows (the integer
// part taken before the magnitude: N = -8.33 gives 4.17).
std::string wavefront_fraction_text(float n);
// Draws the graph and waits for a key; the caller then asks the Y scale.
void show_profile_graph(Console& console, ProgramState& state);

}  // namespace foucault
