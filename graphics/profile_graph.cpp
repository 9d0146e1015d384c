// Placeholder until this stage is written.
#include "graphics/profile_graph.h"

namespace foucault {

std::string trim_blanks(std::string_view text) { return std::string(text); }
void show_profile_graph(Console& console, ProgramState&) { console.wait_key(); }

}  // namespace foucault
