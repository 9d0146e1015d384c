// Placeholder until this stage is written.
#include "reduction/results_table.h"

namespace foucault {

void show_results_table(Console& console, const ProgramState&) { console.wait_key(); }

}  // namespace foucault
