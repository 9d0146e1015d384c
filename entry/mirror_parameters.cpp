// Placeholder until this stage is written.
#include "entry/mirror_parameters.h"

namespace foucault {

void enter_mirror_parameters(Console& console, ProgramState&) { console.wait_key(); }

}  // namespace foucault
